// The grid: columns, stored layout, the column setup dialog, check marks and
// colours as painted, title-click sorting, the shared dataset commands.
#include "tests/widgets/guidb.h"
#include "tests/widgets/guitest.h"

#include "core/settings.h"
#include "fb/error.h"
#include "models/querymodel.h"
#include "widgets/calcedit.h"
#include "widgets/datagrid.h"
#include "widgets/datasetactions.h"
#include "widgets/fieldbinder.h"
#include "widgets/finderedit.h"
#include "widgets/gridcolumnsetup.h"
#include "widgets/gridsorter.h"
#include "widgets/gridtools.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using testsupport::DbMode;

namespace
{

// Painted colours may differ by a step of rounding from the asked ones.
bool Near(const QColor &a, const QColor &b)
{
    // Each channel may differ by up to 2. For example, a painted (0xDD, 0xFF, 0xE1) matches an
    // asked (0xDE, 0xFF, 0xE0).
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

// The suite shares one embedded database with the three-row table ZB. Each test gets its own
// transaction, model and grid over it.
class GridTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Made once for the whole suite. TearDown rolls back each test's active transaction, so
        // the three rows stay as inserted here.
        db = new guitest::TestDb(DbMode::Embedded, QStringLiteral("grid.fdb"));
        db->exec({QStringLiteral("create table ZB (KOD integer not null primary key, NAZEV varchar(30),"
                                 " CENA double precision, SKLADEM smallint, NA_OBJ smallint)"),
                  QStringLiteral("insert into ZB values (1, 'Banán', 20, 1, 0)"),
                  QStringLiteral("insert into ZB values (2, 'Ananas', 30, 0, 1)"),
                  QStringLiteral("insert into ZB values (3, 'Citron', 10, 0, 0)")});
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        tr = std::make_unique<fb::Transaction>(db->db);
        model = std::make_unique<QueryModel>(*tr);
        // The SQL is two lines: the select and its order clause. The sorter replaces only the last
        // line, which is why sqlLines() stays at two entries.
        model->setSql(QStringList{QStringLiteral("select KOD, NAZEV, CENA, SKLADEM, NA_OBJ from ZB"),
                                  QStringLiteral(" order by nazev")});
        model->setKeyField(QStringLiteral("KOD"));
        model->setFieldLabel(QStringLiteral("NAZEV"), QStringLiteral("Položka"));
        model->setFieldLabel(QStringLiteral("CENA"), QStringLiteral("Katalog.cena"));
        // The calculated field s, titled "Na obj.", copies NA_OBJ row by row. It has no SQL
        // column, so sorting by it needs the SQL name the sorter is given.
        model->addCalculatedField(
            QStringLiteral("s"), QStringLiteral("Na obj."),
            [](const QueryModel &m, int row) { return m.value(row, QStringLiteral("NA_OBJ")); });
        grid = std::make_unique<DataGrid>(QStringLiteral("DBGrid1"));
        grid->setDataModel(model.get());
        // Each entry is a field, a width and a visibility. The lower-case s matches the calculated
        // field, which the model then reports as S.
        grid->setColumns({{QStringLiteral("NAZEV"), 200, true},
                          {QStringLiteral("CENA"), 75, true},
                          {QStringLiteral("s"), 40, true},
                          {QStringLiteral("KOD"), 38, true}});
        model->open();
        grid->resize(500, 200);
    }
    void TearDown() override
    {
        // The grid and the model are destroyed before the transaction is rolled back, so the
        // shared rows are unchanged for the next test.
        grid.reset();
        model.reset();
        if (tr->isActive())
            tr->rollback();
    }

    // Maps each visual position to its logical column and skips hidden sections. The result is the
    // shown field names in screen order.
    QStringList shownFields() const
    {
        QStringList out;
        QHeaderView *h = grid->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (!h->isSectionHidden(logical))
                out.append(model->fieldName(logical));
        }
        return out;
    }

    static guitest::TestDb *db;
    std::unique_ptr<fb::Transaction> tr;
    std::unique_ptr<QueryModel> model;
    std::unique_ptr<DataGrid> grid;
};
guitest::TestDb *GridTest::db = nullptr;

TEST_F(GridTest, ShowsOnlyItsColumnsInOrderAcrossReopen)
{
    EXPECT_EQ(shownFields(), (QStringList{QStringLiteral("NAZEV"), QStringLiteral("CENA"),
                                          QStringLiteral("S"), QStringLiteral("KOD")}));
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(model->fieldIndex(QStringLiteral("CENA"))), 75);
    // Hides column 1 (CENA). The reopen checks that the hidden state survives a fresh query.
    grid->setColumnVisible(1, false);
    model->reopen();
    EXPECT_EQ(shownFields(),
              (QStringList{QStringLiteral("NAZEV"), QStringLiteral("S"), QStringLiteral("KOD")}));
    // The title comes from the field label, not from the field name.
    EXPECT_EQ(grid->columnTitle(0), QStringLiteral("Položka"));
}

TEST_F(GridTest, FindGridColumnIgnoresCaseAndGivesTheFirstColumnWhenMissing)
{
    // The lookup ignores case. An unknown name gives 0, the first column, rather than an error
    // value.
    EXPECT_EQ(FindGridColumn(grid.get(), QStringLiteral("cena")), 1);
    EXPECT_EQ(FindGridColumn(grid.get(), QStringLiteral("KOD")), 3);
    EXPECT_EQ(FindGridColumn(grid.get(), QStringLiteral("NIC")), 0);
}

TEST_F(GridTest, LayoutIsStoredUnderWindowClassGridNameAndVisibility)
{
    // Hides S, moves KOD to the front and widens NAZEV to 321. saveLayout then stores all of this
    // under "TFTest" plus the grid name "DBGrid1".
    grid->setColumnVisible(2, false);
    grid->moveColumn(3, 0);
    grid->setColumnWidth(QStringLiteral("NAZEV"), 321);
    grid->saveLayout(QStringLiteral("TFTest"));
    {
        auto s = UserSettings();
        // Keys are formed as window class, grid name and "Visibility", then the upper-case field.
        // The value 0 means hidden and 1 means shown.
        EXPECT_EQ(s->value(QStringLiteral("TFTestDBGrid1Visibility/S")).toInt(), 0);
        EXPECT_EQ(s->value(QStringLiteral("TFTestDBGrid1Visibility/NAZEV")).toInt(), 1);
    }
    DataGrid other(QStringLiteral("DBGrid1"));
    other.setDataModel(model.get());
    other.setColumns({{QStringLiteral("NAZEV"), 200, true},
                      {QStringLiteral("CENA"), 75, true},
                      {QStringLiteral("s"), 40, true},
                      {QStringLiteral("KOD"), 38, true},
                      {QStringLiteral("SKLADEM"), 30, true}}); // a column the stored layout does not know
    other.restoreLayout(QStringLiteral("TFTest"));
    QStringList fields;
    for (const DataGrid::Column &c : other.columns())
        fields.append(c.field + (c.visible ? QString() : QStringLiteral("-")));
    // The stored order is KOD, NAZEV, CENA and a hidden S. The unknown SKLADEM is kept after them
    // and stays visible.
    EXPECT_EQ(fields, (QStringList{QStringLiteral("KOD"), QStringLiteral("NAZEV"), QStringLiteral("CENA"),
                                   QStringLiteral("S-"), QStringLiteral("SKLADEM")}));
    // NAZEV is now second, and its stored width of 321 comes with it.
    EXPECT_EQ(other.columns().at(1).width, 321);
    // Another window class keeps its own layout.
    DataGrid third(QStringLiteral("DBGrid1"));
    third.setDataModel(model.get());
    third.setColumnFields({QStringLiteral("NAZEV"), QStringLiteral("S")});
    third.restoreLayout(QStringLiteral("TFJiny"));
    // Nothing is stored under "TFJiny", so column 1 keeps its default visibility.
    EXPECT_TRUE(third.isColumnVisible(1));
}

TEST_F(GridTest, ColumnSetupDialogMovesTicksAndAppliesOnlyOnOk)
{
    {
        Tgridcolumn_setup dlg(grid.get());
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Nastavení sloupců gridu"));
        QListWidget *list = dlg.list();
        ASSERT_EQ(list->count(), 4);
        // The dialog lists column titles (field labels), not field names.
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("Položka"));
        EXPECT_EQ(list->item(2)->text(), QStringLiteral("Na obj."));
        // Up at the top does nothing; down moves and keeps the entry selected.
        list->setCurrentRow(0);
        dlg.speedButtonUp()->click();
        EXPECT_EQ(list->currentRow(), 0);
        dlg.speedButtonDown()->click();
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Položka"));
        list->setCurrentRow(3);
        dlg.speedButtonDown()->click();
        // Down on the last entry leaves it at row 3.
        EXPECT_EQ(list->currentRow(), 3);
        list->item(3)->setCheckState(Qt::Unchecked); // KOD
        // Cancel discards the moves and the unticked KOD, as the next check shows.
        dlg.cancelButton()->click();
    }
    EXPECT_EQ(shownFields(), (QStringList{QStringLiteral("NAZEV"), QStringLiteral("CENA"),
                                          QStringLiteral("S"), QStringLiteral("KOD")}));
    {
        Tgridcolumn_setup dlg(grid.get());
        QListWidget *list = dlg.list();
        list->setCurrentRow(3);
        dlg.speedButtonUp()->click();
        // Two clicks of Up move KOD from row 3 to row 1.
        dlg.speedButtonUp()->click();                // KOD now second
        list->item(0)->setCheckState(Qt::Unchecked); // Položka
        dlg.okButton()->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(shownFields(),
              (QStringList{QStringLiteral("KOD"), QStringLiteral("CENA"), QStringLiteral("S")}));
    // The hidden NAZEV keeps logical column 0. The dialog changed only the visual order and the
    // visibility.
    EXPECT_EQ(grid->columnField(0), QStringLiteral("NAZEV"));
    EXPECT_FALSE(grid->isColumnVisible(0));
}

TEST_F(GridTest, PaintsCheckMarksAndCellColours)
{
    // The calculated s decides the mark: the row with s = 1 gets one and the row with s = 0 does
    // not, as the two pixel checks show.
    grid->setCheckMarkField(QStringLiteral("s"));
    // Rows in stock get a background, with one colour when the row is selected and another when it
    // is not.
    model->setCellStyleHook([](const QueryModel &m, int row, int, bool selected, CellStyle &s) {
        if (m.value(row, QStringLiteral("SKLADEM")).toInt() == 1)
            s.background = ColorFromBgr(selected ? 892933 : 14745310);
    });
    grid->show();
    // Citron is made current, so Banán, row 1, is painted unselected in the first image.
    model->setCurrentRow(2); // Citron
    QApplication::processEvents();
    const QImage image = grid->viewport()->grab().toImage();
    auto cellRect = [&](int row, const char *field) {
        return grid->visualRect(model->index(row, model->fieldIndex(QLatin1String(field))));
    };
    // Row 0 is Ananas (NA_OBJ 1): the mark's lowest point is black.
    const QPoint c = cellRect(0, "s").center();
    // The point one pixel right and four below the cell centre lies on the lowest stroke of the
    // mark.
    EXPECT_EQ(image.pixelColor(c.x() + 1, c.y() + 4), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(cellRect(2, "s").center() + QPoint(1, 4)), QColor(Qt::black));
    // Banán is in stock: light green; its text stays.
    const QRect banan = cellRect(1, "CENA");
    // Sampled two pixels inside the cell's corner, away from the text.
    EXPECT_PRED2(Near, image.pixelColor(banan.left() + 2, banan.top() + 2), QColor(0xDE, 0xFF, 0xE0));
    // Selected and in stock: the hook's selected colour.
    model->setCurrentRow(1);
    QApplication::processEvents();
    const QImage selected = grid->viewport()->grab().toImage();
    // Banán is now current, so the hook's selected colour is painted.
    EXPECT_PRED2(Near, selected.pixelColor(banan.left() + 2, banan.top() + 2), QColor(0x05, 0xA0, 0x0D));
}

TEST_F(GridTest, TitleClicksSortAlternatingAndKeepTheRow)
{
    GridSorter sorter(grid.get());
    // Maps the calculated s to the SQL column NA_OBJ so its title can sort.
    sorter.setSqlName(QStringLiteral("s"), QStringLiteral("NA_OBJ"));
    // Banán (KOD 1) is made current, and the checks below show it stays current through every
    // re-sort.
    model->locate(QStringLiteral("KOD"), 1);
    grid->show();
    auto click = [&](const char *field) {
        QHeaderView *h = grid->horizontalHeader();
        const int logical = model->fieldIndex(QLatin1String(field));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(logical) + 5, h->height() / 2));
    };
    click("CENA");
    EXPECT_EQ(model->sqlLines().last(), QStringLiteral(" ORDER BY CENA"));
    // Ascending by CENA puts Citron (10) first while the current row stays on KOD 1.
    EXPECT_EQ(model->value(0, QStringLiteral("KOD")).toInt(), 3);
    EXPECT_EQ(model->currentValue(QStringLiteral("KOD")).toInt(), 1);
    click("CENA");
    EXPECT_EQ(model->sqlLines().last(), QStringLiteral(" ORDER BY CENA DESC"));
    // The second click on the same title reverses the order: Ananas (30) comes first.
    EXPECT_EQ(model->value(0, QStringLiteral("KOD")).toInt(), 2);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    click("CENA");
    EXPECT_EQ(model->sqlLines().last(), QStringLiteral(" ORDER BY CENA"));
    click("s");
    EXPECT_EQ(model->sqlLines().last(), QStringLiteral(" ORDER BY NA_OBJ"));
    // Each sort replaces the order line, so there are still only two lines.
    EXPECT_EQ(model->sqlLines().size(), 2);
    // A calculated field without an SQL name does not sort.
    model->addCalculatedField(QStringLiteral("x"), QStringLiteral("X"),
                              [](const QueryModel &, int) { return 1; });
    // titleClick returns false and leaves the SQL as it was.
    EXPECT_FALSE(sorter.titleClick(QStringLiteral("x")));
    EXPECT_EQ(model->sqlLines().last(), QStringLiteral(" ORDER BY NA_OBJ"));
}

TEST_F(GridTest, SharedDatasetCommandsFollowTheFocusedControl)
{
    guitest::RecordingMessages messages;
    QWidget window;
    auto *g = new DataGrid(QStringLiteral("DBGrid1"), &window);
    g->setDataModel(model.get());
    g->setColumnFields({QStringLiteral("NAZEV")});
    auto *edit = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    // Only the second of the four entries, the update, is given. Insert has none, so a post after
    // an insert fails.
    model->setEditStatements({QString(), QStringLiteral("update ZB set NAZEV = :NAZEV where KOD = :OLD_KOD"),
                              QString(), QString()});
    FieldBinder binder(model.get());
    binder.bind(edit, QStringLiteral("NAZEV"));
    DataSetActions actions;
    EXPECT_EQ(actions.DataSetPost1->text(), QStringLiteral("Ulož"));
    EXPECT_EQ(actions.DataSetPost1->toolTip(), QStringLiteral("Potvrzení změny"));
    EXPECT_EQ(actions.DataSetFirst1->toolTip(), QStringLiteral("První záznam"));
    EXPECT_EQ(actions.IBDataSetRollback1->statusTip(), QStringLiteral("Zpět všechny změny"));
    window.show();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    QApplication::processEvents();
    // The focused edit is bound to no dataset, so the actions have no target and are disabled.
    EXPECT_EQ(actions.target(), nullptr);
    EXPECT_FALSE(actions.DataSetNext2->isEnabled());
    g->setFocus();
    QApplication::processEvents();
    // Focusing the grid makes its model the target.
    EXPECT_EQ(actions.target(), model.get());
    EXPECT_FALSE(actions.DataSetPrior1->isEnabled()); // on the first row
    EXPECT_TRUE(actions.DataSetNext2->isEnabled());
    EXPECT_FALSE(actions.DataSetPost1->isEnabled());
    // By name order (Ananas, Banán, Citron) the last row is 2, and the bound edit follows it.
    actions.DataSetLast1->trigger();
    EXPECT_EQ(model->currentRow(), 2);
    EXPECT_FALSE(actions.DataSetNext2->isEnabled());
    EXPECT_EQ(edit->text(), QStringLiteral("Citron"));
    // Typing into the bound edit starts editing; post stores it.
    edit->setFocus();
    // The keys are appended to "Citron", which gives "Citronova" and puts the model into Edit.
    QTest::keyClicks(edit, QStringLiteral("ova"));
    EXPECT_EQ(model->state(), QueryModel::State::Edit);
    EXPECT_TRUE(actions.DataSetPost1->isEnabled());
    EXPECT_TRUE(actions.DataSetCancel1->isEnabled());
    actions.DataSetPost1->trigger();
    EXPECT_EQ(model->state(), QueryModel::State::Browse);
    EXPECT_EQ(model->currentValue(QStringLiteral("NAZEV")).toString(), QStringLiteral("Citronova"));
    // Insert has no statement here: the error is shown, the program goes on.
    actions.DataSetInsert1->trigger();
    actions.DataSetPost1->trigger();
    // The failed post shows one error message and does not end the test.
    EXPECT_EQ(messages.textsOf(MessageKind::Error), QStringList{QStringLiteral("Záznam nelze uložit.")});
    actions.DataSetCancel1->trigger();
    // Cancel drops the unsaved new row, leaving the three rows.
    EXPECT_EQ(model->rowCount(), 3);
    actions.IBDataSetRollback1->trigger();
    // The rollback also undoes the edit posted earlier.
    EXPECT_EQ(model->currentValue(QStringLiteral("NAZEV")).toString(), QStringLiteral("Citron"));
}

TEST_F(GridTest, FinderEditSearchesScrollsTheFoundRowToTheTopAndPassesEnterOn)
{
    QWidget window;
    auto *g = new DataGrid(QStringLiteral("DBGrid1"), &window);
    g->setDataModel(model.get());
    g->setColumnFields({QStringLiteral("NAZEV")});
    auto *finder = new FinderEdit(&window);
    auto *next = new QLineEdit(&window);
    finder->attach(g, QStringLiteral("NAZEV"));
    finder->setEnterAction(FinderEdit::EnterAction::FocusNext);
    finder->setScrollFoundToTop(true);
    finder->setGridStartCode(33); // a blank typed in the grid stays there
    window.show();
    // Room for one row only, so that the found row can become the top one.
    g->setGeometry(0, 0, 300,
                   g->horizontalHeader()->sizeHint().height() + g->verticalHeader()->defaultSectionSize() +
                       2 * g->frameWidth());
    next->move(0, 100);
    QApplication::setActiveWindow(&window);
    g->setFocus();
    // Space stays in the grid instead of moving to the finder.
    QTest::keyClick(g, Qt::Key_Space);
    EXPECT_TRUE(g->hasFocus());
    // "c" moves focus into the finder and finds Citron. Because there is room for one row only,
    // Citron becomes the top row.
    QTest::keyClick(g, Qt::Key_C);
    EXPECT_TRUE(finder->hasFocus());
    EXPECT_EQ(model->currentValue(QStringLiteral("NAZEV")).toString(), QStringLiteral("Citron"));
    EXPECT_EQ(g->rowAt(0), model->currentRow());
    // With FocusNext, Return moves focus to the next edit, and the finder keeps its text.
    QTest::keyClick(finder, Qt::Key_Return);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(finder->text(), QStringLiteral("c"));
}

// Comma and point are both accepted as the decimal point. Division by zero, unbalanced
// parentheses, letters, empty text and two numbers with no operator all fail with 0.
TEST(EvaluateExpression, ArithmeticWithEitherDecimalPoint)
{
    const struct {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"1+2*3", true, 7},       {"(1+2)*3", true, 9}, {"-2.5*-2", true, 5}, {"10/4", true, 2.5},
        {" 1,5 + 0.5 ", true, 2}, {"1/0", false, 0},    {"2*(3", false, 0},   {"abc", false, 0},
        {"", false, 0},           {"1 2", false, 0},
    };
    for (const auto &c : cases) {
        // ok starts at the opposite of the expected value, so the call has to set it for the check
        // to pass.
        bool ok = !c.ok;
        EXPECT_EQ(EvaluateExpression(QString::fromUtf8(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

} // namespace

TEST_F(GridTest, BoundWidgetsBesideTheEditedOneFollowAtOnce)
{
    // The model is closed to add DVAKRAT, which is CENA times 2, and to set the update statement,
    // then opened again.
    model->close();
    model->addCalculatedField(QStringLiteral("DVAKRAT"), QString(), [](const QueryModel &m, int row) {
        return m.value(row, QStringLiteral("CENA")).toDouble() * 2;
    });
    model->setEditStatements({QString(), QStringLiteral("update ZB set CENA = :CENA where KOD = :OLD_KOD"),
                              QString(), QString()});
    model->open();
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *twice = new QLabel(&window);
    FieldBinder binder(model.get());
    binder.bind(edit, QStringLiteral("CENA"));
    binder.bind(twice, QStringLiteral("DVAKRAT"));
    window.show();
    // Citron has CENA 10, so DVAKRAT shows 20.
    ASSERT_TRUE(model->locate(QStringLiteral("KOD"), 3));
    EXPECT_EQ(twice->text(), QStringLiteral("20"));
    edit->setFocus();
    // selectAll makes the typed "15" replace the old value instead of being appended.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("15"));
    EXPECT_EQ(model->state(), QueryModel::State::Edit);
    EXPECT_EQ(twice->text(), QStringLiteral("30")) << "the calculated field follows before the post";
    EXPECT_EQ(edit->text(), QStringLiteral("15")) << "the edited widget keeps what was typed";
    // Cancel restores CENA 10, and the label goes back to 20.
    model->cancel();
    EXPECT_EQ(twice->text(), QStringLiteral("20"));
}
