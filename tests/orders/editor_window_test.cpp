// The order editor in the main window, with the update window running against
// the supplier simulator: "Nová objednávka" opens the single editor, sending
// starts the run and the reply brings the editor forward, the program and the
// editor refuse to close while the order is at the supplier, and finishing
// releases the order.
#include "models/querymodel.h"
#include "orders/f_objzbozi.h"
#include "shell/f_akt.h"
#include "shell/windows.h"
#include "store/orderimport.h"
#include "tests/orders/importtable.h"
#include "tests/shell/shelltest.h"
#include "tools/supplier-sim/simulator.h"
#include "widgets/datagrid.h"
#include "widgets/mdi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>

using shelltest::ShellDb;

namespace
{

const QByteArray kToken = "ORBELIN-ORDER-1";

// Lets the events run until cond holds (false when it does not within the
// limit); closed windows go with their deferred deletion when asked.
bool waitFor(const std::function<bool()> &cond, int limitMs = 120000, bool deletions = false)
{
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (deletions)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

class EditorWindow : public ShellDb
{
protected:
    // An order at the supplier: neither the editor nor the program closes,
    // each saying why.
    void expectEditorAndProgramHeld(QMdiSubWindow *editorSub)
    {
        boxes.messages.clear();
        EXPECT_FALSE(editorSub->close());
        EXPECT_EQ(boxes.textsOf(MessageKind::Warning),
                  QStringList{QStringLiteral(
                      "Nelze uzavřít nedokončenou objednávku.\rObjednávku uložte nebo dokončete.")});
        boxes.messages.clear();
        EXPECT_FALSE(form->close());
        EXPECT_EQ(
            boxes.textsOf(MessageKind::Warning),
            QStringList{QStringLiteral("Existuje objednávka, která je ve fázi rozpracovanosti u dodavatele.\r"
                                       "Je potřeba ji dokončit.")});
    }
    void SetUp() override
    {
        ShellDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SimConfig config;
        config.token = kToken;
        SimAccount account;
        account.id = 1;
        account.login = QStringLiteral("obchod");
        account.password = QStringLiteral("heslo");
        account.userName = QStringLiteral("Obchod U Lípy");
        config.accounts << account;
        config.json.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("goods"), 120}});
        sim = std::make_unique<SupplierSimulator>(config);
        sim->Start();
        QFile ini(root + QStringLiteral("/bin/orbelin-desk.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append | QIODevice::Text));
        ini.write("ServerToken=" + kToken + "\n");
    }
    void TearDown() override
    {
        form.reset();
        if (sim)
            sim->Stop();
        ShellDb::TearDown();
    }
    // Logged in as "jan" on a catalogue fetched from the simulator.
    void ready()
    {
        startReady();
        sql({QStringLiteral(
                 "update user_remote set login='obchod', heslo='heslo', remote_server='127.0.0.1', "
                 "remote_port=%1 where id=1")
                 .arg(sim->Port())});
        form->show();
        login(QStringLiteral("jan"), QStringLiteral("tajne"));
        ASSERT_TRUE(form->session().UserInfo.Logged);
        form->ExecuteCommand(QStringLiteral("ActionBase"));
        ASSERT_TRUE(runAndWait());
    }
    // Starts the update window's run (unless one is going) and waits for its end.
    bool runAndWait(bool start = true)
    {
        TFAkt *akt = form->AktForm();
        if (!akt)
            return false;
        bool ended = false;
        const QMetaObject::Connection c =
            QObject::connect(akt, &TFAkt::RunFinished, akt, [&ended] { ended = true; });
        if (start)
            akt->ToolButtonRunClick();
        const bool ok = waitFor([&] { return ended || !akt->Busy(); });
        QObject::disconnect(c);
        return ok && akt->LastResult().ok();
    }
    TFObjZbozi *editor() const { return qobject_cast<TFObjZbozi *>(form->ObjZboziWindow.data()); }
    int goodsInStock()
    {
        return queryInt(QStringLiteral(
            "select first 1 KOD_ZBO from ZBOZI where AKTIVA=1 and SKLADEM=1 and VOLNE>=1 order by KOD_ZBO"));
    }

    std::unique_ptr<SupplierSimulator> sim;
};

TEST_P(EditorWindow, NewOrderOpensTheSingleEditor)
{
    ready();
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("OpenObjZbo")));
    TFObjZbozi *e = editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Objednávání"));
    EXPECT_EQ(e->property("helpContext").toInt(), 321);
    EXPECT_EQ(form->OrderEditor(), static_cast<OrderEditorHooks *>(e));
    EXPECT_FALSE(e->PanelObj->IsOrderOpen()) << "a new editor has no order";
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("OpenObjZbo")));
    EXPECT_EQ(editor(), e) << "one editor";
    int editors = 0;
    for (QMdiSubWindow *sub : form->MdiArea()->subWindowList())
        editors += qobject_cast<TFObjZbozi *>(sub->widget()) ? 1 : 0;
    EXPECT_EQ(editors, 1);

    // "Odeslání všech objednávek" while the editor is open only says so.
    boxes.messages.clear();
    form->ExecuteCommand(QStringLiteral("ActionSendAllObj"));
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Je potřeba uzavřít okno s rozpracovanou objednávkou!")});

    // With an unfinished order the command asks first; No opens the editor.
    e->AddItem(goodsInStock(), 2);
    MdiSubWindowOf(e)->close();
    ASSERT_TRUE(waitFor([&] { return form->ObjZboziWindow.isNull(); }, 120000, true));
    EXPECT_EQ(form->OrderEditor(), nullptr);
    boxes.messages.clear();
    boxes.yesNo = {false};
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("OpenObjZbo")));
    ASSERT_EQ(boxes.textsOf(MessageKind::Confirmation).size(), 1);
    EXPECT_TRUE(
        boxes.textsOf(MessageKind::Confirmation).first().startsWith(QStringLiteral("Existuje rozpracovaná")));
    ASSERT_NE(editor(), nullptr);
    EXPECT_FALSE(editor()->PanelObj->IsOrderOpen());

    // The overview's edit opens the chosen order in the open editor.
    const int order = queryInt(QStringLiteral("select max(ID) from OBJEDNAVKA"));
    TFObjZbozi *before = editor();
    OpenOrderInEditor(*form, order);
    EXPECT_EQ(editor(), before) << "the open editor";
    EXPECT_EQ(editor()->PanelObj->OrderId(), order);
    EXPECT_EQ(editor()->PanelObj->IBQObjZbo->rowCount(), 1);
}

TEST_P(EditorWindow, TheGoodsListAddsToTheOrderByDoubleClickAndEnter)
{
    ready();
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("OpenObjZbo")));
    TFObjZbozi *e = editor();
    ASSERT_NE(e, nullptr);
    TObjPanel *p = e->PanelObj;
    ASSERT_FALSE(e->IBQ_zbozi->isEmpty()) << "the fetched catalogue is listed";
    e->IBQ_zbozi->fetchAll();
    ASSERT_GE(e->IBQ_zbozi->rowCount(), 3);
    const int first = e->IBQ_zbozi->value(0, QStringLiteral("KOD_ZBO")).toInt();
    const int second = e->IBQ_zbozi->value(2, QStringLiteral("KOD_ZBO")).toInt();
    EXPECT_TRUE(p->RxSpinEditPocet->isVisible()) << "the quantity editor sits in the goods list's bottom bar";
    EXPECT_TRUE(e->PopupMenu->actions().contains(p->ActionAddZbozi));
    EXPECT_EQ(e->PopupMenu->defaultAction(), p->ActionAddZbozi);

    // A double click adds the current goods with the quantity editor's value, no detail.
    e->IBQ_zbozi->setCurrentRow(0);
    int column = 0;
    while (e->DBGrid1->isColumnHidden(column))
        ++column;
    // The grid's double click as the view reports it (the offscreen platform
    // does not deliver synthetic double clicks to the grid here).
    emit e->DBGrid1->doubleClicked(e->DBGrid1->model()->index(0, column));
    ASSERT_TRUE(p->IsOrderOpen());
    EXPECT_EQ(p->IBQObjZbo->currentValue(QStringLiteral("KOD_ZBO")).toInt(), first);
    EXPECT_EQ(p->IBQObjZbo->currentValue(QStringLiteral("POCET")).toInt(), 1);

    // Enter in the grid goes to the quantity editor with 1; its Enter adds and comes back.
    e->IBQ_zbozi->setCurrentRow(2);
    p->RxSpinEditPocet->setValue(9);
    QTest::keyClick(e->DBGrid1, Qt::Key_Return);
    EXPECT_EQ(p->RxSpinEditPocet->value(), 1);
    p->RxSpinEditPocet->setValue(5);
    QTest::keyClick(p->RxSpinEditPocet, Qt::Key_Return);
    EXPECT_EQ(p->IBQObjZbo->currentValue(QStringLiteral("KOD_ZBO")).toInt(), second);
    EXPECT_EQ(p->IBQObjZbo->currentValue(QStringLiteral("POCET")).toInt(), 5);
    EXPECT_EQ(p->IBQObjZbo->rowCount(), 2);

    // Moving through the goods moves the items to the same goods.
    e->IBQ_zbozi->setCurrentRow(0);
    EXPECT_EQ(p->IBQObjZbo->currentValue(QStringLiteral("KOD_ZBO")).toInt(), first);
    // "Najdi položku" brings the goods list to the item's goods.
    e->IBQ_zbozi->setCurrentRow(1);
    p->IBQObjZbo->locate(QStringLiteral("KOD_ZBO"), second);
    ASSERT_TRUE(p->Execute(p->ActionNajdiPolozku));
    EXPECT_EQ(e->IBQ_zbozi->currentValue(QStringLiteral("KOD_ZBO")).toInt(), second);
}

TEST_P(EditorWindow, AnImportFileIsOfferedWhenTheEditorOpens)
{
    ready();
    const QString question = QStringLiteral(
        "Je připraven soubor s importem objednávky, přejete si provést načtení této objednávky?");
    const QString path = store::importFilePath();
    const int kod = goodsInStock();
    ordertest::writeImportTable(path, {{kod, 3}});

    // No: the file stays, the command offers it.
    boxes.yesNo = {false};
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("OpenObjZbo")));
    ASSERT_TRUE(waitFor([&] { return !boxes.textsOf(MessageKind::Confirmation).isEmpty(); }, 10000));
    EXPECT_EQ(boxes.textsOf(MessageKind::Confirmation), QStringList{question});
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(editor()->PanelObj->IsOrderOpen());
    editor()->PanelObj->UpdateActions();
    EXPECT_TRUE(editor()->PanelObj->ActionImportObj->isEnabled());
    MdiSubWindowOf(editor())->close();
    ASSERT_TRUE(waitFor([&] { return form->ObjZboziWindow.isNull(); }, 120000, true));

    // Yes: imported into a new order, the message shown, the file gone.
    boxes.messages.clear();
    boxes.yesNo = {true};
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("OpenObjZbo")));
    ASSERT_TRUE(waitFor([&] { return !boxes.textsOf(MessageKind::Information).isEmpty(); }, 10000));
    EXPECT_EQ(boxes.textsOf(MessageKind::Information),
              QStringList{QStringLiteral("Imoprt objednávky proběhl úspěšně.")});
    ASSERT_TRUE(editor()->PanelObj->IsOrderOpen());
    EXPECT_EQ(editor()->PanelObj->IBQObjZbo->currentValue(QStringLiteral("KOD_ZBO")).toInt(), kod);
    EXPECT_EQ(editor()->PanelObj->IBQObjZbo->currentValue(QStringLiteral("POCET")).toInt(), 3);
    EXPECT_FALSE(QFile::exists(path));
    editor()->PanelObj->UpdateActions();
    EXPECT_FALSE(editor()->PanelObj->ActionImportObj->isEnabled());
}

TEST_P(EditorWindow, AnOrderAtTheSupplierHoldsTheEditorAndTheProgram)
{
    ready();
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("OpenObjZbo")));
    TFObjZbozi *e = editor();
    ASSERT_NE(e, nullptr);
    e->AddItem(goodsInStock(), 2);
    const int order = e->PanelObj->OrderId();
    sql({QStringLiteral("update OBJEDNAVKA set EL_N=8001 where ID=%1").arg(order)});
    QMdiSubWindow *editorSub = MdiSubWindowOf(e);

    expectEditorAndProgramHeld(editorSub);
    EXPECT_TRUE(form->IsConnected());

    // Finished: the editor lets the order go and closes without asking.
    sql({QStringLiteral("update OBJEDNAVKA set DOKONCENO=1 where ID=%1").arg(order)});
    e->MoveBackordersAndSave();
    EXPECT_FALSE(e->PanelObj->IsOrderOpen());
    boxes.messages.clear();
    EXPECT_TRUE(editorSub->close());
    ASSERT_TRUE(waitFor([&] { return form->ObjZboziWindow.isNull(); }, 120000, true));
    EXPECT_TRUE(boxes.messages.isEmpty());
}

TEST_P(EditorWindow, SendFromTheEditorRunsAtOnceAndTheOrderHoldsTheProgramUntilFinished)
{
    ready();
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("OpenObjZbo")));
    TFObjZbozi *e = editor();
    ASSERT_NE(e, nullptr);
    const int kod = goodsInStock();
    e->AddItem(kod, 2);
    const int order = e->PanelObj->OrderId();
    form->ExecuteCommand(QStringLiteral("Users")); // another window in front
    QMdiSubWindow *editorSub = MdiSubWindowOf(e);

    // "Odeslání objednávky": queued, the update window shown, the run started.
    bool ended = false;
    ASSERT_TRUE(e->PanelObj->Execute(e->PanelObj->ActionObjednej));
    TFAkt *akt = form->AktForm();
    ASSERT_NE(akt, nullptr);
    // Disconnected at the end: the flag lives in this test's frame.
    const QMetaObject::Connection c =
        QObject::connect(akt, &TFAkt::RunFinished, akt, [&ended] { ended = true; });
    const auto disconnect = qScopeGuard([c] { QObject::disconnect(c); });
    EXPECT_TRUE(akt->Busy()) << "the run started with the send";
    ASSERT_TRUE(waitFor([&] { return ended; }));
    ASSERT_TRUE(akt->LastResult().ok()) << qPrintable(akt->LastResult().error);
    EXPECT_EQ(form->MdiArea()->activeSubWindow(), editorSub) << "the reply brings the editor forward";
    EXPECT_GT(e->PanelObj->OrderElN(), 0) << "the editor reloaded the order";
    EXPECT_GT(e->PanelObj->IBQObjZbo->currentValue(QStringLiteral("POCET_OBJ")).toInt(), 0);

    // Neither the editor nor the program closes now.
    expectEditorAndProgramHeld(editorSub);
    EXPECT_TRUE(form->isVisible());

    // "Dokončení objednávky": 51 and the ordered items, run; the editor releases the order.
    ended = false;
    ASSERT_TRUE(e->PanelObj->Execute(e->PanelObj->ActionPotvrdObj));
    ASSERT_TRUE(waitFor([&] { return ended; }));
    ASSERT_TRUE(akt->LastResult().ok()) << qPrintable(akt->LastResult().error);
    EXPECT_EQ(queryInt(QStringLiteral("select DOKONCENO from OBJEDNAVKA where ID=%1").arg(order)), 1);
    EXPECT_FALSE(e->PanelObj->IsOrderOpen());
    EXPECT_EQ(form->session().Akce.Count(), 0);

    // Now the editor closes without asking, and the program asks its own question only.
    boxes.messages.clear();
    EXPECT_TRUE(editorSub->close());
    ASSERT_TRUE(waitFor([&] { return form->ObjZboziWindow.isNull(); }, 120000, true));
    EXPECT_TRUE(boxes.messages.isEmpty());
}

} // namespace

SHELL_BOTH_MODES(EditorWindow);
