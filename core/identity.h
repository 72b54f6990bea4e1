#pragma once
// The program's identity (compiled in from the build) and its standard places.

#include <QString>

// "ORBELIN QORV v. 1.0.0.0": product name, " v. ", file version.
QString GetProductTitle();
QString GetProductName();
QString GetCompanyName();
// The four-part file version a.b.c.d.
QString GetFileVersion();

// The folder of the program file, always ending with "/".
QString GetProgramFolder();
// The program file's full name with the extension changed to (or, when it has
// none, extended by) ".ini".
QString GetIniFileName();
// $APPDATA when set, else the XDG data home ($XDG_DATA_HOME or ~/.local/share),
// followed by "ORBELINQORV/"; empty when neither can be found.
QString GetAppDataFolder();
// Program folder + "export.db": where the order import table is expected.
QString GetExportPath();

// Schema version of a file version a.b.c.d: a*10000 + b*100 + c.
int SchemaVersion();
int SchemaVersionOf(const QString &fileVersion);
// a*1000000 + b*10000 + c*100 + d. Throws std::invalid_argument when a part is
// not a number.
int ProgramVersionNumber();
int ProgramVersionNumberOf(const QString &fileVersion);
// The login parameter "version": a*100 + b.
int LoginVersionNumber();
int LoginVersionNumberOf(const QString &fileVersion);

// Tests and tools may pretend the program file lives elsewhere.
void SetProgramFileOverride(const QString &programFile);
QString GetProgramFile();
