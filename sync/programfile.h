#pragma once
// Saving a program file that the supplier's server sends.

#include <QByteArray>
#include <QString>

// The bare file name of a name the server gives: whatever comes after the last
// "/" or "\" (and after a drive "X:"). Empty when nothing usable is left: an
// empty name, "." or "..".
QString BareFileName(const QString &serverName);

// Writes bytes to folder + the bare name of serverName and returns that path.
// The folder is created when it does not exist (one level: its parent must
// exist); an empty folder is the current one. The bytes go to a temporary file
// in the folder first, which replaces a file of that name only when it is
// complete. Throws AppError with the reason.
QString SaveProgramFile(const QString &folder, const QString &serverName, const QByteArray &bytes);
