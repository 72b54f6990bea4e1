/*
 * Implements the order panel. It holds five query models: the order header, its items, the batches
 * of the current item, the money sums and the counters. Around them are the grids and bottom strip
 * that show them, and the actions that edit, cancel, import, send and finish the order. The open
 * order is the header model's "id" parameter; SetOrderParams copies it into the dependent models,
 * and CloseOrder clears it. Every action runs inside Guarded, which shows exceptions and then
 * recomputes which actions are enabled. Calls out to the rest of the program go through the host's
 * callbacks, and each callback is checked for being set before it is called.
 */
#include "orders/objpanel.h"

#include "models/querymodel.h"
#include "models/threadrefreshquery.h"
#include "reports/format.h"
#include "store/login.h"
#include "store/orderediting.h"
#include "store/ordereditor.h"
#include "store/orderimport.h"
#include "sync/akce.h"
#include "sync/kinds.h"
#include "widgets/datagrid.h"
#include "widgets/datasetsetup.h"
#include "widgets/fieldbinder.h"
#include "widgets/messages.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{
// Serves both as the ID field name of the header and items and as the key the refresher compares
// to detect a new current item.
const QString kId = QStringLiteral("ID");

// The colours of the window definition (blue-green-red).
constexpr int kRed = 0x0000FF;
constexpr int kBlue = 0xFF0000;
constexpr int kYellow = 0x00FFFF;
constexpr int kLightYellow = 0xB0FFFF; // 11599871
constexpr int kLightGreen = 0xBFF0DF;  // 12579039
constexpr int kDarkGreen = 0x008000;
constexpr int kBonusSelected = 186736; // 1599286 in the definition's other notation
constexpr int kFuchsia = 0xFF00FF;
constexpr int kLime = 0x00FF00;
constexpr int kCounterYellow = 917503; // 0DFFFF
constexpr int kCounterGrey = 10197915; // 9B9B9B

// A null value counts as 0, so a missing count or flag in a row never enables anything and never
// matches 1.
int IntOf(const QVariant &v)
{
    return v.isNull() ? 0 : v.toInt();
}

// Reopens keeping the current row, or opens a closed list.
void Reload(QueryModel *m)
{
    // Used after writes made outside the models so the grids see the new rows. A model that is not
    // open yet, as with a freshly created order, is opened instead of reopened.
    if (m->isOpen())
        m->reopen();
    else
        m->open();
}

QAction *MakeAction(QObject *owner, const char *name, const QString &caption, const QString &hint,
                    const QString &statusText = QString())
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    // The tooltip falls back to the caption when no hint is given. The status tip falls back to
    // the hint only when statusText is a null QString, which is the default.
    a->setToolTip(hint.isEmpty() ? caption : hint);
    a->setStatusTip(statusText.isNull() ? hint : statusText);
    return a;
}

QLabel *Square(int bgr, QWidget *parent)
{
    auto *l = new QLabel(parent);
    // A 12×12 framed coloured square used as a legend mark next to its explanation.
    l->setFixedSize(12, 12);
    l->setFrameShape(QFrame::Box);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, ColorFromBgr(bgr));
    l->setPalette(p);
    return l;
}

QLabel *Counter(const char *name, int textBgr, const QString &hint, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(hint);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(40);
    l->setAutoFillBackground(true);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, ColorFromBgr(kCounterGrey));
    p.setColor(QPalette::WindowText, ColorFromBgr(textBgr));
    l->setPalette(p);
    return l;
}
} // namespace

// Each model gets its own transaction object on the same database; IBTr carries the store::
// writes. The three Create steps must run in this order: the actions need nothing, but the widgets
// bind to the models and place the actions in the toolbar and menus.
TObjPanel::TObjPanel(fb::Database &db, const TLoginUserInfo &user, TAkce &queue, Host host, QWidget *parent)
    : QWidget(parent), m_user(user), m_queue(queue), m_host(std::move(host)), IBTr_Obj(db), IBTObjZbo(db),
      IBT_ozr(db), IBTr_sum(db), IBTr(db)
{
    setObjectName(QStringLiteral("PanelObj"));
    // A path given by the host overrides the store's default import file path.
    m_importPath = m_host.ImportPath.isEmpty() ? store::importFilePath() : m_host.ImportPath;
    CreateModels();
    CreateActions();
    CreateWidgets();
    // UpdateActions runs every time the event loop is about to wait, so enabled states follow
    // changes made anywhere. Shutdown removes this connection.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TObjPanel::UpdateActions);
    UpdateActions();
}

TObjPanel::~TObjPanel()
{
    Shutdown();
}

// ---------------------------------------------------------------------------
// Construction

void TObjPanel::CreateModels()
{
    IBQR_Obj = new QueryModel(IBTr_Obj.native(), this);
    SetDataset(*IBQR_Obj, store::orderHeaderDataset());
    // Each posted header edit is committed at once while the transaction stays open, so the model
    // keeps its rows.
    IBQR_Obj->afterPost = [](QueryModel &m) { m.commitRetaining(); };

    IBQObjZbo = new QueryModel(IBTObjZbo.native(), this);
    SetDataset(*IBQObjZbo, store::orderItemsDataset());
    IBQObjZbo->setFieldLabel(QStringLiteral("NAZEV"), QStringLiteral("Položka"));
    IBQObjZbo->setFieldLabel(QStringLiteral("POCET"), QStringLiteral("Počet"));
    IBQObjZbo->setFieldLabel(QStringLiteral("POCET_OBJ"), QStringLiteral("Potvrzeno"));
    IBQObjZbo->setFieldLabel(QStringLiteral("POCET_DLUH"), QStringLiteral("V evidenci"));
    IBQObjZbo->setFieldLabel(QStringLiteral("CENA"), QStringLiteral("Cena/ks"));
    IBQObjZbo->setFieldLabel(QStringLiteral("CENA_KS"), QStringLiteral("Cena"));
    IBQObjZbo->setFieldFormat(QStringLiteral("POCET_DLUH"), [](const QVariant &v) {
        return reports::FormatValue(v, QStringLiteral("count"));
    });
    for (const char *money : {"CENA", "CENA_KS"})
        IBQObjZbo->setFieldFormat(QString::fromLatin1(money), [](const QVariant &v) {
            return reports::FormatValue(v, QStringLiteral("money"));
        });
    // The calculated field "d" mirrors EVIDOVAT so the grid can draw it as a check mark (see
    // setCheckMarkField).
    IBQObjZbo->addCalculatedField(
        QStringLiteral("d"), QStringLiteral("Evidovat"),
        [](const QueryModel &m, int row) { return m.value(row, QStringLiteral("EVIDOVAT")); });
    IBQObjZbo->afterPost = [](QueryModel &m) { m.commitRetaining(); };
    IBQObjZbo->afterDelete = [](QueryModel &m) { m.commitRetaining(); };
    // The style hooks keep the address of m_user and read MIN_EXPIR at paint time.
    const TLoginUserInfo *user = &m_user;
    IBQObjZbo->setCellStyleHook([user](const QueryModel &m, int row, int column, bool selected,
                                       CellStyle &s) {
        // Later rules override earlier ones. Example: with POCET 10, POCET_OBJ 4 and POCET_RABAT
        // 0, the name is bold and blue because the item is only partly covered. POCET 0 with no
        // bonus turns every cell of the row red. A bonus makes the confirmed cell light green, and
        // a positive POCET_DLUH makes its own cell yellow. An earliest expiry below the user's
        // limit turns the text fuchsia, replacing the blue.
        const QString field = m.fieldName(column);
        const int pocet = IntOf(m.value(row, QStringLiteral("POCET")));
        const int potvrzeno = IntOf(m.value(row, QStringLiteral("POCET_OBJ")));
        const int rabat = IntOf(m.value(row, QStringLiteral("POCET_RABAT")));
        if (potvrzeno != 0 && field == QLatin1String("NAZEV")) {
            s.bold = true;
            if (potvrzeno < pocet)
                s.foreground = ColorFromBgr(kBlue); // partly covered
        }
        if (pocet == 0 && rabat == 0)
            s.background = ColorFromBgr(kRed); // cancelled
        if (field == QLatin1String("POCET_OBJ") && rabat > 0) {
            s.background = ColorFromBgr(kLightGreen);
            if (selected)
                s.foreground = ColorFromBgr(kDarkGreen);
        }
        if (field == QLatin1String("POCET_DLUH") && IntOf(m.value(row, QStringLiteral("POCET_DLUH"))) > 0) {
            s.background = ColorFromBgr(kYellow);
            if (selected)
                s.foreground = ColorFromBgr(kBlue);
        }
        const QVariant minExpr = m.value(row, QStringLiteral("MIN_EXPR"));
        // A null MIN_EXPR means there is no expiry to check, and the text colour is left as it is.
        if (!minExpr.isNull() && minExpr.toInt() < user->MIN_EXPIR)
            s.foreground = ColorFromBgr(kFuchsia); // the earliest expiry is too close
    });

    IBQ_ozr = new QueryModel(IBT_ozr.native(), this);
    IBQ_ozr->setSql(store::orderBatchesSql());
    // Batch rows are identified by SARZE.
    IBQ_ozr->setKeyField(QStringLiteral("SARZE"));
    IBQ_ozr->setFieldLabel(QStringLiteral("SARZE"), QStringLiteral("Šarže"));
    IBQ_ozr->setFieldLabel(QStringLiteral("EXPIRACE"), QStringLiteral("Exspirace"));
    IBQ_ozr->setFieldLabel(QStringLiteral("POCET"), QStringLiteral("Počet"));
    IBQ_ozr->setFieldFormat(QStringLiteral("EXPIRACE"), [](const QVariant &v) {
        return v.isNull() ? QString() : v.toDateTime().date().toString(QStringLiteral("dd.MM.yy"));
    });
    IBQ_ozr->setCellStyleHook([user](const QueryModel &m, int row, int, bool selected, CellStyle &s) {
        // Flags are tested as exactly 1. RABAT overrides DLUH, and ZRUSIT (red) overrides both.
        // The selected variants keep the row readable under the selection highlight.
        if (IntOf(m.value(row, QStringLiteral("DLUH"))) == 1) {
            s.background = ColorFromBgr(selected ? kYellow : kLightYellow);
            if (selected)
                s.foreground = ColorFromBgr(kBlue);
        }
        if (IntOf(m.value(row, QStringLiteral("RABAT"))) == 1)
            s.background = ColorFromBgr(selected ? kBonusSelected : kLightGreen);
        if (IntOf(m.value(row, QStringLiteral("ZRUSIT"))) == 1)
            s.background = ColorFromBgr(kRed);
        const QVariant minExpr = m.value(row, QStringLiteral("MIN_EXPR"));
        if (!minExpr.isNull() && minExpr.toInt() < user->MIN_EXPIR)
            s.foreground = ColorFromBgr(kFuchsia);
    });

    IBQR_obj_sum = new QueryModel(IBTr_sum.native(), this);
    IBQR_obj_sum->setSql(store::orderSumsSql());
    // Sum rows are identified by their TEXT label, which is also drawn bold in the grid.
    IBQR_obj_sum->setKeyField(QStringLiteral("TEXT"));
    IBQR_obj_sum->setFieldLabel(QStringLiteral("TEXT"), QStringLiteral(" "));
    IBQR_obj_sum->setFieldLabel(QStringLiteral("S_KATALOG"), QStringLiteral("Suma katalog"));
    IBQR_obj_sum->setFieldLabel(QStringLiteral("S_NAKUP"), QStringLiteral("Suma nákup"));
    IBQR_obj_sum->setFieldLabel(QStringLiteral("S_KATALOG_DPH"), QStringLiteral("Suma katalog DPH"));
    IBQR_obj_sum->setFieldLabel(QStringLiteral("S_NAKUP_DPH"), QStringLiteral("Suma nákup DPH"));
    for (const char *money : {"S_KATALOG", "S_KATALOG_DPH", "S_NAKUP", "S_NAKUP_DPH"})
        IBQR_obj_sum->setFieldFormat(QString::fromLatin1(money), [](const QVariant &v) {
            return reports::FormatValue(v, QStringLiteral("money"));
        });
    IBQR_obj_sum->setCellStyleHook([](const QueryModel &m, int, int column, bool, CellStyle &s) {
        if (m.fieldName(column) == QLatin1String("TEXT"))
            s.bold = true;
    });

    // Shares the sums' transaction. It yields the row of counters that ReloadCounters reads; it
    // feeds no grid.
    IBQR_obj_souhrn = new QueryModel(IBTr_sum.native(), this);
    IBQR_obj_souhrn->setSql(store::orderCountersSql());

    // The batches follow the current item, re-queried by the refresher when the item really changed.
    Refresher = new ThreadRefreshQuery({IBQ_ozr}, kId, kId, IBQObjZbo, this);
    // Three triggers wake the refresher: a new current item, the items model being opened, and any
    // edited item cell.
    connect(IBQObjZbo, &DatasetModel::currentRowChanged, Refresher, &ThreadRefreshQuery::Wake);
    connect(IBQObjZbo, &DatasetModel::opened, Refresher, &ThreadRefreshQuery::Wake);
    connect(IBQObjZbo, &QAbstractItemModel::dataChanged, Refresher, &ThreadRefreshQuery::Wake);
}

void TObjPanel::CreateActions()
{
    CloseOpenObj =
        MakeAction(this, "CloseOpenObj", QStringLiteral("Znvunačtení"), QStringLiteral("Znovunačtení dat"));
    ActionSaveObj = MakeAction(this, "ActionSaveObj", QStringLiteral("Ulož objednávku"),
                               QStringLiteral("Uložení objednávky"));
    ActionZrusCelouObj = MakeAction(this, "ActionZrusCelouObj", QStringLiteral("Zruš objednávku"),
                                    QStringLiteral("Zrušení celé objednávky"));
    ActionImportObj = MakeAction(this, "ActionImportObj", QStringLiteral("Import objednávky"),
                                 QStringLiteral("Import objednávky připravené skladovým systémem"));
    ActionPrehledObj = MakeAction(this, "ActionPrehledObj", QStringLiteral("Přehled objednaného zboží"),
                                  QStringLiteral("Přehled objednaného zboží"));
    ActionTiskObj = MakeAction(this, "ActionTiskObj", QStringLiteral("Tisk objednávky"),
                               QStringLiteral("Tisk objednávky"));
    ActionObjednej = MakeAction(this, "ActionObjednej", QStringLiteral("Odeslání objednávky"),
                                QStringLiteral("Odeslání objednávky"));
    ActionPotvrdObj = MakeAction(this, "ActionPotvrdObj", QStringLiteral("Dokončení objednávky"),
                                 QStringLiteral("Odeslání + Dokončení objednávky"));
    ActionAddZbozi = MakeAction(this, "ActionAddZbozi", QStringLiteral("Přidej položku do objednávky"),
                                QStringLiteral("Přidá aktuální položku do objednávky"));
    ActionSetEvidovat = MakeAction(this, "ActionSetEvidovat", QStringLiteral("Evidovat ANO/NE"), QString());
    // The caption-as-tooltip fallback from MakeAction is cleared again, so this action shows no
    // tooltip.
    ActionSetEvidovat->setToolTip(QString());
    ActionZrusPol = MakeAction(this, "ActionZrusPol", QStringLiteral("Zrušit"),
                               QStringLiteral("Zruší vybranou položku z objednávky"));
    ActionZrusSarzi = MakeAction(this, "ActionZrusSarzi", QStringLiteral("Zrušit"),
                                 QStringLiteral("Smaže vybranou šarži z objednávky"));
    ActionNajdiPolozku = MakeAction(this, "ActionNajdiPolozku", QStringLiteral("Najdi položku"),
                                    QStringLiteral("Najde položku v seznamu zboží"));
    ActionNahrSelect =
        MakeAction(this, "ActionNahrSelect", QStringLiteral("Použij náhradu"),
                   QStringLiteral("Použij náhradu"), QStringLiteral("Použije náhradu za vzbranou položku"));
    // Not placed in the toolbar or any menu here. MoveBackordersAndSave triggers it directly, and
    // UpdateActions never disables it.
    ActionMoveEvidovane = MakeAction(this, "ActionMoveEvidovane", QString(), QString());

    auto on = [this](QAction *a, void (TObjPanel::*slot)()) {
        // Each slot runs inside Guarded, so an exception becomes a message box and the enabled
        // states are refreshed after every command, whether it failed or not.
        connect(a, &QAction::triggered, this, [this, slot] { Guarded([this, slot] { (this->*slot)(); }); });
    };
    on(CloseOpenObj, &TObjPanel::CloseOpenObjExecute);
    on(ActionSaveObj, &TObjPanel::ActionSaveObjExecute);
    on(ActionZrusCelouObj, &TObjPanel::ActionZrusCelouObjExecute);
    on(ActionImportObj, &TObjPanel::ActionImportObjExecute);
    on(ActionPrehledObj, &TObjPanel::ActionPrehledObjExecute);
    on(ActionTiskObj, &TObjPanel::ActionTiskObjExecute);
    on(ActionObjednej, &TObjPanel::ActionObjednejExecute);
    on(ActionPotvrdObj, &TObjPanel::ActionPotvrdObjExecute);
    on(ActionAddZbozi, &TObjPanel::ActionAddZboziExecute);
    on(ActionSetEvidovat, &TObjPanel::ActionSetEvidovatExecute);
    on(ActionZrusPol, &TObjPanel::ActionZrusPolExecute);
    on(ActionZrusSarzi, &TObjPanel::ActionZrusSarziExecute);
    on(ActionNajdiPolozku, &TObjPanel::ActionNajdiPolozkuExecute);
    on(ActionNahrSelect, &TObjPanel::ActionNahrSelectExecute);
    on(ActionMoveEvidovane, &TObjPanel::ActionMoveEvidovaneExecute);
}

QWidget *TObjPanel::CreateLegend()
{
    auto *legend = new QWidget(this);
    legend->setObjectName(QStringLiteral("PanelLegend"));
    auto *lay = new QVBoxLayout(legend);
    lay->setContentsMargins(4, 2, 4, 2);
    lay->setSpacing(1);
    auto row = [&](QWidget *mark, const QString &text) {
        auto *line = new QHBoxLayout;
        line->addWidget(mark);
        line->addWidget(new QLabel(text, legend));
        line->addStretch();
        lay->addLayout(line);
    };
    // The legend's colours and text styles match the ones the two style hooks use for items and
    // batches.
    row(Square(kLightYellow, legend), QStringLiteral("- Evidováno"));
    row(Square(kLightGreen, legend), QStringLiteral("- Rabat"));
    row(Square(kRed, legend), QStringLiteral("- Zrušeno"));
    auto *bad = new QLabel(QStringLiteral("abc"), legend);
    QPalette p = bad->palette();
    p.setColor(QPalette::WindowText, ColorFromBgr(kFuchsia));
    bad->setPalette(p);
    row(bad, QStringLiteral("- Špatná exspirace"));
    auto *partly = new QLabel(QStringLiteral("abc"), legend);
    QFont f = partly->font();
    f.setBold(true);
    partly->setFont(f);
    p = partly->palette();
    p.setColor(QPalette::WindowText, ColorFromBgr(kBlue));
    partly->setPalette(p);
    row(partly, QStringLiteral("- Částečně vykryto"));
    return legend;
}

void TObjPanel::CreateWidgets()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ToolBarObj = new QToolBar(QStringLiteral("Objednávka"), this);
    ToolBarObj->setObjectName(QStringLiteral("ToolBarObj"));
    ToolBarObj->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The eight order-level commands. The item, batch and add commands live in the popups and in
    // the editor window's menu instead.
    for (QAction *a : {CloseOpenObj, ActionSaveObj, ActionZrusCelouObj, ActionImportObj, ActionPrehledObj,
                       ActionTiskObj, ActionObjednej, ActionPotvrdObj})
        ToolBarObj->addAction(a);
    outer->addWidget(ToolBarObj);

    // Items | batches with the legend.
    SplitterItems = new QSplitter(Qt::Horizontal, this);
    SplitterItems->setObjectName(QStringLiteral("SplitterItems"));
    SplitterItems->setChildrenCollapsible(false);
    RxDBGridObjZbo = new DataGrid(QStringLiteral("RxDBGridObjZbo"), SplitterItems);
    RxDBGridObjZbo->setDataModel(IBQObjZbo);
    RxDBGridObjZbo->setColumns({{QStringLiteral("NAZEV"), 300, true},
                                {QStringLiteral("POCET"), 60, true},
                                {QStringLiteral("POCET_OBJ"), 70, true},
                                {QStringLiteral("POCET_DLUH"), 70, true},
                                {QStringLiteral("D"), 60, true},
                                {QStringLiteral("CENA"), 90, true},
                                {QStringLiteral("CENA_KS"), 100, true}});
    // Check marks come from the calculated field "d", which mirrors EVIDOVAT.
    RxDBGridObjZbo->setCheckMarkField(QStringLiteral("d"));
    RxDBGridObjZbo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RxDBGridObjZbo->setMinimumWidth(80);
    RxDBGridObjZbo->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupItems = new QMenu(this);
    PopupItems->addAction(ActionSetEvidovat);
    PopupItems->addAction(ActionZrusPol);
    PopupItems->addSeparator();
    PopupItems->addAction(ActionNajdiPolozku);
    PopupItems->setDefaultAction(ActionNajdiPolozku);
    PopupItems->addSeparator();
    PopupItems->addAction(ActionNahrSelect);
    connect(RxDBGridObjZbo, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Refreshed before popping up so the items shown as enabled match the row that is current
        // now.
        UpdateActions();
        PopupItems->popup(RxDBGridObjZbo->viewport()->mapToGlobal(at));
    });
    // A double click on an item finds its goods in the goods list through the host.
    connect(RxDBGridObjZbo, &QAbstractItemView::doubleClicked, this, [this] { Execute(ActionNajdiPolozku); });

    auto *batchPanel = new QWidget(SplitterItems);
    // Matches the 50-pixel threshold the editor window requires before it restores a stored
    // batches width.
    batchPanel->setMinimumWidth(50);
    auto *batchLay = new QVBoxLayout(batchPanel);
    batchLay->setContentsMargins(0, 0, 0, 0);
    batchLay->setSpacing(0);
    RxDBGridObjZboReply = new DataGrid(QStringLiteral("RxDBGridObjZboReply"), batchPanel);
    RxDBGridObjZboReply->setDataModel(IBQ_ozr);
    RxDBGridObjZboReply->setColumns({{QStringLiteral("SARZE"), 80, true},
                                     {QStringLiteral("EXPIRACE"), 70, true},
                                     {QStringLiteral("POCET"), 50, true}});
    RxDBGridObjZboReply->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RxDBGridObjZboReply->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupBatches = new QMenu(this);
    PopupBatches->addAction(ActionZrusSarzi);
    connect(RxDBGridObjZboReply, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        UpdateActions();
        PopupBatches->popup(RxDBGridObjZboReply->viewport()->mapToGlobal(at));
    });
    batchLay->addWidget(RxDBGridObjZboReply, 1);
    PanelLegend = CreateLegend();
    batchLay->addWidget(PanelLegend);
    SplitterItems->addWidget(RxDBGridObjZbo);
    SplitterItems->addWidget(batchPanel);
    SplitterItems->setStretchFactor(0, 1);
    SplitterItems->setStretchFactor(1, 0);
    SplitterItems->setSizes({600, 240});
    outer->addWidget(SplitterItems, 1);

    // The bottom strip.
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("PanelObjBottom"));
    auto *lay = new QHBoxLayout(strip);
    lay->setContentsMargins(4, 2, 4, 2);
    DBText1 = new QLabel(strip);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    QFont bold = DBText1->font();
    bold.setBold(true);
    DBText1->setFont(bold);
    DBText1->setMinimumWidth(50);
    lay->addWidget(DBText1);
    lay->addWidget(new QLabel(QStringLiteral("Poznámka:"), strip));
    DBEdit1 = new QLineEdit(strip);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMaxLength(100);
    lay->addWidget(DBEdit1, 1);
    DBCheckBox1 = new QCheckBox(QStringLiteral("Neevidovat u dodavatele"), strip);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setToolTip(QStringLiteral(
        "Evidované položky budou po dokončení objednávky přesunuty do rozpracované objednávky"));
    lay->addWidget(DBCheckBox1);
    lay->addWidget(new QLabel(QStringLiteral("Souhrn"), strip));
    LabelDluh = Counter("LabelDluh", kCounterYellow, QStringLiteral("Počet položek v evidenci"), strip);
    LabelRabat = Counter("LabelRabat", kLime, QStringLiteral("Počet rabatových položek"), strip);
    LabelExpir = Counter("LabelExpir", kFuchsia, QStringLiteral("Počet položek se špatnou exspirací"), strip);
    lay->addWidget(LabelDluh);
    lay->addWidget(LabelRabat);
    lay->addWidget(LabelExpir);
    RxDBGrid2 = new DataGrid(QStringLiteral("RxDBGrid2"), strip);
    RxDBGrid2->setDataModel(IBQR_obj_sum);
    RxDBGrid2->setColumns({{QStringLiteral("TEXT"), 150, true},
                           {QStringLiteral("S_KATALOG"), 90, true},
                           {QStringLiteral("S_NAKUP"), 90, true},
                           {QStringLiteral("S_KATALOG_DPH"), 110, true},
                           {QStringLiteral("S_NAKUP_DPH"), 100, true}});
    RxDBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RxDBGrid2->setMaximumHeight(110);
    lay->addWidget(RxDBGrid2, 2);
    outer->addWidget(strip);

    // Binds the header's ID, note and flag to the strip's widgets. The event filters and
    // editingFinished below post edits when the user leaves a field.
    m_binder = new FieldBinder(IBQR_Obj, this);
    m_binder->bind(DBText1, kId);
    m_binder->bind(DBEdit1, QStringLiteral("POZN"));
    m_binder->bind(DBCheckBox1, QStringLiteral("NEEVIDOVAT"));
    DBEdit1->installEventFilter(this);
    DBCheckBox1->installEventFilter(this);
    connect(DBEdit1, &QLineEdit::editingFinished, this, [this] { Guarded([this] { PostHeader(); }); });

    // The quantity editor, shown in the goods list's bottom bar.
    LabelPocet = new QLabel(QStringLiteral("Počet:"), this);
    RxSpinEditPocet = new QSpinBox(this);
    RxSpinEditPocet->setObjectName(QStringLiteral("RxSpinEditPocet"));
    // The lower bound of 1 means an item can never be added with a quantity of 0 from here.
    RxSpinEditPocet->setRange(1, 9999999);
    RxSpinEditPocet->setValue(1);
    LabelPocet->setBuddy(RxSpinEditPocet);
    RxSpinEditPocet->installEventFilter(this);
    // Hidden here. The editor window moves both widgets into its own bottom bar and shows them
    // there.
    LabelPocet->hide();
    RxSpinEditPocet->hide();
}

bool TObjPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == RxSpinEditPocet) {
        // FocusIn is observed but not consumed. selectAll is queued so it runs after the spin box
        // has handled the focus event.
        if (event->type() == QEvent::FocusIn) {
            // Entering the quantity editor starts from 1, selected.
            RxSpinEditPocet->setValue(1);
            QMetaObject::invokeMethod(RxSpinEditPocet, &QSpinBox::selectAll, Qt::QueuedConnection);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // interpretText turns typed but unconfirmed text into the value before it is read.
                // Focus then returns to the goods grid, and true stops the spin box from seeing
                // the Enter.
                RxSpinEditPocet->interpretText();
                const int kod = m_host.CurrentGoods ? m_host.CurrentGoods() : 0;
                if (kod != 0)
                    Guarded([this, kod] { AddItem(kod, RxSpinEditPocet->value()); });
                if (m_host.FocusGoods)
                    m_host.FocusGoods();
                return true;
            }
        }
    }
    // Leaving the note or the flag posts a pending header edit; the event itself still goes on.
    if (event->type() == QEvent::FocusOut && (watched == DBEdit1 || watched == DBCheckBox1))
        Guarded([this] { PostHeader(); });
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// State

bool TObjPanel::IsOrderOpen() const
{
    // An order counts as open exactly when the header's id parameter is not null. CloseOrder
    // clears it through SetOrderParams(QVariant()).
    return !IBQR_Obj->param(QStringLiteral("id")).isNull();
}

int TObjPanel::OrderId() const
{
    return IsOrderOpen() ? IBQR_Obj->param(QStringLiteral("id")).toInt() : 0;
}

int TObjPanel::OrderElN() const
{
    // Gives 0 with no order or no header row. A positive value blocks closing the editor and, once
    // there are items, cancelling the whole order.
    if (!IsOrderOpen() || IBQR_Obj->isEmpty())
        return 0;
    return IntOf(IBQR_Obj->currentValue(QStringLiteral("EL_N")));
}

void TObjPanel::SetOrderParams(const QVariant &id)
{
    // Only sets parameters; nothing is opened here. Callers open the header themselves, and Reload
    // opens the others.
    IBQR_Obj->setParam(QStringLiteral("id"), id);
    IBQR_obj_sum->setParam(QStringLiteral("id"), id);
    IBQR_obj_sum->setParam(QStringLiteral("ru_id"), m_user.RU_ID);
    IBQR_obj_souhrn->setParam(QStringLiteral("id"), id);
    IBQR_obj_souhrn->setParam(QStringLiteral("expr_dny"), m_user.MIN_EXPIR);
    IBQObjZbo->setParam(QStringLiteral("obj_id"), id);
}

void TObjPanel::CloseOrder()
{
    IBQR_Obj->close();
    IBQR_obj_sum->close();
    IBQR_obj_souhrn->close();
    IBQObjZbo->close();
    // The batches of an order that left the panel are not shown either.
    IBQ_ozr->close();
    IBQ_ozr->setParam(QStringLiteral("id"), QVariant());
    SetOrderParams(QVariant());
    // A closed order no longer waits for a reply, and orderChanged(0) reports that none is open.
    m_waitingForReply = false;
    ReloadCounters();
    emit orderChanged(0);
}

void TObjPanel::ReloadCounters()
{
    QLabel *labels[] = {LabelDluh, LabelRabat, LabelExpir};
    const char *fields[] = {"P_DLUH", "P_RABAT", "P_EXPIR"};
    for (int i = 0; i < 3; ++i) {
        // Reads the counters model's current row as it stands and does not reload it. An empty
        // model clears all three labels.
        if (IBQR_obj_souhrn->isEmpty())
            labels[i]->clear();
        else
            labels[i]->setText(IBQR_obj_souhrn->currentValue(QString::fromLatin1(fields[i])).toString());
    }
}

void TObjPanel::Guarded(const std::function<void()> &work)
{
    // Only exceptions derived from std::exception are caught. UpdateActions runs in both cases.
    try {
        work();
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
    UpdateActions();
}

// ---------------------------------------------------------------------------
// Operations

void TObjPanel::OpenOrder(int id)
{
    // A pending header edit of the previous order is posted before the header is closed and
    // re-pointed. CloseOpenObjExecute then reloads the items, sums and counters. Exceptions reach
    // the caller.
    PostHeader();
    IBQR_Obj->close();
    SetOrderParams(id);
    IBQR_Obj->open();
    CloseOpenObjExecute();
    emit orderChanged(id);
}

void TObjPanel::CreateOrder()
{
    // store::createOrder writes through IBTr and returns the new id. Only the header is opened
    // here; AddItem's Reload calls open the rest.
    const int id = store::createOrder(IBTr, m_user.RU_ID, m_user.NEEVIDOVAT);
    SetOrderParams(id);
    IBQR_Obj->open();
    emit orderChanged(id);
}

void TObjPanel::AddItem(int kodZbo, int pocet)
{
    // Adding the first goods creates the order.
    if (!IsOrderOpen())
        CreateOrder();
    store::addOrderItem(IBTr, kodZbo, pocet, OrderId());
    Reload(IBQObjZbo);
    Reload(IBQR_obj_sum);
    Reload(IBQR_obj_souhrn);
    ReloadCounters();
    // The goods just added become the current item, which also wakes the batch refresher.
    IBQObjZbo->locate(QStringLiteral("KOD_ZBO"), kodZbo);
}

void TObjPanel::EnterQuantity()
{
    // The value and selection are also set here because a spin box that already has focus gets no
    // FocusIn, so the event filter would not reset it.
    RxSpinEditPocet->setFocus(Qt::OtherFocusReason);
    RxSpinEditPocet->setValue(1);
    RxSpinEditPocet->selectAll();
}

void TObjPanel::LocateItem(int kodZbo)
{
    if (!IBQObjZbo->isEmpty())
        IBQObjZbo->locate(QStringLiteral("KOD_ZBO"), kodZbo);
}

void TObjPanel::PostHeader()
{
    // Posts only a header that is being edited, so calling this when nothing is pending does
    // nothing.
    if (IBQR_Obj->isEditing())
        IBQR_Obj->post();
}

void TObjPanel::QueueSendOrder(bool withCommunication)
{
    // Nothing is queued when the order has no changes to send. Only the communicating variant
    // waits for a reply, starts a transfer and a run, or warns about an unchanged order; the
    // silent variant is used when finishing the order.
    m_waitingForReply = false;
    const int id = OrderId();
    if (store::orderHasChangesToSend(IBTr, id)) {
        m_queue.Add(rmOdeslaniObjednavky.ID, KindRequestParams(rmOdeslaniObjednavky, {}, id),
                    RmesgText(rmOdeslaniObjednavky, id));
        if (withCommunication) {
            m_waitingForReply = true;
            if (m_host.Transfer)
                m_host.Transfer();
            if (m_host.StartRun)
                m_host.StartRun();
        }
    } else if (withCommunication) {
        ShowWarning(this, QStringLiteral("V aktuální objednávce nebyly provedeny žádné změny."));
    }
}

bool TObjPanel::CloseQuery()
{
    if (!IsOrderOpen())
        return true;
    int elN = 0;
    try {
        // The supplier's number as it stands now (a run may have set it).
        if (IBQR_Obj->isOpen() && !IBQR_Obj->isEditing())
            IBQR_Obj->refreshCurrent();
        elN = OrderElN();
    } catch (const std::exception &e) {
        ShowException(this, e);
        return false;
    }
    // A positive EL_N refuses closing; otherwise the user decides.
    if (elN > 0) {
        ShowWarning(this, QStringLiteral(
                              "Nelze uzavřít nedokončenou objednávku.\rObjednávku uložte nebo dokončete."));
        return false;
    }
    return AskYesNo(this,
                    QStringLiteral("Máte rozpracovanou objednávku. Objednávka bude uložena. Pokračovat?"));
}

void TObjPanel::Shutdown()
{
    // Runs once. Disconnecting first stops aboutToBlock from calling UpdateActions, and the
    // refresher is stopped before the models it reads are closed.
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        disconnect(dispatcher, nullptr, this, nullptr);
    Refresher->Stop();
    IBQObjZbo->close();
    IBQ_ozr->close();
    IBQR_Obj->close();
    IBQR_obj_sum->close();
    IBQR_obj_souhrn->close();
}

// ---------------------------------------------------------------------------
// Commands

void TObjPanel::UpdateActions()
{
    // The import file's existence is checked on every call. ZrusPol needs a positive POCET, and
    // ZrusSarzi skips bonus and cancelled batches. Example for NahrSelect: POCET 10, POCET_OBJ 6,
    // POCET_DLUH 2 gives 4 < 10, so it is enabled; POCET_OBJ 12 and DLUH 2 gives 10, so it is not.
    if (m_shutDown)
        return;
    const bool open = IsOrderOpen();
    const bool items = !IBQObjZbo->isEmpty();
    const bool batches = !IBQ_ozr->isEmpty();
    CloseOpenObj->setEnabled(true);
    ActionSaveObj->setEnabled(open);
    ActionZrusCelouObj->setEnabled(open && (!items || OrderElN() == 0));
    ActionImportObj->setEnabled(store::importFileExists(m_importPath));
    ActionPrehledObj->setEnabled(open && items);
    ActionTiskObj->setEnabled(open && items);
    ActionObjednej->setEnabled(open);
    ActionPotvrdObj->setEnabled(open);
    ActionAddZbozi->setEnabled(m_host.CurrentGoods && m_host.CurrentGoods() != 0);
    ActionSetEvidovat->setEnabled(items);
    ActionZrusPol->setEnabled(items && IntOf(IBQObjZbo->currentValue(QStringLiteral("POCET"))) > 0);
    ActionZrusSarzi->setEnabled(batches && IntOf(IBQ_ozr->currentValue(QStringLiteral("RABAT"))) == 0 &&
                                IntOf(IBQ_ozr->currentValue(QStringLiteral("ZRUSIT"))) == 0);
    ActionNajdiPolozku->setEnabled(items);
    ActionNahrSelect->setEnabled(items &&
                                 IntOf(IBQObjZbo->currentValue(QStringLiteral("POCET_OBJ"))) -
                                         IntOf(IBQObjZbo->currentValue(QStringLiteral("POCET_DLUH"))) <
                                     IntOf(IBQObjZbo->currentValue(QStringLiteral("POCET"))));
}

bool TObjPanel::Execute(QAction *action)
{
    // The enabled states are recomputed first so a stale state is not used. The return value says
    // whether the action actually ran.
    UpdateActions();
    if (!action->isEnabled())
        return false;
    action->trigger();
    return true;
}

void TObjPanel::CloseOpenObjExecute()
{
    // Reloads every order model, then asks the refresher to re-query the batches at once instead
    // of waiting for a trigger.
    if (!IsOrderOpen())
        return;
    Reload(IBQObjZbo);
    Reload(IBQR_Obj);
    Reload(IBQR_obj_sum);
    Reload(IBQR_obj_souhrn);
    ReloadCounters();
    Refresher->RefreshNow();
}

void TObjPanel::ActionSaveObjExecute()
{
    // Posted edits are already committed (see afterPost). Saving posts what is pending and takes
    // the order out of the panel.
    PostHeader();
    CloseOrder();
}

void TObjPanel::ActionZrusCelouObjExecute()
{
    if (!AskYesNo(this, QStringLiteral("Chcete zrušit celou objednávku?")))
        return;
    // true takes the order out of the panel; false keeps it and reloads it to show its current
    // state.
    if (store::cancelWholeOrder(IBTr, OrderId()))
        CloseOrder();
    else
        CloseOpenObjExecute();
}

void TObjPanel::ActionImportObjExecute()
{
    PostHeader();
    const store::ImportResult r = store::importOrderFile(IBTr, m_importPath, OrderId(), m_user);
    if (r.added > 0) {
        // When the import used another order than the open one, the panel switches to r.orderId
        // before reloading. The result message is shown whether or not anything was added.
        if (r.orderId != OrderId()) {
            IBQR_Obj->close();
            SetOrderParams(r.orderId);
            IBQR_Obj->open();
            emit orderChanged(r.orderId);
        }
        Reload(IBQObjZbo);
        Reload(IBQR_obj_sum);
        Reload(IBQR_obj_souhrn);
        ReloadCounters();
        IBQObjZbo->locate(QStringLiteral("KOD_ZBO"), r.lastGoods);
    }
    if (r.kind == store::ImportResult::Kind::Error)
        ShowError(this, r.message);
    else
        ShowInfo(this, r.message);
}

void TObjPanel::ActionPrehledObjExecute()
{
    const int id = OrderId();
    // The order number is passed along with the overview's title.
    if (m_host.ShowOrderView)
        m_host.ShowOrderView(id, QStringLiteral("Přehled položek objednávky č.%1").arg(id));
}

void TObjPanel::ActionTiskObjExecute()
{
    if (m_host.PrintOrder)
        m_host.PrintOrder(OrderId());
}

void TObjPanel::ActionObjednejExecute()
{
    // A pending header edit is posted so it is part of what is checked for changes and sent.
    PostHeader();
    QueueSendOrder(true);
}

void TObjPanel::ActionPotvrdObjExecute()
{
    if (!IsOrderOpen())
        return;
    PostHeader();
    // The send request, if there are changes, is queued without waiting or warning, and the
    // confirmation request is queued after it.
    QueueSendOrder(false);
    const int id = OrderId();
    m_queue.Add(rmPotvrzeniObjednavky.ID, KindRequestParams(rmPotvrzeniObjednavky, {}, id),
                RmesgText(rmPotvrzeniObjednavky, id));
    if (m_host.OrderedItemsUpdate)
        m_host.OrderedItemsUpdate();
    if (m_host.StartRun)
        m_host.StartRun();
}

void TObjPanel::ActionAddZboziExecute()
{
    // The same add as Enter in the quantity editor, except that focus is not moved back to the
    // goods.
    const int kod = m_host.CurrentGoods ? m_host.CurrentGoods() : 0;
    if (kod != 0)
        AddItem(kod, RxSpinEditPocet->value());
}

void TObjPanel::ActionSetEvidovatExecute()
{
    const int evidovat = IntOf(IBQObjZbo->currentValue(QStringLiteral("EVIDOVAT")));
    // Flips between 1 and 0; null or any value other than 1 becomes 1. The post is committed
    // through afterPost.
    IBQObjZbo->setValue(QStringLiteral("EVIDOVAT"), evidovat == 1 ? 0 : 1);
    IBQObjZbo->post();
}

void TObjPanel::ActionZrusPolExecute()
{
    // An item the supplier already confirmed is kept with POCET 0, which shows it red unless it
    // has a bonus. An unconfirmed item is deleted. In both cases the sums and counters are
    // reloaded.
    if (IntOf(IBQObjZbo->currentValue(QStringLiteral("POCET_OBJ"))) != 0) {
        IBQObjZbo->setValue(QStringLiteral("POCET"), 0);
        IBQObjZbo->post();
    } else {
        IBQObjZbo->remove();
    }
    Reload(IBQR_obj_sum);
    Reload(IBQR_obj_souhrn);
    ReloadCounters();
}

void TObjPanel::ActionZrusSarziExecute()
{
    const QVariant expirace = IBQ_ozr->currentValue(QStringLiteral("EXPIRACE"));
    // A null expiry is passed as an invalid QDateTime. Afterwards the batches are re-queried and
    // the current item is refreshed, since its counts may have changed.
    store::cancelOrderBatch(IBTr, IBQ_ozr->currentValue(QStringLiteral("SARZE")).toString(),
                            expirace.isNull() ? QDateTime() : expirace.toDateTime(),
                            IntOf(IBQ_ozr->currentValue(QStringLiteral("DLUH"))),
                            IBQ_ozr->currentValue(QStringLiteral("OBJ_ZBO_ID")).toInt());
    IBQ_ozr->reopen();
    IBQObjZbo->refreshCurrent();
}

void TObjPanel::ActionNajdiPolozkuExecute()
{
    if (m_host.FindGoods)
        m_host.FindGoods(IBQObjZbo->currentValue(QStringLiteral("KOD_ZBO")).toInt());
}

void TObjPanel::ActionNahrSelectExecute()
{
    if (!m_host.ChooseSubstitute)
        return;
    // The substitute chooser opens 20 pixels left of and 80 above the cursor. A true result
    // reopens the items, sums and counters.
    const QPoint at = QCursor::pos() - QPoint(20, 80);
    if (m_host.ChooseSubstitute(IBQObjZbo->currentValue(kId).toInt(), at)) {
        IBQObjZbo->reopen();
        Reload(IBQR_obj_sum);
        Reload(IBQR_obj_souhrn);
        ReloadCounters();
    }
}

void TObjPanel::MoveBackordersAndSave()
{
    // Triggered directly, not through Execute. The save then runs only if the save action is
    // enabled.
    ActionMoveEvidovane->trigger();
    Execute(ActionSaveObj);
}

void TObjPanel::ActionMoveEvidovaneExecute()
{
    // The backorders are moved from the order whose ID is in the current header row; with no
    // header row nothing happens.
    if (!IBQR_Obj->isEmpty())
        store::moveBackordersToNewOrder(IBTr, IBQR_Obj->currentValue(kId).toInt());
}
