// The lookup dialog over a real query: incremental search, keys, position,
// and what it hands back however it is closed.
#include "catalogue/lookup_dlg.h"
#include "store/transaction.h"
#include "tests/widgets/guidb.h"
#include "tests/widgets/guitest.h"

#include "models/querymodel.h"
#include "widgets/datagrid.h"
#include "widgets/finderedit.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::DbMode;

namespace
{

// Each test gets a fresh database in the given mode holding five LK rows, a transaction on it, a
// dialog bound to that transaction and a model tester watching the dialog's query model.
class LookUpTest : public ::testing::TestWithParam<DbMode>
{
protected:
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        db = std::make_unique<guitest::TestDb>(GetParam(), QStringLiteral("lookup.fdb"));
        // The rows are chosen so that prefixes overlap: "Beta" and "Bez" share "be", and "Čára"
        // starts with an accented capital, which checks that case is ignored beyond ASCII.
        db->exec({QStringLiteral("create table LK (KOD integer, POPIS varchar(25))"),
                  QStringLiteral("insert into LK values (1, 'Alfa')"),
                  QStringLiteral("insert into LK values (2, 'Beta')"),
                  QStringLiteral("insert into LK values (3, 'Bez')"),
                  QStringLiteral("insert into LK values (4, 'Čára')"),
                  QStringLiteral("insert into LK values (5, 'Delta')")});
        tr = std::make_unique<store::Transaction>(db->db);
        dlg = std::make_unique<TLookUpDlg>(*tr);
        // The tester is attached before Prepare, so every change Prepare makes to the model is
        // checked. Fatal mode stops the run at the first inconsistency instead of only logging it.
        tester = std::make_unique<QAbstractItemModelTester>(
            dlg->IBQ, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The query's first column kod is the key that Key() returns, and popis is the text that
        // Text() shows and the search matches against.
        dlg->Prepare(QStringLiteral("select kod, popis from LK order by kod"), QStringLiteral("Vyberte"));
        dlg->show();
        // The window is activated, given focus in the search box and its events handled, so that
        // the key clicks of the tests reach the search box.
        QApplication::setActiveWindow(dlg.get());
        dlg->DBFinderEdit1->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Teardown runs in dependency order: the tester before the dialog that owns the model it
        // watches, and the dialog before the transaction it was built on.
        tester.reset();
        dlg.reset();
        tr.reset();
    }

    std::unique_ptr<guitest::TestDb> db;
    std::unique_ptr<store::Transaction> tr;
    std::unique_ptr<TLookUpDlg> dlg;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Prepare sets the caption and the label. It limits the box to the 25 characters of POPIS and
// shows the two-column query as a single grid column. The first row is current.
TEST_P(LookUpTest, PreparesCaptionGridAndSearchBox)
{
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Vyberte"));
    EXPECT_EQ(dlg->Label1->text(), QStringLiteral("Rychlé hledání:"));
    EXPECT_EQ(dlg->DBFinderEdit1->maxLength(), 25);
    EXPECT_EQ(dlg->DBGrid1->gridColumnCount(), 1);
    EXPECT_EQ(dlg->DBGrid1->columns().at(0).width, 273);
    EXPECT_EQ(dlg->Key().toInt(), 1);
    EXPECT_EQ(dlg->Text(), QStringLiteral("Alfa"));
}

// Typing "bez" skips "Beta", which also starts with "be", and lands on row 3. Backspace leaves
// "be", whose first match is row 2. Adding "x" matches nothing, so the row stays.
TEST_P(LookUpTest, TypingFindsTheFirstRowStartingWithTheTextIgnoringCase)
{
    QTest::keyClicks(dlg->DBFinderEdit1, QStringLiteral("bez"));
    EXPECT_EQ(dlg->Text(), QStringLiteral("Bez"));
    QTest::keyClick(dlg->DBFinderEdit1, Qt::Key_Backspace); // "be"
    EXPECT_EQ(dlg->Text(), QStringLiteral("Beta"));
    QTest::keyClicks(dlg->DBFinderEdit1, QStringLiteral("x")); // no match: no move
    EXPECT_EQ(dlg->Text(), QStringLiteral("Beta"));
    // setText does not emit textEdited, because Qt emits that signal only for user edits, so it is
    // emitted by hand. The lower-case "čá" still reaches "Čára", key 4.
    dlg->DBFinderEdit1->setText(QStringLiteral("čá"));
    emit dlg->DBFinderEdit1->textEdited(dlg->DBFinderEdit1->text());
    EXPECT_EQ(dlg->Key().toInt(), 4);

    // Enter selects the text, Escape clears it; neither closes the dialog.
    QTest::keyClick(dlg->DBFinderEdit1, Qt::Key_Return);
    EXPECT_EQ(dlg->DBFinderEdit1->selectedText(), QStringLiteral("čá"));
    QTest::keyClick(dlg->DBFinderEdit1, Qt::Key_Escape);
    EXPECT_EQ(dlg->DBFinderEdit1->text(), QString());
    EXPECT_TRUE(dlg->isVisible());
}

// With rows 1 to 5 and row 1 current, Down in the box moves focus to the grid and to row 2. A
// printable key in the grid then moves to the box, and "d" finds "Delta".
TEST_P(LookUpTest, KeysMoveBetweenTheSearchBoxAndTheGrid)
{
    // Down in the box goes to the grid and moves there.
    QTest::keyClick(dlg->DBFinderEdit1, Qt::Key_Down);
    EXPECT_TRUE(dlg->DBGrid1->hasFocus());
    EXPECT_EQ(dlg->Key().toInt(), 2);
    // A character typed in the grid starts a search in the box.
    QTest::keyClick(dlg->DBGrid1, Qt::Key_D);
    EXPECT_TRUE(dlg->DBFinderEdit1->hasFocus());
    EXPECT_EQ(dlg->DBFinderEdit1->text(), QStringLiteral("d"));
    EXPECT_EQ(dlg->Text(), QStringLiteral("Delta"));
    // With a modifier the key stays in the box.
    QTest::keyClick(dlg->DBFinderEdit1, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_TRUE(dlg->DBFinderEdit1->hasFocus());
    // A blank starts a search too.
    dlg->DBGrid1->setFocus();
    QTest::keyClick(dlg->DBGrid1, Qt::Key_Space);
    EXPECT_EQ(dlg->DBFinderEdit1->text(), QStringLiteral(" "));
}

// Position accepts the key both as a number and as text. Closing through the close box gives
// Rejected, yet Key and Text still report row 5.
TEST_P(LookUpTest, PositionAndTheCloseBoxStillHandBackTheCurrentRow)
{
    dlg->Position(3);
    EXPECT_EQ(dlg->Text(), QStringLiteral("Bez"));
    dlg->Position(QStringLiteral("5"));
    EXPECT_EQ(dlg->Key().toInt(), 5);
    dlg->close();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(dlg->Key().toInt(), 5);
    EXPECT_EQ(dlg->Text(), QStringLiteral("Delta"));
    // The caller may end its transaction before the dialog goes.
    tr->commit();
    tester.reset();
    dlg.reset();
}

TEST_P(LookUpTest, OkButtonAccepts)
{
    dlg->BitBtnOK->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// An empty result leaves no current row, so the key is null and the text is empty. Typing into the
// search box does not change that.
TEST_P(LookUpTest, AQueryWithoutRowsGivesANullKeyAndAnEmptyText)
{
    dlg->Prepare(QStringLiteral("select kod, popis from LK where kod < 0"), QStringLiteral("Prázdné"));
    EXPECT_TRUE(dlg->Key().isNull());
    EXPECT_EQ(dlg->Text(), QString());
    QTest::keyClicks(dlg->DBFinderEdit1, QStringLiteral("a"));
    EXPECT_TRUE(dlg->Key().isNull());
    // Without a kod column (as the login panel's user list) the key is null.
    dlg->Prepare(QStringLiteral("select kod kdo, popis from LK order by popis"),
                 QStringLiteral("Vyberte uživatele"));
    EXPECT_TRUE(dlg->Key().isNull());
    EXPECT_EQ(dlg->Text(), QStringLiteral("Alfa"));
}

// Every test runs once per database mode, named after the mode.
INSTANTIATE_TEST_SUITE_P(Modes, LookUpTest, ::testing::Values(DbMode::Embedded, DbMode::Server),
                         [](const auto &p) { return testsupport::ModeName(p.param); });

} // namespace
