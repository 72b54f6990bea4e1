// The sales statistics and the ordered items overview on data the update
// engine fetched from the supplier simulator: the period, the producer choice,
// title sorting; colours and reading again when the window is activated.
#include "tests/overviews/overviewstest.h"

#include <QClipboard>

namespace
{

using namespace overviewstest;

// --- sales statistics ---------------------------------------------------------

class Statistics : public Overviews
{
protected:
    // Two years of statistics up to December 2007 over the simulator's catalogue.
    void SetUp() override
    {
        // Calls the schema fixture's SetUp instead of Overviews::SetUp, then starts the simulator
        // itself from the base config with the data's "now" replaced, and fetches the catalogue
        // and the statistics.
        dbtest::SchemaTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SimConfig c = baseConfig();
        QJsonObject data = dataJson();
        data.insert(QStringLiteral("now"), QStringLiteral("01.12.2007 06:00:00"));
        c.json = QJsonObject{{QStringLiteral("data"), data}};
        startSim(c);
        runOk({akSortiment, akStatistiky});
    }

    // Fetches all rows and lists each one as "month/year name", for example "12/2006 Prosinec".
    static QStringList months(QueryModel *m)
    {
        m->fetchAll();
        QStringList out;
        for (int row = 0; row < m->rowCount(); ++row)
            out << QStringLiteral("%1/%2 %3")
                       .arg(m->value(row, QStringLiteral("MESIC")).toInt())
                       .arg(m->value(row, QStringLiteral("ROK")).toInt())
                       .arg(m->value(row, QStringLiteral("MES_T")).toString());
        return out;
    }
};

TEST_P(Statistics, OpensOnTheCurrentYearAndAPeriodAcrossTheYearHoldsExactlyItsMonths)
{
    TFStats w(database, 1);
    const int year = QDate::currentDate().year();
    // The window opens with the period ticked, from January to December of the current year.
    EXPECT_TRUE(w.CheckObdobi->isChecked());
    EXPECT_EQ(w.ComboMesicOd->currentText(), QStringLiteral("Leden"));
    EXPECT_EQ(w.ComboMesicDo->currentText(), QStringLiteral("Prosinec"));
    EXPECT_EQ(w.SpinRokOd->value(), year);
    EXPECT_EQ(w.SpinRokDo->value(), year);
    // The clause compares MESIC+(ROK*100) with year*100+1 and year*100+12; each query in Queries()
    // must be open and hold it as one of its lines.
    const QString opening = QStringLiteral("AND ((MESIC+(ROK*100))>=%1) AND ((MESIC+(ROK*100))<=%2)")
                                .arg(year * 100 + 1)
                                .arg(year * 100 + 12);
    for (QueryModel *q : w.Queries()) {
        EXPECT_TRUE(q->isOpen()) << q->objectName().toStdString();
        EXPECT_TRUE(q->sqlLines().contains(opening)) << q->objectName().toStdString();
    }

    // Index 11 is December and index 1 is February, so the period runs from December 2006 to
    // February 2007.
    w.ComboMesicOd->setCurrentIndex(11);
    w.SpinRokOd->setValue(2006);
    w.ComboMesicDo->setCurrentIndex(1);
    w.SpinRokDo->setValue(2007);
    // December 2006 is 12 + 2006*100 = 200612, and February 2007 is 2 + 2007*100 = 200702.
    const QString clause = QStringLiteral("AND ((MESIC+(ROK*100))>=200612) AND ((MESIC+(ROK*100))<=200702)");
    EXPECT_EQ(w.PeriodClause(), clause);
    // Each query holds the clause exactly once, so changing the period replaced the old clause
    // instead of adding a second one.
    for (QueryModel *q : w.Queries())
        EXPECT_EQ(q->sqlLines().count(clause), 1) << q->objectName().toStdString();
    // Sorted by MESIC DESC and then ROK DESC: month 12 first, then 2, then 1.
    const QStringList expected = {QStringLiteral("12/2006 Prosinec"), QStringLiteral("2/2007 Únor"),
                                  QStringLiteral("1/2007 Leden")};
    // Designed order: MESIC DESC, ROK DESC.
    EXPECT_EQ(months(w.IBQObrat), expected);
    EXPECT_EQ(months(w.IBQSort), expected);

    // The totals are those of the three months.
    const QString inPeriod = QStringLiteral(" from STAT_OBRAT where USER_REMOTE_ID = 1 and ROK*100+MESIC "
                                            "between 200612 and 200702");
    // The second label of ObratSum holds the sum over those three months, and the first one holds
    // "Suma celkem:".
    EXPECT_EQ(w.ObratSum.at(1)->text(), text(QStringLiteral("select sum(POC_DODAVEK)") + inPeriod));
    EXPECT_EQ(w.ObratSum.at(0)->text(), QStringLiteral("Suma celkem:"));
    EXPECT_EQ(w.SortSum.at(1)->text(),
              text(QStringLiteral("select sum(CELK_POL) from STAT_SORTIMENT where USER_REMOTE_ID = 1 and "
                                  "ROK*100+MESIC between 200612 and 200702")));
    // IBQSortCen has one row for each distinct KOD_CEN in the period.
    EXPECT_EQ(
        w.IBQSortCen->rowCount(),
        count(QStringLiteral("select count(distinct KOD_CEN) from STAT_SORT_CEN where USER_REMOTE_ID = 1 "
                             "and ROK*100+MESIC between 200612 and 200702")));

    // Month 3 of 2007.
    w.ComboMesicDo->setCurrentIndex(2);
    // Index 2 is March, so the end becomes 200703 and March 2007 appears exactly once.
    EXPECT_EQ(months(w.IBQObrat).count(QStringLiteral("3/2007 Březen")), 1);
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_P(Statistics, UntickingThePeriodRemovesTheLimitFromAllEightQueries)
{
    TFStats w(database, 1);
    w.ComboMesicOd->setCurrentIndex(11);
    w.SpinRokOd->setValue(2006);
    w.SpinRokDo->setValue(2007);
    // Unticking disables the four period controls, empties PeriodClause and removes the comparison
    // from every query, while every query stays open.
    w.CheckObdobi->setChecked(false);
    for (QWidget *c : {static_cast<QWidget *>(w.ComboMesicOd), static_cast<QWidget *>(w.SpinRokOd),
                       static_cast<QWidget *>(w.ComboMesicDo), static_cast<QWidget *>(w.SpinRokDo)})
        EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(w.PeriodClause().isEmpty());
    for (QueryModel *q : w.Queries()) {
        EXPECT_FALSE(q->sqlText().contains(QLatin1String("MESIC+(ROK*100)")))
            << q->objectName().toStdString();
        EXPECT_TRUE(q->isOpen()) << q->objectName().toStdString();
    }
    // 24 rows: each month of the two years.
    EXPECT_EQ(months(w.IBQObrat).size(), 24);
    EXPECT_EQ(months(w.IBQSort).size(), 24);
    w.IBQVyr->fetchAll();
    EXPECT_EQ(w.IBQVyr->rowCount(),
              count(QStringLiteral("select count(distinct z.KOD_VYR) from STAT_SORT_ZBO s join ZBOZI z on "
                                   "z.KOD_ZBO = s.KOD_ZBO where s.USER_REMOTE_ID = 1")));
    EXPECT_EQ(w.ObratSum.at(1)->text(),
              text(QStringLiteral("select sum(POC_DODAVEK) from STAT_OBRAT where USER_REMOTE_ID = 1")));

    // Ticking again puts the current clause back, exactly once in each query, and re-enables the
    // controls.
    w.CheckObdobi->setChecked(true);
    for (QueryModel *q : w.Queries())
        EXPECT_EQ(q->sqlLines().count(w.PeriodClause()), 1) << q->objectName().toStdString();
    EXPECT_TRUE(w.SpinRokDo->isEnabled());
}

TEST_P(Statistics, AProducerLimitsOnlyTheGoodsAndAllRemovesTheLimit)
{
    TFStats w(database, 1);
    // The two years of data.
    w.SpinRokOd->setValue(2006);
    w.SpinRokDo->setValue(2007);
    QComboBox *combo = w.RxDBLookupCombo1;
    // More than two entries: "<<Vše>>" at index 0, selected and red, followed by the producers.
    ASSERT_GT(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("<<Vše>>"));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->itemData(0, Qt::ForegroundRole).value<QColor>(), kRed);
    w.IBQSortZbo->fetchAll();
    const int allGoods = w.IBQSortZbo->rowCount();
    w.IBQSortVyr->fetchAll();
    const int producers = w.IBQSortVyr->rowCount();

    // Each producer entry's data is its KOD_VYR.
    const int kod = combo->itemData(1).toInt();
    // Choosing a producer narrows IBQSortZbo to a non-empty subset, all with that KOD_VYR, while
    // IBQSortVyr keeps every producer.
    combo->setCurrentIndex(1);
    w.IBQSortZbo->fetchAll();
    ASSERT_GT(w.IBQSortZbo->rowCount(), 0);
    EXPECT_LT(w.IBQSortZbo->rowCount(), allGoods);
    for (int row = 0; row < w.IBQSortZbo->rowCount(); ++row)
        EXPECT_EQ(w.IBQSortZbo->value(row, QStringLiteral("KOD_VYR")).toInt(), kod) << row;
    w.IBQSortVyr->fetchAll();
    EXPECT_EQ(w.IBQSortVyr->rowCount(), producers);

    // Another period keeps the producer while it occurs in it.
    w.CheckObdobi->setChecked(false);
    // With the period unticked the producer stays chosen and its KOD_VYR= condition stays in the
    // goods query.
    EXPECT_EQ(combo->currentData().toInt(), kod);
    EXPECT_TRUE(w.IBQSortZbo->sqlText().contains(QStringLiteral("KOD_VYR=%1").arg(kod)));

    // ChooseProducer(0) goes back to "<<Vše>>" and drops the condition, so all goods return.
    w.ChooseProducer(0);
    EXPECT_EQ(combo->currentText(), QStringLiteral("<<Vše>>"));
    EXPECT_FALSE(w.IBQSortZbo->sqlText().contains(QLatin1String("KOD_VYR=")));
    w.IBQSortZbo->fetchAll();
    EXPECT_EQ(w.IBQSortZbo->rowCount(), allGoods) << "all producers";

    // A period in which the producer bought nothing: all producers again.
    w.ChooseProducer(kod);
    EXPECT_EQ(combo->currentData().toInt(), kod);
    w.SpinRokOd->setValue(2020);
    w.SpinRokDo->setValue(2020);
    w.CheckObdobi->setChecked(true);
    // In 2020 the producer has no data: the combo shrinks to "<<Vše>>" alone at index 0 and the
    // condition is dropped.
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->count(), 1);
    EXPECT_FALSE(w.IBQSortZbo->sqlText().contains(QLatin1String("KOD_VYR=")));
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_P(Statistics, TitleClicksSortByThePositionAndTheOneBefore)
{
    TFStats w(database, 1);
    w.CheckObdobi->setChecked(false);
    DataGrid *grid = w.RxDBGridObrat;
    // SortState starts at -2; a click on column c gives c + 1, positive for ascending and negative
    // for descending, so column 0 gives 1 and then -1, and column 2 gives -3 after two clicks.
    EXPECT_EQ(w.SortState(grid), -2);
    const auto keys = [&w] {
        const QStringList &l = w.IBQObrat->sqlLines();
        return l.at(l.indexOf(QStringLiteral("/*order_start*/")) + 1);
    };

    w.TitleClick(grid, 0);
    EXPECT_EQ(w.SortState(grid), 1);
    EXPECT_EQ(keys(), QStringLiteral("1"));
    QStringList m = months(w.IBQObrat);
    EXPECT_TRUE(m.first().startsWith(QLatin1String("1/"))) << m.first().toStdString();
    w.TitleClick(grid, 0);
    EXPECT_EQ(w.SortState(grid), -1);
    EXPECT_EQ(keys(), QStringLiteral("1 DESC"));
    EXPECT_TRUE(months(w.IBQObrat).first().startsWith(QLatin1String("12/")));

    w.TitleClick(grid, 2);
    // Column 2 sorts by position 3 and then by position 2, the one before it, and both positions
    // take the direction.
    EXPECT_EQ(keys(), QStringLiteral("3 ,2"));
    w.TitleClick(grid, 2);
    EXPECT_EQ(keys(), QStringLiteral("3 DESC ,2 DESC"));
    EXPECT_EQ(w.SortState(grid), -3);
    // Another column starts ascending again.
    w.TitleClick(grid, 1);
    EXPECT_EQ(keys(), QStringLiteral("2 ,1"));
    m = months(w.IBQObrat);
    EXPECT_TRUE(m.first().startsWith(QLatin1String("1/2006"))) << m.first().toStdString();
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_P(Statistics, TheFocusedGridIsCopiedToTheClipboard)
{
    TFStats w(database, 1);
    w.resize(900, 600);
    w.show();
    // Sets January 2006 as both the start and the end of the period.
    w.SpinRokOd->setValue(2006);
    w.ComboMesicDo->setCurrentIndex(0);
    w.SpinRokDo->setValue(2006); // January 2006 alone
    w.ComboMesicOd->setCurrentIndex(0);
    QApplication::setActiveWindow(&w);
    w.ComboMesicOd->setFocus();
    QApplication::processEvents();
    // While the combo has the focus the action is disabled; it becomes enabled once a grid has the
    // focus.
    EXPECT_FALSE(w.ActionClipboard->isEnabled()) << "no grid has the focus";
    w.PageControl1->setCurrentIndex(0);
    w.RxDBGridObrat->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w.ActionClipboard->isEnabled());
    w.ActionClipboard->trigger();
    // The copied text has lines ending in CRLF and fields split by tabs: a header line and one
    // line for the single month.
    const QStringList lines =
        QApplication::clipboard()->text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << qPrintable(QApplication::clipboard()->text());
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("Měsíc\tRok\tPoč.dodávek"))) << qPrintable(lines.at(0));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Leden\t2006\t"))) << qPrintable(lines.at(1));
    // Copying reports exactly one message box.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Data byla zkopírována do schránky sytému.")});
}

// --- ordered items --------------------------------------------------------------

class OrderedItems : public Overviews
{
protected:
    void SetUp() override
    {
        Overviews::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The catalogue is fetched first because the handler below takes the items' codes from
        // w.goods.
        runOk({akSortiment});
        // The items the simulator owes: one on backorder with a bonus, one on
        // backorder only, one bonus only; later one more.
        serve(
            akObjPolozky,
            [this](SimDataSet &w) {
                // Pads the list to three by copying the first item, then cuts it to three.
                while (w.orderedItems.size() < 3)
                    w.orderedItems.append(w.orderedItems.first());
                w.orderedItems.resize(3);
                // Each item's flags, in the order dluh, rabat.
                const bool flags[3][2] = {{true, true}, {true, false}, {false, true}};
                for (int i = 0; i < 3; ++i) {
                    w.orderedItems[i].idVydej = 600001 + i;
                    // Goods 0, 7 and 14.
                    w.orderedItems[i].kod = w.goods[size_t(i * 7)].kod;
                    w.orderedItems[i].dluh = flags[i][0];
                    w.orderedItems[i].rabat = flags[i][1];
                }
                // fourth is read on each request, so once the test sets it, the next fetch adds
                // item 600004 with neither flag.
                if (fourth) {
                    SimOrderedItem more = w.orderedItems.first();
                    more.idVydej = 600004;
                    more.dluh = more.rabat = false;
                    w.orderedItems.append(more);
                }
            },
            [](const SimDataSet &w, const SimRequest &) {
                return SimOrderedItemsDocument(w, QStringLiteral("eva"));
            });
    }
    bool fourth = false;
};

TEST_P(OrderedItems, ColoursAndTheListReadAgainWhenTheWindowIsActivated)
{
    QMdiArea area;
    area.resize(900, 600);
    area.show();
    // A second subwindow, so the overview can be deactivated and then activated again.
    auto *other = area.addSubWindow(new QLabel(QStringLiteral("jiné okno")));
    other->show();
    auto *w = new TFEvidPol(database, 1);
    QMdiSubWindow *sub = area.addSubWindow(w);
    sub->show();
    area.setActiveSubWindow(sub);
    QApplication::processEvents();
    EXPECT_EQ(w->IBQEvidPol->rowCount(), 0) << "never updated";

    area.setActiveSubWindow(other);
    // A fetch while another window is active leaves the model unread.
    runOk({akObjPolozky});
    EXPECT_EQ(w->IBQEvidPol->rowCount(), 0) << "not active: not read yet";
    // Activating the overview reads it again, and the three items appear.
    area.setActiveSubWindow(sub);
    QApplication::processEvents();
    QueryModel *m = w->IBQEvidPol;
    ASSERT_EQ(m->rowCount(), 3);

    // dluh gives a yellow background; rabat gives teal text and no rabat gives blue; the item with
    // rabat only has no background.
    const struct {
        const char *id;
        QColor background, text;
    } cases[] = {
        {"600001", kYellow, kTeal},  // backorder and bonus
        {"600002", kYellow, kBlue},  // backorder
        {"600003", QColor(), kTeal}, // bonus
    };
    for (const auto &c : cases) {
        const int row = RowOf(m, QStringLiteral("ID"), QString::fromLatin1(c.id));
        ASSERT_GE(row, 0) << c.id;
        for (int col = 0; col < w->RxDBGridObjZbo->gridColumnCount(); ++col) {
            const CellStyle s = m->cellStyle(row, m->fieldIndex(w->RxDBGridObjZbo->columnField(col)), false);
            EXPECT_EQ(s.background, c.background) << c.id << " " << col;
            EXPECT_EQ(s.foreground, c.text) << c.id << " " << col;
        }
    }

    // The next fetch adds a fourth item, and activating the overview again shows four rows.
    fourth = true;
    area.setActiveSubWindow(other);
    runOk({akObjPolozky});
    area.setActiveSubWindow(sub);
    QApplication::processEvents();
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_TRUE(boxes.messages.isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('\n')));
}

} // namespace

// Runs both fixtures' tests in both database modes.
ORBELIN_INSTANTIATE_BOTH_MODES(Statistics);
ORBELIN_INSTANTIATE_BOTH_MODES(OrderedItems);
