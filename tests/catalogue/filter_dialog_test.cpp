// The filter dialog offscreen on a real database: the field list, the grid and
// its commands, the value editors, the saved sets and the two calls the
// windows use.
#include "catalogue/f_filtrdlg.h"
#include "catalogue/f_filtrdlg_dialog.h"
#include "catalogue/lookup_dlg.h"
#include "models/querymodel.h"
#include "store/conditions.h"
#include "store/transaction.h"
#include "tests/widgets/guidb.h"
#include "tests/widgets/guitest.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using testsupport::DbMode;

namespace
{

// Each test gets a fresh database file for the given DbMode, seeded with manufacturers 7 Acme and
// 8 Bohemia and with two STAT_SORT_ZBO rows for the years 2024 and 2025.
class FilterDialog : public ::testing::TestWithParam<DbMode>
{
protected:
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        db = std::make_unique<guitest::TestDb>(GetParam(), QStringLiteral("filterdlg.fdb"));
        db->exec(
            {QStringLiteral("insert into VYROBCE (KOD_VYR, NAZEV) values (7, 'Acme')"),
             QStringLiteral("insert into VYROBCE (KOD_VYR, NAZEV) values (8, 'Bohemia')"),
             QStringLiteral("insert into STAT_SORT_ZBO (USER_REMOTE_ID, ROK, MESIC, KOD_ZBO, POC_KS) values "
                            "(1, 2024, 1, 1, 3)"),
             QStringLiteral("insert into STAT_SORT_ZBO (USER_REMOTE_ID, ROK, MESIC, KOD_ZBO, POC_KS) values "
                            "(1, 2025, 1, 1, 3)")});
    }
    // The dialog is destroyed before the fixture's database goes away.
    void TearDown() override { dlg.reset(); }

    // sada picks the field list shown: the tests use 1 for Název, Výrobce, Skladem and similar
    // fields, and 2 for Datum, Doklad and Cena s DPH. "AND" is the prefix that SqlLines starts
    // with.
    TFiltrDlg &open(int sada = 1)
    {
        dlg = std::make_unique<TFiltrDlg>(nullptr, db->db, 1, QStringLiteral("AND"), sada);
        return *dlg;
    }
    QString cell(int row, int column) const
    {
        const QTableWidgetItem *item = dlg->StringGrid1->item(row, column);
        // A cell without an item reads as an empty string, so empty value cells compare equal to
        // QString().
        return item ? item->text() : QString();
    }
    // The four columns are field, operator, value and connector.
    QStringList row(int r) const { return {cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 3)}; }
    void add(const QString &field)
    {
        // A failed ASSERT inside a void helper returns only from the helper, so the test itself
        // continues.
        ASSERT_TRUE(dlg->SelectField(field)) << field.toStdString();
        dlg->AddCondition();
    }
    // Answers the next modal lookup dialog by picking the row with that text.
    void pickInLookup(const QString &text, QString *caption = nullptr)
    {
        // The answer is queued with a zero timer before the blocking call. It then runs inside the
        // lookup's modal event loop, after EditValue or AddCondition has opened it. The row is
        // found by its POPIS text and then accepted.
        QTimer::singleShot(0, [text, caption] {
            auto *lookup = qobject_cast<TLookUpDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(lookup, nullptr);
            if (caption)
                *caption = lookup->windowTitle();
            lookup->IBQ->locate(QStringLiteral("POPIS"), text);
            lookup->accept();
        });
    }

    std::unique_ptr<guitest::TestDb> db;
    std::unique_ptr<TFiltrDlg> dlg;
    // messages records prompts and error texts, and answers prompts from its answers list in
    // order.
    guitest::RecordingMessages messages;
};

TEST_P(FilterDialog, ShowsFieldsGridTitlesAndSavedSets)
{
    TFiltrDlg &d = open(2);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Definice filtru"));
    // The ten fields of set 2 are sorted by name, and the first one is selected on opening.
    ASSERT_EQ(d.ListBox1->count(), 10);
    EXPECT_EQ(d.ListBox1->currentRow(), 0);
    EXPECT_EQ(d.ListBox1->item(0)->text(), QStringLiteral("Cena s DPH")) << "by name";
    QStringList titles;
    for (int c = 0; c < 4; ++c)
        titles << d.StringGrid1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Pole"), QStringLiteral("Operátor"),
                                   QStringLiteral("Hodnota"), QStringLiteral("->")}));
    EXPECT_EQ(d.LabelSaves->text(), QStringLiteral("Uložené filtry"));
    QStringList buttons;
    for (QPushButton *b :
         {d.BtnAdd, d.BtnAddBetween, d.BtnLoad, d.BtnSave, d.BtnSaveNew, d.BtnOK, d.BtnClear, d.BtnClipboard})
        buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Přidej"), QStringLiteral("Přidej \"mezi\""),
                                    QStringLiteral("Načti"), QStringLiteral("Ulož"),
                                    QStringLiteral("Ulož nový"), QStringLiteral("OK"),
                                    QStringLiteral("Vymaž vše"), QStringLiteral("Text do schránky")}));
    EXPECT_EQ(d.BtnDateDef->text(), QStringLiteral("Datum def."));
    EXPECT_EQ(d.ActionDelete->text(), QStringLiteral("Delete"));
    EXPECT_EQ(d.ActionDuplicate->text(), QStringLiteral("Duplicate"));
    EXPECT_EQ(d.ActionDeleteSave->text(), QStringLiteral("Zruš"));

    // "Přidej \"mezi\"" for numbers and dates, "Datum def." for dates only.
    ASSERT_TRUE(d.SelectField(QStringLiteral("Doklad")));
    // Doklad allows neither button, and Cena s DPH only "between".
    EXPECT_FALSE(d.BtnAddBetween->isEnabled());
    EXPECT_FALSE(d.BtnDateDef->isEnabled());
    ASSERT_TRUE(d.SelectField(QStringLiteral("Cena s DPH")));
    EXPECT_TRUE(d.BtnAddBetween->isEnabled());
    EXPECT_FALSE(d.BtnDateDef->isEnabled());
    ASSERT_TRUE(d.SelectField(QStringLiteral("Datum")));
    EXPECT_TRUE(d.BtnAddBetween->isEnabled());
    EXPECT_TRUE(d.BtnDateDef->isEnabled());
    QStringList shortcuts;
    // The shortcut menu order matters: another test triggers the first entry, Dnes, and expects
    // today.
    for (QAction *a : d.MenuDateDef->actions())
        shortcuts << a->text();
    EXPECT_EQ(shortcuts,
              (QStringList{QStringLiteral("Dnes"), QStringLiteral("Včera"), QStringLiteral("Poslední týden"),
                           QStringLiteral("Tento měsíc"), QStringLiteral("Minulý měsíc"),
                           QStringLiteral("Letos"), QStringLiteral("Loni")}));
}

TEST_P(FilterDialog, AddingEditingAndTheGridCommands)
{
    TFiltrDlg &d = open(1);
    add(QStringLiteral("Název"));
    // A new row starts with "=", no value and AND.
    EXPECT_EQ(row(0),
              (QStringList{QStringLiteral("Název"), QStringLiteral("="), QString(), QStringLiteral("AND")}));

    // The text prompt.
    messages.answers = {QStringLiteral("O'Brien")};
    d.EditValue(0);
    EXPECT_EQ(messages.prompts, QStringList{QStringLiteral("Řetězec:")});
    EXPECT_EQ(cell(0, 2), QStringLiteral("O'Brien"));
    d.SetOperatorText(0, QStringLiteral("Kdekoliv"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Kdekoliv"));

    // An operator or connector outside its list: refused, the setting stays.
    d.SetOperatorText(0, QStringLiteral("<"));
    d.SetAndOrText(0, QStringLiteral("XOR"));
    EXPECT_EQ(messages.textsOf(MessageKind::Error),
              (QStringList{QStringLiteral("Nepřípustná hodnota operátoru!"),
                           QStringLiteral("Nepřípustná hodnota logického operátoru!")}));
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("Název"), QStringLiteral("Kdekoliv"),
                                   QStringLiteral("O'Brien"), QStringLiteral("AND")}));
    // OR on row 0 groups it with row 1 in the SQL checked below.
    d.SetAndOrText(0, QStringLiteral("OR"));

    // The lookup: the chosen row's kod is the value, its popis the value name.
    add(QStringLiteral("Výrobce"));
    QString caption;
    pickInLookup(QStringLiteral("Bohemia"), &caption);
    d.EditValue(1);
    EXPECT_EQ(caption, QStringLiteral("Výrobce"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("Bohemia"));
    // 8 is the KOD_VYR of Bohemia seeded in SetUp; the cell shows its name.
    EXPECT_EQ(d.Conditions.Items.at(1).ValueVar().toInt(), 8);

    // The parametrised field asks for its item first.
    ASSERT_TRUE(d.SelectField(QStringLiteral("Koupeno kusů v roce")));
    // For this field the lookup opens during AddCondition itself, so the answer is queued before
    // it.
    pickInLookup(QStringLiteral("2025"), &caption);
    d.AddCondition();
    EXPECT_EQ(caption, QStringLiteral("Koupeno kusů v roce"));
    pickInLookup(QStringLiteral("2024"));
    d.AddCondition();
    ASSERT_EQ(d.Conditions.Items.size(), 4);
    EXPECT_EQ(cell(2, 0), QStringLiteral("Koupeno kusů v roce 2025"));
    EXPECT_EQ(cell(3, 0), QStringLiteral("Koupeno kusů v roce 2024"));
    EXPECT_TRUE(d.Conditions.Items.at(3).Field.contains(QStringLiteral("s.rok=2024")));

    // Both year conditions have no value and are left out. Row 0's OR groups it with Výrobce.
    EXPECT_EQ(d.SqlLines(),
              QStringList{QStringLiteral(
                  "AND ((Upper(z.nazev) LIKE Upper('%O''Brien%') collate pxw_csy) OR (z.kod_vyr= 8))")})
        << "conditions without value are left out";

    // Context menu: "Duplicate" inserts a copy before the current row, "Delete" removes it.
    d.StringGrid1->setCurrentCell(1, 0);
    // The copy goes before current row 1, so rows 1 and 2 are equal. Deleting row 0 then removes
    // Název.
    d.ActionDuplicate->trigger();
    ASSERT_EQ(d.Conditions.Items.size(), 5);
    EXPECT_EQ(d.Conditions.Items.at(1), d.Conditions.Items.at(2));
    EXPECT_EQ(row(1), row(2));
    d.StringGrid1->setCurrentCell(0, 0);
    d.ActionDelete->trigger();
    ASSERT_EQ(d.Conditions.Items.size(), 4);
    EXPECT_EQ(cell(0, 0), QStringLiteral("Výrobce"));
    EXPECT_EQ(d.StringGrid1->rowCount(), 4);

    // "Text do schránky".
    d.BtnClipboard->click();
    // The rows for people are joined with CRLF. The year rows have no value and are absent, and
    // the connector line between the two Výrobce rows reads "  AND".
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("Výrobce = Bohemia\r\n  AND\r\nVýrobce = Bohemia"));

    d.BtnClear->click();
    EXPECT_TRUE(d.Conditions.Items.isEmpty());
    EXPECT_EQ(d.StringGrid1->rowCount(), 0);
}

// Queued calls run and closed editors are gone.
void settle()
{
    // Three rounds, since a processed event may post further ones. DeferredDelete events are sent
    // explicitly so that editors closed with deleteLater are really destroyed before the next
    // findChild.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(FilterDialog, TheGridsPickListsAndValueButton)
{
    TFiltrDlg &d = open(1);
    add(QStringLiteral("Název"));
    // The dialog must be shown and exposed so that editors open in the viewport and the mouse
    // click hits a real cell.
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTableWidget *grid = d.StringGrid1;

    // The operator column offers the condition's operators; a pick is stored.
    const QModelIndex op = grid->model()->index(0, 1);
    grid->setCurrentIndex(op);
    // The open editor is the only QComboBox in the viewport; Return commits its pick to the
    // condition.
    grid->edit(op);
    auto *box = grid->viewport()->findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(items, store::OperatorTexts(store::TOpTyp::opString));
    box->setCurrentIndex(box->findText(QStringLiteral("Na začátku")));
    QTest::keyClick(box, Qt::Key_Return);
    settle();
    EXPECT_EQ(d.Conditions.Items.at(0).Operator(), QStringLiteral("Na začátku"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Na začátku"));

    // The connector column offers AND and OR.
    const QModelIndex andOr = grid->model()->index(0, 3);
    grid->setCurrentIndex(andOr);
    grid->edit(andOr);
    box = grid->viewport()->findChild<QComboBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    box->setCurrentIndex(box->findText(QStringLiteral("OR")));
    QTest::keyClick(box, Qt::Key_Return);
    settle();
    EXPECT_EQ(d.Conditions.Items.at(0).AndOr(), QStringLiteral("OR"));

    // The button at the right end of the value cell opens the value editor.
    const QRect rect = grid->visualRect(grid->model()->index(0, 2));
    messages.answers = {QStringLiteral("pes")};
    // The click lands 3 pixels inside the right edge of the value cell, where the value button
    // sits.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 3, rect.center().y()));
    settle();
    EXPECT_EQ(messages.prompts, QStringList{QStringLiteral("Řetězec:")});
    EXPECT_EQ(cell(0, 2), QStringLiteral("pes"));
    // "Na začátku" gives 'pes%', and the only condition's OR still gets its own parentheses.
    EXPECT_EQ(d.SqlLines(),
              QStringList{QStringLiteral("AND ((Upper(z.nazev) LIKE Upper('pes%') collate pxw_csy))")});
}

TEST_P(FilterDialog, NumbersFromTheCalculatorUnderACzechLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    TFiltrDlg &d = open(1);
    add(QStringLiteral("Katalogová cena"));
    messages.answers = {QStringLiteral("12,5")};
    d.EditValue(0);
    // The cell keeps the Czech text 12,5, while the SQL uses a point.
    EXPECT_EQ(cell(0, 2), QStringLiteral("12,5"));
    EXPECT_EQ(d.SqlLines(), QStringList{QStringLiteral("AND (z.cena= 12.5)")});
    // The expression is evaluated with the usual precedence: 10/4 = 2.5 and 0,5*2 = 1, giving 3.5.
    messages.answers = {QStringLiteral("10/4+0,5*2")};
    d.EditValue(0);
    EXPECT_EQ(messages.prompts.last(), QStringLiteral("Výraz:"));
    EXPECT_EQ(d.SqlLines(), QStringList{QStringLiteral("AND (z.cena= 3.5)")});
    QLocale::setDefault(before);
}

TEST_P(FilterDialog, DatesFromThePickerAndTheShortcuts)
{
    TFiltrDlg &d = open(2);
    ASSERT_TRUE(d.SelectField(QStringLiteral("Datum")));
    // A fixed date, 15 Mar 2024, makes LastMonth give 1 to 29 Feb as two rows.
    d.AddDateShortcut(store::DateShortcut::LastMonth, QDate(2024, 3, 15));
    ASSERT_EQ(d.StringGrid1->rowCount(), 2);
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("Datum"), QStringLiteral(">="),
                                   QStringLiteral("01.02.2024"), QStringLiteral("AND")}));
    EXPECT_EQ(row(1), (QStringList{QStringLiteral("Datum"), QStringLiteral("<="),
                                   QStringLiteral("29.02.2024"), QStringLiteral("AND")}));
    // The menu entries add relative to today.
    d.MenuDateDef->actions().at(0)->trigger();
    ASSERT_EQ(d.Conditions.Items.size(), 3);
    EXPECT_EQ(d.Conditions.Items.at(2).ValueVar().toDate(), QDate::currentDate());

    // The picker "Vyberte datum", seeded with the current value.
    QString caption;
    QDate seeded;
    // Captured by reference; this runs inside the picker's modal loop started by EditValue.
    QTimer::singleShot(0, [&] {
        auto *picker = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        caption = picker->windowTitle();
        auto *calendar = picker->findChild<QCalendarWidget *>();
        ASSERT_NE(calendar, nullptr);
        seeded = calendar->selectedDate();
        calendar->setSelectedDate(QDate(2026, 12, 24));
        picker->accept();
    });
    d.EditValue(0);
    EXPECT_EQ(caption, QStringLiteral("Vyberte datum"));
    // The picker is seeded with row 0's stored value, and picking replaces only the value, keeping
    // >=.
    EXPECT_EQ(seeded, QDate(2024, 2, 1));
    EXPECT_EQ(cell(0, 2), QStringLiteral("24.12.2026"));
    EXPECT_EQ(d.Conditions.Items.at(0).Sql(), QStringLiteral("(f.datum_f>= '24.12.2026')"));

    ASSERT_TRUE(d.SelectField(QStringLiteral("Cena s DPH")));
    d.BtnAddBetween->click();
    // Five conditions: the two shortcut rows, Dnes and the new "between" pair, whose second row
    // has no value.
    ASSERT_EQ(d.Conditions.Items.size(), 5);
    EXPECT_EQ(cell(3, 1), QStringLiteral(">="));
    EXPECT_EQ(cell(4, 1), QStringLiteral("<="));
    EXPECT_EQ(cell(4, 2), QString());
}

TEST_P(FilterDialog, SavedSetsLoadSaveSaveNewAndDelete)
{
    TFiltrDlg &d = open(1);
    add(QStringLiteral("Skladem"));
    add(QStringLiteral("Kód")); // no value: pruned when stored
    messages.answers = {QStringLiteral("Skladové")};
    d.BtnSaveNew->click();
    EXPECT_EQ(messages.prompts.last(), QStringLiteral("Zadejte název:"));
    // Storing also prunes the dialog's own list, leaving only Skladem.
    ASSERT_EQ(d.Conditions.Items.size(), 1) << "pruned";
    const QList<store::SavedFilter> sets = d.SavedSets();
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets.first().name, QStringLiteral("Skladové"));
    EXPECT_EQ(d.ListBoxSaves->currentItem()->text(), QStringLiteral("Skladové"));
    const int id = sets.first().id;

    // "Ulož nový" with the same name replaces that set and keeps its id.
    d.SetOperatorText(0, QStringLiteral("NE"));
    messages.answers = {QStringLiteral("Skladové")};
    d.BtnSaveNew->click();
    ASSERT_EQ(d.SavedSets().size(), 1);
    EXPECT_EQ(d.SavedSets().first().id, id);
    EXPECT_EQ(db->scalar(QStringLiteral("select op from f_save where id_saves=%1").arg(id)).toInt(), 1);

    // A long name is cut to 40 characters; an empty one saves nothing.
    messages.answers = {QString(45, QLatin1Char('x')), QString()};
    d.BtnSaveNew->click();
    d.BtnSaveNew->click();
    ASSERT_EQ(d.SavedSets().size(), 2);
    EXPECT_EQ(d.SavedSets().at(1).name, QString(40, QLatin1Char('x')));

    // "Načti" replaces the conditions, "Ulož" stores into the selected set.
    d.ClearAll();
    ASSERT_TRUE(d.SelectSaved(QStringLiteral("Skladové")));
    d.BtnLoad->click();
    ASSERT_EQ(d.Conditions.Items.size(), 1);
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("Skladem"), QStringLiteral("NE"), QString(),
                                   QStringLiteral("AND")}));
    d.SetOperatorText(0, QStringLiteral("ANO"));
    // "Ulož" writes into the set selected in the list; ANO is stored as op 0.
    d.BtnSave->click();
    EXPECT_EQ(db->scalar(QStringLiteral("select op from f_save where id_saves=%1").arg(id)).toInt(), 0);

    // "OK" stores DEFAULT; "Zruš" refuses DEFAULT and deletes the others.
    d.StoreDefaultAndClose();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(DefaultFilterLines(db->db, 1, 1), QStringList{QStringLiteral("AND (z.skladem=1)")});
    d.show();
    EXPECT_EQ(d.ListBoxSaves->currentItem()->text(), QStringLiteral("DEFAULT")) << "selected when shown";
    // Deleting DEFAULT is refused with an error and the count stays at three: Skladové, the x name
    // and DEFAULT.
    d.ActionDeleteSave->trigger();
    EXPECT_EQ(messages.textsOf(MessageKind::Error),
              QStringList{QStringLiteral("Nelze zrušit výchozí uložení!")});
    EXPECT_EQ(d.SavedSets().size(), 3);
    ASSERT_TRUE(d.SelectSaved(QStringLiteral("Skladové")));
    // Deleting Skladové removes its rows from f_save and moves the selection to DEFAULT.
    d.ActionDeleteSave->trigger();
    ASSERT_EQ(d.SavedSets().size(), 2);
    EXPECT_EQ(d.ListBoxSaves->currentItem()->text(), QStringLiteral("DEFAULT"));
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from f_save where id_saves=%1").arg(id)).toInt(), 0);
}

TEST_P(FilterDialog, EditDefaultFilterStoresOnlyOnOK)
{
    QStringList lines = {QStringLiteral("unchanged")};
    // Closed another way: nothing stored, lines untouched.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TFiltrDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->SelectField(QStringLiteral("Skladem")));
        d->AddCondition();
        d->reject();
    });
    // Rejecting returns false, leaves the caller's lines as they were and creates no saved set.
    EXPECT_FALSE(EditDefaultFilter(nullptr, db->db, 1, 1, lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("unchanged")});
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from f_saves")).toInt(), 0);

    // "OK": stored as DEFAULT, the lines handed back; the next time it opens on them.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<TFiltrDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->SelectField(QStringLiteral("Skladem")));
        d->AddCondition();
        d->BtnOK->click();
    });
    // With OK it returns true, and the lines handed back equal what DefaultFilterLines reads from
    // the database.
    EXPECT_TRUE(EditDefaultFilter(nullptr, db->db, 1, 1, lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("AND (z.skladem=1)")});
    EXPECT_EQ(DefaultFilterLines(db->db, 1, 1), lines);

    int shown = -1;
    // The third run opens on the stored DEFAULT (one row), clears it and confirms, which stores an
    // empty default.
    QTimer::singleShot(0, [&shown] {
        auto *d = qobject_cast<TFiltrDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shown = d->StringGrid1->rowCount();
        d->BtnClear->click();
        d->BtnOK->click();
    });
    EXPECT_TRUE(EditDefaultFilter(nullptr, db->db, 1, 1, lines));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(lines.isEmpty()) << "an empty filter restricts nothing";
    EXPECT_TRUE(DefaultFilterLines(db->db, 1, 1).isEmpty());
}

// The fixture's tests are instantiated for the DbMode values the macro provides.
ORBELIN_INSTANTIATE_BOTH_MODES(FilterDialog);

} // namespace
