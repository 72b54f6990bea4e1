#include "cli/commands.h"

#include "core/settings.h"

#include <QFile>
#include <cstdio>

namespace
{
QList<CliCommand> &registry()
{
    static QList<CliCommand> commands;
    return commands;
}
} // namespace

void RegisterCliCommand(CliCommand command)
{
    registry().append(std::move(command));
}
const QList<CliCommand> &CliCommands()
{
    return registry();
}

namespace
{
QString firstLine(QFile &file)
{
    return QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
}
} // namespace

bool ReadCliPassword(const QString &passwordFile, bool fromStdin, QString *password, QString *error)
{
    if (!passwordFile.isEmpty()) {
        QFile f(passwordFile);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            *error = QStringLiteral("cannot read %1: %2").arg(passwordFile, f.errorString());
            return false;
        }
        *password = ReadPasswordFile(passwordFile);
        if (password->isEmpty())
            *password = firstLine(f);
    } else if (fromStdin) {
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly | QIODevice::Text))
            *password = firstLine(in);
    } else {
        *password = qEnvironmentVariable("ORBELIN_PASSWORD");
    }
    return true;
}

QString CliErrorText(QString text)
{
    return text.replace(QLatin1String("\n\r"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
