// orbelin check-connection against the simulator program, both run as the
// user runs them.
#include "tests/db/dbtestsupport.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{
// Starts the simulator before each test and stops it after. Each test therefore talks to a fresh
// server with one account and the test token.
class CheckConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sim.setProgram(QStringLiteral(ORBELIN_SIM_PROGRAM));
        // Port 0 lets the simulator pick a free port, which it reports on its first output line.
        // The account argument is login, password and display name joined by colons.
        sim.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--token"),
                          QStringLiteral("ORBELIN-TEST-01"), QStringLiteral("--account"),
                          QStringLiteral("jan:Heslo příliš:Jan Novák")});
        sim.start();
        ASSERT_TRUE(sim.waitForStarted(10000));
        ASSERT_TRUE(sim.waitForReadyRead(10000));
        const QString line = QString::fromUtf8(sim.readLine()).trimmed();
        static const QRegularExpression re(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$"));
        const auto m = re.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        port = m.captured(1);
    }

    void TearDown() override
    {
        // Terminates the simulator and waits up to 10 s for it to exit, so no simulator outlives
        // its test.
        sim.terminate();
        sim.waitForFinished(10000);
    }

    // The exit code and both output streams of one command-line run.
    struct Result {
        int code;
        QString out, err;
    };

    // Runs check-connection against the simulator as login jan, with the password passed in
    // ORBELIN_PASSWORD. The extra arguments follow the fixed ones. PasswordFromAFile passes an
    // empty password and relies on --password-file instead.
    Result run(const QStringList &extra, const QString &password)
    {
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORBELIN_PASSWORD"), password);
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(ORBELIN_CLI_PROGRAM),
                  QStringList{QStringLiteral("check-connection"), QStringLiteral("--host"),
                              QStringLiteral("127.0.0.1"), QStringLiteral("--port"), port,
                              QStringLiteral("--login"), QStringLiteral("jan")} +
                      extra);
        // A run that hangs past 30 s fails the expectation, but whatever output exists is still
        // returned.
        EXPECT_TRUE(cli.waitForFinished(30000));
        return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
                QString::fromUtf8(cli.readAllStandardError())};
    }

    QProcess sim;
    QString port;
};

// Each non-empty output line must begin with a bracketed stamp of three two-digit groups separated
// by dots, then a time. The stamp is removed so lines can be compared exactly. A line without a
// stamp fails the expectation but is kept unchanged.
QStringList withoutStamps(const QString &out)
{
    QStringList lines;
    static const QRegularExpression stamp(
        QStringLiteral("^\\[\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\\] "));
    for (const QString &l : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        EXPECT_TRUE(stamp.match(l).hasMatch()) << l.toStdString();
        // Copied because l is const and remove() changes the string in place.
        lines << QString(l).remove(stamp);
    }
    return lines;
}
} // namespace

TEST_F(CheckConnection, PrintsGreetingWelcomeAndExit)
{
    const Result r =
        run({QStringLiteral("--token"), QStringLiteral("ORBELIN-TEST-01")}, QStringLiteral("Heslo příliš"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The whole output, in order: the simulator's greeting, two server texts, the welcome with the
    // account's display name, then Exit.
    EXPECT_EQ(withoutStamps(r.out),
              (QStringList{QStringLiteral("ORBELIN supplier simulator ready"),
                           QStringLiteral("Vítejte na serveru dodavatele."),
                           QStringLiteral("Přihlášení proběhlo úspěšně."),
                           QStringLiteral("Welcome Jan Novák"), QStringLiteral("Exit")}));
}

TEST_F(CheckConnection, PasswordFromAFile)
{
    const QString file = testsupport::ScratchFile(QStringLiteral("password"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PASSWORD=Heslo příliš\n");
    f.close();
    // The password comes only from the file, in its PASSWORD= line.
    const Result r = run({QStringLiteral("--token"), QStringLiteral("ORBELIN-TEST-01"),
                          QStringLiteral("--password-file"), file},
                         QString());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Welcome Jan Novák")));
}

TEST_F(CheckConnection, RefusedLoginIsReportedWithTheServerText)
{
    const Result r =
        run({QStringLiteral("--token"), QStringLiteral("ORBELIN-TEST-01")}, QStringLiteral("špatně"));
    // A refused login exits with 1. The server's text is the last output line and also appears in
    // the error output after the error heading.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(withoutStamps(r.out).last(), QStringLiteral("Neplatné přihlašovací jméno nebo heslo."));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Došlo k chybě!\nNeplatné přihlašovací jméno nebo heslo.")))
        << r.err.toStdString();
}

TEST_F(CheckConnection, MissingTokenIsAClearError)
{
    // Without --token the run exits with 1, and the error output names ServerToken.
    const Result r = run({}, QStringLiteral("Heslo příliš"));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("ServerToken"))) << r.err.toStdString();
}

// The account read from a database (USER_REMOTE_S_LH), in both modes.
class CheckConnectionFromDatabase : public CheckConnection,
                                    public ::testing::WithParamInterface<testsupport::DbMode>
{
protected:
    // The base SetUp runs first because the simulator's port must be known before it is written
    // into the account row. Row ID 1 of USER_REMOTE in a copy of the template database then points
    // at the simulator.
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        CheckConnection::SetUp();
        const QString path = testsupport::ScratchFile(QStringLiteral("accounts.fdb"));
        ASSERT_TRUE(QFile::copy(dbtest::TemplateDatabase(), path));
        dbtest::MakeShareable(path);
        name = testsupport::DbName(GetParam(), path);
        fb::Database database;
        database.attach(name, testsupport::Credentials(GetParam()));
        fb::Transaction tr(database);
        fb::Statement q(tr, QStringLiteral("UPDATE USER_REMOTE SET LOGIN = :LOGIN, HESLO = :HESLO, "
                                           "REMOTE_SERVER = :SERVER, REMOTE_PORT = :PORT WHERE ID = 1"));
        q.param("LOGIN").setText(QStringLiteral("jan"));
        q.param("HESLO").setText(QStringLiteral("Heslo příliš"));
        q.param("SERVER").setText(QStringLiteral("127.0.0.1"));
        q.param("PORT").setInt(port.toInt());
        q.execute();
        // Committed and detached before the command-line program opens the same database file.
        tr.commit();
        database.detach();
    }

    // Unlike run(), no password is given in the environment. Login, password, host and port come
    // from the account row named by account. ISC_USER and ISC_PASSWORD carry only the database
    // credentials.
    Result runDb(const QString &account)
    {
        QProcess cli;
        const DatabaseCredentials c = testsupport::Credentials(GetParam());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_USER"), c.user);
        env.insert(QStringLiteral("ISC_PASSWORD"), c.password);
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(ORBELIN_CLI_PROGRAM),
                  {QStringLiteral("check-connection"), QStringLiteral("--db"), name,
                   QStringLiteral("--account"), account, QStringLiteral("--token"),
                   QStringLiteral("ORBELIN-TEST-01")});
        EXPECT_TRUE(cli.waitForFinished(30000));
        return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
                QString::fromUtf8(cli.readAllStandardError())};
    }

    QString name;
};

TEST_P(CheckConnectionFromDatabase, UsesTheStoredAccount)
{
    const Result r = runDb(QStringLiteral("1"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = withoutStamps(r.out);
    EXPECT_TRUE(lines.contains(QStringLiteral("Welcome Jan Novák"))) << r.out.toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("Exit"));
}

TEST_P(CheckConnectionFromDatabase, UnknownAccountIsAClearError)
{
    // No account row has ID 99.
    const Result r = runDb(QStringLiteral("99"));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Vzdálený účet 99 v databázi není."))) << r.err.toStdString();
}

ORBELIN_INSTANTIATE_BOTH_MODES(CheckConnectionFromDatabase);
