// Connections: creation with its properties, errors with clear texts, detach.

#include "tests/fb/fbtestsupport.h"

#include <QFileInfo>
#include <QProcess>
#include <cstdio>

using namespace fbtest;
using testsupport::DbMode;

namespace
{

// Empty subclass that gives these tests their own suite name. Each test starts from DbTest::SetUp,
// which creates a fresh database at path, named for the mode, and connects db to it.
class DatabaseTest : public DbTest
{
};

TEST_P(DatabaseTest, NewDatabaseIsDialectOneWin1250WithSixteenKPages)
{
    EXPECT_TRUE(db.isConnected());
    EXPECT_EQ(db.databaseName(), name);
    fb::Transaction tr(db);
    // The join with mon$attachments is limited to current_connection, so exactly one row comes
    // back.
    fb::Statement q(tr, QStringLiteral("select m.mon$sql_dialect, m.mon$page_size, m.mon$forced_writes, "
                                       "d.rdb$character_set_name, c.mon$remote_protocol "
                                       "from mon$database m, rdb$database d, mon$attachments c "
                                       "where c.mon$attachment_id = current_connection"));
    q.execute();
    ASSERT_TRUE(q.fetch());
    // Expected: SQL dialect 1.
    EXPECT_EQ(q.field(0).toInt(), 1);
    // Expected: a page size of 16384.
    EXPECT_EQ(q.field(1).toInt(), 16384);
    // Expected: forced writes switched on.
    EXPECT_EQ(q.field(2).toInt(), 1);
    EXPECT_EQ(q.field(3).toString(), QStringLiteral("WIN1250"));
    // Embedded for a plain path, through the network layer for "localhost:".
    EXPECT_EQ(q.field(4).isNull(), GetParam() == DbMode::Embedded);
}

TEST_P(DatabaseTest, ReattachPreparesAgainAndDetachRollsBack)
{
    // exec commits the create table in its own transaction, so the table still exists after the
    // detach below.
    exec({"create table t (id integer)"});
    fb::Transaction tr(db);
    fb::Statement ins(tr, QStringLiteral("insert into t values (:id)"));
    ins.param("id").setInt(5);
    ins.execute();
    fb::Statement open(tr, QStringLiteral("select rdb$relation_name from rdb$relations"));
    open.execute();
    ASSERT_TRUE(open.fetch()); // a cursor left open across the detach
    db.detach();               // the insert was not committed
    EXPECT_FALSE(db.isConnected());
    EXPECT_FALSE(tr.isActive());
    // After the detach, the prepared statement cannot run and throws fb::Error.
    EXPECT_THROW(ins.execute(), fb::Error);

    // Attaching again under the same name and credentials.
    db.attach(name, testsupport::Credentials(GetParam()));
    ins.execute(); // prepared again on the new attachment, value kept
    // Commits only the insert made on the new attachment.
    tr.commit();
    fb::Statement count(tr, QStringLiteral("select count(*), max(id) from t"));
    count.execute();
    ASSERT_TRUE(count.fetch());
    // A count of 1 shows the first insert was discarded by the detach and only the re-executed one
    // was kept.
    EXPECT_EQ(count.field(0).toInt(), 1);
    EXPECT_EQ(count.field(1).toInt(), 5);
    // The cursor statement is also executed again on the new attachment.
    open.execute();
    EXPECT_TRUE(open.fetch());
    db.detach(); // again with open cursors; the statements are destroyed afterwards
}

TEST_P(DatabaseTest, CzechFileName)
{
    // Non-ASCII letters in the file name check that the name reaches the disk unchanged.
    const QString czech = testsupport::ScratchFile(QStringLiteral("účetní-žluťák.fdb"));
    fb::CreateEmptyDatabase(testsupport::DbName(GetParam(), czech), testsupport::Credentials(GetParam()));
    // The file must exist under exactly this Unicode name.
    EXPECT_TRUE(QFileInfo::exists(czech));
    fb::Database other;
    // A separate Database object attaches to the file that was just created.
    other.attach(testsupport::DbName(GetParam(), czech), testsupport::Credentials(GetParam()));
    EXPECT_TRUE(other.isConnected());
}

TEST_P(DatabaseTest, CreateRefusesAnExistingFile)
{
    // The fixture's own attachment is dropped before another create is tried on the same file.
    db.detach();
    fb::Database other;
    try {
        other.create(name, testsupport::Credentials(GetParam()));
        // Reached only if create returns instead of throwing.
        FAIL() << "created over an existing file";
    } catch (const fb::Error &e) {
        // The message is expected to start with path, not name. In server mode, name carries the
        // server prefix, but the text still names the bare file.
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("The database file \"%1\" already exists.").arg(path)))
            << e.message().toStdString();
    }
    db.attach(name, testsupport::Credentials(GetParam())); // the file is intact
}

TEST_P(DatabaseTest, CreateInAnUnwritableFolderSaysSo)
{
    // sysfs takes no new files from anyone, root included (root may write
    // into any ordinary folder).
    const QString target = QStringLiteral("/sys/orbelin-test.fdb");
    // Creation in a folder that cannot be written must throw.
    try {
        fb::CreateEmptyDatabase(testsupport::DbName(GetParam(), target),
                                testsupport::Credentials(GetParam()));
        FAIL() << "created in an unwritable folder";
    } catch (const fb::Error &e) {
        // The message is expected to name the target as given.
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("The folder of \"%1\" cannot be written.").arg(target)))
            << e.message().toStdString();
    }
}

// The engine makes 4096, 8192 and 16384; it would turn any other size into one
// of those without a word (1024 and 2048 into 4096, 32768 into 16384).
TEST_P(DatabaseTest, OnlyPageSizesTheEngineMakesAreTaken)
{
    // True marks sizes the engine makes; every other size, including 0 and negative ones, must be
    // refused with the same message.
    const struct {
        int pageSize;
        bool made;
    } cases[] = {{4096, true},   {8192, true},   {16384, true}, {1024, false}, {2048, false},
                 {32768, false}, {65536, false}, {5000, false}, {0, false},    {-4096, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pageSize);
        // Each size gets its own scratch file, so one refused case cannot leave a file in
        // another's way.
        const QString path = testsupport::ScratchFile(QStringLiteral("page%1.fdb").arg(c.pageSize));
        fb::CreateOptions options;
        options.pageSize = c.pageSize;
        fb::Database other;
        if (!c.made) {
            try {
                other.create(testsupport::DbName(GetParam(), path), testsupport::Credentials(GetParam()),
                             options);
                FAIL() << "created";
            } catch (const fb::Error &e) {
                EXPECT_EQ(e.message(), QStringLiteral("The page size %1 is not one the database engine makes "
                                                      "(4096, 8192 or 16384).")
                                           .arg(c.pageSize));
            }
            // A refused size leaves no file behind, so the refusal happens before anything is
            // written to disk.
            EXPECT_FALSE(QFileInfo::exists(path));
            continue;
        }
        other.create(testsupport::DbName(GetParam(), path), testsupport::Credentials(GetParam()), options);
        fb::Transaction tr(other);
        fb::Statement q(tr, QStringLiteral("select mon$page_size from mon$database"));
        q.execute();
        ASSERT_TRUE(q.fetch());
        // An accepted size must come back exactly as requested.
        EXPECT_EQ(q.field(0).toInt(), c.pageSize);
    }
}

TEST_P(DatabaseTest, AttachToAMissingFileSaysSo)
{
    fb::Database other;
    const QString missing = testsupport::ScratchFile(QStringLiteral("missing.fdb"));
    try {
        other.attach(testsupport::DbName(GetParam(), missing), testsupport::Credentials(GetParam()));
        FAIL();
    } catch (const fb::Error &e) {
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("The database file \"%1\" does not exist.").arg(missing)))
            << e.message().toStdString();
        // Besides the readable message, the engine's status code is kept and is nonzero.
        EXPECT_NE(e.gdsCode(), 0);
    }
    // A failed attach leaves the object not connected.
    EXPECT_FALSE(other.isConnected());
}

ORBELIN_INSTANTIATE_BOTH_MODES(DatabaseTest);

TEST(Database, FileOpenedDirectlyByAnotherProcess)
{
    // The embedded engine opens a file exclusively: a second process is told so.
    const QString path = testsupport::ScratchFile(QStringLiteral("busy.fdb"));
    // A plain path with no server part means the embedded engine opens the file itself.
    fb::CreateEmptyDatabase(path, testsupport::Credentials(DbMode::Embedded));
    fb::Database holder;
    // holder keeps the file attached for the whole test, while the child process tries to attach
    // to it.
    holder.attach(path, testsupport::Credentials(DbMode::Embedded));
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child receives the file path through this environment variable.
    env.insert(QStringLiteral("ORBELIN_FB_OPEN"), path);
    other.setProcessEnvironment(env);
    // Runs this same test binary, filtered to the disabled test. The second flag is needed, or
    // Google Test would skip a DISABLED_ test.
    other.start(QStringLiteral(ORBELIN_FB_TEST_PATH),
                {QStringLiteral("--gtest_filter=Database.DISABLED_OpenGivenFile"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    // The child is given up to 60 seconds to finish.
    ASSERT_TRUE(other.waitForFinished(60000));
    const QString output = QString::fromUtf8(other.readAllStandardOutput());
    // The child prints the error text to stdout, which must contain the "in use" message.
    EXPECT_TRUE(output.contains(QStringLiteral("is in use by another program that opened it directly")))
        << output.toStdString();
}

// Run by the test above in a second process, not on its own.
TEST(Database, DISABLED_OpenGivenFile)
{
    const QString path = qEnvironmentVariable("ORBELIN_FB_OPEN");
    // Without the variable, the test was not started by the parent and stops here.
    ASSERT_FALSE(path.isEmpty());
    fb::Database db;
    try {
        db.attach(path, testsupport::Credentials(DbMode::Embedded));
        // If the attach succeeds, the child prints "attached" and the parent's check fails.
        std::printf("attached\n");
    } catch (const fb::Error &e) {
        // The error text goes to stdout, where the parent reads it.
        std::printf("%s\n", e.what());
    }
}

TEST(Database, ServerThatDoesNotAnswer)
{
    // The name has the form host/port:path, here with port 3999; no answer is expected on that
    // port.
    const QString name =
        QStringLiteral("127.0.0.1/3999:") + testsupport::ScratchFile(QStringLiteral("x.fdb"));
    try {
        fb::CreateEmptyDatabase(name, testsupport::Credentials(DbMode::Server));
        FAIL();
    } catch (const fb::Error &e) {
        // The message names the host and port exactly as written in the name.
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("The database server on \"127.0.0.1/3999\" does not answer.")))
            << e.message().toStdString();
    }
}

TEST(Database, NameForms)
{
    // A plain absolute path is not a server name.
    EXPECT_FALSE(fb::IsServerName(QStringLiteral("/var/db/OFF.fbd")));
    // A drive letter followed by a colon is not a server name.
    EXPECT_FALSE(fb::IsServerName(QStringLiteral("C:/db/OFF.fbd")));
    // A host followed by a colon and a path is a server name.
    EXPECT_TRUE(fb::IsServerName(QStringLiteral("localhost:/var/db/OFF.fbd")));
    // A host with a port after a slash is also a server name.
    EXPECT_TRUE(fb::IsServerName(QStringLiteral("server/3051:/var/db/OFF.fbd")));
    // A colon after the first slash does not make a server name.
    EXPECT_FALSE(fb::IsServerName(QStringLiteral("/var/a:b.fbd")));
    // A relative path with no colon is not a server name.
    EXPECT_FALSE(fb::IsServerName(QStringLiteral("db/OFF.fbd")));
}

TEST(Transaction, UnknownParameterIsRefused)
{
    fb::Database db;
    // The misspelled parameter is refused as soon as the transaction is constructed, even though
    // db was never attached.
    EXPECT_THROW(fb::Transaction(db, {QStringLiteral("read_commited")}), fb::Error);
    // Accepted here: a bare name, a name with the isc_tpb_ prefix, the upper-case "READ" and a
    // key=value form. Construction alone does not need a connection.
    fb::Transaction tr(db, {QStringLiteral("concurrency"), QStringLiteral("isc_tpb_wait"),
                            QStringLiteral("READ"), QStringLiteral("lock_timeout=5")});
    // Starting the transaction is what needs the connection, so the error appears only at start.
    EXPECT_THROW(tr.start(), fb::Error); // not connected
}

} // namespace
