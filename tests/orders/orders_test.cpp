// The order windows on a catalogue the update engine fetched from the
// supplier simulator, with orders made by the database's order procedures and
// sent and confirmed by the engine: the overview (states, colours, commands),
// the order view, printing, and the substitute choice.
#include "core/identity.h"
#include "fb/fb.h"
#include "models/cellstyle.h"
#include "models/querymodel.h"
#include "models/threadrefreshquery.h"
#include "orders/dlg_nahrselect.h"
#include "orders/f_objednavka.h"
#include "orders/f_objprehled.h"
#include "preview/f_preview.h"
#include "sync/session.h"
#include "tests/sync/enginetest.h"
#include "tests/widgets/guitest.h"
#include "widgets/datagrid.h"
#include "widgets/mdi.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QTest>
#include <QTimer>

namespace
{

using enginetest::EngineTest;

// Fixture for the order windows: every test starts from a database into which the engine has
// already fetched the catalogue, with orders written through the fixture's own transaction `tr`
// and windows opened on a separate Session logged in as user 1.
class OrdersWindows : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A skipped or failed base setup leaves no database to fetch into, so the rest of the
        // setup must not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The catalogue is fetched first so that the goods taken from `world()` exist in the
        // database before any order line names them.
        queue({akSortiment});
        const SyncRunResult r = run();
        ASSERT_TRUE(r.ok()) << qPrintable(r.detail);
        // The session of the windows: its own connection, as the program's.
        const DatabaseCredentials c = testsupport::Credentials(GetParam());
        // The credentials go through ISC_USER and ISC_PASSWORD because `attach` is given only the
        // database name.
        qputenv("ISC_USER", c.user.toUtf8());
        qputenv("ISC_PASSWORD", c.password.toUtf8());
        session = std::make_unique<Session>();
        session->attach(name);
        // RU_ID 1 matches the USER_REMOTE_ID that `newOrder` passes, so orders made by the fixture
        // belong to the logged-in user.
        session->UserInfo.Logged = true;
        session->UserInfo.RU_ID = 1;
        session->UserInfo.MIN_EXPIR = 30;
    }
    void TearDown() override
    {
        // The area goes first: its windows were built on `*session`, so they must be gone before
        // the session is, and both must be gone before the base tears down the database.
        area.reset();
        session.reset();
        EngineTest::TearDown();
    }

    // Goods of the fetched catalogue with at least `stock` pieces at the supplier.
    QList<int> goodsInStock(int stock, int n)
    {
        QList<int> out;
        // Goods are taken in `world()` order and only active ones count. The result can hold fewer
        // than `n`, so each caller checks the size.
        for (const SimGoods &g : world().goods)
            if (g.aktiv == 1 && g.Volno() >= stock && out.size() < n)
                out << g.kod;
        return out;
    }
    int newOrder()
    {
        // The commit makes the new order visible to the session's connection. The windows read
        // through that connection, not through `tr`.
        fb::TransactionGuard guard(*tr);
        fb::StoredProc sp(*tr, QStringLiteral("OBJEDNAVKA_I"));
        sp.param("USER_REMOTE_ID").setInt(1);
        sp.param("NEEVIDOVAT").setInt(0);
        sp.execute();
        // OBJEDNAVKA_I returns the new order's key in its ID output field.
        const int id = sp.field("ID").toInt();
        guard.commit();
        return id;
    }
    void addItem(int order, int kod, int pocet)
    {
        fb::TransactionGuard guard(*tr);
        // OBJ_ZBO_IU adds a line of `pocet` pieces of goods `kod` to order `order`.
        fb::StoredProc sp(*tr, QStringLiteral("OBJ_ZBO_IU"));
        sp.param("KOD_ZBO").setInt(kod);
        sp.param("POCET").setInt(pocet);
        sp.param("OBJ_ID").setInt(order);
        sp.execute();
        guard.commit();
    }
    // TEST_OBJEDNAVAT: 1 when the order holds news for the supplier.
    int somethingToSend(int order)
    {
        fb::TransactionGuard guard(*tr);
        fb::StoredProc sp(*tr, QStringLiteral("TEST_OBJEDNAVAT"));
        sp.param("ID_OBJ").setInt(order);
        sp.execute();
        // JE_CO is read before the commit, while the procedure's output is still at hand.
        const int jeCo = sp.field("JE_CO").toInt();
        guard.commit();
        return jeCo;
    }
    int lineOf(int order, int kod)
    {
        // `count()` returns the first value of the query, so here it gives the line's ID rather
        // than a number of rows.
        return count(
            QStringLiteral("select ID from OBJ_ZBO where OBJ_ID=%1 and KOD_ZBO=%2").arg(order).arg(kod));
    }

    TFObjPrehled *openOverview()
    {
        // Each call replaces the area, so a test works with one overview at a time. The area is
        // shown and sized so that the MDI child gets real geometry.
        area = std::make_unique<QMdiArea>();
        area->resize(1200, 800);
        area->show();
        auto *w = ShowMDIForm<TFObjPrehled>(area.get(), QString(), true,
                                            [this] { return new TFObjPrehled(*session); });
        // The editor hook is replaced so that the edit command records the order ID instead of
        // opening an editor.
        w->OpenInEditor = [this](int id) { editorOpened << id; };
        return w;
    }
    // Selects the order and waits until its items are the ones listed.
    static bool select(TFObjPrehled *w, int orderId)
    {
        // With no row of that ID, `select` returns false at once, and callers assert on it.
        if (!w->IBQ_obj->locate(QStringLiteral("ID"), orderId))
            return false;
        // The items list follows the current order asynchronously, so the wait is for its ID_OBJ
        // parameter to catch up, up to 20 s, rather than for a row count.
        return QTest::qWaitFor(
            [&] {
                return w->IBQ_obj_zbo->isOpen() &&
                       w->IBQ_obj_zbo->param(QStringLiteral("ID_OBJ")).toInt() == orderId;
            },
            20000);
    }

    // Built in SetUp and reset in TearDown before the base's database goes.
    std::unique_ptr<Session> session;
    std::unique_ptr<QMdiArea> area;
    // The order IDs the edit command handed to the editor, in call order.
    QList<int> editorOpened;
};

// Four orders in four states: without items, new with two items, sent to the supplier, and sent
// and confirmed.
TEST_P(OrdersWindows, OverviewShowsEachStateWithItsColourAndCommands)
{
    guitest::RecordingMessages messages;
    const QList<int> kody = goodsInStock(3, 2);
    ASSERT_EQ(kody.size(), 2);
    const int empty = newOrder();
    const int fresh = newOrder();
    addItem(fresh, kody[0], 1);
    addItem(fresh, kody[1], 2);
    const int atSupplier = newOrder();
    addItem(atSupplier, kody[0], 1);
    const int finished = newOrder();
    addItem(finished, kody[1], 1);
    // The order `finished` is queued for sending before its confirmation, so the single run does
    // both in that order.
    queueOrder(akOdeslaniObj, atSupplier);
    queueOrder(akOdeslaniObj, finished);
    queueOrder(akPotvrzeniObj, finished);
    const SyncRunResult r = run();
    ASSERT_TRUE(r.ok()) << qPrintable(r.detail);
    // A nonzero EL_N shows that the send reached the supplier. DOKONCENO 1 shows that the
    // confirmation finished the order.
    ASSERT_GT(count(QStringLiteral("select EL_N from OBJEDNAVKA where ID=%1").arg(atSupplier)), 0);
    ASSERT_EQ(count(QStringLiteral("select DOKONCENO from OBJEDNAVKA where ID=%1").arg(finished)), 1);

    TFObjPrehled *w = openOverview();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Přehled objednávek"));
    // The activation opened the orders, newest first.
    ASSERT_TRUE(w->IBQ_obj->isOpen());
    // `finished` was made last, so it heads the list, which is newest first.
    ASSERT_EQ(w->IBQ_obj->rowCount(), 4);
    EXPECT_EQ(w->IBQ_obj->value(0, QStringLiteral("ID")).toInt(), finished);
    QStringList legend;
    for (const QLabel *l : w->PanelLegend->findChildren<QLabel *>())
        legend << l->text();
    EXPECT_EQ(legend, (QStringList{QStringLiteral("  Legenda"), QStringLiteral("- Nedokončeno"),
                                   QStringLiteral("- Rozpracovaná")}));

    // ColorFromBgr reads the integer as blue, green, red. For example, 0x00FFFF is blue 0x00,
    // green 0xFF, red 0xFF, which gives yellow, and 0xFF0000 gives pure blue.
    const QColor yellow = ColorFromBgr(0x00FFFF), lime = ColorFromBgr(0x00FF00),
                 blue = ColorFromBgr(0xFF0000);
    struct Case {
        const char *state;
        int id;
        // An invalid colour means the grid applies no colour of its own to the row.
        QColor background; // invalid: the grid's own
        bool edit, remove;
        int items;
    };
    // New orders are yellow and can be edited and deleted. An order at the supplier is lime and
    // can be edited but not deleted. A finished order has no colour and neither command.
    const Case cases[] = {
        {"new without items", empty, yellow, true, true, 0},
        {"new", fresh, yellow, true, true, 2},
        {"at the supplier", atSupplier, lime, true, false, 1},
        {"finished", finished, QColor(), false, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_TRUE(select(w, c.id));
        const int row = w->IBQ_obj->currentRow();
        // Every column of the row is checked. A selected coloured row draws its text in blue; an
        // uncoloured one keeps the default.
        for (int col = 0; col < w->IBQ_obj->fieldCount(); ++col) {
            EXPECT_EQ(w->IBQ_obj->cellStyle(row, col, false).background, c.background);
            const CellStyle selected = w->IBQ_obj->cellStyle(row, col, true);
            EXPECT_EQ(selected.foreground, c.background.isValid() ? blue : QColor());
        }
        EXPECT_EQ(w->EditObj->isEnabled(), c.edit);
        EXPECT_EQ(w->ZrusObj->isEnabled(), c.remove);
        EXPECT_TRUE(w->ActionTisk->isEnabled());
        EXPECT_TRUE(w->RefreshObj->isEnabled());
        EXPECT_EQ(w->IBQ_obj_zbo->rowCount(), c.items);
        // An order without items has no total.
        EXPECT_EQ(w->IBQ_obj->displayText(row, QStringLiteral("CENA")).isEmpty(), c.items == 0);
        // The edit command hands the order to the editor only when enabled.
        editorOpened.clear();
        // A finished order has the edit command disabled, and `editorOpened` must then stay empty.
        w->EditObj->trigger();
        EXPECT_EQ(editorOpened, c.edit ? QList<int>{c.id} : QList<int>{});
    }

    // The items of the order at the supplier carry what the supplier confirmed.
    ASSERT_TRUE(select(w, atSupplier));
    // The item carries the quantity the supplier confirmed (POCET_OBJ), which the second grid
    // shows in column 1.
    EXPECT_EQ(w->IBQ_obj_zbo->value(0, QStringLiteral("POCET_OBJ")).toInt(), 1);
    EXPECT_EQ(w->RxDBGrid2->columnTitle(1), QStringLiteral("Poč. obj."));

    // Finished in the meantime (by the update window): the next activation
    // shows it without colour and without edit.
    queueOrder(akPotvrzeniObj, atSupplier);
    ASSERT_TRUE(run().ok());
    w->FormActivate();
    ASSERT_TRUE(select(w, atSupplier));
    EXPECT_FALSE(w->IBQ_obj->cellStyle(w->IBQ_obj->currentRow(), 0, false).background.isValid());
    EXPECT_FALSE(w->EditObj->isEnabled());
    // No message box may appear during the whole test. On failure, the recorded texts are printed.
    EXPECT_TRUE(messages.messages.isEmpty()) << qPrintable(messages.texts().join(QLatin1Char('\n')));
}

// The delete command asks first. A delete that the database refuses keeps both the order and its
// lines.
TEST_P(OrdersWindows, DeletingAskssAndAFailedDeleteKeepsTheOrder)
{
    guitest::RecordingMessages messages;
    const QList<int> kody = goodsInStock(1, 1);
    ASSERT_EQ(kody.size(), 1);
    const int order = newOrder();
    addItem(order, kody[0], 4);
    TFObjPrehled *w = openOverview();
    ASSERT_TRUE(select(w, order));
    const QString question = QStringLiteral("Opravdu chcete smazat objednávku č. %1").arg(order);

    // No: nothing happens.
    messages.yesNo = {false};
    w->ZrusObj->trigger();
    EXPECT_EQ(messages.texts(), QStringList{question});
    EXPECT_EQ(count(QStringLiteral("select count(*) from OBJEDNAVKA where ID=%1").arg(order)), 1);

    // Another transaction holds the order row: the delete fails with the
    // database's word, is rolled back, and the list stays as it was.
    fb::Transaction blocker(database);
    blocker.start();
    {
        fb::Statement st(blocker, QStringLiteral("update OBJEDNAVKA set POZN='x' where ID=%1").arg(order));
        st.execute();
    }
    messages.messages.clear();
    messages.yesNo = {true};
    w->ZrusObj->trigger();
    // The first message is the question and the second is the database's error.
    ASSERT_EQ(messages.messages.size(), 2);
    EXPECT_EQ(messages.messages.at(1).kind, MessageKind::Error);
    EXPECT_EQ(w->IBQ_obj->rowCount(), 1);
    // Once the lock is released, the line is still there, showing that the failed delete undid its
    // work on the lines too.
    blocker.rollback();
    EXPECT_EQ(count(QStringLiteral("select count(*) from OBJ_ZBO where OBJ_ID=%1").arg(order)), 1);

    // Yes: the order goes with its lines, and the list follows.
    messages.messages.clear();
    messages.yesNo = {true};
    w->ZrusObj->trigger();
    EXPECT_EQ(messages.texts(), QStringList{question});
    EXPECT_EQ(count(QStringLiteral("select count(*) from OBJEDNAVKA where ID=%1").arg(order)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from OBJ_ZBO where OBJ_ID=%1").arg(order)), 0);
    // With the list empty, neither delete nor print is enabled.
    EXPECT_EQ(w->IBQ_obj->rowCount(), 0);
    EXPECT_FALSE(w->ZrusObj->isEnabled());
    EXPECT_FALSE(w->ActionTisk->isEnabled());

    // An order made on another connection (another client of the database)
    // shows at the next activation.
    const int other = newOrder();
    addItem(other, kody[0], 1);
    w->FormActivate();
    ASSERT_EQ(w->IBQ_obj->rowCount(), 1);
    EXPECT_TRUE(select(w, other));
    EXPECT_EQ(w->IBQ_obj_zbo->rowCount(), 1);
}

TEST_P(OrdersWindows, PrintingFromTheOverviewOpensThePreview)
{
    guitest::RecordingMessages messages;
    // The program folder with the shipped order template.
    const QString root = testsupport::ScratchFile(QStringLiteral("prog"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/bin/Report")));
    ASSERT_TRUE(QFile::copy(testsupport::SourceDir() + QStringLiteral("/Report/Objednavka.xml"),
                            root + QStringLiteral("/bin/Report/Objednavka.xml")));
    SetProgramFileOverride(root + QStringLiteral("/bin/orbelin-desk"));
    // The destructor clears the override even when an ASSERT leaves the test body early.
    struct Restore {
        ~Restore() { SetProgramFileOverride(QString()); }
    } restore;

    const QList<int> kody = goodsInStock(1, 1);
    ASSERT_EQ(kody.size(), 1);
    const int order = newOrder();
    addItem(order, kody[0], 2);
    TFObjPrehled *w = openOverview();
    ASSERT_TRUE(select(w, order));
    w->ActionTisk->trigger();
    // The preview opens as an MDI child of the same area. If it is missing, the recorded messages
    // show why.
    auto *preview = FindMDIForm<TFReportPreview>(area.get());
    ASSERT_TRUE(preview) << qPrintable(messages.texts().join(QLatin1Char('\n')));
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Objednávka č.%1").arg(order));
    EXPECT_GE(preview->pageCount(), 1);
    const QString nazev = w->IBQ_obj_zbo->value(0, QStringLiteral("NAZEV")).toString();
    // The first page must name the order's item, taken from the overview's item list.
    EXPECT_TRUE(reports::PageContains(preview->report(), 0, nazev)) << qPrintable(nazev);
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST_P(OrdersWindows, OrderViewListsTheItemsAndCopiesThem)
{
    guitest::RecordingMessages messages;
    const QList<int> kody = goodsInStock(1, 2);
    ASSERT_EQ(kody.size(), 2);
    const int order = newOrder();
    addItem(order, kody[0], 3);
    addItem(order, kody[1], 5);
    // EVIDOVAT is set to 1 on the second line and 0 on the first. The view's check-mark column D
    // reflects it.
    exec({QStringLiteral("update OBJ_ZBO set EVIDOVAT=1 where OBJ_ID=%1 and KOD_ZBO=%2")
              .arg(order)
              .arg(kody[1]),
          QStringLiteral("update OBJ_ZBO set EVIDOVAT=0 where OBJ_ID=%1 and KOD_ZBO=%2")
              .arg(order)
              .arg(kody[0])});

    Tfobjednavka view(session->database(), order, OrderViewTitle(order));
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Přehled položek objednávky č.%1").arg(order));
    ASSERT_EQ(view.IBQObjZbo->rowCount(), 2);
    QStringList titles;
    for (int c = 0; c < view.DBGrid1->gridColumnCount(); ++c)
        titles << view.DBGrid1->columnTitle(c);
    // The grid must show exactly these seven column titles, in this order.
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Položka"), QStringLiteral("Počet"), QStringLiteral("Potvrzeno"),
                           QStringLiteral("V evidenci"), QStringLiteral("Evidovat"),
                           QStringLiteral("Cena/ks"), QStringLiteral("Cena")}));
    EXPECT_TRUE(view.DBGrid1->isCheckMarkField(QStringLiteral("D")));
    for (int row = 0; row < 2; ++row) {
        const int kod = view.IBQObjZbo->value(row, QStringLiteral("KOD_ZBO")).toInt();
        // Rows are matched by KOD_ZBO, not by position. For example, the line of `kody[1]` must
        // read D 1 and POCET 5.
        EXPECT_EQ(view.IBQObjZbo->value(row, QStringLiteral("D")).toInt(), kod == kody[1] ? 1 : 0);
        EXPECT_EQ(view.IBQObjZbo->value(row, QStringLiteral("POCET")).toInt(), kod == kody[1] ? 5 : 3);
    }

    // Copying reports by a message and puts text containing the first item's name on the
    // clipboard.
    view.ActionCopy->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Data byla zkopírována do schránky sytému.")});
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(view.IBQObjZbo->value(0, QStringLiteral("NAZEV")).toString()))
        << qPrintable(copied);
}

TEST_P(OrdersWindows, SubstituteChoice)
{
    guitest::RecordingMessages messages;
    // Goods with a substitute in stock, goods without substitutes, and goods
    // whose only substitutes are out of stock.
    const int withSub = count(QStringLiteral(
        "select first 1 zn.KOD_ZBO from ZBOZI_NAHR zn join ZBOZI z on z.KOD_ZBO=zn.KOD_ZBO_NAHR"
        " join ZBOZI g on g.KOD_ZBO=zn.KOD_ZBO where z.SKLADEM=1 and g.AKTIVA=1 and "
        "zn.KOD_ZBO<>zn.KOD_ZBO_NAHR"
        " order by zn.KOD_ZBO"));
    ASSERT_GT(withSub, 0);
    // The first active goods with no substitute rows at all.
    const int noSub =
        count(QStringLiteral("select first 1 g.KOD_ZBO from ZBOZI g where g.AKTIVA=1 and not exists"
                             " (select 1 from ZBOZI_NAHR zn where zn.KOD_ZBO=g.KOD_ZBO) order by g.KOD_ZBO"));
    ASSERT_GT(noSub, 0);
    // (none of its substitutes is one of the first goods' or those goods themselves)
    const int outOfStock = count(
        QStringLiteral(
            "select first 1 g.KOD_ZBO from ZBOZI g where g.AKTIVA=1 and g.KOD_ZBO<>%1"
            " and exists (select 1 from ZBOZI_NAHR a where a.KOD_ZBO=g.KOD_ZBO)"
            " and not exists (select 1 from ZBOZI_NAHR a where a.KOD_ZBO=g.KOD_ZBO and (a.KOD_ZBO_NAHR=%1"
            " or a.KOD_ZBO_NAHR in (select b.KOD_ZBO_NAHR from ZBOZI_NAHR b where b.KOD_ZBO=%1)))"
            " order by g.KOD_ZBO")
            .arg(withSub));
    ASSERT_GT(outOfStock, 0);
    // Every substitute of `outOfStock` is marked out of stock, so its dialog list must come out
    // empty.
    exec({QStringLiteral("update ZBOZI set SKLADEM=0 where KOD_ZBO in"
                         " (select KOD_ZBO_NAHR from ZBOZI_NAHR where KOD_ZBO=%1)")
              .arg(outOfStock)});
    const QString substitutes =
        QStringLiteral("select count(*) from ZBOZI_NAHR zn join ZBOZI z on z.KOD_ZBO=zn.KOD_ZBO_NAHR where "
                       "zn.KOD_ZBO=%1 and z.SKLADEM=1");
    // `withSub` must still have an in-stock substitute after that update.
    ASSERT_GT(count(substitutes.arg(withSub)), 0);

    // More than the supplier has of it: part of the line stays on backorder.
    int volno = 0;
    for (const SimGoods &g : world().goods)
        if (g.kod == withSub)
            volno = g.Volno();
    const int order = newOrder();
    addItem(order, withSub, volno + 3);
    addItem(order, noSub, 1);
    addItem(order, outOfStock, 1);
    // All lines are marked EVIDOVAT=1 before the order is sent.
    exec({QStringLiteral("update OBJ_ZBO set EVIDOVAT=1 where OBJ_ID=%1").arg(order)});
    queueOrder(akOdeslaniObj, order);
    ASSERT_TRUE(run().ok());

    // Empty lists: a double click does nothing, Esc closes without change.
    const QString orderState =
        QStringLiteral("select list(KOD_ZBO || ':' || POCET, ',') from (select KOD_ZBO, POCET from OBJ_ZBO"
                       " where OBJ_ID=%1 order by KOD_ZBO)")
            .arg(order);
    const QString before = text(orderState);
    for (int kod : {noSub, outOfStock}) {
        SCOPED_TRACE(kod);

        // The dialog for a line with no usable substitute lists nothing. A double click keeps it
        // open, and Esc rejects it.
        TDlgNahrSelect dlg(session->database(), lineOf(order, kod));
        dlg.show();
        EXPECT_EQ(dlg.IBQuery1->rowCount(), 0);
        dlg.DBGrid1DblClick();
        EXPECT_TRUE(dlg.isVisible());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.isVisible());
    }
    EXPECT_EQ(text(orderState), before);

    // Through the editor's call, Esc gives false.
    QTimer::singleShot(0, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            QTest::keyClick(modal, Qt::Key_Escape);
    });
    const QPoint at(10, 10);
    EXPECT_FALSE(SelectSubstitute(nullptr, session->database(), lineOf(order, withSub), &at));
    EXPECT_EQ(text(orderState), before);

    // The substitute takes the missing part; the line keeps what was
    // delivered and its backorder batches are marked for cancellation.
    const int line = lineOf(order, withSub);
    const int ordered = count(QStringLiteral("select POCET from OBJ_ZBO where ID=%1").arg(line));
    const int delivered = count(
        QStringLiteral("select coalesce(sum(POCET),0) from OBJ_ZBO_REPLY where OBJ_ZBO_ID=%1 and DLUH=0")
            .arg(line));
    ASSERT_LT(delivered, ordered);
    {
        TDlgNahrSelect dlg(session->database(), line);
        dlg.show();
        // The dialog lists exactly the in-stock substitutes counted above.
        ASSERT_EQ(dlg.IBQuery1->rowCount(), count(substitutes.arg(withSub)));
        const int chosen = dlg.IBQuery1->currentValue(QStringLiteral("KOD_ZBO_NAHR")).toInt();
        // What the order already holds of the chosen goods: 0 through coalesce when it has none.
        const int had =
            count(QStringLiteral("select coalesce(sum(POCET),0) from OBJ_ZBO where OBJ_ID=%1 and KOD_ZBO=%2")
                      .arg(order)
                      .arg(chosen));
        dlg.DBGrid1DblClick();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(dlg.LastError().isEmpty()) << qPrintable(dlg.LastError());
        // The line keeps only what was delivered, and the chosen goods grow by the rest. For
        // example, with 10 ordered and 7 delivered, the line drops to 7 and the substitute gains
        // 3.
        EXPECT_EQ(count(QStringLiteral("select POCET from OBJ_ZBO where ID=%1").arg(line)), delivered);
        EXPECT_EQ(count(QStringLiteral("select sum(POCET) from OBJ_ZBO where OBJ_ID=%1 and KOD_ZBO=%2")
                            .arg(order)
                            .arg(chosen)),
                  had + ordered - delivered);
        // No backorder reply of the line may be left with both RABAT and ZRUSIT unset.
        EXPECT_EQ(count(QStringLiteral("select count(*) from OBJ_ZBO_REPLY where OBJ_ZBO_ID=%1 and DLUH=1 and"
                                       " coalesce(RABAT,0)=0 and coalesce(ZRUSIT,0)=0")
                            .arg(line)),
                  0);
        // The move leaves news for the supplier, so TEST_OBJEDNAVAT reports 1.
        EXPECT_EQ(somethingToSend(order), 1);
    }
    EXPECT_TRUE(messages.messages.isEmpty()) << qPrintable(messages.texts().join(QLatin1Char('\n')));

    // The line went away meanwhile (deleted in another client): the dialog
    // closes with OK, the database's word is shown, nothing changes.
    const QString after = text(orderState);
    {
        TDlgNahrSelect dlg(session->database(), line);
        dlg.show();
        ASSERT_GT(dlg.IBQuery1->rowCount(), 0);
        // The reply rows go first, as they name the line through OBJ_ZBO_ID.
        exec({QStringLiteral("delete from OBJ_ZBO_REPLY where OBJ_ZBO_ID=%1").arg(line),
              QStringLiteral("delete from OBJ_ZBO where ID=%1").arg(line)});
        // `gone` must differ from `after`, which shows that the delete took effect. It must also
        // stay unchanged by the dialog's double click.
        const QString gone = text(orderState);
        dlg.DBGrid1DblClick();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_EQ(messages.messages.at(0).kind, MessageKind::Error);
        EXPECT_TRUE(messages.texts().at(0).contains(QStringLiteral("Položka objednávky neexistuje!")))
            << qPrintable(messages.texts().at(0));
        EXPECT_EQ(text(orderState), gone);
        EXPECT_NE(gone, after);
    }
}

} // namespace

// Each test runs once per database mode. GetParam() supplies the credentials in SetUp.
ORBELIN_INSTANTIATE_BOTH_MODES(OrdersWindows);
