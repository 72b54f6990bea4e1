// The clipboard helpers over a dataset and a grid, against a real database.
#include "tests/widgets/guidb.h"
#include "tests/widgets/guitest.h"

#include "core/sqltext.h"
#include "models/querymodel.h"
#include "widgets/datagrid.h"
#include "widgets/gridtools.h"

#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

using testsupport::DbMode;

namespace
{

// Each test gets a fresh copy of the schema template plus a three-row SMALL table, and runs once
// per database mode.
class GridToolsTest : public ::testing::TestWithParam<DbMode>
{
protected:
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        db = std::make_unique<guitest::TestDb>(GetParam(), QStringLiteral("gridtools.fdb"));
        // exec commits these statements in their own transactions, so the test transaction opened
        // next sees the rows. The diacritics check that copied text keeps non-ASCII characters.
        db->exec({QStringLiteral("create table SMALL (ID integer not null primary key, NAZEV varchar(20),"
                                 " POCET integer)"),
                  QStringLiteral("insert into SMALL values (1, 'Čaj', 5)"),
                  QStringLiteral("insert into SMALL values (2, 'čokoláda', 7)"),
                  QStringLiteral("insert into SMALL values (3, 'Ananas', 1)")});
        // The model reads through this transaction. It is left open for the test, and TearDown
        // rolls it back.
        tr = std::make_unique<fb::Transaction>(db->db);
    }
    void TearDown() override
    {
        // A test may already have ended the transaction, so rollback happens only while it is
        // still active.
        if (tr && tr->isActive())
            tr->rollback();
    }

    std::unique_ptr<guitest::TestDb> db;
    std::unique_ptr<fb::Transaction> tr;
};

TEST_P(GridToolsTest, CopyToStringsAndClipboard)
{
    QueryModel model(*tr);
    model.setSql(QStringLiteral("select ID, NAZEV, POCET from SMALL order by ID"));
    model.setFieldLabel(QStringLiteral("NAZEV"), QStringLiteral("Název"));
    QStringList lines{QStringLiteral("old")};
    // With the model not open the call returns at once, and lines keeps its old content.
    DataSetToStrings(&model, {}, QString(), -1, lines, HeaderLabels); // closed: nothing happens
    EXPECT_EQ(lines, QStringList{QStringLiteral("old")});
    model.open();
    model.setCurrentRow(1);
    // NEEXISTUJE is not a field and is left out. The header uses field names rather than labels,
    // and a count of 1 copies only the current row (row 1, ID 2).
    DataSetToStrings(&model, SplitFieldList(QStringLiteral("NAZEV;ID;NEEXISTUJE")), QStringLiteral(";"), 1,
                     lines, HeaderFieldNames);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("NAZEV;ID"), QStringLiteral("čokoláda;2")}));
    // No field list means every field and no separator means a tab. -1 copies from the current row
    // to the end, and flag 0 means no header.
    DataSetToStrings(&model, {}, QString(), -1, lines, 0);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("2\tčokoláda\t7"), QStringLiteral("3\tAnanas\t1")}));
    EXPECT_EQ(model.currentRow(), 1);

    DataGrid grid(QStringLiteral("DBGrid1"));
    grid.setDataModel(&model);
    // Only the visible columns reach the clipboard, in column order, with NAZEV headed by its
    // label. All rows are copied from the first, whatever row is current, each ending in CRLF.
    grid.setColumns({{QStringLiteral("POCET"), -1, true},
                     {QStringLiteral("ID"), -1, false},
                     {QStringLiteral("NAZEV"), -1, true}});
    GridToClipboard(&grid);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("POCET\tNázev\r\n5\tČaj\r\n7\tčokoláda\r\n1\tAnanas\r\n"));
    EXPECT_EQ(model.currentRow(), 1);
}

ORBELIN_INSTANTIATE_BOTH_MODES(GridToolsTest);

} // namespace
