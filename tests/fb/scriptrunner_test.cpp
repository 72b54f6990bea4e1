// The script runner: terminators, comments, COMMIT, the syntax check and the
// error callback.

#include "tests/fb/fbtestsupport.h"

using namespace fbtest;

namespace
{

// Splits on '\n' only, giving the list form that setScript and ParseScript take. Entry k of the
// result is the line that lineIndex k refers to in statements and errors, so the indexes are
// zero-based.
QStringList lines(const char *text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

// Runs sql in its own transaction on db and returns the first column of the first row as an int,
// or -1 when the query gives no row.
int count(fb::Database &db, const QString &sql)
{
    fb::Transaction tr(db);
    fb::Statement q(tr, sql);
    q.execute();
    return q.fetch() ? q.field(0).toInt() : -1;
}

// The name is compared with rdb$relation_name as stored, so callers pass it in upper case, for
// example "A" for a table created as a.
bool tableExists(fb::Database &db, const char *table)
{
    return count(db, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'")
                         .arg(QLatin1String(table))) == 1;
}

TEST(ParseScript, TerminatorsCommentsAndLiterals)
{
    const QVector<fb::ScriptStatement> st =
        fb::ParseScript(lines("/* opening comment; with a terminator */\n"               // 0
                              "create table a (id integer, s varchar(40)); -- tail ; \n" // 1
                              "insert into a values (1, 'x;y /* no comment */');\n"      // 2
                              "insert into a values (2, \"dvě -- ; čárky\");\n"          // 3
                              "SET TERM ^ ;\n"                                           // 4
                              "create procedure p returns (n integer) as\n"              // 5
                              "begin\n"                                                  // 6
                              "  n = 1; /* ; inside */\n"                                // 7
                              "  suspend;\n"                                             // 8
                              "end^\n"                                                   // 9
                              "set term ; ^\n"                                           // 10
                              "/* several\n"                                             // 11
                              "   lines ; of comment\n"                                  // 12
                              "*/\n"                                                     // 13
                              "insert into a values (3, 'a''b;\n"                        // 14
                              "c');  COMMIT WORK;\n"                                     // 15
                              "set autoddl off; SET SQL DIALECT 1; set names win1250;\n" // 16
                              "set generator g to 5;\n"                                  // 17
                              "select q'{a; /* b */ -- c}' from rdb$database; seq'x';\n" // 18
                              "select Q'(x;\ny)' from rdb$database")); // 19: no terminator at the end
    ASSERT_EQ(st.size(), 13);
    EXPECT_EQ(st[0].lineIndex, 1);
    EXPECT_EQ(st[0].text, QStringLiteral("create table a (id integer, s varchar(40))"));
    EXPECT_EQ(st[1].text, QStringLiteral("insert into a values (1, 'x;y /* no comment */')"));
    EXPECT_EQ(st[2].text, QStringLiteral("insert into a values (2, \"dvě -- ; čárky\")"));
    EXPECT_EQ(st[3].lineIndex, 5);
    EXPECT_TRUE(st[3].text.endsWith(QLatin1String("suspend;\nend"))) << st[3].text.toStdString();
    EXPECT_TRUE(st[3].text.contains(QLatin1String("/* ; inside */")));
    EXPECT_EQ(st[4].lineIndex, 14);
    EXPECT_EQ(st[4].text, QStringLiteral("insert into a values (3, 'a''b;\nc')"));
    EXPECT_EQ(st[5].kind, fb::ScriptStatement::Commit);
    // set autoddl off becomes AutoDdl with flag false. SET SQL DIALECT 1 and set names win1250 are
    // Accepted, while set generator stays ordinary SQL run on the server.
    EXPECT_EQ(st[6].kind, fb::ScriptStatement::AutoDdl);
    EXPECT_FALSE(st[6].flag);
    EXPECT_EQ(st[7].kind, fb::ScriptStatement::Accepted);
    EXPECT_EQ(st[8].kind, fb::ScriptStatement::Accepted);
    EXPECT_EQ(st[9].kind, fb::ScriptStatement::Sql);
    EXPECT_EQ(st[9].lineIndex, 17);
    EXPECT_EQ(st[10].text, QStringLiteral("select q'{a; /* b */ -- c}' from rdb$database"));
    EXPECT_EQ(st[11].text, QStringLiteral("seq'x'"));
    // The last statement has no terminator and is still returned. Its q'(...)' literal keeps the
    // newline and the ';' inside it.
    EXPECT_EQ(st[12].text, QStringLiteral("select Q'(x;\ny)' from rdb$database"));
    EXPECT_EQ(st[12].lineIndex, 19);
}

TEST(ParseScript, BrokenStructureIsReportedWithItsLine)
{
    struct Case {
        const char *script;
        int line;
    };
    const Case cases[] = {
        {"select 1 from rdb$database;\n/* never closed\n;", 1},
        {"select 1 from rdb$database;\ninsert into a values ('open;\n", 1},
        {"set sql dialect 3;", 0},
        {"create database 'x.fdb';", 0},
        {"select 1 from rdb$database;\n\nset term;", 2},
        {"select 1 from rdb$database;\nselect q'{open;", 1},
    };
    for (const Case &c : cases) {
        try {
            fb::ParseScript(lines(c.script));
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const fb::ScriptError &e) {
            EXPECT_EQ(e.lineIndex(), c.line) << c.script;
            EXPECT_TRUE(e.message().contains(QStringLiteral("line %1").arg(c.line + 1)))
                << e.message().toStdString();
        }
    }
}

class ScriptRunnerTest : public DbTest
{
};

TEST_P(ScriptRunnerTest, RunsTerminatorsCommentsAndCommit)
{
    fb::Transaction tr(db);
    fb::ScriptRunner runner(db, tr);
    runner.setScript(lines("/* header; */ create table a (id integer, s varchar(40));\n"
                           "create generator g;\n"
                           "insert into a values (1, 'x;y /* no */ -- no');\n"
                           "insert into a values (2, \"dvě ; čárky\");\n"
                           "insert into a values (7, q'{q;'uoted}');\n"
                           "SET TERM ^ ;\n"
                           "create procedure p returns (n integer) as\n"
                           "begin\n"
                           "  select count(*) from a into :n; /* ; */\n"
                           "  suspend;\n"
                           "end^\n"
                           "SET TERM ; ^\n"
                           "commit work;\n"
                           "set generator g to 41;\n"
                           "insert into a select gen_id(g, 1), 'p' || n from p;"));
    // validate only checks the script; the table lookup that follows shows it created nothing.
    runner.validate();
    EXPECT_FALSE(tableExists(db, "A")); // the check ran nothing
    // The commit work line commits tr partway through the run, and tr.commit afterwards commits
    // the statements after it.
    runner.execute();
    tr.commit();
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from a")), 4);
    // The generator is set to 41, so gen_id(g, 1) gives 42. When the procedure runs, a holds ids
    // 1, 2 and 7, so n = 3 and the one new row gets s = 'p3', for 4 rows in all.
    EXPECT_EQ(count(db, QStringLiteral("select id from a where s = 'p3'")), 42);
    // The q'{q;'uoted}' literal keeps its single quote; this ordinary literal matches it by
    // doubling the quote.
    EXPECT_EQ(count(db, QStringLiteral("select id from a where s = 'q;''uoted'")), 7);
    EXPECT_EQ(count(db, QStringLiteral("select id from a where s = 'x;y /* no */ -- no'")), 1);
    EXPECT_EQ(count(db, QStringLiteral("select id from a where s = 'dvě ; čárky'")), 2);
}

// The third line (lineIndex 2) inserts into a table that does not exist, so it fails after two
// good statements and before a third one.
const char *kThirdFails = "create table f (id integer);\n"
                          "insert into f values (1);\n"
                          "insert into nothing values (2);\n"
                          "insert into f values (3);";

TEST_P(ScriptRunnerTest, IgnoredErrorGoesOn)
{
    fb::Transaction tr(db);
    fb::ScriptRunner runner(db, tr);
    runner.setScript(lines(kThirdFails));
    QStringList seen;
    // The handler gets the error, the statement text without its terminator, and the zero-based
    // line. Returning Ignore skips the failing statement and the runner goes on with the next one.
    runner.setErrorHandler([&](const fb::Error &error, const QString &sql, int line) {
        seen << QStringLiteral("%1|%2|%3").arg(line).arg(sql).arg(error.sqlCode());
        return fb::ScriptRunner::ErrorAction::Ignore;
    });
    runner.execute();
    tr.commit();
    EXPECT_EQ(seen, QStringList{QStringLiteral("2|insert into nothing values (2)|-204")});
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from f")), 2);
    EXPECT_EQ(count(db, QStringLiteral("select sum(id) from f")), 4);
}

TEST_P(ScriptRunnerTest, StopLeavesOnlyCommittedWork)
{
    for (bool commitFirst : {false, true}) {
        QStringList script = lines(kThirdFails);
        script.replaceInStrings(QStringLiteral("create table f"),
                                QStringLiteral("create table f%1").arg(commitFirst));
        script.replaceInStrings(QStringLiteral("into f "), QStringLiteral("into f%1 ").arg(commitFirst));
        if (commitFirst)
            script.insert(2, QStringLiteral("commit;"));
        fb::Transaction tr(db);
        fb::ScriptRunner runner(db, tr);
        runner.setScript(script);
        // With Stop, execute throws a ScriptError that carries the line, text and SQL code of the
        // failing statement. tr stays active, and the catch block rolls it back.
        runner.setErrorHandler(
            [](const fb::Error &, const QString &, int) { return fb::ScriptRunner::ErrorAction::Stop; });
        try {
            runner.execute();
            FAIL() << "the third statement must stop the script";
        } catch (const fb::ScriptError &e) {
            EXPECT_EQ(e.lineIndex(), commitFirst ? 3 : 2);
            EXPECT_EQ(e.statement(), QStringLiteral("insert into nothing values (2)"));
            EXPECT_EQ(e.sqlCode(), -204);
            EXPECT_TRUE(tr.isActive());
            tr.rollback();
        }
        // The table was committed right after its DDL; row 1 only with the COMMIT line.
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from f%1").arg(commitFirst)),
                  commitFirst ? 1 : 0);
    }
}

TEST_P(ScriptRunnerTest, SyntaxCheckRejectsWithoutRunningAnything)
{
    fb::Transaction tr(db);
    fb::ScriptRunner runner(db, tr);
    runner.setScript(lines("create table v1 (id integer);\n"
                           "insert into v1 values (1);\n"
                           "\n"
                           "selec * from v1;\n"
                           "create table v2 (id integer);"));
    try {
        runner.validate();
        FAIL() << "a broken script passed";
    } catch (const fb::ScriptError &e) {
        EXPECT_EQ(e.lineIndex(), 3);
        EXPECT_EQ(e.statement(), QStringLiteral("selec * from v1"));
        EXPECT_EQ(e.sqlCode(), -104);
        EXPECT_TRUE(e.message().contains(QLatin1String("line 4"))) << e.message().toStdString();
    }
    // After the failed check, isValid is false and lastError holds text. tr was never started, and
    // the table v1 from the lines before the bad one does not exist.
    EXPECT_FALSE(runner.isValid());
    EXPECT_FALSE(runner.lastError().isEmpty());
    EXPECT_FALSE(tr.isActive());
    EXPECT_FALSE(tableExists(db, "V1"));

    // Unknown names pass only when the script itself may create them.
    runner.setScript(lines("insert into v1 values (1);"));
    // An insert into v1 on its own fails, because v1 does not exist and nothing in the script
    // creates it. The same insert passes when a create table line comes first.
    EXPECT_FALSE(runner.isValid());
    runner.setScript(lines("create table v1 (id integer);\ninsert into v1 (id) values (1);"));
    EXPECT_TRUE(runner.isValid()) << runner.lastError().toStdString();
    // A parameter would run as NULL: refused, outside PSQL bodies only.
    runner.setScript(lines("update rdb$database set rdb$description = :d;"));
    // A :d parameter in plain SQL is refused with the "cannot have parameters" text. The :x inside
    // the execute block body below passes.
    EXPECT_FALSE(runner.isValid());
    EXPECT_TRUE(runner.lastError().contains(QLatin1String("cannot have parameters")))
        << runner.lastError().toStdString();
    runner.setScript(lines("set term ^;\nexecute block as declare x integer; begin x = 1; x = :x + 1; end^"));
    EXPECT_TRUE(runner.isValid()) << runner.lastError().toStdString();
}

ORBELIN_INSTANTIATE_BOTH_MODES(ScriptRunnerTest);

} // namespace
