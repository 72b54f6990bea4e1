#include "orders/f_objzbozi.h"

#include "core/settings.h"
#include "sync/session.h"
#include "widgets/mdi.h"
#include "widgets/messages.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QSplitter>
#include <QVBoxLayout>

namespace
{
const QString kClass = QStringLiteral("TFObjZbozi");
} // namespace

TFObjZbozi::TFObjZbozi(Session &session, TObjPanel::Host host, QWidget *parent) : QWidget(parent)
{
    setObjectName(kClass);
    setWindowTitle(QStringLiteral("Objednávání"));
    setProperty("helpContext", HelpContext);
    setAttribute(Qt::WA_DeleteOnClose);

    GoodsArea = new QWidget(this);
    GoodsArea->setObjectName(QStringLiteral("GoodsArea"));
    GoodsArea->setMinimumHeight(200);
    PanelObj = new TObjPanel(session.database(), session.UserInfo, session.Akce, std::move(host), this);
    PanelObj->setMinimumHeight(100);

    // Goods above, the order below; neither part below its least height.
    SplitterObj = new QSplitter(Qt::Vertical, this);
    SplitterObj->setObjectName(QStringLiteral("SplitterObj"));
    SplitterObj->setChildrenCollapsible(false);
    SplitterObj->addWidget(GoodsArea);
    SplitterObj->addWidget(PanelObj);
    SplitterObj->setStretchFactor(0, 1);
    SplitterObj->setStretchFactor(1, 0);
    SplitterObj->setSizes({400, 260});
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(SplitterObj);
    resize(900, 680);
    RestorePlacement();
}

TFObjZbozi::~TFObjZbozi()
{
    PanelObj->Shutdown();
}

void TFObjZbozi::CloseOpen()
{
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
    if (!PanelObj->CloseQuery()) {
        event->ignore();
        return;
    }
    try {
        PanelObj->PostHeader();
    } catch (const std::exception &) {
        // The note that cannot be stored is dropped with the window; the order itself is committed.
    }
    SavePlacement();
    event->accept();
}

void TFObjZbozi::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Asked once the window is on the screen, as the window's own first step.
    QMetaObject::invokeMethod(
        this,
        [this] {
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
    auto settings = UserSettings();
    settings->beginGroup(kClass);
    const int panelHeight = settings->value(QStringLiteral("PanelObjHeight"), 0).toInt();
    const int batchesWidth = settings->value(QStringLiteral("PanelBatchesWidth"), 0).toInt();
    settings->endGroup();
    if (panelHeight >= 100)
        SplitterObj->setSizes({qMax(200, height() - panelHeight), panelHeight});
    if (batchesWidth >= 50)
        PanelObj->SplitterItems->setSizes(
            {qMax(80, PanelObj->SplitterItems->width() - batchesWidth), batchesWidth});
}

void TFObjZbozi::SavePlacement() const
{
    auto settings = UserSettings();
    settings->beginGroup(kClass);
    settings->setValue(QStringLiteral("PanelObjHeight"), SplitterObj->sizes().value(1));
    settings->setValue(QStringLiteral("PanelBatchesWidth"), PanelObj->SplitterItems->sizes().value(1));
    settings->endGroup();
}
