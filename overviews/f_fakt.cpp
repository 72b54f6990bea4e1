/*
 * Builds the invoices window around one query model that reads through the window's own
 * transaction, is bound to the remote account and is shown in a grid with labels, date and money
 * formats and a per-row style hook, plus a toolbar, a context menu and a colour legend. The filter
 * toggle and the filter editor both go through SetFilterLines, which writes the "filtr" section of
 * the query's SQL, reopens it and puts back the previous SQL if the database refuses. Placement is
 * restored on the first show and saved with the grid layout on close, when the query is closed
 * too.
 */
#include "overviews/f_fakt.h"

#include "catalogue/f_filtrdlg.h"
#include "core/sqltext.h"
#include "models/querymodel.h"
#include "overviews/overviewtools.h"
#include "store/invoices.h"
#include "store/transaction.h"
#include "widgets/datagrid.h"
#include "widgets/datasetactions.h"
#include "widgets/gridcolumnsetup.h"
#include "widgets/messages.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{
const QString kClass = QStringLiteral("TFFakt");
const QString kFilterSection = QStringLiteral("filtr");
// The filter set number given to both DefaultFilterLines and EditDefaultFilter, so the toggle
// applies the same saved filter that "Definice filtru" edits.
constexpr int kFilterSet = 2;
// Colours are BGR integers for ColorFromBgr, so the lowest byte is red: 0x0000FF is red, not blue.
constexpr int kYellow = 0x00FFFF; // blue-green-red
constexpr int kRed = 0x0000FF;
} // namespace

TFFakt::TFFakt(fb::Database &db, int ruId, int luId, QWidget *parent)
    : QWidget(parent), m_db(db), m_luId(luId)
{
    setObjectName(QStringLiteral("FFakt"));
    setWindowTitle(QStringLiteral("Faktury"));
    setProperty("helpContext", HelpContext);

    // The model below reads through this transaction, so the transaction must exist first and
    // outlive the model (see the destructor).
    IBT_fakt = std::make_unique<store::Transaction>(db);
    IBQ_fakt = new QueryModel(IBT_fakt->native(), this);
    IBQ_fakt->setObjectName(QStringLiteral("IBQ_fakt"));
    IBQ_fakt->setSql(store::invoicesSql());
    IBQ_fakt->setKeyField(QStringLiteral("ID_FAKTURA"));
    const QList<std::pair<const char *, const char *>> labels = {
        {"DOKLAD", "Doklad"},        {"DATUM_F", "Datum"},           {"DATUM_SPL", "Datum splatnosti"},
        {"SUMA_DPH", "Cena s DPH"},  {"DATUM_ZAPL", "Datum úhrady"}, {"SUMA_UHR", "Uhrazeno"},
        {"SUMA_DLUH", "Neuhrazeno"}, {"PSPL", "Po splatnosti"}};
    for (const auto &[field, label] : labels)
        IBQ_fakt->setFieldLabel(QString::fromLatin1(field), QString::fromUtf8(label));
    overviews::SetDateFields(
        *IBQ_fakt, {QStringLiteral("DATUM_F"), QStringLiteral("DATUM_SPL"), QStringLiteral("DATUM_ZAPL")},
        QStringLiteral("dd.MM.yyyy"));
    overviews::SetMoneyFields(
        *IBQ_fakt, {QStringLiteral("SUMA_DPH"), QStringLiteral("SUMA_UHR"), QStringLiteral("SUMA_DLUH")});
    // The hook's three steps run in order, so a later one wins: a selected credit note that is
    // also overdue gets red text, not yellow. A selected credit note gets yellow text instead of a
    // yellow background. PSPL of 8 turns red, 7 does not; any SUMA_DLUH above 0, even 0.01, makes
    // the row bold.
    IBQ_fakt->setCellStyleHook([](const QueryModel &m, int row, int, bool selected, CellStyle &s) {
        if (m.value(row, QStringLiteral("DOBROPIS")).toInt() == 1) {
            if (selected)
                s.foreground = ColorFromBgr(kYellow);
            else
                s.background = ColorFromBgr(kYellow);
        }
        if (m.value(row, QStringLiteral("PSPL")).toInt() > 7)
            s.foreground = ColorFromBgr(kRed);
        if (m.value(row, QStringLiteral("SUMA_DLUH")).toDouble() > 0)
            s.bold = true;
    });

    Actions = new DataSetActions(this);
    Actions->setFallbackTarget(IBQ_fakt);
    CloseOpen = new QAction(QStringLiteral("Znovunačtení"), this);
    CloseOpen->setObjectName(QStringLiteral("CloseOpen"));
    CloseOpen->setToolTip(QStringLiteral("Znovunačtení dat"));
    DefiniceFiltru = new QAction(QStringLiteral("Definice &filtru"), this);
    DefiniceFiltru->setObjectName(QStringLiteral("DefiniceFiltru"));
    DefiniceFiltru->setToolTip(QStringLiteral("Filtr"));
    DefiniceFiltru->setStatusTip(QStringLiteral("Definice Filtru"));
    Filtr = new QAction(QStringLiteral("Filtr"), this);
    Filtr->setObjectName(QStringLiteral("Filtr"));
    Filtr->setCheckable(true);
    // With WidgetWithChildrenShortcut, Ctrl+P only fires while focus is inside this window, and
    // only because Filtr is also added to the window itself below.
    Filtr->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    Filtr->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Filtr->setToolTip(QStringLiteral("Filtr"));
    ColumnsSet = new QAction(QStringLiteral("Nastavení sloupců"), this);
    ColumnsSet->setObjectName(QStringLiteral("ColumnsSet"));
    ColumnsSet->setToolTip(QStringLiteral("Nastavení sloupců gridu"));
    ColumnsSet->setStatusTip(QStringLiteral("Nastavení sloupců"));
    connect(CloseOpen, &QAction::triggered, this, &TFFakt::CloseOpenExecute);
    connect(DefiniceFiltru, &QAction::triggered, this, &TFFakt::DefiniceFiltruExecute);
    connect(Filtr, &QAction::triggered, this, &TFFakt::FiltrExecute);
    connect(ColumnsSet, &QAction::triggered, this, &TFFakt::ColumnsSetExecute);
    addAction(Filtr);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    for (QAction *a :
         {Actions->DataSetFirst1, Actions->DataSetPrior1, Actions->DataSetNext2, Actions->DataSetLast1})
        ToolBar->addAction(a);
    ToolBar->addAction(CloseOpen);
    ToolBar->addSeparator();
    ToolBar->addAction(DefiniceFiltru);
    ToolBar->addAction(Filtr);

    RxDBGrid1 = new DataGrid(QStringLiteral("RxDBGrid1"), this);
    RxDBGrid1->setDataModel(IBQ_fakt);
    RxDBGrid1->setColumns({{QStringLiteral("DOKLAD"), 130, true},
                           {QStringLiteral("DATUM_F"), 80, true},
                           {QStringLiteral("DATUM_SPL"), 100, true},
                           {QStringLiteral("SUMA_DPH"), 100, true},
                           {QStringLiteral("DATUM_ZAPL"), 90, true},
                           {QStringLiteral("SUMA_UHR"), 100, true},
                           {QStringLiteral("SUMA_DLUH"), 100, true},
                           {QStringLiteral("PSPL"), 90, true}});
    // Restoring after setColumns lets the user's saved layout under kClass override the default
    // widths; SavePlacement writes it back under the same key.
    RxDBGrid1->restoreLayout(kClass);
    RxDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    // The grid's context menu is built from these actions; the separator is an action of its own.
    RxDBGrid1->addActions({DefiniceFiltru, Filtr, separator, ColumnsSet});

    // The legend.
    auto *overdue = new QLabel(QStringLiteral("abc"), this);
    // The legend uses the same BGR constants as the style hook, so the two colours match.
    overdue->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(ColorFromBgr(kRed).name()));
    auto *credit = new QLabel(QStringLiteral("    "), this);
    credit->setStyleSheet(QStringLiteral("background-color: %1;").arg(ColorFromBgr(kYellow).name()));
    auto *legend = new QHBoxLayout;
    legend->addStretch(1);
    legend->addWidget(overdue);
    legend->addWidget(new QLabel(QStringLiteral("- Po splatnosti"), this));
    legend->addSpacing(12);
    legend->addWidget(credit);
    legend->addWidget(new QLabel(QStringLiteral("- Dobropis"), this));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar);
    layout->addWidget(RxDBGrid1, 1);
    layout->addLayout(legend);

    // The parameter is set on a closed query; if opening fails the error is shown and the window
    // still opens, with an empty list.
    IBQ_fakt->close();
    IBQ_fakt->setParam(QStringLiteral("urid"), ruId);
    try {
        IBQ_fakt->open();
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
}

// The model is a child of this widget, but QWidget would delete it only after IBT_fakt is gone, so
// it is deleted here while the transaction still exists.
TFFakt::~TFFakt()
{
    delete IBQ_fakt;
    IBQ_fakt = nullptr;
}

void TFFakt::CloseOpenExecute()
{
    overviews::ReopenShowingError(this, *IBQ_fakt);
}

// An empty list only clears the "filtr" section, which leaves the query unfiltered. Multiple lines
// are joined with newlines into one section. The SQL from before is kept so that a refused filter
// can be undone.
bool TFFakt::SetFilterLines(const QStringList &lines)
{
    const QStringList before = IBQ_fakt->sqlLines();
    SqlSectionClear(IBQ_fakt->sqlLines(), kFilterSection);
    if (!lines.isEmpty())
        SqlSectionInsert(IBQ_fakt->sqlLines(), lines.join(QLatin1Char('\n')), kFilterSection);
    try {
        IBQ_fakt->reopen();
        return true;
    } catch (const std::exception &e) {
        IBQ_fakt->sqlLines() = before;
        try {
            IBQ_fakt->reopen();
        } catch (const std::exception &) {
            // The list stays closed; the first error is the one to show.
        }
        ShowException(this, e);
        return false;
    }
}

// By the time triggered arrives the check has already toggled, so isChecked is the state asked
// for. Either failure sets the check back so that it matches what the query shows. The status text
// changes only on success.
void TFFakt::FiltrExecute()
{
    const bool on = Filtr->isChecked();
    QStringList lines;
    if (on) {
        try {
            // The saved filter is read again on each switch-on, so edits made since are picked up.
            lines = DefaultFilterLines(m_db, m_luId, kFilterSet);
        } catch (const std::exception &e) {
            ShowException(this, e);
            Filtr->setChecked(false);
            return;
        }
    }
    if (!SetFilterLines(lines)) {
        Filtr->setChecked(!on);
        return;
    }
    emit StatusText(on ? QStringLiteral("Filtr aktivní") : QString());
}

// An accepted edit is applied at once only when the filter is on; otherwise the next switch-on
// reads it.
void TFFakt::DefiniceFiltruExecute()
{
    QStringList lines;
    bool ok = false;
    try {
        ok = EditDefaultFilter(this, m_db, m_luId, kFilterSet, lines);
    } catch (const std::exception &e) {
        ShowException(this, e);
        return;
    }
    if (ok && Filtr->isChecked())
        FiltrExecute();
}

void TFFakt::ColumnsSetExecute()
{
    // Modal; the dialog works on the grid's columns directly.
    Tgridcolumn_setup dlg(RxDBGrid1, this);
    dlg.exec();
}

void TFFakt::SavePlacement()
{
    overviews::SavePlacement(this, kClass);
    RxDBGrid1->saveLayout(kClass);
}

// m_placed makes the restore happen on the first show only, so later shows do not move the window
// back.
void TFFakt::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    overviews::RestorePlacement(this, kClass);
}

// Placement and layout are saved before the query closes. QWidget::closeEvent accepts the close.
void TFFakt::closeEvent(QCloseEvent *event)
{
    SavePlacement();
    IBQ_fakt->close();
    // The filter lives with the window: its status text goes with it.
    if (Filtr->isChecked())
        emit StatusText(QString());
    QWidget::closeEvent(event);
}
