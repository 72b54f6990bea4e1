/*
 * Builds the statistics window: eight query models that share one transaction and the
 * remote-account parameter feed a turnover page and an assortment page with sub-pages for general
 * figures, goods, producers and price lists, each with a grid, plus totals bars, a producer combo
 * and search boxes. The constructor labels the models, buildUi creates the widgets and
 * connections, and FormCreate opens the queries with their default order, turns the period on and
 * calls ApplyPeriod. ApplyPeriod then writes the "mesic" section of every query, reopens them all
 * and refreshes the totals and the producer list. Title clicks rewrite a grid's "order" section,
 * the producer choice rewrites the goods query's "vyr" section, and the clipboard action copies
 * the grid that last had focus.
 */
#include "overviews/f_stats.h"

#include "core/sqltext.h"
#include "models/querymodel.h"
#include "overviews/overviewtools.h"
#include "store/statistics.h"
#include "store/transaction.h"
#include "widgets/datagrid.h"
#include "widgets/finderedit.h"
#include "widgets/gridtools.h"
#include "widgets/messages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

const QString kClass = QStringLiteral("TFStats");
// The first producer item, with data 0, means the goods are not limited to a producer; code 0 is
// tested as "none" throughout.
const QString kAll = QStringLiteral("<<Vše>>");
const QString kSearchText = QStringLiteral(" --- Rychlé hledání názvu ---");

// A year spin box that changes only by its buttons.
QSpinBox *YearBox(QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    // Typing into the spin box is blocked, and each value change triggers ApplyPeriod.
    spin->setRange(2000, 2999);
    if (auto *edit = spin->findChild<QLineEdit *>())
        edit->setReadOnly(true);
    return spin;
}

QComboBox *MonthBox(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    // Month index 0 to 11 here; PeriodClause adds 1 to make months 1 to 12.
    combo->addItems(overviews::MonthNames());
    return combo;
}

// A totals bar: the caption, then count value sections.
QWidget *TotalsBar(const QString &caption, int count, QList<QLabel *> &labels, QWidget *parent)
{
    // Builds count + 1 labels: index 0 is the caption, and values start at index 1, which is why
    // ShowTotals writes labels.at(i + 1). For example, the turnover bar has 6 values and 7 labels.
    // Labels are appended, so the list passed in should start empty.
    auto *bar = new QWidget(parent);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i <= count; ++i) {
        auto *label = new QLabel(i == 0 ? caption : QString(), bar);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        if (i > 0)
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(label, i == 0 ? 0 : 1);
        labels << label;
    }
    return bar;
}

FinderEdit *SearchBox(DataGrid *grid, QWidget *parent)
{
    auto *finder = new FinderEdit(parent);
    // The search looks up the NAZEV column of the given grid.
    finder->attach(grid, QStringLiteral("NAZEV"));
    finder->setText(kSearchText);
    return finder;
}

} // namespace

TFStats::TFStats(fb::Database &db, int ruId, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FStats"));
    setWindowTitle(QStringLiteral("Statistiky"));
    setProperty("helpContext", HelpContext);

    IBTran = std::make_unique<store::Transaction>(db);
    // Every query is created through makeQuery on IBTran, so the transaction must be created
    // before them.
    IBQObrat = makeQuery(QStringLiteral("IBQObrat"), store::turnoverSql());
    IBQObratSum = makeQuery(QStringLiteral("IBQObratSum"), store::turnoverTotalsSql());
    IBQSort = makeQuery(QStringLiteral("IBQSort"), store::assortmentSql());
    IBQSortSum = makeQuery(QStringLiteral("IBQSortSum"), store::assortmentTotalsSql());
    IBQSortZbo = makeQuery(QStringLiteral("IBQSortZbo"), store::goodsSalesSql());
    IBQSortVyr = makeQuery(QStringLiteral("IBQSortVyr"), store::producerSalesSql());
    IBQSortCen = makeQuery(QStringLiteral("IBQSortCen"), store::priceListSalesSql());
    IBQVyr = makeQuery(QStringLiteral("IBQVyr"), store::producersInPeriodSql());

    // Both monthly queries get a month name for display and a period key. For example, ROK 2024
    // and MESIC 3 give OBDOBI 202403, which is unique per month as long as each row is one month
    // of one year.
    for (QueryModel *q : {IBQObrat, IBQSort}) {
        q->addCalculatedField(QStringLiteral("MES_T"), QStringLiteral("Měsíc"),
                              [](const QueryModel &m, int row) -> QVariant {
                                  return overviews::MonthName(m.value(row, QStringLiteral("MESIC")).toInt());
                              });
        // The month of a row, to come back to it after a reopen.
        q->addCalculatedField(QStringLiteral("OBDOBI"), QString(),
                              [](const QueryModel &m, int row) -> QVariant {
                                  return m.value(row, QStringLiteral("ROK")).toInt() * 100 +
                                         m.value(row, QStringLiteral("MESIC")).toInt();
                              });
        q->setKeyField(QStringLiteral("OBDOBI"));
    }
    IBQSortZbo->setKeyField(QStringLiteral("NAZEV"));
    IBQSortVyr->setKeyField(QStringLiteral("NAZEV"));
    IBQSortCen->setKeyField(QStringLiteral("POPIS"));
    IBQVyr->setKeyField(QStringLiteral("KOD_VYR"));
    overviews::SetMoneyFields(*IBQObrat, {QStringLiteral("SUMA"), QStringLiteral("SUMA_DPH"),
                                          QStringLiteral("SUMA_DPH_EL"), QStringLiteral("SUMA_ZAKL")});
    overviews::SetMoneyFields(*IBQSortZbo, {QStringLiteral("CENA_DPH")});
    overviews::SetMoneyFields(*IBQSortVyr, {QStringLiteral("SUMA_DPH")});
    overviews::SetMoneyFields(*IBQSortCen, {QStringLiteral("SUMA_DPH")});

    const QList<std::pair<QueryModel *, QList<std::pair<const char *, const char *>>>> labels = {
        {IBQObrat,
         {{"ROK", "Rok"},
          {"POC_DODAVEK", "Poč.dodávek"},
          {"POC_FAK", "Poč.faktur"},
          {"SUMA", "Celkem"},
          {"SUMA_DPH", "Celkem s DPH"},
          {"SUMA_DPH_EL", "Celkem elektronicky"},
          {"SUMA_ZAKL", "Celkem v zákl. cenách"}}},
        {IBQSort, {{"ROK", "Rok"}, {"CELK_POL", "Celkem položek"}, {"CELK_ZBO", "Celkem zboží"}}},
        {IBQSortZbo,
         {{"NAZEV", "Zboží"},
          {"POC_KS", "Poč. kusů"},
          {"POCET_AJ", "Přepoč. na AJ"},
          {"CENA_DPH", "Součet s DPH"}}},
        {IBQSortVyr, {{"NAZEV", "Výrobce"}, {"SUMA_DPH", "Součet s DPH"}}},
        {IBQSortCen, {{"POPIS", "Ceník"}, {"SUMA_DPH", "Součet s DPH"}}},
    };
    for (const auto &[model, list] : labels)
        for (const auto &[field, label] : list)
            model->setFieldLabel(QString::fromLatin1(field), QString::fromUtf8(label));

    // buildUi must come before FormCreate, which sets and reads the widgets it creates.
    buildUi();
    FormCreate(ruId);
}

TFStats::~TFStats()
{
    // The focus connection is to qApp, so it is cut first; otherwise focus changes while child
    // widgets are torn down could call UpdateClipboardAction on a half-destroyed window.
    disconnect(m_focusWatch);
    // The grids and the models go before the transaction they read through.
    for (QueryModel *q : Queries())
        delete q;
}

QueryModel *TFStats::makeQuery(const QString &name, const QStringList &sql)
{
    auto *q = new QueryModel(IBTran->native(), this);
    q->setObjectName(name);
    q->setSql(sql);
    return q;
}

// The order matters: ApplyPeriod reopens the queries in this order and stops at the first error.
QList<QueryModel *> TFStats::Queries() const
{
    return {IBQObrat, IBQObratSum, IBQSort, IBQSortSum, IBQSortZbo, IBQSortVyr, IBQSortCen, IBQVyr};
}

// sortState is a signed, 1-based column of fields: 2 means ascending by the second field, -2
// descending by it, and 0 means no indicator. Clicked titles are matched in upper case against
// fields; a field not in the list is ignored.
DataGrid *TFStats::makeGrid(const QString &name, QueryModel *model, const QStringList &fields, int sortState,
                            QWidget *parent)
{
    auto *grid = new DataGrid(name, parent);
    grid->setDataModel(model);
    grid->setColumnFields(fields);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Every grid shares the one clipboard action, which copies whichever grid had focus last.
    grid->addAction(ActionClipboard);
    m_gridFields.insert(grid, fields);
    m_sortState.insert(grid, sortState);
    SetSortIndicator(grid);
    connect(grid, &DataGrid::titleClicked, this, [this, grid](const QString &field) {
        const int column = int(m_gridFields.value(grid).indexOf(field.toUpper()));
        if (column >= 0)
            TitleClick(grid, column);
    });
    return grid;
}

void TFStats::buildUi()
{
    ActionClipboard = new QAction(QStringLiteral("Kopie dat do schránky"), this);
    ActionClipboard->setObjectName(QStringLiteral("ActionClipboard"));
    ActionClipboard->setToolTip(QStringLiteral("Kopie dat do schránky"));
    // Stays disabled until one of this window's grids has focus (see UpdateClipboardAction).
    ActionClipboard->setEnabled(false);
    connect(ActionClipboard, &QAction::triggered, this, [this] {
        if (m_lastGrid)
            CopyGrid(m_lastGrid);
    });

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    CheckObdobi = new QCheckBox(QStringLiteral("Období"), ToolBar);
    QFont bold = CheckObdobi->font();
    bold.setBold(true);
    CheckObdobi->setFont(bold);
    ComboMesicOd = MonthBox(ToolBar);
    SpinRokOd = YearBox(ToolBar);
    ComboMesicDo = MonthBox(ToolBar);
    SpinRokDo = YearBox(ToolBar);
    ToolBar->addWidget(CheckObdobi);
    ToolBar->addWidget(ComboMesicOd);
    ToolBar->addWidget(SpinRokOd);
    ToolBar->addWidget(new QLabel(QStringLiteral("->"), ToolBar));
    ToolBar->addWidget(ComboMesicDo);
    ToolBar->addWidget(SpinRokDo);
    ToolBar->addSeparator();
    ToolBar->addAction(ActionClipboard);

    // The assortment tabs (PageControl2) are nested as the second tab of PageControl1; both
    // restore their active page under kClass and save it in closeEvent.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *pageObrat = new QWidget;
    RxDBGridObrat = makeGrid(QStringLiteral("RxDBGridObrat"), IBQObrat,
                             {QStringLiteral("MES_T"), QStringLiteral("ROK"), QStringLiteral("POC_DODAVEK"),
                              QStringLiteral("POC_FAK"), QStringLiteral("SUMA"), QStringLiteral("SUMA_DPH"),
                              QStringLiteral("SUMA_DPH_EL"), QStringLiteral("SUMA_ZAKL")},
                             -2, pageObrat);
    auto *obratLayout = new QVBoxLayout(pageObrat);
    obratLayout->addWidget(RxDBGridObrat, 1);
    obratLayout->addWidget(TotalsBar(QStringLiteral("Suma celkem:"), 6, ObratSum, pageObrat));
    PageControl1->addTab(pageObrat, QStringLiteral("Přehled obratu"));

    PageControl2 = new QTabWidget;
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    auto *pageObecne = new QWidget;
    RxDBGridSortiment = makeGrid(QStringLiteral("RxDBGridSortiment"), IBQSort,
                                 {QStringLiteral("MES_T"), QStringLiteral("ROK"), QStringLiteral("CELK_POL"),
                                  QStringLiteral("CELK_ZBO")},
                                 2, pageObecne);
    auto *obecneLayout = new QVBoxLayout(pageObecne);
    obecneLayout->addWidget(RxDBGridSortiment, 1);
    obecneLayout->addWidget(TotalsBar(QStringLiteral("Celkem:"), 2, SortSum, pageObecne));
    PageControl2->addTab(pageObecne, QStringLiteral("Obecně"));

    auto *pageZbozi = new QWidget;
    RxDBLookupCombo1 = new QComboBox(pageZbozi);
    RxDBLookupCombo1->setObjectName(QStringLiteral("RxDBLookupCombo1"));
    RxDBLookupCombo1->setMinimumWidth(250);
    RxDBGrid_S_ZBO = makeGrid(QStringLiteral("RxDBGrid_S_ZBO"), IBQSortZbo,
                              {QStringLiteral("NAZEV"), QStringLiteral("POC_KS"), QStringLiteral("POCET_AJ"),
                               QStringLiteral("CENA_DPH")},
                              1, pageZbozi);
    EditHledejZbo = SearchBox(RxDBGrid_S_ZBO, pageZbozi);
    auto *zboziTop = new QHBoxLayout;
    zboziTop->addWidget(new QLabel(QStringLiteral("   Výrobce:"), pageZbozi));
    zboziTop->addWidget(RxDBLookupCombo1);
    zboziTop->addStretch(1);
    auto *zboziBottom = new QHBoxLayout;
    zboziBottom->addWidget(new QLabel(QStringLiteral(" Hledej:"), pageZbozi));
    zboziBottom->addWidget(EditHledejZbo, 1);
    auto *zboziLayout = new QVBoxLayout(pageZbozi);
    zboziLayout->addLayout(zboziTop);
    zboziLayout->addWidget(RxDBGrid_S_ZBO, 1);
    zboziLayout->addLayout(zboziBottom);
    PageControl2->addTab(pageZbozi, QStringLiteral("Zboží"));

    auto *pageVyr = new QWidget;
    RxDBGrid_S_Vyr = makeGrid(QStringLiteral("RxDBGrid_S_Vyr"), IBQSortVyr,
                              {QStringLiteral("NAZEV"), QStringLiteral("SUMA_DPH")}, 1, pageVyr);
    EditHledejVyr = SearchBox(RxDBGrid_S_Vyr, pageVyr);
    auto *vyrBottom = new QHBoxLayout;
    vyrBottom->addWidget(new QLabel(QStringLiteral(" Hledej:"), pageVyr));
    vyrBottom->addWidget(EditHledejVyr, 1);
    auto *vyrLayout = new QVBoxLayout(pageVyr);
    vyrLayout->addWidget(RxDBGrid_S_Vyr, 1);
    vyrLayout->addLayout(vyrBottom);
    PageControl2->addTab(pageVyr, QStringLiteral("Výrobci"));

    auto *pageCen = new QWidget;
    RxDBGrid_S_Cenik = makeGrid(QStringLiteral("RxDBGrid_S_Cenik"), IBQSortCen,
                                {QStringLiteral("POPIS"), QStringLiteral("SUMA_DPH")}, 1, pageCen);
    auto *cenLayout = new QVBoxLayout(pageCen);
    cenLayout->addWidget(RxDBGrid_S_Cenik, 1);
    PageControl2->addTab(pageCen, QStringLiteral("Ceník"));
    PageControl1->addTab(PageControl2, QStringLiteral("Přehled sorimentu"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar);
    layout->addWidget(PageControl1, 1);

    overviews::RestoreActivePage(PageControl1, kClass);
    overviews::RestoreActivePage(PageControl2, kClass);

    // Any change of the period check, months or years reapplies the period; during FormCreate,
    // ApplyPeriod only enables or disables the controls because m_creating is still set.
    connect(CheckObdobi, &QCheckBox::toggled, this, [this] { ApplyPeriod(); });
    for (QComboBox *c : {ComboMesicOd, ComboMesicDo})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { ApplyPeriod(); });
    for (QSpinBox *s : {SpinRokOd, SpinRokDo})
        connect(s, &QSpinBox::valueChanged, this, [this] { ApplyPeriod(); });
    connect(RxDBLookupCombo1, &QComboBox::currentIndexChanged, this, [this] { ProducerChanged(); });
    // Kept so the destructor can disconnect it.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this] { UpdateClipboardAction(); });
}

// The defaults are January to December of the current year. The totals queries and IBQVyr get no
// order and are not opened here; ApplyPeriod opens them. If one open fails, the rest of the loop
// is skipped.
void TFStats::FormCreate(int ruId)
{
    ComboMesicOd->setCurrentIndex(0);
    ComboMesicDo->setCurrentIndex(11);
    const int year = QDate::currentDate().year();
    SpinRokOd->setValue(year);
    SpinRokDo->setValue(year);
    for (QueryModel *q : Queries())
        q->setParam(QStringLiteral("urid"), ruId);
    const QList<std::pair<QueryModel *, QString>> orders = {
        {IBQObrat, QStringLiteral("MESIC DESC, ROK DESC")},
        {IBQSort, QStringLiteral("MESIC DESC, ROK DESC")},
        {IBQSortZbo, QStringLiteral("NAZEV")},
        {IBQSortVyr, QStringLiteral("NAZEV")},
        {IBQSortCen, QStringLiteral("POPIS")}};
    try {
        for (const auto &[q, keys] : orders) {
            SqlSectionClear(q->sqlLines(), QStringLiteral("order"));
            SqlSectionInsert(q->sqlLines(), keys, QStringLiteral("order"));
            q->open();
        }
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
    m_creating = false;
    {
        // The check is set with signals blocked so that toggled does not run ApplyPeriod as well;
        // it then runs exactly once, below.
        const QSignalBlocker block(CheckObdobi);
        CheckObdobi->setChecked(true);
    }
    ApplyPeriod();
}

// Empty when the period is off. For example, January 2024 to December 2024 gives
// statisticsPeriodClause(2024, 1, 2024, 12).
QString TFStats::PeriodClause() const
{
    if (!CheckObdobi->isChecked())
        return {};
    return store::statisticsPeriodClause(SpinRokOd->value(), ComboMesicOd->currentIndex() + 1,
                                         SpinRokDo->value(), ComboMesicDo->currentIndex() + 1);
}

void TFStats::ApplyPeriod()
{
    const bool on = CheckObdobi->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(ComboMesicOd), static_cast<QWidget *>(SpinRokOd),
                       static_cast<QWidget *>(ComboMesicDo), static_cast<QWidget *>(SpinRokDo)})
        w->setEnabled(on);
    if (m_creating)
        return;
    const QString clause = PeriodClause();
    // The totals are closed first so that if the loop stops before reaching them, ShowTotals finds
    // them closed and shows blanks instead of totals for the old period.
    IBQObratSum->close();
    IBQSortSum->close();
    // A failing query stops the loop; the queries after it keep their old "mesic" section and
    // their old rows.
    for (QueryModel *q : Queries()) {
        SqlSectionClear(q->sqlLines(), QStringLiteral("mesic"));
        if (!clause.isEmpty())
            SqlSectionInsert(q->sqlLines(), clause, QStringLiteral("mesic"));
        if (!overviews::ReopenShowingError(this, *q))
            break;
    }
    ShowTotals();
    FillProducers();
}

// Each bar shows row 0 of its totals query. Money fields with a value are formatted as the
// locale's currency, and anything else uses the model's display text. A closed or empty query
// blanks every value label.
void TFStats::ShowTotals()
{
    const auto show = [](QueryModel *q, const QList<QLabel *> &labels, const QStringList &fields,
                         const QSet<QString> &money) {
        for (int i = 0; i < fields.size(); ++i) {
            QString text;
            if (q->isOpen() && q->rowCount() > 0) {
                const QVariant v = q->value(0, fields.at(i));
                text = money.contains(fields.at(i)) && !v.isNull() ? QLocale().toCurrencyString(v.toDouble())
                                                                   : q->displayText(0, fields.at(i));
            }
            labels.at(i + 1)->setText(text);
        }
    };
    show(IBQObratSum, ObratSum,
         {QStringLiteral("S_POC_DODAVEK"), QStringLiteral("S_POC_FAK"), QStringLiteral("S_SUMA"),
          QStringLiteral("S_SUMA_DPH"), QStringLiteral("S_SUMA_DPH_EL"), QStringLiteral("S_SUMA_ZAKL")},
         {QStringLiteral("S_SUMA"), QStringLiteral("S_SUMA_DPH"), QStringLiteral("S_SUMA_DPH_EL"),
          QStringLiteral("S_SUMA_ZAKL")});
    show(IBQSortSum, SortSum, {QStringLiteral("S_CELK_POL"), QStringLiteral("S_CELK_ZBO")}, {});
}

void TFStats::FillProducers()
{
    // The producer chosen before the rebuild, 0 for all, is looked up again after it.
    const int chosen = RxDBLookupCombo1->currentData().toInt();
    {
        // With signals blocked and m_fillingProducers set, clearing and refilling the combo does
        // not reopen the goods query for each item.
        const QSignalBlocker block(RxDBLookupCombo1);
        m_fillingProducers = true;
        RxDBLookupCombo1->clear();
        RxDBLookupCombo1->addItem(kAll, 0);
        RxDBLookupCombo1->setItemData(0, QColor(Qt::red), Qt::ForegroundRole);
        if (IBQVyr->isOpen()) {
            try {
                // If fetching fails, the error is shown and the producers already fetched are
                // still listed.
                IBQVyr->fetchAll();
            } catch (const std::exception &e) {
                ShowException(this, e);
            }
            for (int row = 0; row < IBQVyr->rowCount(); ++row)
                RxDBLookupCombo1->addItem(IBQVyr->value(row, QStringLiteral("NAZEV")).toString().trimmed(),
                                          IBQVyr->value(row, QStringLiteral("KOD_VYR")).toInt());
        }
        // A producer missing from the new list gives -1 from findData, which falls back to the all
        // item.
        const int index = chosen ? RxDBLookupCombo1->findData(chosen) : 0;
        RxDBLookupCombo1->setCurrentIndex(index < 0 ? 0 : index);
        m_fillingProducers = false;
    }
    // A producer that no longer occurs in the period: the goods are no longer
    // limited to it, as the choice shows.
    if (chosen && RxDBLookupCombo1->currentIndex() == 0)
        ProducerChanged();
    else
        RxDBLookupCombo1->setStyleSheet(RxDBLookupCombo1->currentIndex() == 0 ? QStringLiteral("color: red;")
                                                                              : QString());
}

// 0 selects all producers; a code not in the list is ignored. A change of index reaches
// ProducerChanged through the combo's signal.
void TFStats::ChooseProducer(int kodVyr)
{
    const int index = kodVyr ? RxDBLookupCombo1->findData(kodVyr) : 0;
    if (index >= 0)
        RxDBLookupCombo1->setCurrentIndex(index);
}

void TFStats::ProducerChanged()
{
    if (m_fillingProducers)
        return;
    // The all item carries 0, so no "vyr" section is written and the goods are unlimited; the
    // combo text is shown in red then.
    const int kod = RxDBLookupCombo1->currentData().toInt();
    RxDBLookupCombo1->setStyleSheet(kod ? QString() : QStringLiteral("color: red;"));
    SqlSectionClear(IBQSortZbo->sqlLines(), QStringLiteral("vyr"));
    if (kod)
        SqlSectionInsert(IBQSortZbo->sqlLines(), store::statisticsProducerSection(kod),
                         QStringLiteral("vyr"));
    overviews::ReopenShowingError(this, *IBQSortZbo);
}

int TFStats::SortState(const DataGrid *grid) const
{
    // 0 for a grid not made by makeGrid.
    return m_sortState.value(grid);
}

void TFStats::SetSortIndicator(DataGrid *grid)
{
    const int state = m_sortState.value(grid);
    const QStringList &fields = m_gridFields[grid];
    // The sign picks the direction and the size picks the field. For example, -2 on the turnover
    // grid marks ROK descending; a size of 0 or beyond the field count clears the indicator.
    const int k = state < 0 ? -state : state;
    grid->setSortIndicator(k >= 1 && k <= fields.size() ? fields.at(k - 1) : QString(), state < 0);
}

void TFStats::TitleClick(DataGrid *grid, int column)
{
    auto *model = qobject_cast<QueryModel *>(grid->dataModel());
    if (!model)
        return;
    // Clicking the column that is currently sorted ascending switches it to descending; any other
    // click sorts ascending. For example, state 1 and a click on column 0 give -1, and another
    // click gives 1 again.
    const int k = column + 1;
    const bool descending = m_sortState.value(grid) == k;
    m_sortState[grid] = descending ? -k : k;
    SqlSectionClear(model->sqlLines(), QStringLiteral("order"));
    SqlSectionInsert(model->sqlLines(), store::statisticsSortKeys(column, descending),
                     QStringLiteral("order"));
    SetSortIndicator(grid);
    overviews::ReopenShowingError(this, *model);
}

void TFStats::UpdateClipboardAction()
{
    // Focus on one of this window's grids is remembered. Focus on any other DataGrid, or on
    // another widget inside this window, forgets it. Focus outside the window, or no focus at all,
    // keeps the last grid.
    auto *grid = qobject_cast<DataGrid *>(QApplication::focusWidget());
    if (grid && m_gridFields.contains(grid))
        m_lastGrid = grid;
    else if (grid || (QApplication::focusWidget() && isAncestorOf(QApplication::focusWidget())))
        m_lastGrid = nullptr;
    ActionClipboard->setEnabled(m_lastGrid != nullptr);
}

void TFStats::CopyGrid(DataGrid *grid)
{
    // The confirmation appears only when the copy succeeds.
    try {
        GridToClipboard(grid);
    } catch (const std::exception &e) {
        ShowException(this, e);
        return;
    }
    ShowInfo(this, QStringLiteral("Data byla zkopírována do schránky sytému."));
}

void TFStats::closeEvent(QCloseEvent *event)
{
    overviews::SaveActivePage(PageControl1, kClass);
    overviews::SaveActivePage(PageControl2, kClass);
    // All eight queries are closed; the tab pages are saved first.
    for (QueryModel *q : Queries())
        q->close();
    QWidget::closeEvent(event);
}
