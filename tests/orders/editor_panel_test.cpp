// The order panel of the editor on a real database, with the update engine
// sending the order to the supplier simulator: an order's life from the first
// item to the finish, and the panel's rules (enabling, cancelling, the
// "Evidovat" switch, the close query).
#include "models/querymodel.h"
#include "orders/dlg_nahrselect.h"
#include "tests/orders/importtable.h"
#include "tests/orders/ordertest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using ordertest::OrderTest;
using ordertest::PanelHooks;

namespace
{

class OrderPanel : public OrderTest
{
protected:
    // The panel is destroyed before the base fixture tears down the database and queue it was
    // built on.
    void TearDown() override
    {
        panel.reset();
        OrderTest::TearDown();
    }
    // Every host callback records its name in calls, so a test can check which callbacks ran and
    // in what order, for example Transfer then StartRun. OrderedItemsUpdate also queues the
    // akObjPolozky action, which is why finishing an order leaves two queued messages.
    // CurrentGoods reports currentGoods, where 0 means no goods are current.
    TObjPanel &make()
    {
        TObjPanel::Host host;
        host.Transfer = [this] { calls << QStringLiteral("Transfer"); };
        host.StartRun = [this] { calls << QStringLiteral("StartRun"); };
        host.OrderedItemsUpdate = [this] {
            calls << QStringLiteral("OrderedItemsUpdate");
            queue({akObjPolozky});
        };
        host.PrintOrder = [this](int id) { calls << QStringLiteral("Print %1").arg(id); };
        host.CurrentGoods = [this] { return currentGoods; };
        host.FindGoods = [this](int kod) { calls << QStringLiteral("Find %1").arg(kod); };
        host.FocusGoods = [this] { calls << QStringLiteral("FocusGoods"); };
        host.ImportPath = importPath;
        panel = std::make_unique<TObjPanel>(database, user, akce, host);
        panel->resize(900, 400);
        return *panel;
    }
    // The queued actions run through the engine, the panel answering as the editor.
    SyncRunResult send()
    {
        PanelHooks hooks(*panel);
        editor = nullptr;
        SyncRunResult r;
        {
            struct Hooks : enginetest::EditorRecorder {
                PanelHooks *p;
                // Always open, so the engine always treats the editor as present and consults it.
                bool IsOpen() override { return true; }
                bool WaitingForReply() override { return p->WaitingForReply(); }
                void CloseOpenObj() override { p->CloseOpenObj(); }
                void BringToFront() override { p->BringToFront(); }
                void MoveBackordersAndSave() override { p->MoveBackordersAndSave(); }
            } adaptor;
            adaptor.p = &hooks;
            editor = &adaptor;
            r = run();
            editor = nullptr;
        }
        hookCalls = hooks.calls;
        return r;
    }
    QStringList queued() const
    {
        QStringList out;
        for (int i = 0; i < akce.Count(); ++i)
            out << akce.Items(i)->Message()->GetTEXT();
        return out;
    }
    // The item row of the goods (-1 when the order has none).
    int itemRow(int kod)
    {
        QueryModel *m = panel->IBQObjZbo;
        // Every row is fetched first, so items past the first batch of rows are searched too. The
        // first row with the code wins.
        m->fetchAll();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->value(r, QStringLiteral("KOD_ZBO")).toInt() == kod)
                return r;
        return -1;
    }
    int item(int kod, const char *field)
    {
        const int r = itemRow(kod);
        // EXPECT rather than ASSERT lets the test go on. A missing item yields -1 instead of a
        // field value.
        EXPECT_GE(r, 0) << kod;
        return r < 0 ? -1 : panel->IBQObjZbo->value(r, QString::fromLatin1(field)).toInt();
    }
    CellStyle itemStyle(int kod, const char *field, bool selected = false)
    {
        QueryModel *m = panel->IBQObjZbo;
        return m->cellStyle(itemRow(kod), m->fieldIndex(QString::fromLatin1(field)), selected);
    }
    // After the item row is made current, the loop processes events for up to 20 s. It stops once
    // the batch query is open on the current item's ID, because a refresher may reload the batches
    // later. The final ASSERT reports a timeout.
    void makeCurrent(int kod)
    {
        const int r = itemRow(kod);
        ASSERT_GE(r, 0) << kod;
        panel->IBQObjZbo->setCurrentRow(r);
        // The batches follow the item (on their own time when a refresher does it).
        const int id = panel->IBQObjZbo->currentValue(QStringLiteral("ID")).toInt();
        QElapsedTimer t;
        t.start();
        while (!(panel->IBQ_ozr->isOpen() && panel->IBQ_ozr->param(QStringLiteral("id")).toInt() == id) &&
               t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(panel->IBQ_ozr->param(QStringLiteral("id")).toInt(), id);
    }
    bool enabled(QAction *a)
    {
        // Actions are refreshed first, so the answer reflects the current data and not the state
        // at the last refresh.
        panel->UpdateActions();
        return a->isEnabled();
    }
    QString sql1(const QString &q) { return text(q); }

    std::unique_ptr<TObjPanel> panel;
    // The file the import command reads and the host reports. Tests write it to switch the import
    // action on.
    QString importPath = testsupport::ScratchFile(QStringLiteral("export.db"));
    QStringList calls, hookCalls;
    // 0 means no goods are current; the Enter key then adds nothing.
    int currentGoods = 0;
};

TEST_P(OrderPanel, AnOrdersLifeFromTheFirstItemToTheBackordersOfTheNext)
{
    const SimGoods &fine = goodExpiry();
    const SimGoods &shortly = shortExpiry();
    const SimGoods &missing = outOfStock();
    const SimScheme &bonus = scheme();
    // Taken from the scheme's first entries: bought is goods that earn the bonus, and gift is
    // goods given for it.
    const int bought = bonus.za.first().kod, gift = bonus.co.first().kod;
    TObjPanel &p = make();
    EXPECT_FALSE(p.IsOrderOpen());
    EXPECT_FALSE(enabled(p.ActionObjednej));
    // Without an order there is nothing to send. Without current goods there is nothing to add.
    EXPECT_FALSE(enabled(p.ActionAddZbozi)) << "no goods current";

    // The first item makes the order; the goods list's current goods and the quantity editor.
    currentGoods = fine.kod;
    p.RxSpinEditPocet->setValue(4);
    ASSERT_TRUE(p.Execute(p.ActionAddZbozi));
    ASSERT_TRUE(p.IsOrderOpen());
    const int order = p.OrderId();
    EXPECT_EQ(p.DBText1->text(), QString::number(order));
    // A new order takes the user's setting, which is off here. The next test turns it on and gets
    // 1.
    EXPECT_EQ(sql1(QStringLiteral("select NEEVIDOVAT from OBJEDNAVKA where ID=%1").arg(order)),
              QStringLiteral("0"));
    p.AddItem(shortly.kod, 10);
    p.AddItem(missing.kod, 3);
    p.AddItem(bought, bonus.zaPocet);
    EXPECT_EQ(p.IBQObjZbo->currentValue(QStringLiteral("KOD_ZBO")).toInt(), bought)
        << "the new item is current";
    // The four items are fine, shortly, missing and bought. Before confirmation they are ordered
    // newest first, so bought is row 0 and fine is row 3.
    EXPECT_EQ(p.IBQObjZbo->rowCount(), 4);
    // Nothing confirmed yet: every item before the others, newest first.
    EXPECT_EQ(p.IBQObjZbo->value(0, QStringLiteral("KOD_ZBO")).toInt(), bought);
    EXPECT_EQ(p.IBQObjZbo->value(3, QStringLiteral("KOD_ZBO")).toInt(), fine.kod);
    EXPECT_TRUE(enabled(p.ActionZrusCelouObj)) << "a new order";

    // Send: message 50 queued, the update window shown and its run started.
    ASSERT_TRUE(p.Execute(p.ActionObjednej));
    EXPECT_EQ(queued(), QStringList{QStringLiteral("Odeslání objednávky č.%1").arg(order)});
    EXPECT_EQ(MessageParamLines(*akce.Items(0)), QStringList{QStringLiteral("obj_id=%1").arg(order)});
    // Sending asks the host to show the transfer and then to start the run. Until the reply
    // arrives the panel waits for it.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Transfer"), QStringLiteral("StartRun")}));
    EXPECT_TRUE(p.WaitingForReply());
    SyncRunResult r = send();
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    // After the reply the engine closes the open order on the panel and brings the panel to the
    // front. The reloaded order then carries the supplier's number.
    EXPECT_EQ(hookCalls, (QStringList{QStringLiteral("CloseOpenObj"), QStringLiteral("BringToFront")}));
    EXPECT_GT(p.OrderElN(), 0) << "the reloaded header has the supplier's number";

    // Items not fully covered first, newest first within each group.
    {
        QueryModel *m = p.IBQObjZbo;
        m->fetchAll();
        bool sawCovered = false;
        for (int i = 0; i < m->rowCount(); ++i) {
            const int all = m->value(i, QStringLiteral("ALL_OBJ")).toInt();
            EXPECT_EQ(all, m->value(i, QStringLiteral("POCET")).toInt() <=
                                   m->value(i, QStringLiteral("POCET_OBJ")).toInt()
                               ? 1
                               : 0);
            EXPECT_FALSE(all == 0 && sawCovered) << "row " << i;
            sawCovered = sawCovered || all == 1;
            if (i > 0 && m->value(i - 1, QStringLiteral("ALL_OBJ")).toInt() == all) {
                EXPECT_GT(m->value(i - 1, QStringLiteral("ID")).toInt(),
                          m->value(i, QStringLiteral("ID")).toInt());
            }
        }
        EXPECT_TRUE(sawCovered);
    }

    // The reply as the panel shows it.
    EXPECT_EQ(item(fine.kod, "POCET_OBJ"), 4);
    EXPECT_EQ(item(missing.kod, "POCET_OBJ"), 3);
    EXPECT_EQ(item(missing.kod, "POCET_DLUH"), 3);
    EXPECT_EQ(itemStyle(missing.kod, "POCET_DLUH").background, ColorFromBgr(0x00FFFF)) << "backorder yellow";
    EXPECT_EQ(itemStyle(missing.kod, "POCET_DLUH", true).foreground, ColorFromBgr(0xFF0000));
    EXPECT_FALSE(itemStyle(fine.kod, "POCET_DLUH").background.isValid());
    // A zero backorder is shown as an empty cell and not as "0".
    EXPECT_EQ(p.IBQObjZbo->displayText(itemRow(fine.kod), QStringLiteral("POCET_DLUH")), QString())
        << "no backorder: an empty cell";
    EXPECT_EQ(itemStyle(shortly.kod, "NAZEV").foreground, ColorFromBgr(0xFF00FF)) << "short expiry fuchsia";
    EXPECT_NE(itemStyle(fine.kod, "NAZEV").foreground, ColorFromBgr(0xFF00FF));
    EXPECT_TRUE(itemStyle(fine.kod, "NAZEV").bold) << "confirmed";
    ASSERT_GE(itemRow(gift), 0) << "the bonus goods came with the reply";
    // The bonus goods are not ordered by the user (POCET 0). They come only as a bonus quantity.
    EXPECT_EQ(item(gift, "POCET"), 0);
    EXPECT_GT(item(gift, "POCET_RABAT"), 0);
    EXPECT_EQ(itemStyle(gift, "POCET_OBJ").background, ColorFromBgr(0xBFF0DF)) << "bonus";
    EXPECT_EQ(itemStyle(gift, "POCET_OBJ", true).foreground, ColorFromBgr(0x008000));
    EXPECT_FALSE(itemStyle(gift, "NAZEV").background.isValid()) << "a bonus item is not a cancelled one";
    EXPECT_FALSE(p.LabelDluh->text().isEmpty());
    // Each count is at least 1, since the order has a backorder item (missing), a bonus item
    // (gift) and a short-expiry item (shortly).
    EXPECT_GE(p.LabelDluh->text().toInt(), 1);
    EXPECT_GE(p.LabelRabat->text().toInt(), 1);
    EXPECT_GE(p.LabelExpir->text().toInt(), 1);
    // Whole-order cancelling stops once the order is at the supplier and has items; the later test
    // checks each case of this rule.
    EXPECT_FALSE(enabled(p.ActionZrusCelouObj)) << "at the supplier with items";

    // The batches follow the current item, with their colours.
    makeCurrent(missing.kod);
    ASSERT_EQ(p.IBQ_ozr->rowCount(), 1);
    // The colour differs between an unselected and a selected row.
    EXPECT_EQ(p.IBQ_ozr->cellStyle(0, 0, false).background, ColorFromBgr(0xB0FFFF));
    EXPECT_EQ(p.IBQ_ozr->cellStyle(0, 0, true).background, ColorFromBgr(0x00FFFF));
    makeCurrent(gift);
    ASSERT_GE(p.IBQ_ozr->rowCount(), 1);
    EXPECT_EQ(p.IBQ_ozr->cellStyle(0, 0, false).background, ColorFromBgr(0xBFF0DF));
    EXPECT_EQ(p.IBQ_ozr->cellStyle(0, 0, true).background, ColorFromBgr(186736));
    // Batches of bonus goods cannot be cancelled.
    EXPECT_FALSE(enabled(p.ActionZrusSarzi)) << "a bonus batch";
    makeCurrent(shortly.kod);
    ASSERT_GE(p.IBQ_ozr->rowCount(), 1);
    EXPECT_EQ(p.IBQ_ozr->cellStyle(0, 0, false).foreground, ColorFromBgr(0xFF00FF));
    EXPECT_EQ(p.IBQ_ozr->displayText(0, QStringLiteral("EXPIRACE")),
              shortly.stock.front().expirace->toString(QStringLiteral("dd.MM.yy")));

    // Cancel the short batch: marked red, not cancellable again.
    const QString sarze = p.IBQ_ozr->currentValue(QStringLiteral("SARZE")).toString().trimmed();
    EXPECT_EQ(sarze, shortly.stock.front().sarze);
    ASSERT_TRUE(p.Execute(p.ActionZrusSarzi));
    EXPECT_EQ(p.IBQ_ozr->currentValue(QStringLiteral("ZRUSIT")).toInt(), 1);
    EXPECT_EQ(p.IBQ_ozr->cellStyle(p.IBQ_ozr->currentRow(), 0, false).background, ColorFromBgr(0x0000FF));
    // A batch already marked ZRUSIT=1 cannot be cancelled again.
    EXPECT_FALSE(enabled(p.ActionZrusSarzi));

    // Cancel a confirmed item: quantity 0, kept, red.
    makeCurrent(fine.kod);
    // An item the supplier has confirmed is kept with quantity 0 so that the cancellation reaches
    // the supplier.
    ASSERT_TRUE(p.Execute(p.ActionZrusPol));
    EXPECT_EQ(item(fine.kod, "POCET"), 0);
    EXPECT_EQ(itemStyle(fine.kod, "POCET").background, ColorFromBgr(0x0000FF));
    EXPECT_FALSE(enabled(p.ActionZrusPol)) << "already cancelled";
    // An item added after the send has nothing confirmed: cancelling deletes it.
    const SimGoods &late = goodExpiry(1);
    p.AddItem(late.kod, 2);
    // An item with nothing confirmed is deleted outright instead.
    ASSERT_TRUE(p.Execute(p.ActionZrusPol));
    EXPECT_EQ(itemRow(late.kod), -1);

    // "Neevidovat u dodavatele": the supplier keeps no backorder of this order.
    p.DBCheckBox1->click();
    // The header is posted so that the switched value is in the database before SQL reads it back.
    p.PostHeader();
    EXPECT_EQ(sql1(QStringLiteral("select NEEVIDOVAT from OBJEDNAVKA where ID=%1").arg(order)),
              QStringLiteral("1"));

    // Resend: the cancelled batch and item reach the supplier.
    calls.clear();
    ASSERT_TRUE(p.Execute(p.ActionObjednej));
    ASSERT_EQ(queued().size(), 1);
    r = send();
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(itemRow(fine.kod), -1) << "the supplier took the cancelled item back: it is gone";
    // With NEEVIDOVAT now 1, the reply leaves no backorder on the item.
    EXPECT_EQ(item(missing.kod, "POCET_DLUH"), 0) << "no backorder kept";
    makeCurrent(shortly.kod);
    for (int i = 0; i < p.IBQ_ozr->rowCount(); ++i)
        EXPECT_NE(p.IBQ_ozr->value(i, QStringLiteral("SARZE")).toString().trimmed(), sarze)
            << "the refused batch is not delivered again";

    // Unchanged: a warning, nothing queued, no run.
    calls.clear();
    boxes.messages.clear();
    // Execute still returns true. The command only warns, and it neither queues nor starts a run,
    // so the panel is not waiting afterwards.
    ASSERT_TRUE(p.Execute(p.ActionObjednej));
    EXPECT_EQ(boxes.textsOf(MessageKind::Warning),
              QStringList{QStringLiteral("V aktuální objednávce nebyly provedeny žádné změny.")});
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(p.WaitingForReply());

    // The program may not close the editor now.
    boxes.messages.clear();
    // An order that has been sent but not finished blocks closing, with a warning and no question.
    EXPECT_FALSE(p.CloseQuery());
    EXPECT_EQ(boxes.textsOf(MessageKind::Warning),
              QStringList{QStringLiteral(
                  "Nelze uzavřít nedokončenou objednávku.\rObjednávku uložte nebo dokončete.")});

    // Finish an unchanged order: 51 and the ordered items, without a warning.
    boxes.messages.clear();
    // Finishing an unchanged order queues the confirmation and then, through OrderedItemsUpdate,
    // the ordered-items message, and starts one run. The engine's only editor call is
    // MoveBackordersAndSave. After that the order is finished and gone from the panel, and closing
    // needs no question.
    ASSERT_TRUE(p.Execute(p.ActionPotvrdObj));
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_EQ(queued(), (QStringList{QStringLiteral("Potvrzení objednávky č.%1").arg(order),
                                     RmesgText(*FindActionKind(akObjPolozky))}));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("OrderedItemsUpdate"), QStringLiteral("StartRun")}));
    r = send();
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(hookCalls, QStringList{QStringLiteral("MoveBackordersAndSave")});
    EXPECT_EQ(sql1(QStringLiteral("select DOKONCENO from OBJEDNAVKA where ID=%1").arg(order)),
              QStringLiteral("1"));
    EXPECT_FALSE(p.IsOrderOpen()) << "the finished order left the editor";
    EXPECT_FALSE(enabled(p.ActionObjednej));
    EXPECT_TRUE(p.CloseQuery()) << "nothing open: closes silently";

    // What was not delivered waits in a new order in preparation.
    const QString next = sql1(
        QStringLiteral("select max(ID) from OBJEDNAVKA where DOKONCENO=0 and USER_REMOTE_ID=1 and ID<>%1")
            .arg(order));
    ASSERT_NE(next, QStringLiteral("<null>"));
    EXPECT_EQ(sql1(QStringLiteral("select POCET from OBJ_ZBO where OBJ_ID=%1 and KOD_ZBO=%2")
                       .arg(next)
                       .arg(missing.kod)),
              QStringLiteral("3"));
    EXPECT_EQ(sql1(QStringLiteral("select count(*) from OBJ_ZBO where OBJ_ID=%1 and KOD_ZBO=%2")
                       .arg(next)
                       .arg(fine.kod)),
              QStringLiteral("0"))
        << "a cancelled item is not carried over";
}

TEST_P(OrderPanel, ANewOrderTakesTheUsersBackorderWishAndTheCloseQueryAsks)
{
    // Set before make(), so the new order takes the setting and the checkbox starts checked.
    user.NEEVIDOVAT = true;
    TObjPanel &p = make();
    EXPECT_TRUE(p.CloseQuery()) << "no order";
    EXPECT_TRUE(boxes.messages.isEmpty());
    p.AddItem(goodExpiry().kod, 1);
    EXPECT_EQ(sql1(QStringLiteral("select NEEVIDOVAT from OBJEDNAVKA where ID=%1").arg(p.OrderId())),
              QStringLiteral("1"));
    EXPECT_TRUE(p.DBCheckBox1->isChecked());
    const QString ask = QStringLiteral("Máte rozpracovanou objednávku. Objednávka bude uložena. Pokračovat?");
    // Answers are used in order: No makes the first close query return false, and Yes makes the
    // second return true. The same question is asked both times.
    boxes.yesNo = {false, true};
    EXPECT_FALSE(p.CloseQuery());
    EXPECT_TRUE(p.CloseQuery());
    EXPECT_EQ(boxes.textsOf(MessageKind::Confirmation), (QStringList{ask, ask}));

    // The note is kept when the order is saved (it leaves the panel).
    // Typed (QTest types ASCII only): the edit's own signal for a typed text.
    const QString note = QStringLiteral("Dovoz v úterý, 'ráno'");
    p.DBEdit1->setText(note);
    // setText alone does not emit textEdited, so the signal is emitted by hand for the panel to
    // treat the text as typed.
    emit p.DBEdit1->textEdited(note);
    ASSERT_TRUE(p.Execute(p.ActionSaveObj));
    EXPECT_FALSE(p.IsOrderOpen());
    EXPECT_TRUE(p.IBQObjZbo->isEmpty());
    EXPECT_EQ(p.DBEdit1->text(), QString());
    // The only order in the database. The apostrophes in the note check that the text is stored
    // with its quotes intact.
    EXPECT_EQ(sql1(QStringLiteral("select POZN from OBJEDNAVKA")), QStringLiteral("Dovoz v úterý, 'ráno'"));
}

TEST_P(OrderPanel, TheEvidovatSwitchTurnsEveryValueButOneIntoOne)
{
    TObjPanel &p = make();
    const int kod = goodExpiry().kod;
    p.AddItem(kod, 1);
    struct Case {
        const char *stored;
        int after;
    };
    // Only a stored 1 turns into 0; null, 0 and 2 all turn into 1.
    for (const Case &c : {Case{"null", 1}, Case{"0", 1}, Case{"1", 0}, Case{"2", 1}}) {
        SCOPED_TRACE(c.stored);
        exec({QStringLiteral("update OBJ_ZBO set EVIDOVAT=%1").arg(QLatin1String(c.stored))});
        // Runs after the direct SQL update and before the switch, so that the switch acts on the
        // value just written.
        ASSERT_TRUE(p.Execute(p.CloseOpenObj));
        ASSERT_TRUE(p.Execute(p.ActionSetEvidovat));
        EXPECT_EQ(sql1(QStringLiteral("select EVIDOVAT from OBJ_ZBO")), QString::number(c.after));
        EXPECT_EQ(p.IBQObjZbo->currentValue(QStringLiteral("EVIDOVAT")).toInt(), c.after);
    }
}

TEST_P(OrderPanel, WholeOrderCancelIsOffOnlyForAnOrderAtTheSupplierWithItems)
{
    TObjPanel &p = make();
    const int kod = goodExpiry().kod;
    p.AddItem(kod, 1);
    const int order = p.OrderId();
    struct Case {
        const char *elN;
        bool items;
        bool enabled;
    };
    // EL_N null or 0 counts as not at the supplier. Only a set number together with items turns
    // whole-order cancelling off. Overview and print follow whether the order has items.
    for (const Case &c : {Case{"null", true, true}, Case{"0", true, true}, Case{"8001", true, false},
                          Case{"8001", false, true}, Case{"null", false, true}}) {
        SCOPED_TRACE(std::string(c.elN) + (c.items ? " with items" : " empty"));
        exec({QStringLiteral("update OBJEDNAVKA set EL_N=%1 where ID=%2")
                  .arg(QLatin1String(c.elN))
                  .arg(order)});
        // The insert branch puts an item back if an earlier round deleted them, so a case with
        // items always has at least one.
        if (!c.items)
            exec({QStringLiteral("delete from OBJ_ZBO where OBJ_ID=%1").arg(order)});
        else if (text(QStringLiteral("select count(*) from OBJ_ZBO where OBJ_ID=%1").arg(order)) ==
                 QLatin1String("0"))
            exec({QStringLiteral(
                      "insert into OBJ_ZBO (OBJ_ID, KOD_ZBO, POCET, EVIDOVAT, CENA) values (%1, %2, 1, 1, 1)")
                      .arg(order)
                      .arg(kod)});
        ASSERT_TRUE(p.Execute(p.CloseOpenObj));
        EXPECT_EQ(enabled(p.ActionZrusCelouObj), c.enabled);
        EXPECT_EQ(enabled(p.ActionPrehledObj), c.items);
        EXPECT_EQ(enabled(p.ActionTiskObj), c.items);
    }

    // Cancelling a new order deletes it and leaves the panel without one.
    exec({QStringLiteral("update OBJEDNAVKA set EL_N=null where ID=%1").arg(order)});
    ASSERT_TRUE(p.Execute(p.CloseOpenObj));
    boxes.yesNo = {false};
    ASSERT_TRUE(p.Execute(p.ActionZrusCelouObj));
    // Answered No: the order stays open.
    EXPECT_TRUE(p.IsOrderOpen()) << "answered No";
    ASSERT_TRUE(p.Execute(p.ActionZrusCelouObj));
    EXPECT_EQ(boxes.textsOf(MessageKind::Confirmation).last(),
              QStringLiteral("Chcete zrušit celou objednávku?"));
    EXPECT_FALSE(p.IsOrderOpen());
    // Confirmed: the order row is deleted and the panel has no order.
    EXPECT_EQ(text(QStringLiteral("select count(*) from OBJEDNAVKA where ID=%1").arg(order)),
              QStringLiteral("0"));
}

TEST_P(OrderPanel, ADatabaseRefusalIsShownAndTheOrderStaysAsItWas)
{
    TObjPanel &p = make();
    p.AddItem(goodExpiry().kod, 1);
    const int order = p.OrderId();
    // Goods the catalogue does not have: the procedure refuses, the order keeps its one item.
    try {
        // AddItem lets the database error through as an exception. The order and its single item
        // stay as they were.
        p.AddItem(999999999, 1);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("není v katalogu"))) << e.what();
    }
    EXPECT_EQ(p.OrderId(), order);
    EXPECT_EQ(text(QStringLiteral("select count(*) from OBJ_ZBO where OBJ_ID=%1").arg(order)),
              QStringLiteral("1"));
    // A finished order cannot be sent or changed; the command shows the error.
    exec({QStringLiteral("update OBJEDNAVKA set DOKONCENO=1 where ID=%1").arg(order)});
    currentGoods = goodExpiry(1).kod;
    boxes.messages.clear();
    // Execute still returns true. The refusal of the finished order shows as exactly one error
    // message, and the item count stays 1.
    ASSERT_TRUE(p.Execute(p.ActionAddZbozi));
    ASSERT_EQ(boxes.textsOf(MessageKind::Error).size(), 1);
    EXPECT_TRUE(boxes.textsOf(MessageKind::Error).first().contains(QStringLiteral("je dokončena")));
    EXPECT_EQ(text(QStringLiteral("select count(*) from OBJ_ZBO where OBJ_ID=%1").arg(order)),
              QStringLiteral("1"));
}

TEST_P(OrderPanel, TheQuantityEditorAddsTheCurrentGoodsOnEnter)
{
    TObjPanel &p = make();
    QSpinBox *q = p.RxSpinEditPocet;
    // The editor keeps values from 1 to 9999999. Setting 0 clamps to 1, and setting 12345678
    // clamps to 9999999.
    EXPECT_EQ(q->minimum(), 1);
    EXPECT_EQ(q->maximum(), 9999999);
    EXPECT_EQ(q->value(), 1);
    EXPECT_EQ(p.LabelPocet->text(), QStringLiteral("Počet:"));
    q->setValue(0);
    EXPECT_EQ(q->value(), 1);
    q->setValue(12345678);
    EXPECT_EQ(q->value(), 9999999);

    // Entering it starts from 1.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(q, &in);
    // Focus coming into the editor resets the quantity to 1.
    EXPECT_EQ(q->value(), 1);

    // Enter adds the goods list's current goods with the quantity and goes back to the list.
    const int kod = goodExpiry().kod;
    currentGoods = kod;
    q->setValue(7);
    QTest::keyClick(q, Qt::Key_Return);
    ASSERT_TRUE(p.IsOrderOpen());
    EXPECT_EQ(item(kod, "POCET"), 7);
    EXPECT_EQ(p.IBQObjZbo->currentValue(QStringLiteral("KOD_ZBO")).toInt(), kod);
    // After adding, focus goes back to the goods list through the host.
    EXPECT_TRUE(calls.contains(QStringLiteral("FocusGoods")));
    // The same goods again: the procedure adds to the item.
    q->setValue(3);
    // The keypad Enter works like Return. The same goods are added to the existing item (7 + 3 =
    // 10), and no second row appears.
    QTest::keyClick(q, Qt::Key_Enter);
    EXPECT_EQ(item(kod, "POCET"), 10);
    EXPECT_EQ(p.IBQObjZbo->rowCount(), 1);

    // With no goods current nothing is added.
    currentGoods = 0;
    QTest::keyClick(q, Qt::Key_Return);
    EXPECT_EQ(p.IBQObjZbo->rowCount(), 1);

    // The goods list moving to goods of the order moves the items too; "Najdi položku" goes back.
    const int other = goodExpiry(1).kod;
    p.AddItem(other, 1);
    // LocateItem moves the current item only when the goods are in the order; for other goods it
    // leaves the current row unchanged.
    p.LocateItem(kod);
    EXPECT_EQ(p.IBQObjZbo->currentValue(QStringLiteral("KOD_ZBO")).toInt(), kod);
    p.LocateItem(shortExpiry().kod);
    EXPECT_EQ(p.IBQObjZbo->currentValue(QStringLiteral("KOD_ZBO")).toInt(), kod)
        << "not in the order: no move";
    // The find command passes the current item's goods code to the host's FindGoods.
    ASSERT_TRUE(p.Execute(p.ActionNajdiPolozku));
    EXPECT_EQ(calls.last(), QStringLiteral("Find %1").arg(kod));
}

TEST_P(OrderPanel, ASubstituteReplacesWhatTheSupplierCouldNotDeliver)
{
    // Goods with a substitute in stock; ordered 3 more than the supplier has.
    const SimSubstitute *sub = nullptr;
    for (const SimSubstitute &s : world().substitutes) {
        const SimGoods *g = world().FindGoods(s.kod);
        const SimGoods *n = world().FindGoods(s.kodNahr);
        // The pair must be two different active goods, neither in a bonus scheme, with at least 5
        // of the substitute in stock. That covers the 3 pieces needed later.
        if (g && n && g != n && g->aktiv == 1 && !inScheme(g->kod) && n->aktiv == 1 && stock(*n) >= 5 &&
            !inScheme(n->kod)) {
            sub = &s;
            break;
        }
    }
    ASSERT_NE(sub, nullptr) << "no goods with a substitute in stock";
    // Three more than the supplier holds, so exactly 3 end up on backorder after the first send.
    const int wanted = stock(*world().FindGoods(sub->kod)) + 3;
    int chosen = 0;
    bool offered = false;
    TObjPanel::Host host;
    // The dialog as the user answers it: a double click on its first substitute.
    auto choose = [&](int itemId, const QPoint &at) {
        QTimer::singleShot(0, [&] {
            if (auto *d = qobject_cast<TDlgNahrSelect *>(QApplication::activeModalWidget())) {
                offered = true;
                chosen = d->IBQuery1->currentValue(QStringLiteral("KOD_ZBO_NAHR")).toInt();
                d->DBGrid1DblClick();
            }
        });
        return SelectSubstitute(panel.get(), database, itemId, &at);
    };
    // The host is built by hand with no current goods and the substitute chooser. The callbacks
    // that make() records are not set here.
    host.CurrentGoods = [] { return 0; };
    host.ChooseSubstitute = choose;
    panel = std::make_unique<TObjPanel>(database, user, akce, host);
    TObjPanel &q = *panel;

    q.AddItem(sub->kod, wanted);
    EXPECT_TRUE(enabled(q.ActionNahrSelect)) << "nothing delivered yet";
    ASSERT_TRUE(q.Execute(q.ActionObjednej));
    ASSERT_TRUE(send().ok());
    makeCurrent(sub->kod);
    EXPECT_EQ(item(sub->kod, "POCET_DLUH"), 3) << "on backorder";
    ASSERT_TRUE(enabled(q.ActionNahrSelect));
    ASSERT_TRUE(q.Execute(q.ActionNahrSelect));
    ASSERT_TRUE(offered);
    ASSERT_NE(chosen, 0);
    // The 3 missing pieces move to a new item for the substitute, and the original item keeps what
    // was delivered.
    EXPECT_EQ(item(chosen, "POCET"), 3) << "the missing part is ordered as the substitute";
    EXPECT_EQ(item(sub->kod, "POCET"), wanted - 3) << "the line keeps what was delivered";

    // Sent again: the substitute is delivered; a fully delivered item has no substitute command.
    ASSERT_TRUE(q.Execute(q.ActionObjednej));
    ASSERT_TRUE(send().ok());
    EXPECT_EQ(item(chosen, "POCET_OBJ"), 3);
    makeCurrent(chosen);
    // Once the substitute is fully delivered, its item no longer offers the substitute command.
    EXPECT_FALSE(enabled(q.ActionNahrSelect));
}

using ordertest::writeImportTable;

TEST_P(OrderPanel, TheImportCommandFollowsTheFileAndShowsEachOutcome)
{
    TObjPanel &p = make();
    // The import action follows the existence of the file at importPath.
    EXPECT_FALSE(enabled(p.ActionImportObj)) << "no file";
    const int kod = goodExpiry().kod;
    writeImportTable(importPath, {{kod, 4}, {999999, 1}});
    EXPECT_TRUE(enabled(p.ActionImportObj));

    // No order open: the accepted row makes one; the unknown code is reported.
    ASSERT_TRUE(p.Execute(p.ActionImportObj));
    ASSERT_TRUE(p.IsOrderOpen());
    const int order = p.OrderId();
    EXPECT_EQ(item(kod, "POCET"), 4);
    EXPECT_EQ(boxes.textsOf(MessageKind::Error),
              QStringList{QStringLiteral("Nebyly naimportovány všechny položky z důvodu nepřiřazení kódů!")});
    EXPECT_FALSE(QFile::exists(importPath));
    EXPECT_FALSE(enabled(p.ActionImportObj)) << "the file is gone";

    // Into the open order, every row accepted.
    boxes.messages.clear();
    const int other = goodExpiry(1).kod;
    writeImportTable(importPath, {{other, 2}, {kod, 1}});
    ASSERT_TRUE(p.Execute(p.ActionImportObj));
    EXPECT_EQ(p.OrderId(), order);
    // Imported quantities add to existing items: 4 + 1 = 5 for kod, and 2 for other. The row
    // imported last becomes current.
    EXPECT_EQ(item(kod, "POCET"), 5);
    EXPECT_EQ(item(other, "POCET"), 2);
    EXPECT_EQ(p.IBQObjZbo->currentValue(QStringLiteral("KOD_ZBO")).toInt(), kod) << "the last row's item";
    EXPECT_EQ(boxes.textsOf(MessageKind::Information),
              QStringList{QStringLiteral("Imoprt objednávky proběhl úspěšně.")});

    // An empty file; a damaged file stays and adds nothing.
    boxes.messages.clear();
    writeImportTable(importPath, {});
    // An empty table leaves an information message and the file is deleted.
    ASSERT_TRUE(p.Execute(p.ActionImportObj));
    EXPECT_EQ(boxes.textsOf(MessageKind::Information),
              QStringList{QStringLiteral("V importovaném souboru nejsou žádné položky!")});
    EXPECT_FALSE(QFile::exists(importPath));
    boxes.messages.clear();
    {
        QFile f(importPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a table at all, only text");
    }
    // An unreadable file produces one error and stays in place, and the order keeps its total of
    // 7, that is 5 + 2.
    ASSERT_TRUE(p.Execute(p.ActionImportObj));
    EXPECT_EQ(boxes.textsOf(MessageKind::Error).size(), 1);
    EXPECT_TRUE(QFile::exists(importPath));
    EXPECT_EQ(text(QStringLiteral("select sum(POCET) from OBJ_ZBO where OBJ_ID=%1").arg(order)),
              QStringLiteral("7"));
}

} // namespace

ORBELIN_INSTANTIATE_BOTH_MODES(OrderPanel);
