#include "shell/startup.h"

#include "core/identity.h"
#include "widgets/messages.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

QString DefaultDatabasePath(const QString &folder) { return folder + QStringLiteral("db/OFF.fbd"); }

std::optional<ResolvedDbName> ResolveDatabaseName(const QStringList &arguments, const QString &fbdbPath,
                                                  bool localFb)
{
    if (!arguments.isEmpty())
        return ResolvedDbName{arguments.first(), DbNameSource::CommandLine};
    if (!fbdbPath.isEmpty())
        return ResolvedDbName{fbdbPath, DbNameSource::SettingsFile};

    ResolvedDbName out{{}, DbNameSource::ProgramFolder};
    QString path = DefaultDatabasePath(GetProgramFolder());
    if (!QFileInfo::exists(path)) {
        path = DefaultDatabasePath(GetAppDataFolder());
        out.source = DbNameSource::UserFolder;
    }
    // The twin of an older installation: only the file's own extension is
    // changed, so that a folder whose name holds ".fbd" is never touched.
    const QString alt = path.endsWith(QStringLiteral(".fbd")) ? path.left(path.size() - 4) + QStringLiteral(".gdb")
                                                              : path;
    if (!QFileInfo::exists(path)) {
        if (alt != path && QFileInfo::exists(alt) && QFile::rename(alt, path)) {
            out.renamedTwin = true;
        } else {
            ShowInfo(nullptr, QStringLiteral("Database file does not exist."));
            return std::nullopt;
        }
    }
    if (!localFb) {
        // The server needs the full path; a relative one (no per-user folder)
        // is taken from the current folder.
        path = QStringLiteral("localhost:") + QFileInfo(path).absoluteFilePath();
    }
    out.name = path;
    return out;
}

QString RegisterExportPath()
{
    const QString org = QStringLiteral("Telmaro a.s.");
    const QString app = QStringLiteral("Orbelin");
    for (QSettings::Scope scope : {QSettings::SystemScope, QSettings::UserScope}) {
        QSettings s(QSettings::IniFormat, scope, org, app);
        if (!s.isWritable())
            continue;
        s.setValue(QStringLiteral("Export"), GetExportPath());
        s.sync();
        if (s.status() == QSettings::NoError)
            return s.fileName();
    }
    return {};
}
