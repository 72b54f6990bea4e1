// orbelin sync end to end: the program against the supplier simulator on
// loopback and a real database (embedded and through the server): the first
// run's user data, the order of "all", the exit codes, the password never
// taken from the command line.

#include "db/localusers.h"
#include "fb/fb.h"
#include "tests/db/dbtestsupport.h"
#include "tools/supplier-sim/simulator.h"

#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>

namespace
{

using testsupport::DbMode;

// The token the simulator accepts; base() passes it, and a different token makes the run exit with
// 4.
const QByteArray kToken = "ORBELIN-SYNC-01";
// The space and the non-ASCII letter must pass unchanged through the password file and standard
// input.
const QString kAdminPassword = QStringLiteral("Heslo-správce 1");

struct CliRun {
    int code = -1;
    QString out, err;
};

// The schema fixture supplies the database, its name, the transaction and the exec, count and
// scalar helpers used here. This fixture adds a simulator with two accounts and a default remote
// account that points at it.
class CliSync : public dbtest::SchemaTest
{
protected:
    void SetUp() override
    {
        dbtest::SchemaTest::SetUp();
        // When the base setup was skipped or failed, sim stays null, and TearDown allows for that.
        if (IsSkipped() || HasFatalFailure())
            return;
        SimConfig c;
        c.token = kToken;
        SimAccount demo;
        demo.id = 1;
        demo.login = QStringLiteral("demo");
        demo.password = QStringLiteral("vzdálené heslo");
        demo.userName = QStringLiteral("Lékárna U Lípy");
        SimAccount eva;
        eva.id = 2;
        eva.login = QStringLiteral("eva-pobocka");
        eva.password = QStringLiteral("heslo pobočky");
        eva.userName = QStringLiteral("Lékárna Pobočka");
        // Both accounts are served by the same simulator. The second one is used only by the test
        // that adds a local user linked to remote id 2.
        c.accounts << demo << eva;
        c.json =
            QJsonDocument::fromJson(R"({"data": {"goods": 120, "seed": 2, "photoBytes": 200}})").object();
        sim = std::make_unique<SupplierSimulator>(c);
        sim->Start();

        // The local admin password is committed on the fixture's transaction before a separate
        // transaction rewrites the default remote account. That account gets the demo login and
        // the simulator's loopback port.
        ASSERT_TRUE(db::SetLocalUserPassword(*tr, 1, kAdminPassword));
        tr->commit();
        fb::Transaction t(database);
        fb::Statement s(t, QStringLiteral("update user_remote set login = ?, heslo = ?, remote_server = "
                                          "'127.0.0.1', remote_port = ? where vychozi = 1"));
        s.param(0).setText(demo.login);
        s.param(1).setText(demo.password);
        s.param(2).setInt(sim->Port());
        s.execute();
        t.commit();

        passwordFile = testsupport::ScratchFile(QStringLiteral("admin-password"));
        QFile f(passwordFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file holds the password followed by a newline.
        f.write(kAdminPassword.toUtf8() + "\n");
    }
    void TearDown() override
    {
        if (sim)
            sim->Stop();
        dbtest::SchemaTest::TearDown();
    }

    // Runs the program with the test's own attachment closed (the embedded
    // engine keeps a database to one process at a time).
    CliRun run(const QStringList &args, const QByteArray &stdinText = {})
    {
        // The transaction ends before the detach. The database is attached again afterwards with a
        // fresh transaction, so count and scalar work after every run.
        tr.reset();
        database.detach();
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const DatabaseCredentials credentials = testsupport::Credentials(GetParam());
        env.insert(QStringLiteral("ISC_USER"), credentials.user);
        env.insert(QStringLiteral("ISC_PASSWORD"), credentials.password);
        // Removing ORBELIN_PASSWORD keeps an inherited value from supplying the password, so only
        // the file or standard input can.
        env.remove(QStringLiteral("ORBELIN_PASSWORD"));
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(ORBELIN_CLI_PROGRAM), QStringList{QStringLiteral("sync")} + args);
        // A null stdinText writes nothing, but the write channel is always closed so that a
        // program reading standard input sees its end.
        if (!stdinText.isNull())
            cli.write(stdinText);
        cli.closeWriteChannel();
        EXPECT_TRUE(cli.waitForFinished(120000));
        database.attach(name, testsupport::Credentials(GetParam()));
        tr = std::make_unique<fb::Transaction>(database);
        return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
                QString::fromUtf8(cli.readAllStandardError())};
    }
    // The usual arguments: this database, admin, the password file, the token.
    QStringList base() const
    {
        // Tests edit this list by position: index 1 is the database name, the last entry is the
        // token, and the password file is found by value.
        return {QStringLiteral("--db"),
                name,
                QStringLiteral("--user"),
                QStringLiteral("admin"),
                QStringLiteral("--password-file"),
                passwordFile,
                QStringLiteral("--token"),
                QString::fromLatin1(kToken)};
    }

    // The request kinds of a session in the order they were asked (not the
    // login 100 and the logout -1).
    QList<int> requestedKinds(int session) const
    {
        QList<int> kinds;
        // A client line looks like "C: <word> <kind> ...". The captured kind is kept unless it is
        // the login (100) or the logout (-1), so "C: x 24 ..." adds 24.
        static const QRegularExpression line(QStringLiteral("^C: \\S+ (-?\\d+) "));
        for (const QString &l : sim->Transcript(session)) {
            const auto m = line.match(l);
            if (m.hasMatch() && m.captured(1).toInt() != 100 && m.captured(1).toInt() != -1)
                kinds << m.captured(1).toInt();
        }
        return kinds;
    }
    void markUserDataDone()
    {
        // first_akt = 1 records that the default account's user data has been fetched, which
        // spares a run the separate user-data session.
        exec({QStringLiteral("update user_remote set first_akt = 1 where vychozi = 1")});
    }

    std::unique_ptr<SupplierSimulator> sim;
    QString passwordFile;
};

// first_akt starts at 0, so "all" first needs a session that fetches only the user data (24). A
// second session then runs the rest. Kind 101 opens both sessions.
TEST_P(CliSync, FirstRunFetchesTheUserDataThenEverythingInTheOrderOfAll)
{
    EXPECT_EQ(count(QStringLiteral("select first_akt from user_remote where vychozi = 1")), 0);
    const CliRun r = run(base() << QStringLiteral("all"));
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();

    // Two sessions: the mandatory user data alone, then "Vše" (the user data
    // not again), each after the system operations.
    ASSERT_TRUE(sim->WaitForEndedSessions(2, 10000));
    ASSERT_EQ(sim->SessionCount(), 2);
    EXPECT_EQ(requestedKinds(0), (QList<int>{101, 24}));
    EXPECT_EQ(requestedKinds(1), (QList<int>{101, 10, 16, 17, 30, 7, 20}));

    // One line per action, in the queue's order, each done.
    QStringList actions;
    // Each "Akt. " line is cut at the first ":", then at " [", then at " -", which leaves the
    // action's name alone.
    for (const QString &l : r.out.split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("Akt. ")))
            actions << l.section(QLatin1String(":"), 0, 0)
                           .section(QLatin1String(" ["), 0, 0)
                           .section(QLatin1String(" -"), 0, 0);
    // The seven names follow the order of the kinds in the second session: 24, 10, 16, 17, 30, 7,
    // 20.
    EXPECT_EQ(actions, (QStringList{QStringLiteral("Akt. uživatele"), QStringLiteral("Akt. sortimentu"),
                                    QStringLiteral("Akt. rabatů"), QStringLiteral("Akt. obj. položek"),
                                    QStringLiteral("Akt. faktur"), QStringLiteral("Akt. ceníku"),
                                    QStringLiteral("Akt. statistik")}))
        << r.out.toStdString();
    // Standard output is a pipe here, so no ANSI escape may appear.
    EXPECT_FALSE(r.out.contains(QLatin1String("\x1b["))) << "no colours into a pipe";

    // The run sets first_akt and copies the account's userName into nazev. The 120 goods match the
    // simulator's configuration.
    EXPECT_EQ(count(QStringLiteral("select first_akt from user_remote where vychozi = 1")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select nazev from user_remote where vychozi = 1")).toString(),
              QStringLiteral("Lékárna U Lípy"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from zbozi")), 120);
    EXPECT_GT(count(QStringLiteral("select count(*) from cenik")), 0);

    // The next run asks with the stored dates and needs no first run.
    const CliRun again = run(base() << QStringLiteral("sortiment") << QStringLiteral("faktury"));
    EXPECT_EQ(again.code, 0) << again.err.toStdString();
    ASSERT_TRUE(sim->WaitForEndedSessions(3, 10000));
    EXPECT_EQ(requestedKinds(2), (QList<int>{101, 10, 30}));
    bool datedRequest = false;
    for (const QString &l : sim->Transcript(2))
        datedRequest = datedRequest ||
                       (l.startsWith(QLatin1String("C: ")) && l.contains(QLatin1String(" 10 ")) &&
                        l.contains(QRegularExpression(QStringLiteral("datum='\\d\\d\\.\\d\\d\\.\\d{4}"))));
    EXPECT_TRUE(datedRequest) << sim->Transcript(2).join(QLatin1Char('\n')).toStdString();
}

// Exit codes: 3 for a refused local login or a missing database, 4 for anything refused or
// unreachable on the server side, 2 for usage errors, 1 for a failed action.
TEST_P(CliSync, ExitCodesTellTheLoginFromTheConnectionFromAnAction)
{
    markUserDataDone();
    const QString wrongPassword = testsupport::ScratchFile(QStringLiteral("wrong"));
    {
        QFile f(wrongPassword);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("nesprávné\n");
    }
    QStringList wrongLogin = base();
    // Replaces the password file path with the file holding the wrong password.
    wrongLogin[wrongLogin.indexOf(passwordFile)] = wrongPassword;
    QStringList wrongToken = base();
    wrongToken.last() = QStringLiteral("ORBELIN-WRONG-1");
    QStringList noDatabase = base();
    // The database name is built for the current mode from a scratch path where no database
    // exists.
    noDatabase[1] = testsupport::DbName(GetParam(), testsupport::ScratchFile(QStringLiteral("none.fdb")));

    struct Case {
        const char *what;
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {"local login refused", wrongLogin << QStringLiteral("10"), 3, "Špatný login!"},
        {"no such database", noDatabase << QStringLiteral("10"), 3, ""},
        {"token refused", wrongToken << QStringLiteral("10"), 4, ""},
        {"unknown kind", base() << QStringLiteral("nic"), 2, "unknown action kind 'nic'"},
        {"order kinds are not queued by hand", base() << QStringLiteral("50"), 2, "unknown action kind '50'"},
        {"no kind", base(), 2, "usage"},
    };
    for (const Case &c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.what << '\n' << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << c.what << '\n' << r.err.toStdString();
    }
    // The local login, database and usage failures all end before connecting, so only the wrong
    // token opens a session.
    EXPECT_EQ(sim->SessionCount(), 1) << "only the wrong token reached the server";

    // The server refuses the account's login.
    SimFaults refuse;
    // The simulator refuses the account's login with this text, which must reach the user on one
    // of the two outputs.
    refuse.refuseLogin = QStringLiteral("Účet je zablokován.");
    sim->SetFaults(refuse);
    const CliRun refused = run(base() << QStringLiteral("10"));
    EXPECT_EQ(refused.code, 4) << refused.err.toStdString();
    EXPECT_TRUE(QString(refused.out + refused.err).contains(QStringLiteral("Účet je zablokován.")));

    // A handler fails: the run ends there, the next action is not asked for.
    SimFaults cut;
    // The connection is cut in the middle of kind 16's frame. The run stops with 1 there, so 30
    // never appears in the transcript.
    cut.closeMidFrame.insert(16);
    sim->SetFaults(cut);
    // Sessions are counted before the run, so the new session's index is before.
    const int before = sim->SessionCount();
    const CliRun failed =
        run(base() << QStringLiteral("sortiment") << QStringLiteral("16") << QStringLiteral("30"));
    EXPECT_EQ(failed.code, 1) << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains(QStringLiteral("Akt. rabatů"))) << failed.err.toStdString();
    ASSERT_TRUE(sim->WaitForEndedSessions(before + 1, 10000));
    EXPECT_EQ(requestedKinds(before), (QList<int>{101, 10, 16}));

    // Nothing listens any more: no connection.
    sim->SetFaults({});
    sim->Stop();
    const CliRun noServer = run(base() << QStringLiteral("10"));
    EXPECT_EQ(noServer.code, 4) << noServer.err.toStdString();
}

TEST_P(CliSync, AnAccountNeverUpdatedGetsItsUserDataAtTheHeadOfTheQueue)
{
    markUserDataDone();
    {
        // A second remote account with first_akt 0 points at the simulator with the second
        // simulated account's login.
        fb::Statement account(*tr, QStringLiteral("insert into user_remote (id, login, heslo, first_akt, op, "
                                                  "remote_server, remote_port, vychozi, online_url) "
                                                  "values (2, ?, ?, 0, 1, '127.0.0.1', ?, 0, '')"));
        account.param(0).setText(sim->Config().accounts.at(1).login);
        account.param(1).setText(sim->Config().accounts.at(1).password);
        account.param(2).setInt(sim->Port());
        account.execute();
    }
    // A local user eva is linked to remote account 2 and gets the admin's password, so the same
    // password file logs in as eva.
    exec({QStringLiteral(
        "insert into user_local (id, login, heslo, remote_user_id, jmeno, procento, min_expir, "
        "neevidovat) values (2, 'eva', null, 2, 'Eva', 0, 90, 0)")});
    ASSERT_TRUE(db::SetLocalUserPassword(*tr, 2, kAdminPassword));
    tr->commit();

    QStringList args = base();
    args[args.indexOf(QStringLiteral("admin"))] = QStringLiteral("eva");
    // "uzivatel" is asked after "sortiment", yet 24 comes first in one session, and the account
    // receives its own user name.
    const CliRun r = run(args << QStringLiteral("sortiment") << QStringLiteral("uzivatel"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(sim->WaitForEndedSessions(1, 10000));
    EXPECT_EQ(sim->SessionCount(), 1);
    EXPECT_EQ(requestedKinds(0), (QList<int>{101, 24, 10}));
    EXPECT_EQ(count(QStringLiteral("select first_akt from user_remote where id = 2")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select nazev from user_remote where id = 2")).toString(),
              QStringLiteral("Lékárna Pobočka"));
}

TEST_P(CliSync, ThePasswordIsNeverTakenFromTheCommandLine)
{
    markUserDataDone();
    // Both the separate and the "=" form of --password are refused with 2 before any connection,
    // and the password never appears in the error output.
    for (const QStringList &args : {QStringList{QStringLiteral("--password"), kAdminPassword},
                                    QStringList{QStringLiteral("--password=") + kAdminPassword}}) {
        QStringList a = {QStringLiteral("--db"), name, QStringLiteral("--user"), QStringLiteral("admin")};
        const CliRun r = run(a + args + QStringList{QStringLiteral("10")});
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("never taken on the command line"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(kAdminPassword));
    }
    EXPECT_EQ(sim->SessionCount(), 0);

    // Standard input works.
    const CliRun r = run({QStringLiteral("--db"), name, QStringLiteral("--user"), QStringLiteral("admin"),
                          QStringLiteral("--password-stdin"), QStringLiteral("--token"),
                          QString::fromLatin1(kToken), QStringLiteral("uzivatel")},
                         kAdminPassword.toUtf8() + "\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
}

ORBELIN_INSTANTIATE_BOTH_MODES(CliSync);

} // namespace
