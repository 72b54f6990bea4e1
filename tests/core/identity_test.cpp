/*
 * Version numbers are derived from dotted version strings, and the product name and title are
 * reported. Where the ini, export, data and system config files go is decided from the program
 * path override, the presence of a share folder and the environment. Password files are read as
 * well. The program override and the environment variables are process-wide, so each test sets
 * them and puts them back at its end.
 */
#include "core/identity.h"
#include "core/settings.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

TEST(Identity, VersionNumbers)
{
    EXPECT_EQ(SchemaVersionOf(QStringLiteral("9.1.1.0")), 90101);
    EXPECT_EQ(ProgramVersionNumberOf(QStringLiteral("9.1.1.0")), 9010100);
    EXPECT_EQ(LoginVersionNumberOf(QStringLiteral("3.12.0.5")), 312);
    EXPECT_EQ(ProgramVersionNumberOf(QStringLiteral("3.12.0.5")), 3120005);
    // A part that is not a number throws instead of reading as zero.
    EXPECT_THROW(ProgramVersionNumberOf(QStringLiteral("3.x.0.5")), std::invalid_argument);
    EXPECT_EQ(SchemaVersion(), SchemaVersionOf(GetFileVersion()));
}

TEST(Identity, ProductTitle)
{
    EXPECT_EQ(GetProductName(), QStringLiteral("ORBELIN QORV"));
    EXPECT_EQ(GetProductTitle(), QStringLiteral("ORBELIN QORV v. ") + GetFileVersion());
}

TEST(Identity, ProgramPaths)
{
    // The folder keeps its trailing slash. The ini name replaces the program's suffix, or appends
    // one when there is none, and export.db sits beside the program.
    SetProgramFileOverride(QStringLiteral("/opt/orbelin/bin/orbelin-desk"));
    EXPECT_EQ(GetProgramFolder(), QStringLiteral("/opt/orbelin/bin/"));
    EXPECT_EQ(GetIniFileName(), QStringLiteral("/opt/orbelin/bin/orbelin-desk.ini"));
    EXPECT_EQ(GetExportPath(), QStringLiteral("/opt/orbelin/bin/export.db"));
    SetProgramFileOverride(QStringLiteral("/opt/x/OFF.exe"));
    EXPECT_EQ(GetIniFileName(), QStringLiteral("/opt/x/OFF.ini"));
    // An empty override returns to the real program path.
    SetProgramFileOverride(QString());
}

// The installed layout: <prefix>/bin/<program> with <prefix>/share/orbelin-desk/.
TEST(Identity, InstalledLayout)
{
    // qgetenv gives a null array for an unset variable, which tells the restore at the end to
    // unset it again.
    const QByteArray appdata = qgetenv("APPDATA"), config = qgetenv("XDG_CONFIG_HOME");
    const QString prefix = testsupport::ScratchFile(QStringLiteral("prefix"));
    const QString user = testsupport::ScratchFile(QStringLiteral("userconfig"));
    qputenv("APPDATA", "/data/roaming");
    qputenv("XDG_CONFIG_HOME", user.toLocal8Bit());
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    SetProgramFileOverride(prefix + QStringLiteral("/bin/orbelin-desk"));

    // A folder named bin alone is a build folder: everything beside the program.
    EXPECT_FALSE(IsInstalledLayout());
    EXPECT_EQ(GetDataFolder(), prefix + QStringLiteral("/bin/"));
    EXPECT_EQ(GetIniFileName(), prefix + QStringLiteral("/bin/orbelin-desk.ini"));
    EXPECT_EQ(GetExportPath(), prefix + QStringLiteral("/bin/export.db"));

    // Once share/orbelin-desk exists, data comes from there and the export moves under APPDATA.
    // Settings come from the prefix's etc folder.
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/orbelin-desk")));
    EXPECT_TRUE(IsInstalledLayout());
    EXPECT_EQ(GetDataFolder(), prefix + QStringLiteral("/share/orbelin-desk/"));
    EXPECT_EQ(GetExportPath(), QStringLiteral("/data/roaming/ORBELINQORV/export.db"));
    // The system's settings file, until the user has one of their own.
    EXPECT_EQ(GetIniFileName(), prefix + QStringLiteral("/etc/orbelin-desk/orbelin-desk.ini"));
    ASSERT_TRUE(QDir().mkpath(user + QStringLiteral("/orbelin-desk")));
    QFile own(user + QStringLiteral("/orbelin-desk/orbelin-desk.ini"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    EXPECT_EQ(GetIniFileName(), user + QStringLiteral("/orbelin-desk/orbelin-desk.ini"));
    // Each program its own file name.
    SetProgramFileOverride(prefix + QStringLiteral("/bin/orbelin"));
    EXPECT_EQ(GetIniFileName(), prefix + QStringLiteral("/etc/orbelin-desk/orbelin.ini"));

    // The prefix /usr keeps its settings in /etc.
    SetProgramFileOverride(QStringLiteral("/usr/bin/orbelin-desk"));
    EXPECT_EQ(GetSystemConfigFolder(), QStringLiteral("/etc/orbelin-desk/"));
    SetProgramFileOverride(QStringLiteral("/opt/orbelin/bin/orbelin-desk"));
    EXPECT_EQ(GetSystemConfigFolder(), QStringLiteral("/opt/orbelin/etc/orbelin-desk/"));

    SetProgramFileOverride(QString());
    for (const auto &[name, value] : {std::pair{"APPDATA", appdata}, std::pair{"XDG_CONFIG_HOME", config}}) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

TEST(Identity, AppDataFolder)
{
    // The folder comes from the first of APPDATA, XDG_DATA_HOME and HOME/.local/share that is set,
    // and is empty when none is.
    const QByteArray appdata = qgetenv("APPDATA"), xdg = qgetenv("XDG_DATA_HOME"), home = qgetenv("HOME");
    qputenv("APPDATA", "/data/roaming");
    EXPECT_EQ(GetAppDataFolder(), QStringLiteral("/data/roaming/ORBELINQORV/"));
    qunsetenv("APPDATA");
    qputenv("XDG_DATA_HOME", "/home/u/.data");
    EXPECT_EQ(GetAppDataFolder(), QStringLiteral("/home/u/.data/ORBELINQORV/"));
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", "/home/u");
    EXPECT_EQ(GetAppDataFolder(), QStringLiteral("/home/u/.local/share/ORBELINQORV/"));
    qunsetenv("HOME");
    EXPECT_EQ(GetAppDataFolder(), QString());
    if (!appdata.isNull())
        qputenv("APPDATA", appdata);
    if (!xdg.isNull())
        qputenv("XDG_DATA_HOME", xdg);
    if (!home.isNull())
        qputenv("HOME", home);
}

TEST(Settings, PasswordFileForms)
{
    const QString path = testsupport::ScratchFile(QStringLiteral("pw"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A comment line and ISC_USER are skipped. The ISC_PASSWORD value loses its quotes but keeps
    // the "=" inside it.
    f.write("# comment\nISC_USER=sysdba\nISC_PASSWORD=\"s3cr=t\"\n");
    f.close();
    EXPECT_EQ(ReadPasswordFile(path), QStringLiteral("s3cr=t"));
    // A missing file gives an empty password instead of an error.
    EXPECT_EQ(ReadPasswordFile(path + QStringLiteral(".missing")), QString());
}
