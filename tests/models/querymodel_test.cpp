// The grid model against a real database: fetching on demand, reopening on
// the same row, sorting, locating (by the sort key on the server and row by
// row, which must agree), editing through statements.
#include "tests/support/testsupport.h"

#include "fb/fb.h"
#include "models/querymodel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>
#include <memory>

using testsupport::DbMode;

namespace
{

// A database of the program's character set (WIN1250) with nothing in it.
class ModelDb
{
public:
    // Creates an empty database file at a scratch path; the mode decides how that path becomes the
    // connection name and which credentials are used.
    explicit ModelDb(DbMode mode)
    {
        const QString path = testsupport::ScratchFile(QStringLiteral("model.fdb"));
        db.create(testsupport::DbName(mode, path), testsupport::Credentials(mode));
    }

    // Runs statements (one per string), each in its own committed transaction.
    void exec(const QStringList &sql)
    {
        // Each string gets its own committed transaction, so a later string can use what an
        // earlier one created. The NAMES call relies on this: its execute block fills a table
        // created by the string just before it. If execute throws, the guard is never committed
        // and the strings after it never run.
        for (const QString &s : sql) {
            fb::Transaction tr(db);
            fb::TransactionGuard guard(tr);
            {
                // The statement lives in its own scope, so it is destroyed before the transaction
                // commits.
                fb::Statement st(tr, s);
                st.execute();
            }
            guard.commit();
        }
    }
    // Returns the first column of the first row, or an invalid QVariant when the query yields no
    // row. It reads in a transaction of its own, so it sees only committed data. The editing test
    // relies on this to show that afterPost's commitRetaining really stored the change.
    QVariant scalar(const QString &sql)
    {
        fb::Transaction tr(db);
        fb::TransactionGuard guard(tr);
        fb::Statement st(tr, sql);
        st.execute();
        QVariant v;
        if (st.fetch())
            v = st.value(0);
        st.close();
        guard.commit();
        return v;
    }

    // Stays attached for the life of the object; each test's transaction is opened on it.
    fb::Database db;
};

// One database per mode for the whole program: a table of 100000 rows takes a moment to make.
ModelDb &SharedDb(DbMode mode)
{
    // Slot 0 holds the embedded database and slot 1 the server one. Each is built on first use and
    // kept until the program exits, so a test sees whatever earlier tests committed to it.
    static std::unique_ptr<ModelDb> dbs[2];
    auto &slot = dbs[mode == DbMode::Server ? 1 : 0];
    if (!slot) {
        slot = std::make_unique<ModelDb>(mode);
        slot->exec({QStringLiteral("create table BIG (ID integer not null primary key, NAZEV varchar(40),"
                                   " CENA double precision, DATUM timestamp, FLAG smallint)")});
        // Row i gets NAZEV "Položka i", CENA i * 0.5 and FLAG i mod 2. So ID 100000 has CENA 50000
        // and ID 99995 has 49997.5, values the tests below check.
        slot->exec({QStringLiteral(
            "execute block as declare i integer = 1; begin while (i <= 100000) do begin"
            " insert into BIG (ID, NAZEV, CENA, DATUM, FLAG) values (:i, 'Položka ' || :i, :i * 0.5,"
            " '01.02.2009', mod(:i, 2)); i = i + 1; end end")});
        // SMALL gets its rows in SetUp rather than here, so every test starts from the same three
        // rows. GEN_SMALL supplies keys for rows inserted in the editing test.
        slot->exec({QStringLiteral("create table SMALL (ID integer not null primary key, NAZEV varchar(20),"
                                   " POCET integer)"),
                    QStringLiteral("create generator GEN_SMALL")});
        // Names in Czech order with ties, NULLs, case and diacritic variants.
        slot->exec(
            {QStringLiteral("create table NAMES (ID integer not null primary key,"
                            " NAZEV varchar(30) collate PXW_CSY, SKUPINA integer, CENA numeric(9,2),"
                            " KOD char(6), POPIS varchar(30))"),
             QStringLiteral(
                 "execute block as declare i integer = 1; declare w varchar(10); begin"
                 " while (i <= 1500) do begin"
                 " w = decode(mod(i, 13), 0, 'chata', 1, 'Chata', 2, 'hrad', 3, 'Hrad', 4, 'čaj',"
                 " 5, 'Čaj', 6, 'cukr', 7, 'Cukr', 8, 'ananas', 9, 'Ánanas', 10, 'žirafa', 11, 'Zebra',"
                 " 'zebra');"
                 " insert into NAMES values (:i, :w || ' ' || (:i / 13),"
                 " iif(mod(:i, 7) = 0, null, mod(:i, 5)), :i * 0.25, 'K' || mod(:i, 50),"
                 " iif(mod(:i, 11) = 0, null, :w));"
                 " i = i + 1; end end")});
    }
    return *slot;
}

class QueryModelTest : public ::testing::TestWithParam<DbMode>
{
protected:
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        db = &SharedDb(GetParam());
        // SMALL is emptied and refilled before every test because the editing test commits its
        // changes to it.
        db->exec({QStringLiteral("delete from SMALL"),
                  QStringLiteral("insert into SMALL values (1, 'Čaj', 5)"),
                  QStringLiteral("insert into SMALL values (2, 'čokoláda', 7)"),
                  QStringLiteral("insert into SMALL values (3, 'Ananas', 1)")});
        // Every model in a test reads through this one transaction, which starts afresh for each
        // test.
        tr = std::make_unique<fb::Transaction>(db->db);
    }
    void TearDown() override
    {
        // Changes made through tr and not committed are rolled back here. A test may already have
        // ended the transaction itself, as the fetch-error test does by committing it.
        if (tr && tr->isActive())
            tr->rollback();
    }

    ModelDb *db = nullptr;
    std::unique_ptr<fb::Transaction> tr;
};

TEST_P(QueryModelTest, LargeListOpensWithTheFirstBatchAndFetchesOnDemand)
{
    QueryModel model(*tr);
    // The ORDER BY goes on a line of its own; sortBy replaces that last line, as the sorting test
    // shows.
    model.setSql(
        QStringList{QStringLiteral("select ID, NAZEV, CENA from BIG"), QStringLiteral(" order by ID")});
    // The list is read 200 rows at a time: open reads the first batch and each fetchMore adds
    // another, giving 200 and then 400.
    model.setFetchBatch(200);
    {
        // The tester walks every row after each change: it watches the opening
        // and the first fetches, not the reading of all 100000 rows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.open();
        EXPECT_EQ(model.rowCount(), 200);
        EXPECT_TRUE(model.canFetchMore());
        EXPECT_EQ(model.currentRow(), 0);
        EXPECT_EQ(model.displayText(0, QStringLiteral("NAZEV")), QStringLiteral("Položka 1"));
        model.fetchMore();
        EXPECT_EQ(model.rowCount(), 400);
    }
    // Moving to the end reads the rest.
    EXPECT_TRUE(model.last());
    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_FALSE(model.canFetchMore());
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 100000);
    // Row 99999 has CENA 100000 * 0.5; its text shows the whole number with no decimal part.
    EXPECT_EQ(model.displayText(99999, QStringLiteral("CENA")), QStringLiteral("50000"));
}

TEST_P(QueryModelTest, ReopenKeepsTheCurrentRowByItsKey)
{
    QueryModel model(*tr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The parameter limits the list to IDs from od + 1 to 3000, so with od = 1000 the first row is
    // ID 1001.
    model.setSql(QStringLiteral("select ID, NAZEV from BIG where ID > :od and ID <= 3000\n order by ID"));
    model.setParam(QStringLiteral("od"), 1000);
    model.setKeyField(QStringLiteral("id"));
    model.setFetchBatch(100);
    model.open();
    // ID 1750 stands at row 1750 - 1001 = 749, outside the first batch of 100, so locate must
    // reach past what open read.
    ASSERT_TRUE(model.locate(QStringLiteral("ID"), 1750)); // beyond the first batch
    EXPECT_EQ(model.currentRow(), 749);
    // The same row is found again though it now stands elsewhere.
    model.setParam(QStringLiteral("od"), 1500);
    model.reopen();
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 1750);
    EXPECT_EQ(model.currentRow(), 249);
    // A row that is gone leaves the first row current.
    model.setParam(QStringLiteral("od"), 1800);
    model.reopen();
    EXPECT_EQ(model.currentRow(), 0);
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 1801);
}

TEST_P(QueryModelTest, ARowThatCannotBeReadEndsTheListWithAnErrorAndKeepsWhatWasRead)
{
    QueryModel model(*tr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The expression divides by zero when ID is 150, so the server fails on that row: IDs 1 to 149
    // arrive and nothing after them.
    model.setSql(QStringLiteral("select ID, 1 / (ID - 150) X from BIG where ID <= 300 order by ID"));
    model.setFetchBatch(100);
    QStringList errors;
    // Every failure message the model reports is collected; exactly one is expected.
    QObject::connect(&model, &QueryModel::fetchFailed, [&](const QString &m) { errors << m; });
    model.open();
    EXPECT_EQ(model.rowCount(), 100);
    model.fetchMore();
    // The second batch stops after 49 rows, those before ID 150, and the model then reports
    // nothing more to fetch.
    EXPECT_EQ(model.rowCount(), 149);
    EXPECT_FALSE(model.canFetchMore());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors.first().isEmpty());
    // Ending the transaction on purpose ends the list quietly.
    model.open();
    tr->commit();
    model.fetchMore();
    EXPECT_FALSE(model.canFetchMore());
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_EQ(errors.size(), 1);
}

TEST_P(QueryModelTest, SortingReplacesTheOrderLineAndKeepsTheRow)
{
    QueryModel model(*tr);
    model.setSql(
        QStringList{QStringLiteral("select ID, NAZEV, POCET from SMALL"), QStringLiteral(" order by ID")});
    model.setKeyField(QStringLiteral("ID"));
    model.open();
    // ID 2 has POCET 7, the largest of 5, 7 and 1.
    model.locate(QStringLiteral("ID"), 2);
    // Descending by POCET gives IDs 2, 1, 3. The key field lets the model keep ID 2 current, now
    // on row 0.
    model.sortBy(QStringLiteral("POCET"), true);
    EXPECT_EQ(model.sqlLines().size(), 2);
    EXPECT_EQ(model.sqlLines().last(), QStringLiteral(" ORDER BY POCET DESC"));
    EXPECT_EQ(model.value(0, QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(model.value(2, QStringLiteral("ID")).toInt(), 3);
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 2);
    // Ascending gives IDs 3, 1, 2, so the kept row moves to row 2.
    model.sortBy(QStringLiteral("POCET"), false);
    EXPECT_EQ(model.sqlLines().last(), QStringLiteral(" ORDER BY POCET"));
    EXPECT_EQ(model.currentRow(), 2);
}

TEST_P(QueryModelTest, IncrementalSearchAndLocateIgnoreCaseAndType)
{
    QueryModel model(*tr);
    model.setSql(QStringLiteral("select ID, NAZEV from SMALL order by NAZEV"));
    model.open();
    // The prefix "ČOK" matches "čokoláda", so case is ignored for letters with diacritics too.
    EXPECT_TRUE(model.locatePrefix(QStringLiteral("NAZEV"), QStringLiteral("ČOK")));
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 2);
    // A failed search leaves the current row where it was.
    EXPECT_FALSE(model.locatePrefix(QStringLiteral("NAZEV"), QStringLiteral("x")));
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 2); // no move
    // A lower-case field name with the key given as text still finds the integer ID 3.
    EXPECT_TRUE(model.locate(QStringLiteral("id"), QStringLiteral("3")));
    EXPECT_EQ(model.currentValue(QStringLiteral("NAZEV")).toString(), QStringLiteral("Ananas"));
}

TEST_P(QueryModelTest, DisplayTextsCalculatedFieldsAndStyles)
{
    QueryModel model(*tr);
    model.setSql(
        QStringLiteral("select ID, CENA, DATUM, cast(null as varchar(5)) PRAZDNE, FLAG from BIG where ID <= 3"
                       " order by ID"));
    // The calculated value is computed from the row's CENA whenever it is read. Its name is later
    // used in upper case and is found all the same.
    model.addCalculatedField(
        QStringLiteral("dvojnasobek"), QStringLiteral("Dvakrát"),
        [](const QueryModel &m, int row) { return m.value(row, QStringLiteral("CENA")).toDouble() * 2; });
    model.setFieldLabel(QStringLiteral("CENA"), QStringLiteral("Cena"));
    // The hook is called for each cell and may fill in the style. Rows with FLAG 1 (odd IDs, since
    // FLAG is ID mod 2) get a background and bold text; other rows keep the default.
    model.setCellStyleHook([](const QueryModel &m, int row, int, bool selected, CellStyle &s) {
        if (m.value(row, QStringLiteral("FLAG")).toInt() == 1) {
            // ColorFromBgr takes red from the low byte. For example, 14745310 is 0xE0FEDE, giving
            // red 0xDE, green 0xFE and blue 0xE0, the colour expected for an unselected styled
            // cell.
            s.background = ColorFromBgr(selected ? 892933 : 14745310);
            s.bold = true;
        }
    });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.open();
    // DATUM holds midnight, and its text shows the date alone.
    EXPECT_EQ(model.displayText(0, QStringLiteral("DATUM")), QStringLiteral("01.02.2009"));
    // A NULL value displays as an empty string.
    EXPECT_EQ(model.displayText(0, QStringLiteral("PRAZDNE")), QString());
    // Row 2 is ID 3 with CENA 1.5; the calculated field doubles it to 3.0.
    EXPECT_EQ(model.displayText(2, QStringLiteral("CENA")), QStringLiteral("1.5"));
    EXPECT_EQ(model.value(2, QStringLiteral("DVOJNASOBEK")).toDouble(), 3.0);
    EXPECT_TRUE(model.isCalculated(model.fieldIndex(QStringLiteral("dvojnasobek"))));
    // Column 1 is CENA, whose header shows the label set above.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Cena"));
    // Row 0 is ID 1 with FLAG 1; row 1 is ID 2 with FLAG 0.
    const QModelIndex odd = model.index(0, 0), even = model.index(1, 0);
    EXPECT_EQ(model.data(odd, Qt::BackgroundRole).value<QColor>(), QColor(0xDE, 0xFE, 0xE0));
    EXPECT_TRUE(model.data(odd, Qt::FontRole).value<QFont>().bold());
    // When the hook sets no style, the cell has no background value at all rather than a default
    // colour.
    EXPECT_FALSE(model.data(even, Qt::BackgroundRole).isValid());
    // With selected set, the hook uses 892933, which is 0x0DA005, read in the same byte order.
    EXPECT_EQ(model.cellStyle(0, 0, true).background, QColor(0x05, 0xA0, 0x0D));
}

TEST_P(QueryModelTest, EditingRunsTheStatementsAndRereadsTheRow)
{
    QueryModel model(*tr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setSql(QStringLiteral("select ID, NAZEV, POCET from SMALL order by ID"));
    model.setKeyField(QStringLiteral("ID"));
    model.setGenerator(QStringLiteral("ID"), QStringLiteral("GEN_SMALL"));
    // The four statements are insert, update, delete and refresh, in that order. Parameters name
    // fields, and OLD_ID carries the key as it was before editing, so the update can change ID
    // itself. The refresh multiplies POCET by 10, so values reread after a post can be told apart
    // from those typed.
    model.setEditStatements({
        QStringLiteral("insert into SMALL (ID, NAZEV, POCET) values (:ID, :NAZEV, :POCET)"),
        QStringLiteral("update SMALL set ID = :ID, NAZEV = :NAZEV, POCET = :POCET where ID = :OLD_ID"),
        QStringLiteral("delete from SMALL where ID = :OLD_ID"),
        QStringLiteral("select ID, NAZEV, POCET * 10 POCET from SMALL where ID = :ID"),
    });
    int posts = 0, deletes = 0;
    // Each successful post and delete commits with commitRetaining. That makes the change visible
    // to scalar's separate transaction while the model's transaction stays open.
    model.afterPost = [&](QueryModel &) {
        ++posts;
        tr->commitRetaining();
    };
    model.afterDelete = [&](QueryModel &) {
        ++deletes;
        tr->commitRetaining();
    };
    model.open();

    // Update by the old key; the refresh statement's values come back.
    model.locate(QStringLiteral("ID"), 2);
    // Setting a field moves the model from Browse to Edit. Post then runs the update with OLD_ID 2
    // and the refresh for the new ID 20, whose POCET 7 comes back as 70.
    model.setValue(QStringLiteral("NAZEV"), QStringLiteral("Kakao"));
    EXPECT_EQ(model.state(), QueryModel::State::Edit);
    model.setValue(QStringLiteral("ID"), 20);
    model.post();
    EXPECT_EQ(model.state(), QueryModel::State::Browse);
    EXPECT_EQ(model.currentValue(QStringLiteral("POCET")).toInt(), 70);
    EXPECT_EQ(db->scalar(QStringLiteral("select NAZEV from SMALL where ID = 20")).toString(),
              QStringLiteral("Kakao"));

    // Insert takes its key from the generator; cancel drops the row.
    const int before = model.rowCount();
    // insert adds a current row whose ID is filled from GEN_SMALL, as setGenerator asked; cancel
    // takes the row out again.
    ASSERT_TRUE(model.insert());
    EXPECT_EQ(model.rowCount(), before + 1);
    const int newId = model.currentValue(QStringLiteral("ID")).toInt();
    EXPECT_GT(newId, 0);
    model.cancel();
    EXPECT_EQ(model.rowCount(), before);
    ASSERT_TRUE(model.insert());
    model.setValue(QStringLiteral("NAZEV"), QStringLiteral("Nový"));
    model.setValue(QStringLiteral("POCET"), 2);
    // Posting the new row runs the insert and then the refresh, so the POCET of 2 reads back as
    // 20.
    model.post();
    EXPECT_EQ(model.currentValue(QStringLiteral("POCET")).toInt(), 20);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from SMALL where NAZEV = 'Nový'")).toInt(), 1);

    // A refused post leaves the row being edited with what was typed.
    model.locate(QStringLiteral("ID"), 1);
    // Row 1 is changed to ID 3, which another row already holds, so the update breaks the primary
    // key.
    model.setValue(QStringLiteral("ID"), 3); // duplicate key
    EXPECT_THROW(model.post(), fb::Error); // the database refuses it
    // After the refused post the row is still in Edit with the typed ID. Cancel brings back the
    // value read from the database.
    EXPECT_EQ(model.state(), QueryModel::State::Edit);
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 3);
    model.cancel();
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 1);

    // Delete; a guard may refuse.
    model.beforeDelete = [](QueryModel &m) { return m.currentValue(QStringLiteral("ID")).toInt() != 1; };
    // The current row is ID 1 after the cancel, so the guard returns false and remove refuses.
    EXPECT_FALSE(model.remove());
    model.locate(QStringLiteral("ID"), 3);
    // ID 3 passes the guard; the delete runs and afterDelete commits it.
    EXPECT_TRUE(model.remove());
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from SMALL where ID = 3")).toInt(), 0);
    // The post that threw never reached afterPost, so only the update and the insert are counted.
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(deletes, 1);
}

TEST_P(QueryModelTest, LocatingFarJumpsThereAndReadsTheRowsBetweenWhenAsked)
{
    QueryModel model(*tr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setSql(QStringList{QStringLiteral("select ID, NAZEV from BIG where ID <= 3000"),
                             QStringLiteral(" order by ID")});
    model.setKeyField(QStringLiteral("ID"));
    // Batches of 20 keep what is read small next to the 3000 rows.
    model.setFetchBatch(20);
    // Only update and delete are given; the empty strings leave insert and refresh without a
    // statement.
    model.setEditStatements({QString(), QStringLiteral("update BIG set NAZEV = :NAZEV where ID = :OLD_ID"),
                             QStringLiteral("delete from BIG where ID = :OLD_ID"), QString()});
    model.open();
    // ID 2500 lies far beyond the first batch; locate puts it at row 2499 without reading every
    // row before it.
    ASSERT_TRUE(model.locate(QStringLiteral("ID"), 2500));
    EXPECT_EQ(model.currentRow(), 2499);
    // Counted up to the row and a batch beyond, not read up to it.
    EXPECT_EQ(model.rowCount(), 2520);
    EXPECT_TRUE(model.canFetchMore());
    // The rows jumped over read as themselves when asked for, in any order.
    EXPECT_EQ(model.value(1800, QStringLiteral("ID")).toInt(), 1801);
    EXPECT_EQ(model.value(100, QStringLiteral("ID")).toInt(), 101);
    EXPECT_EQ(model.displayText(2000, QStringLiteral("NAZEV")), QStringLiteral("Položka 2001"));
    // A second jump from there; then a row before it found within what is read.
    ASSERT_TRUE(model.locatePrefix(QStringLiteral("NAZEV"), QStringLiteral("položka 2990")));
    EXPECT_EQ(model.currentRow(), 2989);
    // ID 2700 comes before the current row, among rows already counted, and is given as text.
    ASSERT_TRUE(model.locate(QStringLiteral("ID"), QStringLiteral("2700")));
    EXPECT_EQ(model.currentRow(), 2699);
    // ID 3001 is outside the list, so the current row stays where it was.
    EXPECT_FALSE(model.locate(QStringLiteral("ID"), 3001));
    EXPECT_EQ(model.currentRow(), 2699);

    // Deleting a row before the rows jumped over moves them along.
    model.setCurrentRow(0);
    ASSERT_TRUE(model.remove());
    EXPECT_EQ(model.value(1000, QStringLiteral("ID")).toInt(), 1002);
    EXPECT_EQ(model.value(2699, QStringLiteral("ID")).toInt(), 2701);
    model.fetchAll();
    // The 3000 rows minus the deleted one leave 2999, with row r holding ID r + 2.
    ASSERT_EQ(model.rowCount(), 2999);
    for (int row = 0; row < model.rowCount(); ++row)
        ASSERT_EQ(model.value(row, QStringLiteral("ID")).toInt(), row + 2) << row;
}

TEST_P(QueryModelTest, ReopenOnAFarRowAndTheEndOfALongList)
{
    QueryModel model(*tr);
    model.setSql(
        QStringList{QStringLiteral("select ID, NAZEV, CENA from BIG"), QStringLiteral(" order by ID")});
    model.setKeyField(QStringLiteral("ID"));
    // No batch size is set here, so the model's own default applies.
    model.open();
    // ID 99995 sits at row 99994. However far the jump counts, the count must not exceed the
    // table's 100000 rows.
    ASSERT_TRUE(model.locatePrefix(QStringLiteral("NAZEV"), QStringLiteral("POLOŽKA 99995")));
    EXPECT_EQ(model.currentRow(), 99994);
    EXPECT_LT(model.rowCount(), 100000 + 1);
    // Reopen finds the row again by its key even this far down; CENA is 99995 * 0.5 = 49997.5.
    model.reopen();
    EXPECT_EQ(model.currentRow(), 99994);
    EXPECT_EQ(model.currentValue(QStringLiteral("CENA")).toDouble(), 49997.5);
    // Row 50000 lies among the rows jumped over and still reads as ID 50001.
    EXPECT_EQ(model.value(50000, QStringLiteral("ID")).toInt(), 50001);
    // Descending by ID puts ID 100000 on row 0, so the kept ID 99995 lands on row 100000 - 99995 =
    // 5.
    model.sortBy(QStringLiteral("ID"), true);
    EXPECT_EQ(model.currentRow(), 5);
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 99995);
    // With the order reversed, the final row holds ID 1.
    EXPECT_TRUE(model.last());
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 1);
}

// The server's search must find what reading row by row finds, whatever the
// order (ties, NULLs, descending, Czech order), the field's type and the
// value's type.
TEST_P(QueryModelTest, FindingByTheSortKeyAgreesWithReadingRowByRow)
{
    // The alias n lets an order use n.POPIS, and "1 desc" refers to the first column by position.
    const QString select =
        QStringLiteral("select n.ID, n.NAZEV, n.SKUPINA, n.CENA, n.KOD, n.POPIS from NAMES n");
    // SKUPINA repeats and holds NULLs, so the later items of these orders decide among rows that
    // share a first value.
    const QStringList orders{
        QStringLiteral(" order by NAZEV"),
        QStringLiteral(" order by SKUPINA desc, NAZEV"),
        QStringLiteral(" order by SKUPINA nulls last, CENA desc"),
        QStringLiteral(" order by n.POPIS, 1 desc"),
        QStringLiteral(" order by KOD"),
    };
    struct Search {
        bool prefix;
        const char *field;
        QVariant value;
    };
    // The same ID is sought as an integer, as text, as whole and fractional doubles, and as text
    // that is no number. "Čaj 50" is ID 655 and CENA 300.25 is ID 1201. QVariant() asks for a
    // NULL, and the prefixes differ from the stored names in case and diacritics.
    const Search searches[] = {
        {false, "ID", 1200},
        {false, "ID", QStringLiteral("1200")},
        {false, "ID", 1200.0},
        {false, "ID", 1200.5},
        {false, "ID", QStringLiteral("x")},
        {false, "NAZEV", QStringLiteral("Čaj 50")},
        {false, "NAZEV", QStringLiteral("čaj 50")},
        {false, "NAZEV", QStringLiteral("Nic")},
        {false, "SKUPINA", QVariant()},
        {false, "SKUPINA", 3},
        {false, "CENA", 300.25},
        {false, "CENA", QStringLiteral("300.25")},
        {false, "KOD", QStringLiteral("K7")},
        {false, "POPIS", QVariant()},
        {true, "NAZEV", QStringLiteral("ČAJ 9")},
        {true, "NAZEV", QStringLiteral("chata 10")},
        {true, "NAZEV", QStringLiteral("zebra")},
        {true, "NAZEV", QStringLiteral("Ž")},
        {true, "NAZEV", QStringLiteral("ánanas 1")},
        {true, "NAZEV", QStringLiteral("x")},
        {true, "NAZEV", QStringLiteral("\u212Aelvin")}, // the Kelvin sign is a "k" ignoring case
        {true, "KOD", QStringLiteral("k4")},
        {true, "POPIS", QStringLiteral("CUK")},
    };
    for (const QString &order : orders) {
        QueryModel keyed(*tr), plain(*tr);
        for (QueryModel *m : {&keyed, &plain}) {
            m->setSql(QStringList{select, order});
            m->setFetchBatch(16);
        }
        // plain searches row by row through what it reads, while keyed may ask the server by the
        // sort key; both must land on the same row.
        plain.setKeyedLocate(false);
        for (const Search &s : searches) {
            // Each search from a freshly opened list: from the first batch only.
            keyed.open();
            plain.open();
            const QString field = QString::fromLatin1(s.field);
            const bool a =
                s.prefix ? keyed.locatePrefix(field, s.value.toString()) : keyed.locate(field, s.value);
            const bool b =
                s.prefix ? plain.locatePrefix(field, s.value.toString()) : plain.locate(field, s.value);
            // The failure message names the order, field and value of the combination that
            // disagreed.
            const std::string what =
                QString(order + QLatin1Char(' ') + field + QLatin1Char(' ') + s.value.toString())
                    .toStdString();
            ASSERT_EQ(a, b) << what;
            EXPECT_EQ(keyed.currentRow(), plain.currentRow()) << what;
            EXPECT_EQ(keyed.currentValue(QStringLiteral("ID")), plain.currentValue(QStringLiteral("ID")))
                << what;
        }
    }
}

// Incremental search asks the server for rows whose text starts with the
// typed one, both upper-cased by the server: every two characters of the
// database's character set that are equal ignoring case must come out of
// UPPER as one, or rows would be missed.
TEST_P(QueryModelTest, TheServersUpperCaseKeepsCharactersEqualIgnoringCaseTogether)
{
    // CHARS gets one row per byte code from 32 to 255. T and U hold the same character: T under
    // the collation PXW_CSY, U without an explicit collation.
    db->exec({QStringLiteral("recreate table CHARS (B integer, T varchar(1) collate PXW_CSY, U varchar(1))"),
              QStringLiteral("execute block as declare i integer = 32; begin while (i < 256) do begin"
                             " insert into CHARS (B) values (:i); i = i + 1; end end"),
              QStringLiteral("update CHARS set T = cast(ascii_char(B) as varchar(1) character set win1250),"
                             " U = cast(ascii_char(B) as varchar(1) character set win1250)")});
    fb::Statement st(*tr, QStringLiteral("select T, upper(T), upper(U) from CHARS where T is not null"));
    st.execute();
    // Maps a character's Unicode case fold to the upper case the server gave the last character
    // seen with that fold.
    QHash<char16_t, QString> upperByFold, upperPlainByFold;
    int chars = 0;
    while (st.fetch()) {
        const QString t = st.value(0).toString();
        // Only results of exactly one character are compared; anything else the server returned is
        // skipped.
        if (t.size() != 1)
            continue;
        ++chars;
        const char16_t fold = t.at(0).toCaseFolded().unicode();
        const QString up = st.value(1).toString(), upPlain = st.value(2).toString();
        // Each character is compared with the previous one of the same fold, so any mismatch among
        // characters equal ignoring case fails the test.
        if (upperByFold.contains(fold)) {
            EXPECT_EQ(upperByFold.value(fold), up) << "PXW_CSY, character " << t.toStdString();
            EXPECT_EQ(upperPlainByFold.value(fold), upPlain) << "WIN1250, character " << t.toStdString();
        }
        upperByFold.insert(fold, up);
        upperPlainByFold.insert(fold, upPlain);
    }
    // More than 200 of the 224 byte codes must have been compared, so the check cannot pass on a
    // nearly empty table.
    EXPECT_GT(chars, 200);
}

// Each test runs once embedded and once against the server, named by the mode.
INSTANTIATE_TEST_SUITE_P(Modes, QueryModelTest, ::testing::Values(DbMode::Embedded, DbMode::Server),
                         [](const auto &p) { return testsupport::ModeName(p.param); });

} // namespace
