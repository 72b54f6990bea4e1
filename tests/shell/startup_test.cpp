// Finding the database at start-up, and the export path registration.
#include "core/identity.h"
#include "shell/startup.h"
#include "tests/shell/programfolder.h"
#include "tests/support/testsupport.h"
#include "tests/widgets/guitest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>
#include <optional>

namespace
{

// A program folder and a per-user folder of their own for each test.
class StartupName : public ::testing::Test
{
protected:
    // Each test gets its own scratch root. Both database folders are made up front, so a test only
    // has to create the files it wants found.
    void SetUp() override
    {
        root = testsupport::ScratchFile(QStringLiteral("start"));
        QDir().mkpath(root + QStringLiteral("/bin/db"));
        QDir().mkpath(root + QStringLiteral("/appdata/ORBELINQORV/db"));
        // Emplacing the folder points the program file at root/bin/orbelin-desk and APPDATA at
        // root/appdata until TearDown resets it. That reset also clears any program file override
        // a test set on its own.
        folder.emplace(root);
    }
    void TearDown() override { folder.reset(); }
    // Creates an empty file. Name resolution only looks at which files exist, so no content is
    // needed.
    static void touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // These are the default database names, OFF.fbd in the program folder's db folder and in the
    // per-user db folder under APPDATA. The tests compare resolved names against them.
    QString programDb() const { return root + QStringLiteral("/bin/db/OFF.fbd"); }
    QString userDb() const { return root + QStringLiteral("/appdata/ORBELINQORV/db/OFF.fbd"); }

    QString root;
    std::optional<shelltest::ProgramFolder> folder;
    // Records every message box the code under test would show, so a test can check that none or
    // exactly one appeared.
    guitest::RecordingMessages boxes;
};

TEST_F(StartupName, CommandLineAndSettingsAreUsedUnchanged)
{
    // A default file exists, so each case shows that an argument or FBDBPath is preferred over it.
    touch(programDb());
    struct Case {
        QStringList args;
        QString fbdbPath;
        bool localFb;
        QString expected;
        DbNameSource source;
    };
    const Case cases[] = {
        // The first argument wins over the settings file; never checked, renamed or prefixed.
        {{QStringLiteral("/nowhere/x.gdb"), QStringLiteral("second")},
         QStringLiteral("/other/OFF.fbd"),
         false,
         QStringLiteral("/nowhere/x.gdb"),
         DbNameSource::CommandLine},
        {{QStringLiteral("server:/data/OFF.fbd")},
         QString(),
         true,
         QStringLiteral("server:/data/OFF.fbd"),
         DbNameSource::CommandLine},
        // FBDBPath is taken as it is, with LocalFB 1 as well as without.
        {{},
         QStringLiteral("/srv/OFF.fbd"),
         true,
         QStringLiteral("/srv/OFF.fbd"),
         DbNameSource::SettingsFile},
        {{},
         QStringLiteral("/srv/OFF.fbd"),
         false,
         QStringLiteral("/srv/OFF.fbd"),
         DbNameSource::SettingsFile},
    };
    // The expected name is printed with the failure when no name comes back for a case.
    for (const Case &c : cases) {
        const auto r = ResolveDatabaseName(c.args, c.fbdbPath, c.localFb);
        ASSERT_TRUE(r.has_value()) << c.expected.toStdString();
        EXPECT_EQ(r->name, c.expected);
        EXPECT_EQ(r->source, c.source);
        EXPECT_FALSE(r->renamedTwin);
    }
    // None of these sources makes the resolver show a message.
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_F(StartupName, DefaultFileInTheProgramFolderThenTheUserFolder)
{
    // Only the per-user file exists at first, so it is the one found.
    touch(userDb());
    auto r = ResolveDatabaseName({}, QString(), true);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, userDb());
    EXPECT_EQ(r->source, DbNameSource::UserFolder);

    // With a program-folder file added as well, the program folder is searched first.
    touch(programDb());
    r = ResolveDatabaseName({}, QString(), true);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, programDb()) << "the program folder comes first";
    EXPECT_EQ(r->source, DbNameSource::ProgramFolder);

    // The files are the same, but with LocalFB off the program-folder name gets the localhost:
    // prefix, giving localhost:<root>/bin/db/OFF.fbd.
    r = ResolveDatabaseName({}, QString(), false);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, QStringLiteral("localhost:") + programDb()) << "without LocalFB through the server";
}

TEST_F(StartupName, GdbTwinIsRenamed)
{
    // Only the .gdb twin exists. The resolver renames it to OFF.fbd on disk and reports
    // renamedTwin.
    touch(root + QStringLiteral("/bin/db/OFF.gdb"));
    const auto r = ResolveDatabaseName({}, QString(), false);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->renamedTwin);
    EXPECT_EQ(r->name, QStringLiteral("localhost:") + programDb());
    EXPECT_TRUE(QFileInfo::exists(programDb()));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/bin/db/OFF.gdb")));
}

TEST_F(StartupName, TwinInAFolderNamedFbd)
{
    // Only the file's extension changes: a folder holding ".fbd" stays as it is.
    const QString odd = root + QStringLiteral("/data.fbd/bin");
    QDir().mkpath(odd + QStringLiteral("/db"));
    // This replaces the fixture's program file. The folder's destructor clears it again when
    // TearDown resets the folder.
    SetProgramFileOverride(odd + QStringLiteral("/orbelin-desk"));
    touch(odd + QStringLiteral("/db/OFF.gdb"));
    const auto r = ResolveDatabaseName({}, QString(), true);
    ASSERT_TRUE(r.has_value());
    // Only OFF.gdb became OFF.fbd; the data.fbd folder in the path is unchanged.
    EXPECT_EQ(r->name, odd + QStringLiteral("/db/OFF.fbd"));
    EXPECT_TRUE(QFileInfo::exists(odd + QStringLiteral("/db/OFF.fbd")));
}

TEST_F(StartupName, AnExistingFbdComesBeforeATwin)
{
    // There is a twin in the program folder and a finished file in the per-user folder. The
    // existing .fbd wins and the twin is left as it is.
    touch(root + QStringLiteral("/bin/db/OFF.gdb"));
    touch(userDb());
    const auto r = ResolveDatabaseName({}, QString(), true);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, userDb());
    EXPECT_FALSE(r->renamedTwin);
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/bin/db/OFF.gdb")));
}

TEST_F(StartupName, TwinInTheUserFolder)
{
    // The rename applies in the per-user folder as well.
    touch(root + QStringLiteral("/appdata/ORBELINQORV/db/OFF.gdb"));
    const auto r = ResolveDatabaseName({}, QString(), true);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, userDb());
    EXPECT_TRUE(QFileInfo::exists(userDb()));
}

TEST_F(StartupName, NoFileAtAll)
{
    // With no file anywhere, no name comes back and exactly one information box is shown.
    const auto r = ResolveDatabaseName({}, QString(), false);
    EXPECT_FALSE(r.has_value());
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_EQ(boxes.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(boxes.messages[0].text, QStringLiteral("Database file does not exist."));
}

// Installed (<prefix>/share/orbelin-desk/ beside <prefix>/bin/): the program
// folder is never a database's place, and the message without a database
// says how to make the per-user one.
TEST_F(StartupName, InstalledProgramUsesOnlyTheUserFolder)
{
    // A share/orbelin-desk folder beside bin makes the layout count as installed.
    QDir().mkpath(root + QStringLiteral("/share/orbelin-desk"));
    ASSERT_TRUE(IsInstalledLayout());
    // In this layout a program-folder file is ignored, so resolution still fails.
    touch(programDb());
    auto r = ResolveDatabaseName({}, QString(), true);
    EXPECT_FALSE(r.has_value());
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_TRUE(boxes.messages[0].text.startsWith(QStringLiteral("Database file does not exist.\n\n")));
    // The hint quotes the per-user path inside an init-db command.
    EXPECT_TRUE(
        boxes.messages[0].text.contains(QStringLiteral("orbelin init-db \"") + userDb() + QLatin1Char('"')))
        << boxes.messages[0].text.toStdString();

    // Once the per-user file exists it is found, with the user folder as its source.
    touch(userDb());
    r = ResolveDatabaseName({}, QString(), true);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->name, userDb());
    EXPECT_EQ(r->source, DbNameSource::UserFolder);
}

TEST(RegisterExportPath, WritesTheProgramFoldersExportTable)
{
    // System-scope settings are redirected into a scratch folder, so the registration writes
    // there.
    const QString sys = testsupport::ScratchFile(QStringLiteral("xdg-system"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, sys);
    SetProgramFileOverride(QStringLiteral("/opt/orbelin/bin/orbelin-desk"));
    const QString written = RegisterExportPath();
    // The override is cleared right after the call, before any assertion can end the test and
    // leave it set.
    SetProgramFileOverride(QString());
    ASSERT_FALSE(written.isEmpty());
    // The file lies in the organization's folder under the system scope. Its Export value is the
    // program folder's export.db.
    EXPECT_EQ(written, sys + QStringLiteral("/Telmaro a.s./Orbelin.ini"));
    QSettings read(written, QSettings::IniFormat);
    EXPECT_EQ(read.value(QStringLiteral("Export")).toString(), QStringLiteral("/opt/orbelin/bin/export.db"));
}

} // namespace
