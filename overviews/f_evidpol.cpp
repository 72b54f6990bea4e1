/*
 * Lists the ordered items for one remote account in a grid, with record navigation and a refresh
 * command on a tool bar. A legend explains the row colours. The query is opened at construction
 * and again each time the window's MDI subwindow becomes active. Window placement is restored on
 * the first show, and it is saved with the grid layout on close.
 */
#include "overviews/f_evidpol.h"

#include "models/querymodel.h"
#include "overviews/overviewtools.h"
#include "store/ordereditems.h"
#include "store/transaction.h"
#include "widgets/datagrid.h"
#include "widgets/datasetactions.h"
#include "widgets/mdi.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// This key is used both for the saved grid layout and for the window placement.
const QString kClass = QStringLiteral("TFEvidPol");
constexpr int kYellow = 0x00FFFF; // blue-green-red
constexpr int kTeal = 0x808000;
} // namespace

TFEvidPol::TFEvidPol(fb::Database &db, int ruId, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FEvidPol"));
    setWindowTitle(QStringLiteral("Nevydané položky"));
    setProperty("helpContext", HelpContext);

    IBTransaction = std::make_unique<store::Transaction>(db);
    IBQEvidPol = new QueryModel(IBTransaction->native(), this);
    IBQEvidPol->setObjectName(QStringLiteral("IBQEvidPol"));
    IBQEvidPol->setSql(store::orderedItemsSql());
    // The account id is bound to the query's "idur" parameter, and rows are identified by ID.
    IBQEvidPol->setParam(QStringLiteral("idur"), ruId);
    IBQEvidPol->setKeyField(QStringLiteral("ID"));
    const QList<std::pair<const char *, const char *>> labels = {
        {"NAZEV", "Položka"}, {"POCET", "Počet"},        {"EL_N", "č.EL"},
        {"SARZE", "Šarže"},   {"EXPIRACE", "Exspirace"}, {"DATUM_OBJ", "Datum obj."}};
    for (const auto &[field, label] : labels)
        IBQEvidPol->setFieldLabel(QString::fromLatin1(field), QString::fromUtf8(label));
    // The order date keeps its time, but the expiry date shows only the day.
    overviews::SetDateFields(*IBQEvidPol, {QStringLiteral("DATUM_OBJ")}, QStringLiteral("dd.MM.yyyy hh:mm"));
    overviews::SetDateFields(*IBQEvidPol, {QStringLiteral("EXPIRACE")}, QStringLiteral("dd.MM.yyyy"));
    // The hook checks DLUH before RABAT, so a row with both keeps the DLUH background but takes
    // the RABAT text colour. When DLUH is 1, the text colour is 0xFFFFFF minus the background,
    // which inverts each byte channel.
    IBQEvidPol->setCellStyleHook([](const QueryModel &m, int row, int, bool, CellStyle &s) {
        if (m.value(row, QStringLiteral("DLUH")).toInt() == 1) {
            s.background = ColorFromBgr(kYellow);
            s.foreground = ColorFromBgr(0xFFFFFF - kYellow);
        }
        if (m.value(row, QStringLiteral("RABAT")).toInt() == 1)
            s.foreground = ColorFromBgr(kTeal);
    });

    Actions = new DataSetActions(this);
    Actions->setFallbackTarget(IBQEvidPol);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar->setWindowTitle(QStringLiteral("Objednané položky"));
    for (QAction *a :
         {Actions->DataSetFirst1, Actions->DataSetPrior1, Actions->DataSetNext2, Actions->DataSetLast1})
        ToolBar->addAction(a);
    ActionRefresh = new QAction(QStringLiteral("Refreš"), this);
    ActionRefresh->setToolTip(QStringLiteral("Refreš"));
    connect(ActionRefresh, &QAction::triggered, this, &TFEvidPol::Refresh);
    ToolBar->addAction(ActionRefresh);
    // The bar shows icons only, but the refresh button is switched to text, because its action was
    // given text and no icon.
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (auto *button = ToolBar->widgetForAction(ActionRefresh))
        if (auto *tool = qobject_cast<QToolButton *>(button))
            tool->setToolButtonStyle(Qt::ToolButtonTextOnly);

    RxDBGridObjZbo = new DataGrid(QStringLiteral("RxDBGridObjZbo"), this);
    RxDBGridObjZbo->setDataModel(IBQEvidPol);
    RxDBGridObjZbo->setColumns({{QStringLiteral("NAZEV"), 300, true},
                                {QStringLiteral("POCET"), 60, true},
                                {QStringLiteral("EL_N"), 70, true},
                                {QStringLiteral("SARZE"), 80, true},
                                {QStringLiteral("EXPIRACE"), 80, true},
                                {QStringLiteral("DATUM_OBJ"), 110, true}});
    // The saved layout is restored after the default columns are set, so it overrides them.
    RxDBGridObjZbo->restoreLayout(kClass);

    // The legend.
    auto *backorder = new QLabel(QStringLiteral("    "), this);
    backorder->setAutoFillBackground(true);
    backorder->setStyleSheet(QStringLiteral("background-color: %1;").arg(ColorFromBgr(kYellow).name()));
    auto *bonus = new QLabel(QStringLiteral("abc"), this);
    bonus->setStyleSheet(QStringLiteral("color: %1;").arg(ColorFromBgr(kTeal).name()));
    auto *legend = new QHBoxLayout;
    legend->addStretch(1);
    legend->addWidget(backorder);
    legend->addWidget(new QLabel(QStringLiteral("- V evidenci"), this));
    legend->addSpacing(12);
    legend->addWidget(bonus);
    legend->addWidget(new QLabel(QStringLiteral("- Rabat"), this));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar);
    layout->addWidget(RxDBGridObjZbo, 1);
    layout->addLayout(legend);

    // The first load happens here. Later loads come from the tool bar and from window activation.
    Refresh();
}

TFEvidPol::~TFEvidPol()
{
    // The model is deleted in the destructor body. That runs before the IBTransaction member is
    // destroyed, so the model never outlives the transaction whose native handle it was built on.
    delete IBQEvidPol;
    IBQEvidPol = nullptr;
}

void TFEvidPol::Refresh()
{
    overviews::ReopenShowingError(this, *IBQEvidPol);
}

void TFEvidPol::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag limits the restore and the connection to the first show, so repeated shows neither
    // move the window nor connect the activation handler again.
    if (m_placed)
        return;
    m_placed = true;
    overviews::RestorePlacement(this, kClass);
    if (QMdiSubWindow *sub = MdiSubWindowOf(this))
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Refresh runs only when the window goes from inactive to active, not on other
                    // state changes.
                    if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                        Refresh();
                });
}

void TFEvidPol::closeEvent(QCloseEvent *event)
{
    // Placement and grid layout are both saved under the class key that showEvent and the
    // constructor read back.
    overviews::SavePlacement(this, kClass);
    RxDBGridObjZbo->saveLayout(kClass);
    IBQEvidPol->close();
    QWidget::closeEvent(event);
}
