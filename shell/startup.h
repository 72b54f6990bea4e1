#pragma once
// Finding the local database at start-up, and the registration of the order
// import path for other programs.

#include <QString>
#include <QStringList>
#include <optional>

// Where the name came from (for messages and tests).
enum class DbNameSource { CommandLine, SettingsFile, ProgramFolder, UserFolder };

struct ResolvedDbName {
    QString name; // the database name to open
    DbNameSource source;
    bool renamedTwin = false; // the ".gdb" twin was renamed to the ".fbd" name
};

// The database name, in this order:
// 1. the first command-line argument, used unchanged;
// 2. fbdbPath (the settings file's "FBDBPath") when not empty, unchanged;
// 3. the default file "db/OFF.fbd" in the program folder when it exists there,
//    else in the per-user data folder; when only its ".gdb" twin exists, the
//    twin is renamed to the ".fbd" name. Unless localFb, "localhost:" goes in
//    front (the server on this machine).
//    An installed program (IsInstalledLayout) looks in the per-user data
//    folder only.
// No file at all: shows "Database file does not exist." and returns nothing;
// an installed program adds how to make the database (NewDatabaseHint).
std::optional<ResolvedDbName> ResolveDatabaseName(const QStringList &arguments, const QString &fbdbPath,
                                                  bool localFb);

// The lines added to "Database file does not exist." by an installed program:
// the command that makes the default database at path.
QString NewDatabaseHint(const QString &path);

// The default database path below a folder ("" gives the relative path).
QString DefaultDatabasePath(const QString &folder);

// Writes the value "Export" := program folder + "export.db" into the INI file
// that other programs read: the system-wide one (IniFormat, SystemScope,
// organisation "Telmaro a.s.", application "Orbelin", normally
// /etc/xdg/Telmaro a.s./Orbelin.ini) when it can be written, else the same
// file in the user's configuration folder (~/.config/Telmaro a.s./Orbelin.ini).
// Never reports an error. Returns the file written, or "" when none could be.
QString RegisterExportPath();
