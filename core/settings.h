#pragma once
// Where the program keeps what it remembers and what the administrator sets.
//
// - The settings file: GetIniFileName(), section "SETUP" ("FBDBPath", "LocalFB",
//   "DBUser", "DBPasswordFile", "ServerToken" ...).
// - Per-user remembered values (window placement, last user name): QSettings
//   with organisation "ORBELIN" and application "DESK".
//
// Secrets are never kept in these files in the clear: the database password
// comes from the environment (ISC_PASSWORD) or from a password file that only
// its owner can read.

#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

// A value of the settings file; def when the file or the key is missing.
QVariant IniValue(const QString &section, const QString &key, const QVariant &def = {});

// Per-user settings; the caller owns the object.
std::unique_ptr<QSettings> UserSettings();

struct DatabaseCredentials {
    QString user;     // "sysdba" unless configured
    QString password; // empty for the embedded engine
};

// ISC_USER / ISC_PASSWORD when set; else "DBUser" from the settings file and the
// password read from "DBPasswordFile" (a file with a line PASSWORD=... or
// ISC_PASSWORD=..., as the server's own SYSDBA.password is written).
DatabaseCredentials GetDatabaseCredentials();
// Reads the password from such a file; empty when it is missing or unreadable.
QString ReadPasswordFile(const QString &path);
