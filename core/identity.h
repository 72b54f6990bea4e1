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

// Two layouts (docs/installation.md):
// - the build folder (and any folder of its own): everything the program reads
//   or writes lies in the program folder, as the program has always had it;
// - installed: the program in <prefix>/bin and its shared files in
//   <prefix>/share/orbelin-desk/. The program folder is then read-only: the
//   settings file comes from the per-user configuration folder or from
//   <sysconfdir>/orbelin-desk/, and the default database and the import file
//   live in the per-user data folder.
// "<prefix>/share/orbelin-desk/" of an installed program, else "".
QString GetInstalledDataFolder();
bool IsInstalledLayout();
// The files shipped with the program (Report/, help/): the installed data
// folder, else the program folder; always ending with "/".
QString GetDataFolder();
// Where the administrator's settings file of an installed program lies:
// /etc/orbelin-desk/ for the prefix /usr, else <prefix>/etc/orbelin-desk/.
QString GetSystemConfigFolder();
// The user's own settings folder of an installed program:
// ${XDG_CONFIG_HOME:-~/.config}/orbelin-desk/ ("" without either).
QString GetUserConfigFolder();

// The settings file. In the build folder: the program file's full name with
// the extension changed to (or, when it has none, extended by) ".ini".
// Installed: <name>.ini in the user's own settings folder when that file
// exists, else the same name in the system folder (GetSystemConfigFolder).
QString GetIniFileName();
// $APPDATA when set, else the XDG data home ($XDG_DATA_HOME or ~/.local/share),
// followed by "ORBELINQORV/"; empty when neither can be found.
QString GetAppDataFolder();
// Where the order import table is expected: program folder + "export.db";
// installed, the per-user data folder + "export.db".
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
