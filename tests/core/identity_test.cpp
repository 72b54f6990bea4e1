#include "core/identity.h"
#include "core/settings.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(Identity, VersionNumbers)
{
    EXPECT_EQ(SchemaVersionOf(QStringLiteral("9.1.1.0")), 90101);
    EXPECT_EQ(ProgramVersionNumberOf(QStringLiteral("9.1.1.0")), 9010100);
    EXPECT_EQ(LoginVersionNumberOf(QStringLiteral("3.12.0.5")), 312);
    EXPECT_EQ(ProgramVersionNumberOf(QStringLiteral("3.12.0.5")), 3120005);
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
    SetProgramFileOverride(QStringLiteral("/opt/orbelin/bin/orbelin-desk"));
    EXPECT_EQ(GetProgramFolder(), QStringLiteral("/opt/orbelin/bin/"));
    EXPECT_EQ(GetIniFileName(), QStringLiteral("/opt/orbelin/bin/orbelin-desk.ini"));
    EXPECT_EQ(GetExportPath(), QStringLiteral("/opt/orbelin/bin/export.db"));
    SetProgramFileOverride(QStringLiteral("/opt/x/OFF.exe"));
    EXPECT_EQ(GetIniFileName(), QStringLiteral("/opt/x/OFF.ini"));
    SetProgramFileOverride(QString());
}

TEST(Identity, AppDataFolder)
{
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
    f.write("# comment\nISC_USER=sysdba\nISC_PASSWORD=\"s3cr=t\"\n");
    f.close();
    EXPECT_EQ(ReadPasswordFile(path), QStringLiteral("s3cr=t"));
    EXPECT_EQ(ReadPasswordFile(path + QStringLiteral(".missing")), QString());
}
