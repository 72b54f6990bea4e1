/*
 * Builds the order editor window on top of the goods list window. It puts an order panel below the
 * goods grid in a vertical splitter and fills the panel's host callbacks with this window's own
 * functions, so the panel can read the current goods, find goods, focus the grid, choose a
 * substitute and show the order overview. The base class's grid events are passed on to the panel:
 * a double click adds the goods, Enter opens the quantity editor, and a new goods row moves the
 * panel's items to the same goods. Closing needs the panel's consent and a posted header. The
 * splitter sizes are saved to the user settings under kClass and restored in the constructor.
 */
#include "orders/f_objzbozi.h"

#include "core/settings.h"
#include "models/querymodel.h"
#include "orders/dlg_nahrselect.h"
#include "orders/f_objednavka.h"
#include "sync/session.h"
#include "widgets/datagrid.h"
#include "widgets/mdi.h"
#include "widgets/messages.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace
{
const QString kClass = QStringLiteral("TFObjZbozi");
const QString kKod = QStringLiteral("KOD_ZBO");
} // namespace

TFObjZbozi::TFObjZbozi(Session &session, TObjPanel::Host host, QWidget *parent)
    : TFZbozi(session, kClass, parent)
{
    setObjectName(kClass);
    setWindowTitle(QStringLiteral("Objednávání"));
    setProperty("helpContext", HelpContext);

    // The host is filled in before it is moved into the panel. These lambdas capture this, and the
    // panel is this window's child, so the panel does not outlive the window whose functions it
    // calls.
    host.CurrentGoods = [this] { return CurrentGoods(); };
    host.FindGoods = [this](int kod) { FindGoods(kod); };
    host.FocusGoods = [this] { DBGrid1->setFocus(Qt::OtherFocusReason); };
    fb::Database *db = &session.database();
    host.ChooseSubstitute = [this, db](int itemId, const QPoint &at) {
        return SelectSubstitute(this, *db, itemId, &at);
    };
    host.ShowOrderView = [this, db](int orderId, const QString &) { ShowOrderView(this, *db, orderId); };
    PanelObj = new TObjPanel(session.database(), session.UserInfo, session.Akce, std::move(host), this);
    PanelObj->setMinimumHeight(100);

    // Goods above, the order below; neither part below its least height.
    MainLayout->removeWidget(PanelGoods);
    // The goods list is taken out of the base layout before the splitter adopts it. This minimum
    // height, together with setChildrenCollapsible(false), keeps the goods part at 200 pixels or
    // more whenever the splitter is resized.
    PanelGoods->setMinimumHeight(200);
    SplitterObj = new QSplitter(Qt::Vertical, this);
    SplitterObj->setObjectName(QStringLiteral("SplitterObj"));
    SplitterObj->setChildrenCollapsible(false);
    SplitterObj->addWidget(PanelGoods);
    SplitterObj->addWidget(PanelObj);
    SplitterObj->setStretchFactor(0, 1);
    SplitterObj->setStretchFactor(1, 0);
    SplitterObj->setSizes({400, 260});
    MainLayout->addWidget(SplitterObj, 1);

    // The quantity editor in the goods list's bottom bar.
    BottomLayout->insertWidget(2, PanelObj->LabelPocet);
    BottomLayout->insertWidget(3, PanelObj->RxSpinEditPocet);
    // The panel creates both widgets hidden. They become visible only here, at positions 2 and 3
    // of the base's bottom bar.
    PanelObj->LabelPocet->show();
    PanelObj->RxSpinEditPocet->show();

    PopupMenu->addSeparator();
    PopupMenu->addAction(PanelObj->ActionAddZbozi);
    PopupMenu->setDefaultAction(PanelObj->ActionAddZbozi);
    RestorePlacement();
}

TFObjZbozi::~TFObjZbozi()
{
    // Stops the panel's refresher and closes its queries before the base class and the child
    // widgets are destroyed. The panel's own destructor calls Shutdown again, and that second call
    // does nothing.
    PanelObj->Shutdown();
}

int TFObjZbozi::CurrentGoods() const
{
    if (!IBQ_zbozi || IBQ_zbozi->isEmpty())
        return 0;
    return IBQ_zbozi->currentValue(kKod).toInt();
}

void TFObjZbozi::OpenOrder(int id)
{
    try {
        PanelObj->OpenOrder(id);
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
    PanelObj->UpdateActions();
}

bool TFObjZbozi::FindGoods(int kodZbo)
{
    if (!IBQ_zbozi->locate(kKod, kodZbo))
        return false;
    const QModelIndex at = DBGrid1->model()->index(IBQ_zbozi->currentRow(), 0);
    DBGrid1->scrollTo(at, QAbstractItemView::PositionAtCenter);
    DBGrid1->setFocus(Qt::OtherFocusReason);
    return true;
}

void TFObjZbozi::GoodsGridDoubleClick()
{
    PanelObj->Execute(PanelObj->ActionAddZbozi);
}

bool TFObjZbozi::GoodsGridKeyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    PanelObj->EnterQuantity();
    return true;
}

void TFObjZbozi::GoodsRowChanged(int row)
{
    // A row of -1 means no current row. PanelObj stays null until the constructor has created it,
    // so row changes reported before then are ignored.
    if (PanelObj && row >= 0)
        PanelObj->LocateItem(IBQ_zbozi->value(row, kKod).toInt());
}

void TFObjZbozi::CloseOpenObj()
{
    PanelObj->Execute(PanelObj->CloseOpenObj);
}

void TFObjZbozi::BringToFront()
{
    if (QMdiSubWindow *sub = MdiSubWindowOf(this)) {
        if (sub->isMinimized())
            sub->showNormal();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        raise();
        activateWindow();
    }
}

void TFObjZbozi::MoveBackordersAndSave()
{
    PanelObj->MoveBackordersAndSave();
}

void TFObjZbozi::closeEvent(QCloseEvent *event)
{
    // The base's close handling runs only when the panel agrees and the header posts. A refused
    // query or a failed post keeps the window open, and the exception is shown to the user.
    if (!PanelObj->CloseQuery()) {
        event->ignore();
        return;
    }
    try {
        PanelObj->PostHeader();
    } catch (const std::exception &e) {
        ShowException(this, e);
        event->ignore();
        return;
    }
    TFZbozi::closeEvent(event);
}

void TFObjZbozi::showEvent(QShowEvent *event)
{
    TFZbozi::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Asked once the window is on the screen, as the window's own first step.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Queued, so the question comes only after this show event has returned and the window
            // is on screen. UpdateActions first re-checks whether the import file exists, which
            // decides whether to ask at all.
            PanelObj->UpdateActions();
            if (PanelObj->ActionImportObj->isEnabled() &&
                AskYesNo(this, QStringLiteral("Je připraven soubor s importem objednávky, přejete si provést "
                                              "načtení této objednávky?")))
                PanelObj->Execute(PanelObj->ActionImportObj);
        },
        Qt::QueuedConnection);
}

void TFObjZbozi::RestorePlacement()
{
    // Stored values below 100 for the panel height, or below 50 for the batches width, are
    // ignored, and so is the default 0 used when nothing is stored. Example: a splitter height of
    // 700 with a stored 300 gives {400, 300}. A stored 600 gives {200, 600}, because the goods
    // part never drops below 200.
    auto settings = UserSettings();
    settings->beginGroup(kClass);
    const int panelHeight = settings->value(QStringLiteral("PanelObjHeight"), 0).toInt();
    const int batchesWidth = settings->value(QStringLiteral("PanelBatchesWidth"), 0).toInt();
    settings->endGroup();
    if (panelHeight >= 100)
        SplitterObj->setSizes({qMax(200, SplitterObj->height() - panelHeight), panelHeight});
    if (batchesWidth >= 50)
        PanelObj->SplitterItems->setSizes(
            {qMax(80, PanelObj->SplitterItems->width() - batchesWidth), batchesWidth});
}

void TFObjZbozi::SaveState()
{
    TFZbozi::SaveState();
    auto settings = UserSettings();
    settings->beginGroup(kClass);
    settings->setValue(QStringLiteral("PanelObjHeight"), SplitterObj->sizes().value(1));
    settings->setValue(QStringLiteral("PanelBatchesWidth"), PanelObj->SplitterItems->sizes().value(1));
    settings->endGroup();
}
