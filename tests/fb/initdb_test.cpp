// `orbelin init-db PATH` as a user runs it: exit codes and what it prints.

#include "tests/fb/fbtestsupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <unistd.h>

using namespace fbtest;

namespace
{

// Result of one run of the command-line tool: its exit code and everything it wrote to standard
// output and standard error, each decoded as UTF-8.
struct CliRun {
    int code;
    QString out;
    QString err;
};

// Runs the tool's init-db command on name, followed by any extra options. The credentials for mode
// go in through ISC_USER and ISC_PASSWORD, added on top of the inherited environment. A run that
// has not ended within 60 seconds comes back as code -1 with "did not finish" as its error text,
// so the caller's assertions fail instead of hanging.
CliRun initDb(DbMode mode, const QString &name, const QStringList &options = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const DatabaseCredentials c = testsupport::Credentials(mode);
    env.insert(QStringLiteral("ISC_USER"), c.user);
    env.insert(QStringLiteral("ISC_PASSWORD"), c.password);
    p.setProcessEnvironment(env);
    // Options come after the name, so {"--page-size", "8192"} gives the arguments init-db NAME
    // --page-size 8192.
    p.start(QStringLiteral(ORBELIN_CLI_PATH), QStringList{QStringLiteral("init-db"), name} + options);
    if (!p.waitForFinished(60000))
        return {-1, {}, QStringLiteral("did not finish")};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class InitDbTest : public ::testing::TestWithParam<DbMode>
{
};

TEST_P(InitDbTest, CreatesAnEmptyDatabaseOnceThenRefuses)
{
    ORBELIN_REQUIRE_MODE(GetParam());
    const QString path = testsupport::ScratchFile(QStringLiteral("init.fdb"));
    // The tool gets name, while path stays the plain file that the refusal on the second run must
    // quote.
    const QString name = testsupport::DbName(GetParam(), path);
    const CliRun first = initDb(GetParam(), name);
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("Created the database ") + name))
        << first.out.toStdString();

    // Attaches directly, without the tool, to read from the monitoring table the dialect, page
    // size and default character set that the tool gave the new database.
    fb::Database db;
    db.attach(name, testsupport::Credentials(GetParam()));
    fb::Transaction tr(db);
    fb::Statement q(tr,
                    QStringLiteral("select mon$sql_dialect, mon$page_size, "
                                   "(select rdb$character_set_name from rdb$database) from mon$database"));
    q.execute();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.field(0).toInt(), 1);
    EXPECT_EQ(q.field(1).toInt(), 16384);
    EXPECT_EQ(q.field(2).toString(), QStringLiteral("WIN1250"));
    db.detach();

    // A second run on the same name must fail with code 1, and its message must name the file that
    // is already there.
    const CliRun again = initDb(GetParam(), name);
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("The database file \"%1\" already exists.").arg(path)))
        << again.err.toStdString();
}

// A size the engine does not make is refused before anything is created; one
// it makes is what the database gets.
TEST_P(InitDbTest, PageSizeIsOneTheEngineMakes)
{
    ORBELIN_REQUIRE_MODE(GetParam());
    const QString path = testsupport::ScratchFile(QStringLiteral("pages.fdb"));
    const QString name = testsupport::DbName(GetParam(), path);
    // Every value is refused with code 2 and the same message. 32768, 2048, 1024 and 65536 are not
    // among the three sizes, 4097 is near one but not equal to it, "16k" is not a plain number,
    // and the empty string has no number at all.
    for (const char *size : {"32768", "2048", "1024", "65536", "4097", "16k", ""}) {
        const CliRun r = initDb(GetParam(), name, {QStringLiteral("--page-size"), QString::fromLatin1(size)});
        EXPECT_EQ(r.code, 2) << size;
        EXPECT_EQ(r.err,
                  QStringLiteral("orbelin init-db: the page size must be 4096, 8192 or 16384 (not %1)\n")
                      .arg(QString::fromLatin1(size)));
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // The file is still absent after each refused size, so the size is checked before anything
        // is created and every round starts from the same empty path.
        EXPECT_FALSE(QFileInfo::exists(path)) << size;
    }

    // 8192 is one of the accepted sizes, so both the printed summary and the database's own
    // mon$page_size must show it.
    const CliRun made = initDb(GetParam(), name, {QStringLiteral("--page-size"), QStringLiteral("8192")});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.contains(QStringLiteral("page size 8192"))) << made.out.toStdString();
    fb::Database db;
    db.attach(name, testsupport::Credentials(GetParam()));
    fb::Transaction tr(db);
    fb::Statement q(tr, QStringLiteral("select mon$page_size from mon$database"));
    q.execute();
    ASSERT_TRUE(q.fetch());
    EXPECT_EQ(q.field(0).toInt(), 8192);
}

ORBELIN_INSTANTIATE_BOTH_MODES(InitDbTest);

// The server package keeps /tmp/firebird to itself; embedded mode must still
// work for an ordinary user (checked when the tests run as root).
TEST(InitDb, EmbeddedWorksForAnOrdinaryUser)
{
    // Runs the tool as the user nobody through runuser, which needs root; in any other setup the
    // test is skipped.
    const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
    if (geteuid() != 0 || runuser.isEmpty())
        GTEST_SKIP() << "needs root and runuser";
    const QString path = testsupport::ScratchFile(QStringLiteral("nobody.fdb"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Drops FIREBIRD_LOCK and empties ISC_PASSWORD so the child does not inherit them from the
    // test environment.
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QString());
    p.setProcessEnvironment(env);
    p.start(runuser, {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                      QStringLiteral(ORBELIN_CLI_PATH), QStringLiteral("init-db"), path});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // "Permission denied" naming the tool's own path, with no file made, means nobody cannot run
    // the binary where it was built. That says nothing about embedded mode, so the test skips
    // instead of failing.
    if (err.contains(QLatin1String("Permission denied")) && !QFileInfo::exists(path) &&
        err.contains(QLatin1String(ORBELIN_CLI_PATH)))
        GTEST_SKIP() << "the tool is not readable by nobody here";
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(InitDb, ClearErrors)
{
    struct Case {
        QString name;
        QString expected;
    };
    // Each name fails before any database exists: a folder that cannot be written, a server
    // address with a port that does not answer, and a folder that does not exist. Every case must
    // exit with 1, explain the failure on standard error and leave standard output empty.
    const Case cases[] = {
        {QStringLiteral("/sys/orbelin-init.fdb"),
         QStringLiteral("The folder of \"/sys/orbelin-init.fdb\" cannot be written.")},
        {QStringLiteral("127.0.0.1/3999:/tmp/x.fdb"),
         QStringLiteral("The database server on \"127.0.0.1/3999\" does not answer.")},
        {QStringLiteral("/no/such/folder/x.fdb"),
         QStringLiteral("The folder of \"/no/such/folder/x.fdb\" does not exist.")},
    };
    for (const Case &c : cases) {
        const CliRun r = initDb(DbMode::Embedded, c.name);
        EXPECT_EQ(r.code, 1) << c.name.toStdString();
        EXPECT_TRUE(r.err.contains(c.expected)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // An empty name is a usage error (code 2), not a failed creation (code 1).
    EXPECT_EQ(initDb(DbMode::Embedded, QString()).code, 2);
}

} // namespace
