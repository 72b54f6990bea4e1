// The grid foundation against a real database: fetching on demand, reopening
// on the same row, sorting, editing through statements, clipboard helpers.
#include "tests/widgets/guidb.h"
#include "tests/widgets/guitest.h"

#include "core/sqltext.h"
#include "fb/error.h"
#include "widgets/datagrid.h"
#include "widgets/gridtools.h"
#include "widgets/querymodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

using testsupport::DbMode;

namespace
{

// One database per mode for the whole program: a table of 100000 rows takes a moment to make.
guitest::TestDb &SharedDb(DbMode mode)
{
    // Slot 0 holds the embedded database and slot 1 the server one. Being static, each is built
    // once per process and shared by every test.
    static std::unique_ptr<guitest::TestDb> dbs[2];
    auto &slot = dbs[mode == DbMode::Server ? 1 : 0];
    if (!slot) {
        slot = std::make_unique<guitest::TestDb>(mode, QStringLiteral("model.fdb"));
        // BIG has to be committed before the block that fills it runs, so it gets an exec call of
        // its own.
        slot->exec({QStringLiteral("create table BIG (ID integer not null primary key, NAZEV varchar(40),"
                                   " CENA double precision, DATUM timestamp, FLAG smallint)")});
        // Row i gets NAZEV 'Položka i', CENA i * 0.5 and FLAG i mod 2; for example, ID 3 gets CENA
        // 1.5 and FLAG 1.
        slot->exec({QStringLiteral(
            "execute block as declare i integer = 1; begin while (i <= 100000) do begin"
            " insert into BIG (ID, NAZEV, CENA, DATUM, FLAG) values (:i, 'Položka ' || :i, :i * 0.5,"
            " '01.02.2009', mod(:i, 2)); i = i + 1; end end")});
        // GEN_SMALL supplies keys for rows inserted through the model. SMALL's rows are reset in
        // every SetUp.
        slot->exec({QStringLiteral("create table SMALL (ID integer not null primary key, NAZEV varchar(20),"
                                   " POCET integer)"),
                    QStringLiteral("create generator GEN_SMALL")});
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
        // The editing test commits its changes to the shared database, so SMALL is emptied and
        // refilled before each test.
        db->exec({QStringLiteral("delete from SMALL"),
                  QStringLiteral("insert into SMALL values (1, 'Čaj', 5)"),
                  QStringLiteral("insert into SMALL values (2, 'čokoláda', 7)"),
                  QStringLiteral("insert into SMALL values (3, 'Ananas', 1)")});
        tr = std::make_unique<fb::Transaction>(db->db);
    }
    void TearDown() override
    {
        if (tr && tr->isActive())
            tr->rollback();
    }

    guitest::TestDb *db = nullptr;
    std::unique_ptr<fb::Transaction> tr;
};

TEST_P(QueryModelTest, LargeListOpensWithTheFirstBatchAndFetchesOnDemand)
{
    QueryModel model(*tr);
    // ORDER BY stands on a line of its own, the shape sortBy expects, since it replaces the last
    // line.
    model.setSql(
        QStringList{QStringLiteral("select ID, NAZEV, CENA from BIG"), QStringLiteral(" order by ID")});
    // With a batch of 200, open reads rows 0 to 199 and fetchMore adds the next 200.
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
    // last() keeps fetching batches until the cursor is exhausted, leaving all 100000 rows read.
    EXPECT_EQ(model.rowCount(), 100000);
    EXPECT_FALSE(model.canFetchMore());
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 100000);
    // Row 99999 is ID 100000, whose CENA is 50000.0. It displays without a fractional part.
    EXPECT_EQ(model.displayText(99999, QStringLiteral("CENA")), QStringLiteral("50000"));
}

TEST_P(QueryModelTest, ReopenKeepsTheCurrentRowByItsKey)
{
    QueryModel model(*tr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The rows are IDs 1001 to 3000, so ID 1750 sits at row 1750 - 1001 = 749, past the first
    // batch of 100.
    model.setSql(QStringLiteral("select ID, NAZEV from BIG where ID > :od and ID <= 3000\n order by ID"));
    model.setParam(QStringLiteral("od"), 1000);
    // The key field is given in lower case and still matches ID.
    model.setKeyField(QStringLiteral("id"));
    model.setFetchBatch(100);
    model.open();
    ASSERT_TRUE(model.locate(QStringLiteral("ID"), 1750)); // beyond the first batch
    EXPECT_EQ(model.currentRow(), 749);
    // The same row is found again though it now stands elsewhere.
    model.setParam(QStringLiteral("od"), 1500);
    // The rows are now IDs 1501 to 3000, so the key 1750 is found at row 1750 - 1501 = 249.
    model.reopen();
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 1750);
    EXPECT_EQ(model.currentRow(), 249);
    // A row that is gone leaves the first row current.
    model.setParam(QStringLiteral("od"), 1800);
    // The range is now 1801 to 3000. The key 1750 is no longer there, so row 0 with ID 1801
    // becomes current.
    model.reopen();
    EXPECT_EQ(model.currentRow(), 0);
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 1801);
}

TEST_P(QueryModelTest, ARowThatCannotBeReadEndsTheListWithAnErrorAndKeepsWhatWasRead)
{
    QueryModel model(*tr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // X divides by zero at ID 150, so rows 1 to 149 can be read and the 150th fails.
    model.setSql(QStringLiteral("select ID, 1 / (ID - 150) X from BIG where ID <= 300 order by ID"));
    model.setFetchBatch(100);
    QStringList errors;
    QObject::connect(&model, &QueryModel::fetchFailed, [&](const QString &m) { errors << m; });
    model.open();
    EXPECT_EQ(model.rowCount(), 100);
    model.fetchMore();
    // The second batch stops after row 149. fetchFailed fires once, and the list counts as
    // complete.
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
    // ID 2 (POCET 7) is made current so the sort can be checked to keep it.
    model.locate(QStringLiteral("ID"), 2);
    // Sorted descending the order is POCET 7, 5, 1, that is IDs 2, 1, 3. ID 2 lands at row 0 and
    // stays current by its key.
    model.sortBy(QStringLiteral("POCET"), true);
    EXPECT_EQ(model.sqlLines().size(), 2);
    EXPECT_EQ(model.sqlLines().last(), QStringLiteral(" ORDER BY POCET DESC"));
    EXPECT_EQ(model.value(0, QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(model.value(2, QStringLiteral("ID")).toInt(), 3);
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 2);
    // Sorted ascending the order is IDs 3, 1, 2, so the current ID 2 moves to row 2.
    model.sortBy(QStringLiteral("POCET"), false);
    EXPECT_EQ(model.sqlLines().last(), QStringLiteral(" ORDER BY POCET"));
    EXPECT_EQ(model.currentRow(), 2);
}

TEST_P(QueryModelTest, IncrementalSearchAndLocateIgnoreCaseAndType)
{
    QueryModel model(*tr);
    model.setSql(QStringLiteral("select ID, NAZEV from SMALL order by NAZEV"));
    model.open();
    // The prefix is in upper case and still matches 'čokoláda'.
    EXPECT_TRUE(model.locatePrefix(QStringLiteral("NAZEV"), QStringLiteral("ČOK")));
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 2);
    // A failed search leaves the current row where it was.
    EXPECT_FALSE(model.locatePrefix(QStringLiteral("NAZEV"), QStringLiteral("x")));
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 2); // no move
    // The string "3" matches the integer ID 3.
    EXPECT_TRUE(model.locate(QStringLiteral("id"), QStringLiteral("3")));
    EXPECT_EQ(model.currentValue(QStringLiteral("NAZEV")).toString(), QStringLiteral("Ananas"));
}

TEST_P(QueryModelTest, DisplayTextsCalculatedFieldsAndStyles)
{
    QueryModel model(*tr);
    model.setSql(
        QStringLiteral("select ID, CENA, DATUM, cast(null as varchar(5)) PRAZDNE, FLAG from BIG where ID <= 3"
                       " order by ID"));
    // The calculated field is named in lower case and later read as DVOJNASOBEK.
    model.addCalculatedField(
        QStringLiteral("dvojnasobek"), QStringLiteral("Dvakrát"),
        [](const QueryModel &m, int row) { return m.value(row, QStringLiteral("CENA")).toDouble() * 2; });
    model.setFieldLabel(QStringLiteral("CENA"), QStringLiteral("Cena"));
    // Rows with FLAG 1 (odd IDs) get a background chosen by the selected flag and a bold font.
    // Other rows get no style.
    model.setCellStyleHook([](const QueryModel &m, int row, int, bool selected, CellStyle &s) {
        if (m.value(row, QStringLiteral("FLAG")).toInt() == 1) {
            s.background = ColorFromBgr(selected ? 892933 : 14745310);
            s.bold = true;
        }
    });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.open();
    EXPECT_EQ(model.displayText(0, QStringLiteral("DATUM")), QStringLiteral("01.02.2009"));
    EXPECT_EQ(model.displayText(0, QStringLiteral("PRAZDNE")), QString());
    // Row 2 is ID 3, with CENA 3 * 0.5 = 1.5. Its doubled value is 3.0.
    EXPECT_EQ(model.displayText(2, QStringLiteral("CENA")), QStringLiteral("1.5"));
    EXPECT_EQ(model.value(2, QStringLiteral("DVOJNASOBEK")).toDouble(), 3.0);
    EXPECT_TRUE(model.isCalculated(model.fieldIndex(QStringLiteral("dvojnasobek"))));
    // Column 1 is CENA, so the header shows its label.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Cena"));
    // Row 0 is ID 1 with FLAG 1 and gets the style. Row 1 is ID 2 with FLAG 0 and gets none.
    const QModelIndex odd = model.index(0, 0), even = model.index(1, 0);
    EXPECT_EQ(model.data(odd, Qt::BackgroundRole).value<QColor>(), QColor(0xDE, 0xFE, 0xE0));
    EXPECT_TRUE(model.data(odd, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model.data(even, Qt::BackgroundRole).isValid());
    // Passing selected as true makes the hook pick its other colour.
    EXPECT_EQ(model.cellStyle(0, 0, true).background, QColor(0x05, 0xA0, 0x0D));
}

TEST_P(QueryModelTest, EditingRunsTheStatementsAndRereadsTheRow)
{
    QueryModel model(*tr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setSql(QStringLiteral("select ID, NAZEV, POCET from SMALL order by ID"));
    model.setKeyField(QStringLiteral("ID"));
    model.setGenerator(QStringLiteral("ID"), QStringLiteral("GEN_SMALL"));
    // The statements are given in the order insert, update, delete, refresh. :OLD_ID is the key
    // before editing. The refresh returns POCET times 10, so a refreshed value can be told from
    // the typed one.
    model.setEditStatements({
        QStringLiteral("insert into SMALL (ID, NAZEV, POCET) values (:ID, :NAZEV, :POCET)"),
        QStringLiteral("update SMALL set ID = :ID, NAZEV = :NAZEV, POCET = :POCET where ID = :OLD_ID"),
        QStringLiteral("delete from SMALL where ID = :OLD_ID"),
        QStringLiteral("select ID, NAZEV, POCET * 10 POCET from SMALL where ID = :ID"),
    });
    int posts = 0, deletes = 0;
    // commitRetaining keeps the transaction open for the model while making the change visible to
    // scalar's own transaction.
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
    model.setValue(QStringLiteral("NAZEV"), QStringLiteral("Kakao"));
    EXPECT_EQ(model.state(), QueryModel::State::Edit);
    // The key itself changes too. The update still finds the row through OLD_ID = 2.
    model.setValue(QStringLiteral("ID"), 20);
    model.post();
    EXPECT_EQ(model.state(), QueryModel::State::Browse);
    // The refresh statement reread the row, so POCET shows 7 * 10.
    EXPECT_EQ(model.currentValue(QStringLiteral("POCET")).toInt(), 70);
    EXPECT_EQ(db->scalar(QStringLiteral("select NAZEV from SMALL where ID = 20")).toString(),
              QStringLiteral("Kakao"));

    // Insert takes its key from the generator; cancel drops the row.
    const int before = model.rowCount();
    // insert adds a row whose ID already comes from GEN_SMALL.
    ASSERT_TRUE(model.insert());
    EXPECT_EQ(model.rowCount(), before + 1);
    const int newId = model.currentValue(QStringLiteral("ID")).toInt();
    EXPECT_GT(newId, 0);
    model.cancel();
    EXPECT_EQ(model.rowCount(), before);
    ASSERT_TRUE(model.insert());
    model.setValue(QStringLiteral("NAZEV"), QStringLiteral("Nový"));
    model.setValue(QStringLiteral("POCET"), 2);
    model.post();
    // The typed 2 comes back from the refresh as 20.
    EXPECT_EQ(model.currentValue(QStringLiteral("POCET")).toInt(), 20);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from SMALL where NAZEV = 'Nový'")).toInt(), 1);

    // A refused post leaves the row being edited with what was typed.
    model.locate(QStringLiteral("ID"), 1);
    // ID 3 already exists, so the update violates the primary key.
    model.setValue(QStringLiteral("ID"), 3); // duplicate key
    EXPECT_THROW(model.post(), fb::Error);
    EXPECT_EQ(model.state(), QueryModel::State::Edit);
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 3);
    model.cancel();
    EXPECT_EQ(model.currentValue(QStringLiteral("ID")).toInt(), 1);

    // Delete; a guard may refuse.
    model.beforeDelete = [](QueryModel &m) { return m.currentValue(QStringLiteral("ID")).toInt() != 1; };
    // The current row is ID 1, which the guard refuses. remove returns false and afterDelete does
    // not run.
    EXPECT_FALSE(model.remove());
    model.locate(QStringLiteral("ID"), 3);
    EXPECT_TRUE(model.remove());
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from SMALL where ID = 3")).toInt(), 0);
    // Two posts: the update and the insert. The refused post is not counted.
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(deletes, 1);
}

TEST_P(QueryModelTest, CopyToStringsAndClipboard)
{
    QueryModel model(*tr);
    model.setSql(QStringLiteral("select ID, NAZEV, POCET from SMALL order by ID"));
    model.setFieldLabel(QStringLiteral("NAZEV"), QStringLiteral("Název"));
    QStringList lines{QStringLiteral("old")};
    DataSetToStrings(&model, {}, QString(), -1, lines, HeaderLabels); // closed: nothing happens
    EXPECT_EQ(lines, QStringList{QStringLiteral("old")});
    model.open();
    model.setCurrentRow(1);
    DataSetToStrings(&model, SplitFieldList(QStringLiteral("NAZEV;ID;NEEXISTUJE")), QStringLiteral(";"), 1,
                     lines, HeaderFieldNames);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("NAZEV;ID"), QStringLiteral("čokoláda;2")}));
    DataSetToStrings(&model, {}, QString(), -1, lines, 0);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("2\tčokoláda\t7"), QStringLiteral("3\tAnanas\t1")}));
    EXPECT_EQ(model.currentRow(), 1);

    DataGrid grid(QStringLiteral("DBGrid1"));
    grid.setDataModel(&model);
    grid.setColumns({{QStringLiteral("POCET"), -1, true},
                     {QStringLiteral("ID"), -1, false},
                     {QStringLiteral("NAZEV"), -1, true}});
    GridToClipboard(&grid);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("POCET\tNázev\r\n5\tČaj\r\n7\tčokoláda\r\n1\tAnanas\r\n"));
    EXPECT_EQ(model.currentRow(), 1);
}

// Each instance's name ends with the mode's name.
INSTANTIATE_TEST_SUITE_P(Modes, QueryModelTest, ::testing::Values(DbMode::Embedded, DbMode::Server),
                         [](const auto &p) { return testsupport::ModeName(p.param); });

} // namespace
