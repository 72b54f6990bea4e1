// Schema versioning: the marker lines, the choice of sections, and
// UpgradeDatabase against real databases in both modes.

#include "db/consolefeedback.h"
#include "db/schema.h"
#include "db/upgrade.h"
#include "tests/db/dbtestsupport.h"

#include <QRegularExpression>

using dbtest::DbMode;
using dbtest::RecordingFeedback;

namespace
{

// A marker may use either comment style, and spaces inside the brackets are allowed. Empty
// brackets, non-digits, a comment without the marker and a plain SQL line all give -1. For
// example, "-- ver__[ 90101 ]" gives 90101.
TEST(DbSectionNumber, ReadsTheSecondWordBetweenBrackets)
{
    struct Case {
        const char *line;
        int number;
    } cases[] = {
        {"/* ver__[10000] */", 10000},
        {"-- ver__[ 90101 ]", 90101},
        {"/*ver__[5]*/", 5},
        {"/* ver__[] */", -1},
        {"/* ver__[abc] */", -1},
        {"/* version 5 */", -1},
        {"create table t (a integer);", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(db::SectionNumber(QString::fromUtf8(c.line)), c.number) << c.line;
}

// With current version 0, the first marker above 0 is ver__[1], so everything from it on is taken,
// plus a row for version 7 and a commit. The header line before it is dropped.
TEST(DbUpgradeScriptFor, TakesEverythingFromTheFirstNewerSection)
{
    const QStringList script = {
        QStringLiteral("/* header */"), QStringLiteral("/* ver__[1] */"),
        QStringLiteral("a;"),           QStringLiteral("/* ver__[3] */"),
        QStringLiteral("b;"),           QStringLiteral("/* ver__[2] */"),
        QStringLiteral("c;"),
    };
    // The version row records the target passed in (7), not the highest marker in the script.
    const QString rec = QStringLiteral("insert into versions(ver,datum) values(7,'now');");
    const QString commit = QStringLiteral("commit work;");
    EXPECT_EQ(db::UpgradeScriptFor(script, 0, 7), (script.mid(1) + QStringList{rec, commit}));
    // From the first marker above the current version on, every line is taken,
    // also a later marker with a lower number.
    EXPECT_EQ(db::UpgradeScriptFor(script, 2, 7), (script.mid(3) + QStringList{rec, commit}));
    // No marker lies above 3, so only the version row and the commit remain. ver__[2] after
    // ver__[3] does not count, since 2 is not above 3.
    EXPECT_EQ(db::UpgradeScriptFor(script, 3, 7), (QStringList{rec, commit}));
}

TEST(DbSchemaScript, SectionsAscendUpToTheProgramVersion)
{
    const QStringList lines = db::SchemaScriptLines();
    QList<int> numbers;
    for (const QString &line : lines) {
        const int n = db::SectionNumber(line);
        if (n >= 0) {
            numbers << n;
            // A marker is itself run as part of the script: it must be a comment.
            EXPECT_TRUE(line.trimmed().startsWith(QLatin1String("/*")) &&
                        line.trimmed().endsWith(QLatin1String("*/")))
                << line.toStdString();
        }
    }
    // Stops the test when no marker exists, before numbers.last() is reached on an empty list.
    ASSERT_FALSE(numbers.isEmpty());
    // Order matters because UpgradeScriptFor takes everything from the first newer marker. With
    // markers 1, 3, 2 and a database at 2, the run would start at marker 3 and repeat section 2's
    // statements.
    for (int i = 1; i < numbers.size(); ++i)
        EXPECT_LT(numbers[i - 1], numbers[i]);
    // A program version without schema changes has no section of its own.
    EXPECT_LE(numbers.last(), SchemaVersion());
    // Czech texts survive the trip through the compiled-in copy.
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Nelze smazat výchozího uživatele!")));
}

// In Ask mode the answer line decides: "y" and " Ano " (spaces trimmed) mean ignore, while "n", an
// empty line and end of input mean stop. IgnoreAll always answers true and StopAtOnce false,
// whatever the input.
TEST(DbConsoleUpgradeFeedback, AnswersFromTheTerminal)
{
    struct Case {
        QString input;
        db::ConsoleUpgradeFeedback::Answer mode;
        bool ignore;
    } cases[] = {
        {QStringLiteral("y\n"), db::ConsoleUpgradeFeedback::Answer::Ask, true},
        {QStringLiteral(" Ano \n"), db::ConsoleUpgradeFeedback::Answer::Ask, true},
        {QStringLiteral("n\n"), db::ConsoleUpgradeFeedback::Answer::Ask, false},
        {QStringLiteral("\n"), db::ConsoleUpgradeFeedback::Answer::Ask, false},
        {QString(), db::ConsoleUpgradeFeedback::Answer::Ask, false}, // end of input
        {QString(), db::ConsoleUpgradeFeedback::Answer::IgnoreAll, true},
        {QStringLiteral("y\n"), db::ConsoleUpgradeFeedback::Answer::StopAtOnce, false},
    };
    for (const Case &c : cases) {
        // Each case gets its own streams over strings, so the printed prompt and any error text
        // can be inspected afterwards.
        QString input = c.input, output, errors;
        QTextStream in(&input), out(&output), err(&errors);
        db::ConsoleUpgradeFeedback feedback(in, out, err, c.mode);
        EXPECT_EQ(
            feedback.askIgnoreError(QStringLiteral("Došlo k chybě při updgradu DB!\r\rX\r\rIgnorovat?")),
            c.ignore)
            << c.input.toStdString();
        // The stream is flushed before the check. Each \r in the question comes out as \n, and the
        // prompt is printed in every mode, also when the answer is fixed.
        out.flush();
        EXPECT_TRUE(output.startsWith(QStringLiteral("Došlo k chybě při updgradu DB!\n\nX\n\nIgnorovat?")));
    }
    QString input, output, errors;
    QTextStream in(&input), out(&output), err(&errors);
    // showError writes to the error stream, not to out, turns \r into \n and adds a final newline.
    db::ConsoleUpgradeFeedback(in, out, err)
        .showError(QStringLiteral("Došlo k chybě při aktualizaci databáze.\rchyba"));
    EXPECT_EQ(errors, QStringLiteral("Došlo k chybě při aktualizaci databáze.\nchyba\n"));
}

// A fresh empty database per test, in the test's mode.
class DbUpgrade : public dbtest::DbFixture
{
protected:
    // The mode requirement is checked first. The database name built from the mode and the scratch
    // path is kept, because reattach uses it after an upgrade has closed the connection.
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        path = testsupport::ScratchFile(QStringLiteral("up.fdb"));
        name = testsupport::DbName(GetParam(), path);
        database.create(name, testsupport::Credentials(GetParam()));
        tr = std::make_unique<fb::Transaction>(database);
    }
    // Attaches again with the same name and credentials after a failed upgrade disconnected the
    // database. It does nothing while the connection is still open.
    void reattach()
    {
        if (!database.isConnected())
            database.attach(name, testsupport::Credentials(GetParam()));
    }
    // Counts the system relation rows with exactly this name, so callers pass the uppercase form
    // that unquoted DDL creates ("A", "VERSIONS").
    bool tableExists(const QString &table)
    {
        return count(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'")
                         .arg(table)) == 1;
    }
    // Runs the upgrade with a chosen script and target instead of the program's own script and
    // version. All calls in one test share feedback, so its questions and errors add up.
    db::UpgradeReport upgrade(const QStringList &script, int target)
    {
        return db::UpgradeDatabase(database, *tr, feedback, script, target);
    }

    // Queued answers are taken by the questions asked during the upgrade, and questions and errors
    // are recorded. It is new for each test, since the fixture is.
    RecordingFeedback feedback;
};

// A small two-section script for the edge cases.
QStringList smallScript()
{
    // Section 1 creates VERSIONS and A, inserts 1 and commits twice. Section 2 inserts 2, then 1
    // again, which breaks A's primary key, then 3. mid(0, 6) is section 1 alone.
    return {
        QStringLiteral("/* ver__[1] */"),
        QStringLiteral("CREATE TABLE VERSIONS (VER INTEGER NOT NULL, DATUM TIMESTAMP);"),
        QStringLiteral("CREATE TABLE A (X INTEGER NOT NULL PRIMARY KEY);"),
        QStringLiteral("COMMIT WORK;"),
        QStringLiteral("INSERT INTO A (X) VALUES (1);"),
        QStringLiteral("COMMIT WORK;"),
        QStringLiteral("/* ver__[2] */"),
        QStringLiteral("INSERT INTO A (X) VALUES (2);"),
        QStringLiteral("INSERT INTO A (X) VALUES (1);"), // duplicate key: fails when run
        QStringLiteral("INSERT INTO A (X) VALUES (3);"),
    };
}

// A database without a versions table reads as version 0. The program's full script then runs with
// no question and no error, and all its sections together record one versions row.
TEST_P(DbUpgrade, DatabaseWithoutVersionsRunsEverySection)
{
    EXPECT_EQ(db::GetDbVersion(*tr), 0);
    const db::UpgradeReport report = db::UpgradeDatabase(database, *tr, feedback);
    ASSERT_EQ(report.result, db::UpgradeResult::Upgraded) << report.error.toStdString();
    EXPECT_EQ(report.before, 0);
    EXPECT_TRUE(feedback.questions.isEmpty()) << feedback.questions.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(feedback.errors.isEmpty());
    EXPECT_EQ(db::GetDbVersion(*tr), SchemaVersion());
    EXPECT_EQ(count(QStringLiteral("select count(*) from versions")), 1);
    // The rows that come with the schema.
    EXPECT_EQ(count(QStringLiteral("select count(*) from user_remote where vychozi = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from user_local where id = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from aktualizace where id_ur = 1")), 7);
    EXPECT_GT(count(QStringLiteral("select count(*) from f_set_sada where sada = 1")), 10);
    EXPECT_GT(count(QStringLiteral("select count(*) from f_set_sada where sada = 2")), 5);
    // The default character set and the Czech collation are in place.
    EXPECT_EQ(count(QStringLiteral("select f.rdb$character_set_id from rdb$relation_fields r "
                                   "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                                   "where r.rdb$relation_name = 'ZBOZI' and r.rdb$field_name = 'KOD_CSK'")),
              51);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from rdb$relation_fields r join rdb$collations c "
                             "on c.rdb$collation_id = r.rdb$collation_id and c.rdb$character_set_id = 51 "
                             "where r.rdb$relation_name = 'ZBOZI' and r.rdb$field_name = 'NAZEV' "
                             "and c.rdb$collation_name = 'PXW_CSY'")),
        1);
}

// After section 1 the database is at version 1. Targets 1 and 0 both give UpToDate with before 1
// and keep the connection open. Table a still has one row, which shows that section 2 did not run.
TEST_P(DbUpgrade, EqualOrNewerDatabaseRunsNothing)
{
    ASSERT_EQ(upgrade(smallScript().mid(0, 6), 1).result, db::UpgradeResult::Upgraded);
    for (int target : {1, 0}) { // equal, then the database is newer than the program
        const db::UpgradeReport report = upgrade(smallScript(), target);
        EXPECT_EQ(report.result, db::UpgradeResult::UpToDate);
        EXPECT_EQ(report.before, 1);
    }
    EXPECT_TRUE(database.isConnected());
    EXPECT_TRUE(feedback.questions.isEmpty());
    EXPECT_TRUE(feedback.errors.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from versions")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from a")), 1);
}

// The target is 2, but the script ends with section 1, so no section lies above 1. Only the row
// for version 2 is added, giving two versions rows, and a is unchanged.
TEST_P(DbUpgrade, OneVersionBehindWithoutNewSectionAddsOnlyTheVersionRow)
{
    ASSERT_EQ(upgrade(smallScript().mid(0, 6), 1).result, db::UpgradeResult::Upgraded);
    const db::UpgradeReport report = upgrade(smallScript().mid(0, 6), 2);
    EXPECT_EQ(report.result, db::UpgradeResult::Upgraded);
    EXPECT_EQ(report.before, 1);
    EXPECT_EQ(db::GetDbVersion(*tr), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from versions")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from a")), 1);
    EXPECT_TRUE(feedback.questions.isEmpty());
}

// One queued "ignore" answer. The duplicate insert fails and is asked about once, with the
// statement's text. The run then goes on with the insert of 3 and still records version 2.
TEST_P(DbUpgrade, FailingStatementIgnoredStillRecordsTheVersion)
{
    ASSERT_EQ(upgrade(smallScript().mid(0, 6), 1).result, db::UpgradeResult::Upgraded);
    feedback.answers = {true};
    const db::UpgradeReport report = upgrade(smallScript(), 2);
    EXPECT_EQ(report.result, db::UpgradeResult::Upgraded) << report.error.toStdString();
    ASSERT_EQ(feedback.questions.size(), 1);
    EXPECT_TRUE(feedback.questions[0].startsWith(QStringLiteral("Došlo k chybě při updgradu DB!\r\r")));
    EXPECT_TRUE(feedback.questions[0].contains(QStringLiteral("INSERT INTO A (X) VALUES (1)")));
    EXPECT_TRUE(feedback.questions[0].endsWith(QStringLiteral("\r\rIgnorovat?")));
    EXPECT_EQ(db::GetDbVersion(*tr), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from a")), 3); // 1, 2 and 3
}

// Starting from an empty database, "stop" on the duplicate ends with Failed, one error and a
// closed connection. Section 1's committed work stays, the open insert of 2 is rolled back, and
// the version stays 0, because the version row comes only at the end.
TEST_P(DbUpgrade, FailingStatementStoppedRollsBackTheOpenPartAndCloses)
{
    feedback.answers = {false};
    const db::UpgradeReport report = upgrade(smallScript(), 2);
    EXPECT_EQ(report.result, db::UpgradeResult::Failed);
    EXPECT_EQ(feedback.questions.size(), 1);
    ASSERT_EQ(feedback.errors.size(), 1);
    EXPECT_TRUE(feedback.errors[0].startsWith(QStringLiteral("Došlo k chybě při aktualizaci databáze.\r")));
    EXPECT_FALSE(database.isConnected());
    reattach();
    // Section 1 was committed; of section 2 nothing stays, and no version 2.
    ASSERT_TRUE(tableExists(QStringLiteral("A")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from a")), 1);
    EXPECT_EQ(db::GetDbVersion(*tr), 0);
}

// The appended line is not valid SQL. The whole script is rejected before any statement runs:
// neither table exists afterwards, nothing is asked, and only the fixed error message is shown.
TEST_P(DbUpgrade, ScriptWithASyntaxErrorRunsNothing)
{
    QStringList script = smallScript();
    script << QStringLiteral("INSERT INTO A (X) VALUE (4);");
    const db::UpgradeReport report = upgrade(script, 2);
    EXPECT_EQ(report.result, db::UpgradeResult::Failed);
    EXPECT_EQ(feedback.errors, QStringList{QStringLiteral("Update DB script contains errors!")});
    EXPECT_TRUE(feedback.questions.isEmpty());
    EXPECT_FALSE(database.isConnected());
    reattach();
    EXPECT_FALSE(tableExists(QStringLiteral("A")));
    EXPECT_FALSE(tableExists(QStringLiteral("VERSIONS")));
}

// Runs each upgrade test once per mode parameter. SetUp builds the database name and credentials
// from it.
ORBELIN_INSTANTIATE_BOTH_MODES(DbUpgrade);

} // namespace
