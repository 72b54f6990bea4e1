#pragma once
// A program folder of the test's own: the program file is taken to be
// root/bin/orbelin-desk and the per-user folder (APPDATA) root/appdata while the
// object lives; the program file and every variable set through it are put back
// as they were when it goes.

#include "core/identity.h"

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace shelltest
{

class ProgramFolder
{
public:
    explicit ProgramFolder(const QString &root)
    {
        SetProgramFileOverride(root + QStringLiteral("/bin/orbelin-desk"));
        setEnv("APPDATA", (root + QStringLiteral("/appdata")).toUtf8());
    }
    ~ProgramFolder()
    {
        SetProgramFileOverride(QString());
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first);
            else
                qputenv(it->first, it->second);
        }
    }
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;

    // Sets an environment variable until the folder goes.
    void setEnv(const char *name, const QByteArray &value)
    {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, value);
    }

private:
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};

} // namespace shelltest
