// The invoices overview on invoices the update engine fetched from the
// supplier simulator: overdue and credit note colours, the saved filter, the
// column layout kept from one opening to the next.
#include "overviews/f_fakt.h"
#include "tests/overviews/overviewstest.h"

namespace
{

using namespace overviewstest;

// --- invoices -----------------------------------------------------------------

class Invoices : public Overviews
{
protected:
    // Besides the simulator's two years of invoices: unpaid invoices due seven
    // and eight days before today (the database's today), and a credit note.
    void SetUp() override
    {
        // When the base fixture skipped or failed fatally, nothing is served or fetched.
        Overviews::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The akFaktury handler adds the three TEST invoices to the simulator's data set and
        // replies with the simulator's own invoices document built from that data.
        serve(
            akFaktury,
            [](SimDataSet &w) {
                // The handler runs on every request; when the last invoice already starts with
                // "TEST", the three were added before and are not appended again.
                if (w.invoices.size() && w.invoices.last().doklad.startsWith(QLatin1String("TEST")))
                    return;
                const QDate today = QDate::currentDate();
                // The due date is today minus overdueDays and the invoice date is 14 days before
                // that: "TEST-8" is due 8 days ago and dated 22 days ago. Each is unpaid, for
                // 1200.0, or -350.5 for the credit note.
                const auto add = [&w, today](int id, const char *doklad, int overdueDays, bool credit) {
                    SimInvoice f;
                    f.id = id;
                    f.doklad = QString::fromLatin1(doklad);
                    f.datumSpl = today.addDays(-overdueDays);
                    f.datumF = f.datumSpl.addDays(-14);
                    f.suma = credit ? -350.5 : 1200.0;
                    f.uhrazeno = 0;
                    f.dobropis = credit;
                    f.changed = QDateTime(f.datumF, QTime(12, 0));
                    w.invoices.append(f);
                };
                add(99001, "TEST-DB", 3, true);
                add(99002, "TEST-8", 8, false);
                add(99003, "TEST-7", 7, false);
            },
            [](const SimDataSet &w, const SimRequest &) { return SimInvoicesDocument(w, std::nullopt); });
        // runOk fetches the invoices through the engine and stops the setup on a failed run or any
        // recorded error.
        runOk({akFaktury});
    }
};

TEST_P(Invoices, OverdueMoreThanSevenDaysIsRedAndACreditNoteStaysYellowWhenSelected)
{
    TFFakt w(database, 1, 1);
    w.resize(900, 500);
    w.show();
    QueryModel *m = w.IBQ_fakt;
    ASSERT_GT(m->rowCount(), 0);
    // RowOf fetches all rows and returns -1 when the number is absent; the asserts below stop the
    // test in that case.
    const int seven = RowOf(m, QStringLiteral("DOKLAD"), QStringLiteral("TEST-7"));
    const int eight = RowOf(m, QStringLiteral("DOKLAD"), QStringLiteral("TEST-8"));
    const int credit = RowOf(m, QStringLiteral("DOKLAD"), QStringLiteral("TEST-DB"));
    ASSERT_GE(seven, 0);
    ASSERT_GE(eight, 0);
    ASSERT_GE(credit, 0);
    // PSPL reads 7 and 8 for the invoices due seven and eight days ago.
    EXPECT_EQ(m->value(seven, QStringLiteral("PSPL")).toInt(), 7);
    EXPECT_EQ(m->value(eight, QStringLiteral("PSPL")).toInt(), 8);

    // Every grid column is checked, mapped through its field name to the model's column index.
    const int columns = w.RxDBGrid1->gridColumnCount();
    for (int c = 0; c < columns; ++c) {
        const int col = m->fieldIndex(w.RxDBGrid1->columnField(c));
        SCOPED_TRACE(w.RxDBGrid1->columnField(c).toStdString());
        const CellStyle s7 = m->cellStyle(seven, col, false);
        // Seven days past due is not red yet but eight is, so red starts above seven days; both
        // rows are bold because nothing is paid.
        EXPECT_NE(s7.foreground, kRed);
        EXPECT_TRUE(s7.bold) << "unpaid";
        const CellStyle s8 = m->cellStyle(eight, col, false);
        EXPECT_EQ(s8.foreground, kRed);
        EXPECT_TRUE(s8.bold);
        EXPECT_EQ(m->cellStyle(credit, col, false).background, kYellow);
        // A selected credit note gets yellow text, an invalid background so the selection's own
        // colour shows, and no bold.
        const CellStyle selected = m->cellStyle(credit, col, true);
        EXPECT_EQ(selected.foreground, kYellow);
        EXPECT_FALSE(selected.background.isValid()) << "the selection's own background";
        EXPECT_FALSE(selected.bold) << "a credit note owes nothing";
    }

    // The grid paints the selected credit note's text yellow on the selection.
    m->setCurrentRow(credit);
    QApplication::processEvents();
    // The grid's selection has to follow setCurrentRow once events are processed, or the grab
    // below would not show a selected row.
    ASSERT_TRUE(w.RxDBGrid1->selectionModel()->isRowSelected(credit, {}));
    const QModelIndex cell = m->index(credit, m->fieldIndex(QStringLiteral("DOKLAD")));
    const QRect rect = w.RxDBGrid1->visualRect(cell);
    ASSERT_TRUE(rect.isValid());
    const QImage image = w.RxDBGrid1->viewport()->grab(rect).toImage();
    // Counts the pixels in the grabbed cell that have high red and green and low blue.
    int yellowish = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            yellowish += c.red() > 200 && c.green() > 200 && c.blue() < 80;
        }
    EXPECT_GT(yellowish, 0) << "yellow text";
    // At least one pixel and less than half of the cell's area: for a 100 × 20 cell, fewer than
    // 1000 pixels, which tells yellow text from a filled background.
    EXPECT_LT(yellowish, rect.width() * rect.height() / 2) << "not a yellow background";
}

TEST_P(Invoices, TheFilterOnWithAnEmptyDefaultSetFiltersNothingButSaysSo)
{
    // A DEFAULT set with SADA 2 for user 1 that has no F_SAVE conditions.
    exec({QStringLiteral("insert into F_SAVES (ID, KOD_UZIV, NAME, SADA) values (501, 1, 'DEFAULT', 2)")});
    QStringList status;
    TFFakt w(database, 1, 1);
    QObject::connect(&w, &TFFakt::StatusText, [&status](const QString &text) { status << text; });
    QueryModel *m = w.IBQ_fakt;
    m->fetchAll();
    const int all = m->rowCount();
    // Unfiltered, the model holds all of user 1's FAKTURA rows.
    ASSERT_EQ(all, count(QStringLiteral("select count(*) from FAKTURA where USER_REMOTE_ID = 1")));
    m->setCurrentRow(RowOf(m, QStringLiteral("DOKLAD"), QStringLiteral("TEST-7")));

    // The first trigger turns the filter on: even an empty set checks the action and emits "Filtr
    // aktivní", while the row count stays and the current row stays on TEST-7.
    w.Filtr->trigger();
    EXPECT_TRUE(w.Filtr->isChecked());
    EXPECT_EQ(status, QStringList{QStringLiteral("Filtr aktivní")});
    m->fetchAll();
    EXPECT_EQ(m->rowCount(), all);
    EXPECT_EQ(m->currentValue(QStringLiteral("DOKLAD")).toString().trimmed(), QStringLiteral("TEST-7"))
        << "the row is kept";

    // A second trigger turns it off, emits an empty status text, and no message box has appeared
    // on either trigger.
    w.Filtr->trigger();
    EXPECT_FALSE(w.Filtr->isChecked());
    EXPECT_EQ(status.last(), QString());
    EXPECT_TRUE(boxes.messages.isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('\n')));
}

TEST_P(Invoices, TheFilterNarrowsTheListAndARefusedOneLeavesItAsItWas)
{
    // "Dobropis" ANO: credit notes only.
    exec({QStringLiteral("insert into F_SAVES (ID, KOD_UZIV, NAME, SADA) values (502, 1, 'DEFAULT', 2)"),
          QStringLiteral("insert into F_SAVE (ID_SAVES, ID_SET, VAL, VAL_NAME, FIELD_NAME, NAME, OP, AND_OR) "
                         "values (502, 108, '', '', 'f.dobropis', 'Dobropis', 0, 0)")});
    // The set's single condition is on f.dobropis.
    QStringList status;
    TFFakt w(database, 1, 1);
    QObject::connect(&w, &TFFakt::StatusText, [&status](const QString &text) { status << text; });
    QueryModel *m = w.IBQ_fakt;
    // With the filter on, the list holds exactly user 1's rows that have DOBROPIS = 1.
    w.Filtr->trigger();
    m->fetchAll();
    EXPECT_EQ(m->rowCount(), count(QStringLiteral(
                                 "select count(*) from FAKTURA where USER_REMOTE_ID = 1 and DOBROPIS = 1")));
    for (int row = 0; row < m->rowCount(); ++row)
        EXPECT_EQ(m->value(row, QStringLiteral("DOBROPIS")).toInt(), 1) << row;
    EXPECT_EQ(status, QStringList{QStringLiteral("Filtr aktivní")});
    w.Filtr->trigger();
    m->fetchAll();
    // The filter is off again, and this unfiltered count is the baseline for the refused filter
    // below.
    const int all = m->rowCount();

    // A condition on a column the table does not have: the database's message,
    // the list unfiltered as before, the filter off.
    exec({QStringLiteral("update F_SAVE set FIELD_NAME = 'f.no_such_column' where ID_SAVES = 502")});
    // Cleared so that only the output of the failing trigger is checked.
    status.clear();
    // The condition now names a column the table lacks: one message box, the action stays
    // unchecked, no status is emitted, and the model stays open with every row.
    w.Filtr->trigger();
    EXPECT_EQ(boxes.messages.size(), 1);
    EXPECT_FALSE(w.Filtr->isChecked());
    EXPECT_TRUE(status.isEmpty());
    ASSERT_TRUE(m->isOpen());
    m->fetchAll();
    EXPECT_EQ(m->rowCount(), all);
}

TEST_P(Invoices, AHiddenColumnStaysHiddenWhenTheWindowIsOpenedAgain)
{
    const QString hidden = QStringLiteral("DATUM_ZAPL");
    {
        TFFakt w(database, 1, 1);
        w.show();
        // The column setup dialog works on the window's grid; the item titled "Datum úhrady" is
        // unticked, and the test requires that such an item exists.
        Tgridcolumn_setup dlg(w.RxDBGrid1, &w);
        bool unticked = false;
        for (int i = 0; i < dlg.list()->count(); ++i)
            if (dlg.list()->item(i)->text() == QStringLiteral("Datum úhrady")) {
                dlg.list()->item(i)->setCheckState(Qt::Unchecked);
                unticked = true;
            }
        ASSERT_TRUE(unticked);
        // After apply, DATUM_ZAPL is the only hidden column.
        dlg.apply();
        for (int c = 0; c < w.RxDBGrid1->gridColumnCount(); ++c)
            EXPECT_EQ(w.RxDBGrid1->isColumnVisible(c), w.RxDBGrid1->columnField(c) != hidden);
        // The first window is closed and destroyed at the end of this block, before the second one
        // is built.
        w.close();
    }
    TFFakt again(database, 1, 1);
    const DataGrid *grid = again.RxDBGrid1;
    // The new window has eight columns and DATUM_ZAPL is still hidden, so the layout outlives the
    // first window.
    ASSERT_EQ(grid->gridColumnCount(), 8);
    for (int c = 0; c < grid->gridColumnCount(); ++c)
        EXPECT_EQ(grid->isColumnVisible(c), grid->columnField(c) != hidden)
            << grid->columnField(c).toStdString();
}

} // namespace

// Runs each Invoices test in both database modes.
ORBELIN_INSTANTIATE_BOTH_MODES(Invoices);
