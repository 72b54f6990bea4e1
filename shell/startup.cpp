#include "shell/startup.h"

#include "core/identity.h"
#include "widgets/messages.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSettings>

QString DefaultDatabasePath(const QString &folder)
{
    return folder + QStringLiteral("db/OFF.fbd");
}

QString NewDatabaseHint(const QString &path)
{
    return QStringLiteral("\n\nNovou databázi vytvoří příkaz\n"
                          "    orbelin init-db \"%1\" --password-file SOUBOR\n"
                          "(první řádek souboru SOUBOR je první heslo uživatele admin).\n"
                          "Program ji pak při spuštění otevře sám.")
        .arg(path);
}

std::optional<ResolvedDbName> ResolveDatabaseName(const QStringList &arguments, const QString &fbdbPath,
                                                  bool localFb)
{
    if (!arguments.isEmpty())
        return ResolvedDbName{arguments.first(), DbNameSource::CommandLine};
    if (!fbdbPath.isEmpty())
        return ResolvedDbName{fbdbPath, DbNameSource::SettingsFile};

    // The default file: "db/OFF.fbd" in the program folder, else in the
    // per-user data folder; when neither exists, its ".gdb" twin of an older
    // installation (program folder first) is renamed to that name.
    // An installed program's folder (/usr/bin) holds no database: only the
    // per-user data folder counts there.
    ResolvedDbName out{{}, DbNameSource::ProgramFolder};
    QString path;
    const bool installed = IsInstalledLayout();
    struct Place {
        QString folder;
        DbNameSource source;
    };
    QList<Place> places;
    if (!installed)
        places.append({GetProgramFolder(), DbNameSource::ProgramFolder});
    places.append({GetAppDataFolder(), DbNameSource::UserFolder});
    for (const auto &place : places) {
        if (QFileInfo::exists(DefaultDatabasePath(place.folder))) {
            path = DefaultDatabasePath(place.folder);
            out.source = place.source;
            break;
        }
    }
    for (const auto &place : places) {
        if (!path.isEmpty())
            break;
        const QString candidate = DefaultDatabasePath(place.folder);
        // Only the file's own extension changes, so that a folder whose name
        // holds ".fbd" is never touched.
        const QString alt = candidate.left(candidate.size() - 4) + QStringLiteral(".gdb");
        if (QFileInfo::exists(alt) && QFile::rename(alt, candidate)) {
            path = candidate;
            out.source = place.source;
            out.renamedTwin = true;
        }
    }
    if (path.isEmpty()) {
        QString text = QStringLiteral("Database file does not exist.");
        if (installed)
            text += NewDatabaseHint(DefaultDatabasePath(GetAppDataFolder()));
        ShowInfo(nullptr, text);
        return std::nullopt;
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
