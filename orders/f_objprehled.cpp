/*
 * Builds the MDI order overview: a master grid of the account's orders and a detail grid of the
 * selected order's items, both read through one transaction. The orders query is bound to the
 * user's RU_ID, formats the date and price columns, and colours unfinished rows. A
 * ThreadRefreshQuery keyed by ID_OBJ and ID reloads the items when the current order or its data
 * changes. Each command handler first re-runs UpdateActions and acts only if its action is still
 * enabled. Refresh reopens the orders and the items together; it runs on the first show and on
 * every activation of the sub-window.
 */
#include "orders/f_objprehled.h"

#include "core/settings.h"
#include "models/cellstyle.h"
#include "models/querymodel.h"
#include "models/threadrefreshquery.h"
#include "orders/orderfields.h"
#include "preview/f_preview.h"
#include "store/ordereditor.h"
#include "store/orders.h"
#include "store/transaction.h"
#include "sync/session.h"
#include "widgets/datagrid.h"
#include "widgets/datasetactions.h"
#include "widgets/mdi.h"
#include "widgets/messages.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

const QString kWindowClass = QStringLiteral("TFObjPrehled");
// Colours are packed with blue in the high byte and red in the low byte, as ColorFromBgr reads
// them, so kBlue is 0xFF0000 and kYellow is green plus red.
const int kYellow = 0x00FFFF; // blue-green-red
const int kLime = 0x00FF00;
const int kBlue = 0xFF0000;

bool IsUnfinished(const QueryModel &m, int row)
{
    // A null DOKONCENO also reads as 0, so an order without the flag counts as unfinished.
    return m.value(row, QStringLiteral("DOKONCENO")).toInt() == 0;
}

// EL_N: null counts as 0.
int SupplierNumber(const QueryModel &m, int row)
{
    return m.value(row, QStringLiteral("EL_N")).toInt();
}

QFrame *LegendSquare(int bgr, QWidget *parent)
{
    auto *square = new QFrame(parent);
    square->setFixedSize(13, 13);
    square->setFrameStyle(QFrame::Box | QFrame::Plain);
    square->setAutoFillBackground(true);
    QPalette p = square->palette();
    p.setColor(QPalette::Window, ColorFromBgr(bgr));
    square->setPalette(p);
    return square;
}

} // namespace

TFObjPrehled::TFObjPrehled(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("FObjPrehled"));
    setWindowTitle(QStringLiteral("Přehled objednávek"));
    setProperty("helpContext", HelpContext);
    setWindowState(Qt::WindowMaximized);

    IBTRObj = std::make_unique<store::Transaction>(session.database());

    IBQ_obj = new QueryModel(IBTRObj->native(), this);
    IBQ_obj->setObjectName(QStringLiteral("IBQ_obj"));
    IBQ_obj->setSql(store::orderOverviewSql());
    IBQ_obj->setParam(QStringLiteral("urid"), session.UserInfo.RU_ID);
    IBQ_obj->setKeyField(QStringLiteral("ID"));
    IBQ_obj->setFieldLabel(QStringLiteral("DTM"), QStringLiteral("Datum"));
    IBQ_obj->setFieldLabel(QStringLiteral("EL_N"), QStringLiteral("č. EL"));
    IBQ_obj->setFieldLabel(QStringLiteral("EL_N_DLUH"), QStringLiteral("č. EL dluh"));
    IBQ_obj->setFieldLabel(QStringLiteral("CENA"), QStringLiteral("Celkem cena"));
    IBQ_obj->setFieldLabel(QStringLiteral("POZN"), QStringLiteral("Pozn."));
    IBQ_obj->setFieldFormat(QStringLiteral("DTM"), [](const QVariant &v) {
        return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("dd.MM.yy hh:mm"));
    });
    IBQ_obj->setFieldFormat(QStringLiteral("CENA"), orders::MoneyText);
    IBQ_obj->setFieldAlignment(QStringLiteral("CENA"), Qt::AlignRight | Qt::AlignVCenter);
    // Finished rows return untouched and keep the grid's colours. For example, DOKONCENO 0 with
    // EL_N 5 is lime and with EL_N null is yellow; a selected row also gets blue text.
    IBQ_obj->setCellStyleHook([](const QueryModel &m, int row, int, bool selected, CellStyle &s) {
        if (!IsUnfinished(m, row))
            return;
        s.background = ColorFromBgr(SupplierNumber(m, row) > 0 ? kLime : kYellow);
        if (selected)
            s.foreground = ColorFromBgr(kBlue);
    });

    IBQ_obj_zbo = new QueryModel(IBTRObj->native(), this);
    IBQ_obj_zbo->setObjectName(QStringLiteral("IBQ_obj_zbo"));
    IBQ_obj_zbo->setSql(store::orderOverviewItemsSql());
    IBQ_obj_zbo->setKeyField(QStringLiteral("ID"));
    orders::SetItemFields(*IBQ_obj_zbo, orders::ItemGrid::Overview);

    buildUi();

    // The items follow the selected order.
    Refresher =
        new ThreadRefreshQuery({IBQ_obj_zbo}, QStringLiteral("ID_OBJ"), QStringLiteral("ID"), IBQ_obj, this);
    // Both signals wake the refresher: moving to another order and a change in the orders' data
    // (for example, after a reopen) each bring the item list up to date.
    connect(IBQ_obj, &DatasetModel::currentRowChanged, Refresher, &ThreadRefreshQuery::Wake);
    connect(IBQ_obj, &QAbstractItemModel::dataChanged, Refresher, &ThreadRefreshQuery::Wake);

    // The enabling rules follow the opening, closing, row moves and data changes of the orders.
    // They are also evaluated once now, so the actions start in the right state before any data is
    // open.
    for (auto signal : {&DatasetModel::opened, &DatasetModel::closed})
        connect(IBQ_obj, signal, this, &TFObjPrehled::UpdateActions);
    connect(IBQ_obj, &DatasetModel::currentRowChanged, this, &TFObjPrehled::UpdateActions);
    connect(IBQ_obj, &QAbstractItemModel::dataChanged, this, &TFObjPrehled::UpdateActions);
    UpdateActions();
}

TFObjPrehled::~TFObjPrehled()
{
    // The refresher ends before the lists it follows, the lists before their
    // transaction.
    delete Refresher;
    Refresher = nullptr;
    delete IBQ_obj_zbo;
    delete IBQ_obj;
    IBQ_obj_zbo = IBQ_obj = nullptr;
}

void TFObjPrehled::buildUi()
{
    Actions = new DataSetActions(this);
    Actions->setFallbackTarget(IBQ_obj);

    auto make = [this](const char *name, const QString &caption, const QString &hint) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        return a;
    };
    RefreshObj = make("RefreshObj", QStringLiteral("Refreš"), QStringLiteral("Refreš dat"));
    EditObj = make("EditObj", QStringLiteral("Editace objednávky"), QStringLiteral("Editace objednávky"));
    ZrusObj = make("ZrusObj", QStringLiteral("Zruš objednávku"),
                   QStringLiteral("Zrušení objednávky z lokální evidence"));
    ActionTisk = make("ActionTisk", QStringLiteral("Tisk objednávky"), QStringLiteral("Tisk objednávky"));
    connect(RefreshObj, &QAction::triggered, this, &TFObjPrehled::RefreshObjExecute);
    connect(EditObj, &QAction::triggered, this, &TFObjPrehled::EditObjExecute);
    connect(ZrusObj, &QAction::triggered, this, &TFObjPrehled::ZrusObjExecute);
    connect(ActionTisk, &QAction::triggered, this, &TFObjPrehled::ActionTiskExecute);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a :
         {Actions->DataSetFirst1, Actions->DataSetPrior1, Actions->DataSetNext2, Actions->DataSetLast1})
        ToolBar->addAction(a);
    ToolBar->addAction(RefreshObj);
    ToolBar->addSeparator();
    ToolBar->addAction(EditObj);
    ToolBar->addAction(ZrusObj);
    ToolBar->addSeparator();
    ToolBar->addAction(ActionTisk);

    // Left: the orders with the legend under them; right: the items.
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("Panel1"));
    RxDBGrid1 = new DataGrid(QStringLiteral("RxDBGrid1"), left);
    RxDBGrid1->setDataModel(IBQ_obj);
    RxDBGrid1->setColumns({{QStringLiteral("ID"), 50, true},
                           {QStringLiteral("DTM"), 100, true},
                           {QStringLiteral("EL_N"), 70, true},
                           {QStringLiteral("EL_N_DLUH"), 70, true},
                           {QStringLiteral("CENA"), 100, true},
                           {QStringLiteral("POZN"), 150, true}});
    RxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RxDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    RxDBGrid1->addAction(EditObj);
    RxDBGrid1->addAction(ZrusObj);
    // Activating a row opens the order in the editor only when EditObj is enabled, so a double
    // click on a finished order does nothing.
    connect(RxDBGrid1, &DataGrid::rowActivated, this, [this] {
        if (EditObj->isEnabled())
            EditObj->trigger();
    });

    PanelLegend = new QFrame(left);
    PanelLegend->setObjectName(QStringLiteral("PanelLegend"));
    auto *legend = new QHBoxLayout(PanelLegend);
    legend->setContentsMargins(4, 2, 4, 2);
    legend->addWidget(new QLabel(QStringLiteral("  Legenda"), PanelLegend));
    legend->addSpacing(12);
    legend->addWidget(LegendSquare(kYellow, PanelLegend));
    legend->addWidget(new QLabel(QStringLiteral("- Nedokončeno"), PanelLegend));
    legend->addSpacing(12);
    legend->addWidget(LegendSquare(kLime, PanelLegend));
    legend->addWidget(new QLabel(QStringLiteral("- Rozpracovaná"), PanelLegend));
    legend->addStretch();

    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(RxDBGrid1, 1);
    leftLayout->addWidget(PanelLegend);

    RxDBGrid2 = new DataGrid(QStringLiteral("RxDBGrid2"), this);
    RxDBGrid2->setDataModel(IBQ_obj_zbo);
    RxDBGrid2->setColumns(orders::ItemColumns(orders::ItemGrid::Overview));
    RxDBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->addWidget(left);
    Splitter->addWidget(RxDBGrid2);
    Splitter->setStretchFactor(1, 1);
    // The left panel's width comes from the key closeEvent writes, or 560 px when none is stored.
    // The items start at 600 px and take all later growth through the stretch factor.
    const int width = UserSettings()->value(kWindowClass + QStringLiteral("/Panel1Width"), 560).toInt();
    Splitter->setSizes({width, 600});

    // Both grids restore their column layout under the same window-class key that closeEvent saves
    // to.
    RxDBGrid1->restoreLayout(kWindowClass);
    RxDBGrid2->restoreLayout(kWindowClass);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(Splitter, 1);
}

QMdiArea *TFObjPrehled::area() const
{
    // MdiSubWindowOf takes a non-const widget, and the cast only serves that lookup. Outside an
    // MDI sub-window there is no area and null is returned.
    QMdiSubWindow *sub = MdiSubWindowOf(const_cast<TFObjPrehled *>(this));
    return sub ? sub->mdiArea() : nullptr;
}

void TFObjPrehled::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every activation of the child window refreshes the orders; the first
    // showing opens them (whether or not the window is active yet).
    if (!m_watchingArea) {
        // The area is known only once the window sits in a sub-window, so the hookup waits for a
        // show. If no area is found, it is tried again on the next show, and m_watchingArea keeps
        // it to a single connection.
        if (QMdiArea *a = area()) {
            m_watchingArea = true;
            connect(a, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
                if (sub && sub->widget() == this)
                    FormActivate();
            });
        }
    }
    if (!IBQ_obj->isOpen())
        FormActivate();
}

void TFObjPrehled::FormActivate()
{
    RefreshObjExecute();
}

void TFObjPrehled::UpdateActions()
{
    // The current row is checked as well as emptiness, so an open list with no current row (-1)
    // enables nothing but refresh.
    const bool any = IBQ_obj && !IBQ_obj->isEmpty() && IBQ_obj->currentRow() >= 0;
    const int row = any ? IBQ_obj->currentRow() : -1;
    const bool unfinished = any && IsUnfinished(*IBQ_obj, row);
    RefreshObj->setEnabled(true);
    EditObj->setEnabled(unfinished);
    // EL_N must be 0 or null (read as 0); an order that carries a supplier number cannot be
    // deleted here.
    ZrusObj->setEnabled(unfinished && SupplierNumber(*IBQ_obj, row) == 0);
    ActionTisk->setEnabled(any);
}

void TFObjPrehled::RefreshObjExecute()
{
    try {
        // A transaction that is not running is started first, since both queries read through it.
        if (!IBTRObj->isActive())
            IBTRObj->start();
        IBQ_obj->reopen();
        // The items are refreshed in the same step, so both grids show the reopened state.
        Refresher->RefreshNow();
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
    // This runs even after a failure, so the commands match whatever state the orders query ended
    // up in.
    UpdateActions();
}

void TFObjPrehled::EditObjExecute()
{
    UpdateActions();
    if (!EditObj->isEnabled())
        return;
    const int id = IBQ_obj->currentValue(QStringLiteral("ID")).toInt();
    if (OpenInEditor)
        OpenInEditor(id);
}

void TFObjPrehled::ZrusObjExecute()
{
    UpdateActions();
    if (!ZrusObj->isEnabled())
        return;
    const int id = IBQ_obj->currentValue(QStringLiteral("ID")).toInt();
    if (!AskYesNo(this, QStringLiteral("Opravdu chcete smazat objednávku č. %1").arg(id)))
        return;
    try {
        store::deleteOrder(*IBTRObj, id);
        // commitRetaining commits the delete but keeps the transaction and the open orders list
        // alive, so the refresh below can reopen without restarting anything.
        IBQ_obj->commitRetaining();
    } catch (const std::exception &e) {
        try {
            // The rollback keeps the transaction as well; a second error from it is dropped so the
            // user sees why the delete failed.
            IBQ_obj->rollbackRetaining();
        } catch (const std::exception &) {
            // the first error is the one to show
        }
        ShowException(this, e);
        return;
    }
    // Reached only after a successful commit; the list is reopened so the deleted order
    // disappears.
    RefreshObjExecute();
}

void TFObjPrehled::ActionTiskExecute()
{
    UpdateActions();
    if (!ActionTisk->isEnabled())
        return;
    PrintOrder(area(), m_session, IBQ_obj->currentValue(QStringLiteral("ID")).toInt());
}

void TFObjPrehled::closeEvent(QCloseEvent *event)
{
    RxDBGrid1->saveLayout(kWindowClass);
    RxDBGrid2->saveLayout(kWindowClass);
    // The splitter width is stored only when sizes() is non-empty, which guards the call to
    // first().
    if (!Splitter->sizes().isEmpty())
        UserSettings()->setValue(kWindowClass + QStringLiteral("/Panel1Width"), Splitter->sizes().first());
    // The refresher is stopped before the queries close, so it no longer reloads items from a
    // dataset that is closing.
    Refresher->Stop();
    IBQ_obj_zbo->close();
    IBQ_obj->close();
    event->accept();
}
