/*
 * The goods list window: a query model over the goods SQL with calculated price columns, a
 * category tree beside a data grid, and a toolbar and popup menu of commands. The model's SQL is a
 * list of lines with named sections ("tree", "qsearch", "fast_filtr", "fav", "filtr"), and each
 * command rewrites only its own section through ReplaceSection, which reopens the model and puts
 * the old lines back when that fails. Construction runs in a fixed order: transaction, model,
 * actions, widgets, then Create, which restores the layout, fills the tree, opens the model and
 * makes the detail window. UpdateActions runs again on every row, column or open/close change, and
 * closing commits the window's transaction.
 */
#include "catalogue/f_zbozi.h"

#include "catalogue/f_filtrdlg.h"
#include "catalogue/f_zbozidetail.h"
#include "core/settings.h"
#include "core/sqltext.h"
#include "models/querymodel.h"
#include "preview/f_preview.h"
#include "reports/programreports.h"
#include "store/catalogue.h"
#include "store/reports.h"
#include "store/transaction.h"
#include "sync/session.h"
#include "widgets/datagrid.h"
#include "widgets/datasetactions.h"
#include "widgets/finderedit.h"
#include "widgets/gridcolumnsetup.h"
#include "widgets/gridsorter.h"
#include "widgets/gridtools.h"
#include "widgets/mdi.h"
#include "widgets/messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{
// The key field of the model: used to locate the row again after a failed reopen, and passed to
// favourites and the detail window.
const QString kKod = QStringLiteral("KOD_ZBO");
// Prompt shown by the quick search input box.
const QString kInfoPrompt = QStringLiteral(
    "Zadejte hledaný řetězec (i kontextově):\n\r [+]-a zároveň [ ]-nebo\n\r /např.:calibra purina+15kg 3kg/");
// Status text emitted while the defined filter is applied successfully.
const QString kFilterActive = QStringLiteral("Filtr aktivní");
// The goods list's filter fields (F_SET_SADA.SADA).
constexpr int kFilterSet = 1;

// The workstation's currency format.
QString CurrencyText(const QVariant &value)
{
    // A null or invalid value gives an empty cell, not a zero amount.
    if (value.isNull() || !value.isValid())
        return QString();
    // Default QLocale; when it has no currency symbol the value is shown as a plain number with
    // two decimals, e.g. 12.5 becomes "12.50" in that locale's notation.
    const QLocale locale;
    const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    if (symbol.isEmpty())
        return locale.toString(value.toDouble(), 'f', 2);
    return locale.toCurrencyString(value.toDouble(), symbol, 2);
}

// Keeps a calculated column empty when its source field is null, so a missing price is not shown
// as 0.
QVariant NullOr(const QVariant &v, double result)
{
    return v.isNull() ? QVariant() : QVariant(result);
}

} // namespace

// "### ### ### ##0.00": two decimals, thousands parted by blanks.
QString GoodsPriceText(const QVariant &value)
{
    // Null or invalid values give an empty cell.
    if (value.isNull() || !value.isValid())
        return QString();
    // The 'f' format with two decimals always contains a '.', so point is never -1 below.
    QString digits = QString::number(value.toDouble(), 'f', 2);
    // The sign is taken off so the grouping loop only sees digits.
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = digits.left(point);
    // Inserts a blank every three digits from the right; each insertion only shifts text to its
    // right, so the smaller positions still to come stay valid. Example: -1234567.891 becomes
    // "1234567.89", whole "1234567" gets blanks at 4 and then 1, giving "1 234 567", and the
    // result is "-1 234 567" plus the locale's decimal point and "89".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(' '));
    return (negative ? QStringLiteral("-") : QString()) + whole + QLocale().decimalPoint() +
           digits.mid(point + 1);
}

// Uses "TFZbozi" as the window class, which is also the settings group for the grid layout and the
// tree width.
TFZbozi::TFZbozi(Session &session, QWidget *parent) : TFZbozi(session, QStringLiteral("TFZbozi"), parent)
{
    setWindowTitle(QStringLiteral("Zboží"));
    setProperty("helpContext", HelpContext);
}

// The window class parameter lets another window reuse this list with its own settings group. The
// transaction must exist before BuildModel, which reads through it; actions must exist before
// BuildUi puts them on the toolbar and menu; Create needs the grid and splitter for RestoreState.
TFZbozi::TFZbozi(Session &session, const QString &windowClass, QWidget *parent)
    : QWidget(parent), m_session(session), m_windowClass(windowClass)
{
    setObjectName(QStringLiteral("FZbozi"));
    setWindowState(Qt::WindowMaximized);
    IBT = std::make_unique<store::Transaction>(session.database());
    BuildModel();
    BuildActions();
    BuildUi();
    Create();
}

// Members are destroyed after this body and child QObjects only after that, in ~QWidget; deleting
// these here makes sure nothing still reads through IBT once the unique_ptr has released it.
TFZbozi::~TFZbozi()
{
    // The detail and the model go before the transaction they read through.
    delete FZboziDetail;
    FZboziDetail = nullptr;
    delete DBGrid1;
    DBGrid1 = nullptr;
    delete IBQ_zbozi;
    IBQ_zbozi = nullptr;
}

void TFZbozi::BuildModel()
{
    const TLoginUserInfo &user = m_session.UserInfo;
    IBQ_zbozi = new QueryModel(IBT->native(), this);
    IBQ_zbozi->setObjectName(QStringLiteral("IBQ_zbozi"));
    // The initial sort line is appended last; ActionTiskCenikExecute relies on a trailing "order"
    // line to split off the sort.
    IBQ_zbozi->setSql(store::goodsListSql(user.RU_ID) + QStringList{store::goodsListInitialSortLine()});
    // The "volne" parameter comes from the user's OP value and is passed on unchanged to printing
    // and to own prices.
    IBQ_zbozi->setParam(QStringLiteral("volne"), int(user.OP));
    IBQ_zbozi->setKeyField(kKod);

    // The user's percentage is copied into the selling-price lambdas by value at construction, so
    // each row's selling prices use that value.
    const double procento = user.PROCENTO;
    // Calculated fields are evaluated per row from other fields of the same row; each price
    // calculation returns null when its source price is null.
    IBQ_zbozi->addCalculatedField(
        QStringLiteral("CENA_NAKUP_DPH"), QStringLiteral("Nákup.cena DPH"), [](const QueryModel &m, int row) {
            const QVariant nakup = m.value(row, QStringLiteral("CENA_NAKUP"));
            // The purchase price with VAT uses KOD_DPH, while the selling and own-price columns
            // below use KOD_DPH_ACTUAL.
            return NullOr(nakup, store::priceWithVat(nakup.toDouble(),
                                                     m.value(row, QStringLiteral("KOD_DPH")).toDouble()));
        });
    IBQ_zbozi->addCalculatedField(QStringLiteral("CENA_PRODEJ"), QStringLiteral("Prodej.cena"),
                                  [procento](const QueryModel &m, int row) {
                                      const QVariant cena = m.value(row, QStringLiteral("CENA"));
                                      return NullOr(cena,
                                                    store::goodsSellingPrice(cena.toDouble(), procento));
                                  });
    IBQ_zbozi->addCalculatedField(
        QStringLiteral("CENA_PRODEJ_DPH"), QStringLiteral("Prodej.cena DPH"),
        [procento](const QueryModel &m, int row) {
            const QVariant cena = m.value(row, QStringLiteral("CENA"));
            return NullOr(
                cena, store::goodsSellingPriceVat(cena.toDouble(), procento,
                                                  m.value(row, QStringLiteral("KOD_DPH_ACTUAL")).toDouble()));
        });
    // "S" and "RBT" repeat NA_OBJEDNAVKU and MA_RABAT under short names; the grid draws them as
    // check marks, and the sorter maps them back to the SQL columns.
    IBQ_zbozi->addCalculatedField(
        QStringLiteral("S"), QStringLiteral("Na obj."),
        [](const QueryModel &m, int row) { return m.value(row, QStringLiteral("NA_OBJEDNAVKU")); });
    IBQ_zbozi->addCalculatedField(
        QStringLiteral("RBT"), QStringLiteral("Rabat,akce?"),
        [](const QueryModel &m, int row) { return m.value(row, QStringLiteral("MA_RABAT")); });
    IBQ_zbozi->addCalculatedField(
        QStringLiteral("CENA_OWN"), QStringLiteral("Vlastní cena"), [](const QueryModel &m, int row) {
            const QVariant own = m.value(row, QStringLiteral("CENA_DPH_OWN"));
            return NullOr(own,
                          store::priceWithoutVat(own.toDouble(),
                                                 m.value(row, QStringLiteral("KOD_DPH_ACTUAL")).toDouble()));
        });

    // Per-field caption and tag. A null label keeps the caption given to addCalculatedField. The
    // tag drives the fast filter: -1 excludes the column, 1 filters on MA_RABAT, 2 on the order
    // type, 10 marks a price (only CENA_NAKUP is special), 0 compares the goods column; calculated
    // fields with tag 0 or less are excluded.
    struct Label {
        const char *field;
        const char *label;
        int tag;
    };
    static const Label labels[] = {
        {"NAZEV", "Položka", 0},
        {"CENA", "Katalog.cena", 10},
        {"CENA_DPH", "Katalog.cena DPH", -1},
        {"CENA_NAKUP", "Nákup.cena", 10},
        {"CENA_NAKUP_DPH", nullptr, 0},
        {"CENA_PRODEJ", nullptr, 0},
        {"CENA_PRODEJ_DPH", nullptr, 0},
        {"S", nullptr, 2},
        {"RBT", nullptr, 1},
        {"KOD_ZBO", "ID", 0},
        {"CENA_OWN", nullptr, 0},
        {"CENA_DPH_OWN", "Vlastní cena s DPH", 0},
        {"KOD_PRI", "Kod", 0},
    };
    for (const Label &l : labels) {
        const QString field = QString::fromLatin1(l.field);
        if (l.label)
            IBQ_zbozi->setFieldLabel(field, QString::fromUtf8(l.label));
        IBQ_zbozi->setFieldTag(field, l.tag);
    }
    // Catalogue, purchase and selling prices use the blank-grouped two-decimal format; the own
    // prices below use the locale's currency format.
    for (const char *f :
         {"CENA", "CENA_DPH", "CENA_NAKUP", "CENA_NAKUP_DPH", "CENA_PRODEJ", "CENA_PRODEJ_DPH"}) {
        IBQ_zbozi->setFieldFormat(QString::fromLatin1(f), GoodsPriceText);
        IBQ_zbozi->setFieldAlignment(QString::fromLatin1(f), Qt::AlignRight | Qt::AlignVCenter);
    }
    for (const char *f : {"CENA_OWN", "CENA_DPH_OWN"}) {
        IBQ_zbozi->setFieldFormat(QString::fromLatin1(f), CurrencyText);
        IBQ_zbozi->setFieldAlignment(QString::fromLatin1(f), Qt::AlignRight | Qt::AlignVCenter);
    }

    // Rows with SKLADEM = 1 get a fixed background, with a different fixed colour when selected;
    // other selected rows use the palette highlight. Rows with ZMENENO = 1 are bold. The legend at
    // the bottom repeats the stock colour and the bold sample.
    IBQ_zbozi->setCellStyleHook([](const QueryModel &m, int row, int, bool selected, CellStyle &s) {
        const bool stock = m.value(row, QStringLiteral("SKLADEM")).toInt() == 1;
        if (selected) {
            s.background = stock ? ColorFromBgr(892933) : QApplication::palette().color(QPalette::Highlight);
            s.foreground = QApplication::palette().color(QPalette::HighlightedText);
        } else if (stock) {
            s.background = ColorFromBgr(14745310);
        }
        if (m.value(row, QStringLiteral("ZMENENO")).toInt() == 1)
            s.bold = true;
    });
}

void TFZbozi::BuildActions()
{
    // Creates an action owned by the window; the tool tip is the caption without the '&' mnemonic
    // marker, e.g. "Definice &filtru" gives "Definice filtru".
    auto make = [this](QAction *&a, const QString &name, const QString &caption, bool checkable = false) {
        a = new QAction(caption, this);
        a->setObjectName(name);
        a->setCheckable(checkable);
        a->setToolTip(QString(caption).remove(QLatin1Char('&')));
    };
    make(Detailzbozi, QStringLiteral("Detailzbozi"), QStringLiteral("Detail zboží"));
    make(Foto, QStringLiteral("Foto"), QStringLiteral("Fotka"));
    make(Rabat, QStringLiteral("Rabat"), QStringLiteral("Rabat"));
    make(DefiniceFiltru, QStringLiteral("DefiniceFiltru"), QStringLiteral("Definice &filtru"));
    make(Filtr, QStringLiteral("Filtr"), QStringLiteral("Filtr"), true);
    Filtr->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    make(RychlyFiltr, QStringLiteral("RychlyFiltr"), QStringLiteral("Rychlý filtr"), true);
    make(QSearch, QStringLiteral("QSearch"), QStringLiteral("Rychlé hledání"), true);
    QSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    make(ActionFavorites, QStringLiteral("ActionFavorites"), QStringLiteral("Oblíbené položky"), true);
    ActionFavorites->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    make(ActionAddFavor, QStringLiteral("ActionAddFavor"), QStringLiteral("Přidat položku do oblíbených"));
    make(ActionDelFavor, QStringLiteral("ActionDelFavor"), QStringLiteral("Zrušit položku z oblíbených"));
    make(ActionTiskCenik, QStringLiteral("ActionTiskCenik"), QStringLiteral("Tisk ceníku"));
    make(ActionClipboard, QStringLiteral("ActionClipboard"), QStringLiteral("Kopírovat do schránky"));
    make(ActionSetCenaVlastni, QStringLiteral("ActionSetCenaVlastni"),
         QStringLiteral("Nastavení vlastních cen"));
    make(ColumnsSet, QStringLiteral("ColumnsSet"), QStringLiteral("Nastavení sloupců"));
    make(ActionCloseOpen, QStringLiteral("CloseOpen"), QStringLiteral("Znovunačtení"));
    // These shortcuts are limited to this window and its children, so two open goods windows do
    // not both claim Ctrl+P, Ctrl+F or Ctrl+O.
    for (QAction *a : {Filtr, QSearch, ActionFavorites})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    // The three detail commands open the same detail window on different pages.
    connect(Detailzbozi, &QAction::triggered, this, [this] { ShowDetail(TFZboziDetail::PageInfo); });
    connect(Foto, &QAction::triggered, this, [this] { ShowDetail(TFZboziDetail::PageFoto); });
    connect(Rabat, &QAction::triggered, this, [this] { ShowDetail(TFZboziDetail::PageRabaty); });
    connect(DefiniceFiltru, &QAction::triggered, this, [this] { DefiniceFiltruExecute(); });
    connect(Filtr, &QAction::triggered, this, [this] { FiltrExecute(); });
    connect(RychlyFiltr, &QAction::triggered, this, [this] { RychlyFiltrExecute(); });
    connect(QSearch, &QAction::triggered, this, [this] { QSearchExecute(); });
    connect(ActionFavorites, &QAction::triggered, this, [this] { ActionFavoritesExecute(); });
    connect(ActionAddFavor, &QAction::triggered, this, [this] { ActionAddFavorExecute(); });
    connect(ActionDelFavor, &QAction::triggered, this, [this] { ActionDelFavorExecute(); });
    connect(ActionTiskCenik, &QAction::triggered, this, [this] { ActionTiskCenikExecute(); });
    connect(ActionClipboard, &QAction::triggered, this, [this] { ActionClipboardExecute(); });
    connect(ActionSetCenaVlastni, &QAction::triggered, this, [this] { ActionSetCenaVlastniExecute(); });
    connect(ColumnsSet, &QAction::triggered, this, [this] { ColumnsSetExecute(); });
    connect(ActionCloseOpen, &QAction::triggered, this, [this] { CloseOpen(); });
}

void TFZbozi::BuildUi()
{
    Actions = new DataSetActions(this);
    Actions->setFallbackTarget(IBQ_zbozi);

    ToolBar = new QToolBar(QStringLiteral("Zboží"), this);
    ToolBar->setObjectName(QStringLiteral("ToolBarZbozi"));
    // The row buttons show their icons (their names are the tool tips); the
    // window's own commands, which have no icons, their captions.
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction *a :
         {Actions->DataSetFirst1, Actions->DataSetPrior1, Actions->DataSetNext2, Actions->DataSetLast1})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    for (QAction *a : {Detailzbozi, Foto, Rabat})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    for (QAction *a : {DefiniceFiltru, Filtr, RychlyFiltr, QSearch, ActionFavorites})
        ToolBar->addAction(a);
    ToolBar->addSeparator();
    for (QAction *a : {ActionTiskCenik, ActionSetCenaVlastni, ActionCloseOpen})
        ToolBar->addAction(a);

    PanelGoods = new QWidget(this);
    PanelGoods->setObjectName(QStringLiteral("PanelGoods"));

    DBTreeViewKat = new QTreeWidget(PanelGoods);
    DBTreeViewKat->setObjectName(QStringLiteral("DBTreeViewKat"));
    DBTreeViewKat->setHeaderHidden(true);
    DBTreeViewKat->setColumnCount(1);

    DBGrid1 = new DataGrid(QStringLiteral("DBGrid1"), PanelGoods);
    DBGrid1->setDataModel(IBQ_zbozi);
    // Grid columns correspond to the fields labelled and tagged in BuildModel.
    DBGrid1->setColumns({{QStringLiteral("NAZEV"), 410, true},
                         {QStringLiteral("CENA"), 75, true},
                         {QStringLiteral("CENA_DPH"), -1, true},
                         {QStringLiteral("CENA_NAKUP"), 72, true},
                         {QStringLiteral("CENA_NAKUP_DPH"), -1, true},
                         {QStringLiteral("CENA_PRODEJ"), 75, true},
                         {QStringLiteral("CENA_PRODEJ_DPH"), -1, true},
                         {QStringLiteral("S"), -1, true},
                         {QStringLiteral("RBT"), -1, true},
                         {QStringLiteral("KOD_ZBO"), 38, true},
                         {QStringLiteral("CENA_OWN"), 71, true},
                         {QStringLiteral("CENA_DPH_OWN"), -1, true},
                         {QStringLiteral("KOD_PRI"), -1, true}});
    // The two calculated flag columns are drawn as check marks.
    DBGrid1->setCheckMarkField(QStringLiteral("S"));
    DBGrid1->setCheckMarkField(QStringLiteral("RBT"));
    // Single-cell selection keeps a current column, which CurrentField, the fast filter and
    // UpdateActions depend on.
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    // "S" and "RBT" are calculated, so sorting on them needs the SQL column names they stand for.
    Sorter = new GridSorter(DBGrid1, this);
    Sorter->setSqlName(QStringLiteral("S"), QStringLiteral("NA_OBJEDNAVKU"));
    Sorter->setSqlName(QStringLiteral("RBT"), QStringLiteral("MA_RABAT"));

    PopupMenu = new QMenu(DBGrid1);
    for (QAction *a : {Detailzbozi, Foto, Rabat})
        PopupMenu->addAction(a);
    PopupMenu->addSeparator();
    for (QAction *a : {DefiniceFiltru, Filtr, RychlyFiltr, QSearch})
        PopupMenu->addAction(a);
    PopupMenu->addSeparator();
    for (QAction *a : {ActionAddFavor, ActionDelFavor})
        PopupMenu->addAction(a);
    PopupMenu->addSeparator();
    for (QAction *a : {ActionClipboard, ColumnsSet})
        PopupMenu->addAction(a);
    // The requested position is in viewport coordinates, hence the mapping from the viewport and
    // not from the grid.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    // The actions' shortcuts work anywhere in the window.
    addActions({Filtr, QSearch, ActionFavorites});

    SplitterTree = new QSplitter(Qt::Horizontal, PanelGoods);
    SplitterTree->setObjectName(QStringLiteral("SplitterTree"));
    SplitterTree->addWidget(DBTreeViewKat);
    SplitterTree->addWidget(DBGrid1);
    SplitterTree->setStretchFactor(1, 1);
    SplitterTree->setChildrenCollapsible(false);
    SplitterTree->setSizes({200, 800});

    PanelBottom = new QWidget(PanelGoods);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    LabelHledej = new QLabel(QStringLiteral(" Hledej:"), PanelBottom);
    DBFinderEdit1 = new FinderEdit(PanelBottom);
    DBFinderEdit1->setObjectName(QStringLiteral("DBFinderEdit1"));
    DBFinderEdit1->setMaxLength(51);
    DBFinderEdit1->setMinimumWidth(250);
    // Incremental search starts on NAZEV; sorting by KOD_PRI switches it to that column.
    DBFinderEdit1->attach(DBGrid1, QStringLiteral("NAZEV"));
    DBFinderEdit1->setScrollFoundToTop(true);
    DBFinderEdit1->setEnterAction(FinderEdit::EnterAction::FocusNext);
    LabelHledej->setBuddy(DBFinderEdit1);
    // The search box takes printable keys first; what it leaves goes to the hook.
    const auto finderHook = DBGrid1->keyHook;
    // The finder's existing hook is captured by value, so the new hook calls the old one first and
    // falls back to GoodsGridKeyPress without calling itself.
    DBGrid1->keyHook = [this, finderHook](QKeyEvent *event) {
        if (finderHook && finderHook(event))
            return true;
        return GoodsGridKeyPress(event);
    };

    // The legend.
    auto *stockSquare = new QLabel(PanelBottom);
    // A small box painted with the same colour as stock rows, as the legend.
    stockSquare->setFixedSize(12, 12);
    stockSquare->setAutoFillBackground(true);
    QPalette p = stockSquare->palette();
    p.setColor(QPalette::Window, ColorFromBgr(14745310));
    stockSquare->setPalette(p);
    stockSquare->setFrameShape(QFrame::Box);
    auto *stockText = new QLabel(QStringLiteral("- Zboží skladem"), PanelBottom);
    auto *boldAbc = new QLabel(QStringLiteral("abc"), PanelBottom);
    QFont bold = boldAbc->font();
    bold.setBold(true);
    boldAbc->setFont(bold);
    auto *boldText = new QLabel(QStringLiteral("- Aktualizovaná položka"), PanelBottom);

    BottomLayout = new QHBoxLayout(PanelBottom);
    BottomLayout->setContentsMargins(2, 2, 2, 2);
    BottomLayout->addWidget(LabelHledej);
    BottomLayout->addWidget(DBFinderEdit1);
    BottomLayout->addStretch(1);
    BottomLayout->addWidget(stockSquare);
    BottomLayout->addWidget(stockText);
    BottomLayout->addSpacing(12);
    BottomLayout->addWidget(boldAbc);
    BottomLayout->addWidget(boldText);

    auto *goodsLayout = new QVBoxLayout(PanelGoods);
    goodsLayout->setContentsMargins(0, 0, 0, 0);
    goodsLayout->setSpacing(0);
    goodsLayout->addWidget(SplitterTree, 1);
    goodsLayout->addWidget(PanelBottom);

    MainLayout = new QVBoxLayout(this);
    MainLayout->setContentsMargins(0, 0, 0, 0);
    MainLayout->setSpacing(0);
    MainLayout->addWidget(ToolBar);
    MainLayout->addWidget(PanelGoods, 1);

    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { GoodsGridDoubleClick(); });
    // Only the sort field matters: KOD_PRI makes the finder search codes, any other field makes it
    // search names.
    connect(Sorter, &GridSorter::sorted, this, [this](const QString &field, bool) {
        DBFinderEdit1->setSearchField(field == QLatin1String("KOD_PRI") ? QStringLiteral("KOD_PRI")
                                                                        : QStringLiteral("NAZEV"));
    });
    // Row changes refresh the commands first because Rabat depends on the new row's MA_RABAT.
    connect(IBQ_zbozi, &QueryModel::currentRowChanged, this, [this](int row) {
        UpdateActions();
        GoodsRowChanged(row);
    });
    connect(IBQ_zbozi, &QueryModel::opened, this, [this] { UpdateActions(); });
    connect(IBQ_zbozi, &QueryModel::closed, this, [this] { UpdateActions(); });
    // The column matters for whether the fast filter can be switched on.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this] { UpdateActions(); });
    // A node's id is kept in its UserRole data; a null current item (e.g. after the tree is
    // cleared) is ignored.
    connect(DBTreeViewKat, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            SelectCategory(item->data(0, Qt::UserRole).toInt());
    });
}

void TFZbozi::Create()
{
    // The layout is restored and the tree filled before the first open; an open failure is shown
    // and the window stays usable with a closed list.
    RestoreState();
    LoadCategoryTree();
    try {
        IBQ_zbozi->open();
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
    // The detail window is made on the same model, after the first open.
    FZboziDetail = new TFZboziDetail(m_session, IBQ_zbozi, this);
    UpdateActions();
}

void TFZbozi::LoadCategoryTree()
{
    // The tree is read in its own short transaction; a read error is shown and the tree is left
    // empty.
    QList<store::CategoryNode> nodes;
    try {
        store::Transaction tr(m_session.database());
        nodes = store::readCategoryTree(tr);
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
    // Blocks the tree's signals until the function ends, so neither clear() nor setCurrentItem
    // below calls SelectCategory; the first open therefore has no "tree" section.
    const QSignalBlocker block(DBTreeViewKat);
    DBTreeViewKat->clear();
    // A row of depth d hangs under the nearest earlier row of depth d - 1.
    QList<QTreeWidgetItem *> lastAtDepth;
    QTreeWidgetItem *first = nullptr;
    for (const store::CategoryNode &node : nodes) {
        QTreeWidgetItem *parent = nullptr;
        // Looks upward from depth d - 1 for the nearest recorded node. Example: after depths 0 and
        // 1 the record has two entries, so a node of depth 3 finds nothing at 2 and hangs under
        // the depth-1 node.
        for (int d = node.depth - 1; d >= 0 && !parent; --d)
            if (d < lastAtDepth.size())
                parent = lastAtDepth.at(d);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(DBTreeViewKat);
        item->setText(0, node.nazev);
        item->setData(0, Qt::UserRole, node.id);
        // A node with negative depth is added at the top level but is never a parent and never the
        // first selected node.
        if (node.depth < 0)
            continue;
        // The node becomes the last one at its depth, and deeper entries are dropped so later
        // nodes cannot hang under an earlier branch. Example: depths 0,1,2, then 1, then 3: the
        // depth-3 node goes under the second depth-1 node, not the old depth-2 one.
        if (lastAtDepth.size() <= node.depth)
            lastAtDepth.resize(node.depth + 1);
        lastAtDepth[node.depth] = item;
        lastAtDepth.resize(node.depth + 1);
        // The first node with non-negative depth becomes current once the tree is built.
        if (!first)
            first = item;
    }
    // "Všechny kategorie" (depth 0) holds the tree under it.
    DBTreeViewKat->expandToDepth(0);
    if (first)
        DBTreeViewKat->setCurrentItem(first);
}

// Tree width defaults to 200 and is kept at least 50 so the tree cannot be restored as invisible.
void TFZbozi::RestoreState()
{
    DBGrid1->restoreLayout(m_windowClass);
    auto settings = UserSettings();
    settings->beginGroup(m_windowClass);
    const int width = settings->value(QStringLiteral("TreeWidth"), 200).toInt();
    settings->endGroup();
    SplitterTree->setSizes({qMax(50, width), 800});
}

void TFZbozi::SaveState()
{
    DBGrid1->saveLayout(m_windowClass);
    auto settings = UserSettings();
    settings->beginGroup(m_windowClass);
    // Falls back to 200 if the splitter reports no sizes.
    settings->setValue(QStringLiteral("TreeWidth"), SplitterTree->sizes().value(0, 200));
    settings->endGroup();
}

// Saves the layout, clears the status text this window set for its filter, closes the detail and
// the model, then commits the window's transaction if it is still active; the close is never
// refused.
void TFZbozi::closeEvent(QCloseEvent *event)
{
    SaveState();
    if (Filtr->isChecked())
        emit StatusText(QString());
    if (FZboziDetail)
        FZboziDetail->close();
    IBQ_zbozi->close();
    if (IBT->isActive())
        IBT->commit();
    event->accept();
}

void TFZbozi::UpdateActions()
{
    // Row commands need a non-empty list with a current row.
    const bool rows = !IBQ_zbozi->isEmpty() && IBQ_zbozi->currentRow() >= 0;
    Detailzbozi->setEnabled(rows);
    Foto->setEnabled(rows);
    // Rabat is only enabled on rows where MA_RABAT is 1.
    Rabat->setEnabled(rows && IBQ_zbozi->currentValue(QStringLiteral("MA_RABAT")).toInt() == 1);
    // Adding a favourite is disabled while the favourites view is on.
    ActionAddFavor->setEnabled(rows && !ActionFavorites->isChecked());
    ActionDelFavor->setEnabled(rows);
    ActionTiskCenik->setEnabled(rows);
    ActionClipboard->setEnabled(rows);
    // While the fast filter is on it stays enabled whatever the current column, so it can always
    // be switched off; otherwise it uses the same tag rules as FastFilterCondition.
    if (RychlyFiltr->isChecked()) {
        RychlyFiltr->setEnabled(true);
    } else {
        const int col = IBQ_zbozi->fieldIndex(CurrentField());
        RychlyFiltr->setEnabled(rows && col >= 0 && IBQ_zbozi->fieldTag(col) >= 0 &&
                                !(IBQ_zbozi->isCalculated(col) && IBQ_zbozi->fieldTag(col) <= 0));
    }
}

// The grid's current index is a model index, so its column is a model field index; no current cell
// gives an empty name.
QString TFZbozi::CurrentField() const
{
    const QModelIndex index = DBGrid1->currentIndex();
    if (!index.isValid())
        return QString();
    return IBQ_zbozi->fieldName(index.column());
}

// Reloads with the current SQL; errors are shown and not passed on.
void TFZbozi::CloseOpen()
{
    try {
        IBQ_zbozi->reopen();
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
}

// Replaces one named SQL section, or removes it when text is empty, and reopens. On failure the
// previous lines are restored, the list is reopened and the current row located again by KOD_ZBO,
// then the first error is shown and false returned; true means the new SQL is open.
bool TFZbozi::ReplaceSection(const QString &section, const QString &text)
{
    const QStringList old = IBQ_zbozi->sqlLines();
    const QVariant key = IBQ_zbozi->currentKey();
    // sqlLines() gives the model's own line list, edited in place; the restore below assigns to it
    // too.
    SqlSectionClear(IBQ_zbozi->sqlLines(), section);
    if (!text.isEmpty())
        SqlSectionInsert(IBQ_zbozi->sqlLines(), text, section);
    try {
        IBQ_zbozi->reopen();
        return true;
    } catch (const std::exception &e) {
        IBQ_zbozi->sqlLines() = old;
        try {
            IBQ_zbozi->close();
            IBQ_zbozi->open();
            if (key.isValid())
                IBQ_zbozi->locate(kKod, key);
        } catch (const std::exception &) {
            // The list stays closed; the first error is the one to show.
        }
        ShowException(this, e);
        return false;
    }
}

// --- quick search -------------------------------------------------------------

bool TFZbozi::ApplyQuickSearch(const QString &text)
{
    return ReplaceSection(QStringLiteral("qsearch"), store::goodsQuickSearchSection(text));
}

void TFZbozi::QSearchExecute()
{
    // Unchecking removes the search. Checking asks for text prefilled with the last search; cancel
    // or an empty text unchecks without touching the SQL, and a failed reopen also unchecks.
    if (!QSearch->isChecked()) {
        ApplyQuickSearch(QString());
        return;
    }
    QString text = m_lastQSearch;
    if (!AskText(this, QStringLiteral("Rychlé hledání"), kInfoPrompt, text) || text.isEmpty()) {
        QSearch->setChecked(false);
        return;
    }
    m_lastQSearch = text;
    if (!ApplyQuickSearch(text))
        QSearch->setChecked(false);
}

// --- fast filter --------------------------------------------------------------

QString TFZbozi::FastFilterCondition() const
{
    // Builds a condition from the current cell's value. It returns an empty string when there is
    // no current cell or row, or the column is excluded by its tag.
    const QString field = CurrentField();
    const int col = IBQ_zbozi->fieldIndex(field);
    const int row = IBQ_zbozi->currentRow();
    if (col < 0 || row < 0)
        return QString();
    const int tag = IBQ_zbozi->fieldTag(col);
    const bool calculated = IBQ_zbozi->isCalculated(col);
    if (tag < 0 || (calculated && tag <= 0))
        return QString();
    const QVariant value = IBQ_zbozi->value(row, col);
    switch (tag) {
    // The "RBT" column filters on the row's MA_RABAT flag, or on it being null.
    case 1: {
        const QVariant rabat = IBQ_zbozi->value(row, QStringLiteral("MA_RABAT"));
        return rabat.isNull() ? store::goodsFastFilterNull(QStringLiteral("z.MA_RABAT"))
                              : store::goodsFastFilterFlag(QStringLiteral("z.MA_RABAT"), rabat.toInt());
    }
    // The "S" column filters on the row's NA_OBJEDNAVKU order type, or on it having none.
    case 2: {
        const QVariant kind = IBQ_zbozi->value(row, QStringLiteral("NA_OBJEDNAVKU"));
        return kind.isNull() ? store::goodsFastFilterNoOrderType()
                             : store::goodsFastFilterOrderType(kind.toInt());
    }
    // Only the purchase price gets its own condition, which depends on the user's RU_ID; CENA,
    // also tagged 10, falls through to the plain column comparison.
    case 10:
        if (field == QLatin1String("CENA_NAKUP"))
            return store::goodsFastFilterPurchasePrice(m_session.UserInfo.RU_ID, value);
        [[fallthrough]];
    default: {
        // A column of the goods table; numbers compare as numbers (their text
        // is formatted for people), texts as string literals.
        const QString column = QStringLiteral("z.") + field;
        if (value.isNull())
            return store::goodsFastFilterNull(column);
        if (models::IsNumberValue(value))
            return store::goodsFastFilterNumber(column, value.toDouble());
        return store::goodsFastFilterText(column, value.toString());
    }
    }
}

// Switching on with no usable condition returns false and leaves the SQL as it was; switching off
// removes the section.
bool TFZbozi::ApplyFastFilter(bool on)
{
    QString condition;
    if (on) {
        condition = FastFilterCondition();
        if (condition.isEmpty())
            return false;
    }
    return ReplaceSection(QStringLiteral("fast_filtr"), condition);
}

void TFZbozi::RychlyFiltrExecute()
{
    const bool on = RychlyFiltr->isChecked();
    // On a failed switch-on the action is unchecked and the section is cleared again, so no fast
    // filter section remains.
    if (!ApplyFastFilter(on) && on) {
        RychlyFiltr->setChecked(false);
        ReplaceSection(QStringLiteral("fast_filtr"), QString());
    }
    UpdateActions();
}

// --- category tree ------------------------------------------------------------

bool TFZbozi::SelectCategory(int nodeId)
{
    // The category id is remembered; id 0 removes the tree section so no category condition
    // applies.
    m_category = nodeId;
    return ReplaceSection(QStringLiteral("tree"), nodeId == 0 ? QString() : store::goodsTreeSection(nodeId));
}

// --- favourites -----------------------------------------------------------------

bool TFZbozi::ApplyFavourites(bool on)
{
    // The favourites section depends on the user's LU_ID; switching off removes it. Commands are
    // refreshed because adding a favourite depends on this mode.
    const bool ok = ReplaceSection(QStringLiteral("fav"),
                                   on ? store::goodsFavouritesSection(m_session.UserInfo.LU_ID) : QString());
    UpdateActions();
    return ok;
}

void TFZbozi::ActionFavoritesExecute()
{
    const bool on = ActionFavorites->isChecked();
    // A failed reopen turns the check back, so the action matches the SQL that is actually open.
    if (!ApplyFavourites(on))
        ActionFavorites->setChecked(!on);
    UpdateActions();
}

// Stores the favourite in its own transaction; the list is not reloaded, as the row is already
// shown either way.
void TFZbozi::ActionAddFavorExecute()
{
    if (IBQ_zbozi->isEmpty())
        return;
    try {
        store::Transaction tr(m_session.database());
        store::addFavourite(tr, m_session.UserInfo.LU_ID, IBQ_zbozi->currentValue(kKod).toInt());
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
}

// After removal the list is reloaded only in the favourites view, so the removed row disappears; a
// failed removal reloads nothing.
void TFZbozi::ActionDelFavorExecute()
{
    if (IBQ_zbozi->isEmpty())
        return;
    try {
        store::Transaction tr(m_session.database());
        store::removeFavourite(tr, m_session.UserInfo.LU_ID, IBQ_zbozi->currentValue(kKod).toInt());
    } catch (const std::exception &e) {
        ShowException(this, e);
        return;
    }
    if (ActionFavorites->isChecked())
        CloseOpen();
}

// --- defined filter ---------------------------------------------------------------

bool TFZbozi::ApplyDefinedFilter(bool on)
{
    // Switching on reads the user's "DEFAULT" set; a read error is shown and the SQL is left
    // untouched. Switching off uses no lines and removes the section.
    QStringList lines;
    if (on) {
        try {
            lines = DefaultFilterLines(m_session.database(), m_session.UserInfo.LU_ID, kFilterSet);
        } catch (const std::exception &e) {
            ShowException(this, e);
            return false;
        }
    }
    return ApplyFilterLines(on, lines);
}

bool TFZbozi::ApplyFilterLines(bool on, const QStringList &lines)
{
    // The lines become one section text joined by newlines; the status text is set only when
    // switching on succeeded and cleared otherwise.
    const bool ok = ReplaceSection(QStringLiteral("filtr"), on ? lines.join(QLatin1Char('\n')) : QString());
    emit StatusText(on && ok ? kFilterActive : QString());
    return ok;
}

void TFZbozi::FiltrExecute()
{
    const bool on = Filtr->isChecked();
    // A failed switch-on unchecks the action and clears the status text, which a read error would
    // not have cleared.
    if (!ApplyDefinedFilter(on) && on) {
        Filtr->setChecked(false);
        emit StatusText(QString());
    }
}

// Runs the filter dialog on the user's "DEFAULT" set. The new lines are applied at once only if
// the dialog returned true and the filter is on; with the filter off the stored set takes effect
// at the next Filtr.
void TFZbozi::DefiniceFiltruExecute()
{
    QStringList lines;
    bool ok = false;
    try {
        ok = EditDefaultFilter(this, m_session.database(), m_session.UserInfo.LU_ID, kFilterSet, lines);
    } catch (const std::exception &e) {
        ShowException(this, e);
        return;
    }
    if (ok && Filtr->isChecked() && !ApplyFilterLines(true, lines))
        Filtr->setChecked(false);
}

// --- the other commands -------------------------------------------------------------

void TFZbozi::GoodsGridDoubleClick()
{
    // Opens the detail only when there is a current row, the same condition that enables the
    // detail command.
    if (Detailzbozi->isEnabled())
        ShowDetail(TFZboziDetail::PageInfo);
}

// Returns false, so keys the finder did not take go on to the grid's default handling.
bool TFZbozi::GoodsGridKeyPress(QKeyEvent *)
{
    return false;
}

void TFZbozi::GoodsRowChanged(int)
{
}

// Shows the detail for the current KOD_ZBO on the given page; if the detail then reports Saved,
// the list is reloaded to show the change.
void TFZbozi::ShowDetail(int page)
{
    if (IBQ_zbozi->isEmpty() || !FZboziDetail)
        return;
    FZboziDetail->Show(IBQ_zbozi->currentValue(kKod), page);
    if (FZboziDetail->Saved())
        CloseOpen();
}

void TFZbozi::ActionTiskCenikExecute()
{
    // The print uses the list's current SQL with all active sections. A trailing line starting
    // with "order" in any case, e.g. "ORDER BY NAZEV", is passed separately as the sort line.
    reports::PriceListRequest request;
    QStringList lines = IBQ_zbozi->sqlLines();
    if (!lines.isEmpty() && lines.last().trimmed().startsWith(QLatin1String("order"), Qt::CaseInsensitive))
        request.sortLine = lines.takeLast();
    request.goodsQuery = lines;
    request.volne = IBQ_zbozi->param(QStringLiteral("volne")).toInt();
    request.procento = m_session.UserInfo.PROCENTO;
    request.ruId = m_session.UserInfo.RU_ID;
    // The preview opens in the MDI area holding this window; outside one an error is shown and
    // nothing is printed.
    QMdiSubWindow *sub = MdiSubWindowOf(this);
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!area) {
        ShowError(this, QStringLiteral("Náhled tisku lze otevřít jen v hlavním okně programu."));
        return;
    }
    PrintPriceList(area, m_session, request);
}

void TFZbozi::ActionClipboardExecute()
{
    // An empty list copies nothing and shows no message.
    if (IBQ_zbozi->isEmpty())
        return;
    try {
        GridToClipboard(DBGrid1);
    } catch (const std::exception &e) {
        ShowException(this, e);
        return;
    }
    ShowInfo(this, QStringLiteral("Data byla zkopírována do schránky sytému."));
}

bool TFZbozi::SetOwnPrices()
{
    // The busy cursor is restored on both the error and the success path before any message or
    // reload.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    try {
        store::Transaction tr(m_session.database());
        // Own prices are set for the rows selected by the list's current SQL lines, with all
        // active filters and the "volne" parameter, and the list is then reloaded to show them.
        store::applyOwnPrices(tr, m_session.UserInfo.PROCENTO, IBQ_zbozi->sqlLines(),
                              IBQ_zbozi->param(QStringLiteral("volne")).toInt());
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        ShowException(this, e);
        return false;
    }
    QApplication::restoreOverrideCursor();
    CloseOpen();
    return true;
}

void TFZbozi::ActionSetCenaVlastniExecute()
{
    // Asks for confirmation first, since the change applies to every listed item at once.
    if (AskYesNo(this, QStringLiteral("Opravdu chcete zkopírovat prodejní ceny do cen vlastních na zobrazený "
                                      "seznam položek?")))
        SetOwnPrices();
}

void TFZbozi::ColumnsSetExecute()
{
    // The grid layout is saved only when the column dialog is accepted.
    Tgridcolumn_setup dlg(DBGrid1, this);
    if (dlg.exec() == QDialog::Accepted)
        DBGrid1->saveLayout(m_windowClass);
}
