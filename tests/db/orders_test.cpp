// The order procedures through the life of an order, as the editor and the
// send and confirmation handlers call them (docs/orders.md).

#include "store/ordereditor.h"
#include "store/orders.h"
#include "tests/db/dbtestsupport.h"

#include <QDate>
#include <map>

namespace
{

struct Line {
    int pocet = 0, evidovat = 0, pocetObj = 0, pocetDluh = 0, pocetRabat = 0, minExpr = 0, allObj = 0;
    double cena = 0, cenaKs = 0;
};

struct Batch {
    int id;
    int kod;
    int pocet;
    int dluh = 0;
    int rabat = 0;
    QString sarze = QStringLiteral("S1");
    QVariant expirace = QVariant();
};

class DbOrders : public dbtest::SchemaTest
{
protected:
    void SetUp() override
    {
        dbtest::SchemaTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Goods 10..14 (10 has substitutes 13 in stock and 14 not), purchase
        // prices of account 1 for 10 and 11.
        for (int kod = 10; kod <= 14; ++kod)
            exec({QStringLiteral(
                      "insert into zbozi (kod_zbo, nazev, kod_vyr, volno, cena, kod_dph, kod_cen, aktiva, "
                      "kod_csk, volne) values (%1, 'Zboží %1', 1, %2, %3, 21, 'A', 1, 'CS', 1)")
                      .arg(kod)
                      .arg(kod == 14 ? 0 : 5)
                      .arg(kod * 10)});
        exec({QStringLiteral("insert into cenik (kod_zbo, user_remote_id, cena) values (10, 1, 80)"),
              QStringLiteral("insert into cenik (kod_zbo, user_remote_id, cena) values (11, 1, 90)"),
              QStringLiteral("insert into zbozi_nahr (id, kod_zbo, kod_zbo_nahr) values (1, 10, 13)"),
              QStringLiteral("insert into zbozi_nahr (id, kod_zbo, kod_zbo_nahr) values (2, 10, 14)")});
    }

    int createOrder(int neevidovat = 0)
    {
        fb::StoredProc sp(*tr, QStringLiteral("OBJEDNAVKA_I"));
        sp.param("POZN").setNull();
        sp.param("USER_REMOTE_ID").setInt(1);
        sp.param("NEEVIDOVAT").setInt(neevidovat);
        sp.execute();
        const int id = sp.field("ID").toInt();
        tr->commit();
        return id;
    }
    void add(int order, int kod, int pocet)
    {
        fb::StoredProc sp(*tr, QStringLiteral("OBJ_ZBO_IU"));
        sp.param("KOD_ZBO").setInt(kod);
        sp.param("POCET").setInt(pocet);
        sp.param("OBJ_ID").setInt(order);
        sp.execute();
        tr->commit();
    }
    int testObjednavat(int order)
    {
        fb::StoredProc sp(*tr, QStringLiteral("TEST_OBJEDNAVAT"));
        sp.param("ID_OBJ").setInt(order);
        sp.execute();
        const int v = sp.field("JE_CO").toInt();
        tr->commit();
        return v;
    }
    // What the send handler does; returns the IPolozka rows (kod -> pocet).
    std::map<int, int> send(int order, int elN, const QList<Batch> &reply)
    {
        std::map<int, int> sent;
        fb::Statement items(*tr, store::orderLinesToSendSql(order));
        items.execute();
        while (items.fetch())
            sent[items.field("KOD_ZBO").toInt()] = items.field("POCET").toInt();
        items.close();
        tr->commit();
        fb::StoredProc u(*tr, QStringLiteral("OBJEDNAVKA_U"));
        u.param("ID").setInt(order);
        u.param("EL_N").setInt(elN);
        u.param("EL_N_DLUH").setNull();
        u.param("DOKONCENO").setInt(0);
        u.execute();
        tr->commitRetaining();
        tr->executeImmediate(store::orderPostDeleteSql(order));
        fb::StoredProc r(*tr, QStringLiteral("OBJ_ZBO_REPLY_I"));
        for (const Batch &b : reply) {
            r.param("OBJ_ID").setInt(order);
            r.param("ID").setInt(b.id);
            r.param("POCET").setInt(b.pocet);
            r.param("DLUH").setInt(b.dluh);
            r.param("RABAT").setInt(b.rabat);
            r.param("KOD_ZBO").setInt(b.kod);
            r.param("SARZE").setText(b.sarze);
            r.param("EXPIRACE").setValue(b.expirace);
            r.execute();
        }
        tr->commit();
        return sent;
    }
    void finish(int order, int elN, const QVariant &elNDluh)
    {
        fb::StoredProc u(*tr, QStringLiteral("OBJEDNAVKA_U"));
        u.param("ID").setInt(order);
        u.param("EL_N").setInt(elN);
        u.param("EL_N_DLUH").setValue(elNDluh);
        u.param("DOKONCENO").setInt(1);
        u.execute();
        tr->commit();
    }
    void proc(const QString &name, const QVariantList &values)
    {
        fb::StoredProc sp(*tr, name);
        for (int i = 0; i < values.size(); ++i)
            sp.param(i).setValue(values[i]);
        sp.execute();
        tr->commit();
    }
    std::map<int, Line> lines(int order)
    {
        std::map<int, Line> out;
        fb::Statement q(*tr, store::orderItemsDataset().select.join(QLatin1Char('\n')));
        q.param("obj_id").setInt(order);
        q.execute();
        while (q.fetch()) {
            Line l;
            l.allObj = q.field("ALL_OBJ").toInt();
            l.pocet = q.field("POCET").toInt();
            l.evidovat = q.field("EVIDOVAT").toInt();
            l.cena = q.field("CENA").toDouble();
            l.cenaKs = q.field("CENA_KS").toDouble();
            l.pocetObj = q.field("POCET_OBJ").toInt();
            l.pocetDluh = q.field("POCET_DLUH").toInt();
            l.pocetRabat = q.field("POCET_RABAT").toInt();
            l.minExpr = q.field("MIN_EXPR").toInt();
            out[q.field("KOD_ZBO").toInt()] = l;
        }
        tr->commit();
        return out;
    }
    int lineId(int order, int kod)
    {
        return count(
            QStringLiteral("select id from obj_zbo where obj_id = %1 and kod_zbo = %2").arg(order).arg(kod));
    }
    std::map<QString, QList<double>> sumar(int order)
    {
        std::map<QString, QList<double>> out;
        fb::Statement q(*tr, store::orderSumsSql().join(QLatin1Char('\n')));
        q.param("id").setInt(order);
        q.param("ru_id").setInt(1);
        q.execute();
        while (q.fetch())
            out[q.field("TEXT").toString()] = {
                q.field("S_KATALOG").toDouble(), q.field("S_KATALOG_DPH").toDouble(),
                q.field("S_NAKUP").toDouble(), q.field("S_NAKUP_DPH").toDouble()};
        tr->commit();
        return out;
    }
    // The order's total as the order overview shows it (account 1).
    QVariant overviewTotal(int order)
    {
        fb::Statement q(*tr, store::orderOverviewSql().join(QLatin1Char('\n')));
        q.param("urid").setInt(1);
        q.execute();
        QVariant total;
        while (q.fetch())
            if (q.field("ID").toInt() == order)
                total = q.value("CENA");
        tr->commit();
        return total;
    }
    // The batch rows the send handler lists for cancellation.
    int cancellations(int order)
    {
        fb::Statement q(*tr, store::orderCancellationsSql(order).join(QLatin1Char('\n')));
        q.execute();
        int n = 0;
        while (q.fetch())
            ++n;
        tr->commit();
        return n;
    }
    QList<int> souhrn(int order, int exprDny)
    {
        fb::Statement q(*tr, store::orderCountersSql().join(QLatin1Char('\n')));
        q.param("id").setInt(order);
        q.param("expr_dny").setInt(exprDny);
        q.execute();
        QList<int> v;
        if (q.fetch())
            v = {q.field("P_DLUH").toInt(), q.field("P_RABAT").toInt(), q.field("P_EXPIR").toInt()};
        q.close();
        tr->commit();
        return v;
    }
};

TEST_P(DbOrders, NewOrderLinesPricesAndTotals)
{
    const int order = createOrder(1);
    EXPECT_EQ(count(QStringLiteral("select neevidovat from objednavka where id = %1").arg(order)), 1);
    EXPECT_EQ(count(QStringLiteral("select dokonceno from objednavka where id = %1").arg(order)), 0);
    EXPECT_TRUE(scalar(QStringLiteral("select el_n from objednavka where id = %1").arg(order)).isNull());
    EXPECT_FALSE(scalar(QStringLiteral("select dtm from objednavka where id = %1").arg(order)).isNull());
    EXPECT_EQ(testObjednavat(order), 0); // nothing in it yet

    add(order, 10, 2);
    add(order, 10, 3); // the same goods again: added to the line
    add(order, 12, 1); // no purchase price: the catalogue price
    auto l = lines(order);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[10].pocet, 5);
    EXPECT_DOUBLE_EQ(l[10].cena, 80.0);
    EXPECT_DOUBLE_EQ(l[10].cenaKs, 400.0);
    EXPECT_DOUBLE_EQ(l[12].cena, 120.0);
    EXPECT_EQ(l[10].evidovat, 1);
    // No reply rows: 0 confirmed, 0 on backorder, 0 bonus, 999999 days.
    EXPECT_EQ(l[10].pocetObj, 0);
    EXPECT_EQ(l[10].pocetDluh, 0);
    EXPECT_EQ(l[10].pocetRabat, 0);
    EXPECT_EQ(l[10].minExpr, 999999);
    EXPECT_EQ(l[10].allObj, 0);
    EXPECT_EQ(testObjednavat(order), 1);

    EXPECT_DOUBLE_EQ(overviewTotal(order).toDouble(), 520.0);
    auto s = sumar(order);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_DOUBLE_EQ(s[QStringLiteral("Objednáno")][0], 5 * 100.0 + 120.0);
    EXPECT_DOUBLE_EQ(s[QStringLiteral("Objednáno")][1], (5 * 100.0 + 120.0) * 1.21);
    EXPECT_DOUBLE_EQ(s[QStringLiteral("Objednáno")][2], 5 * 80.0 + 120.0);
    EXPECT_DOUBLE_EQ(s[QStringLiteral("Dodáno")][0], 0.0);
    EXPECT_EQ(souhrn(order, 90), (QList<int>{0, 0, 0}));

    // Bad calls give clear errors and change nothing.
    EXPECT_THROW(add(order, 999, 1), fb::Error);
    tr->rollback();
    EXPECT_THROW(add(order, 10, 0), fb::Error);
    tr->rollback();
    EXPECT_THROW(add(order + 100, 10, 1), fb::Error);
    tr->rollback();
    EXPECT_THROW(exec({QStringLiteral("update obj_zbo set pocet = -1 where obj_id = %1").arg(order)}),
                 fb::Error);
    tr->rollback();
    EXPECT_EQ(lines(order)[10].pocet, 5);

    // An empty order's total is null in the overview.
    const int empty = createOrder();
    EXPECT_TRUE(overviewTotal(empty).isNull());
}

TEST_P(DbOrders, DeletingAnOrderTakesItsLinesAndReplyRows)
{
    const int order = createOrder();
    add(order, 10, 2);
    add(order, 11, 2);
    send(order, 500, {{1, 10, 2}, {2, 11, 1, 1}});
    const int other = createOrder();
    add(other, 10, 1);
    proc(QStringLiteral("OBJEDNAVKA_D"), {order});
    EXPECT_EQ(count(QStringLiteral("select count(*) from objednavka where id = %1").arg(order)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from obj_zbo where obj_id = %1").arg(order)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from obj_zbo_reply")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from obj_zbo_odesl where obj_id = %1").arg(order)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from obj_zbo where obj_id = %1").arg(other)), 1);
}

TEST_P(DbOrders, WholeLifeOfAnOrder)
{
    const QDate soon = QDate::currentDate().addDays(30);
    const QDate later = QDate::currentDate().addDays(400);
    const int order = createOrder();
    add(order, 10, 10);
    add(order, 11, 4);
    add(order, 12, 2);
    proc(QStringLiteral("OBJ_ZBO_IU"), {12, 1, order}); // 3 of goods 12
    exec({QStringLiteral("update objednavka set pozn = 'Prosím rychle' where id = %1").arg(order)});

    // First send: the supplier delivers 6 of 10 (two batches) and keeps 4 on
    // backorder, delivers all of 11 plus a bonus, nothing of 12, and adds a
    // bonus goods 13 that was not ordered.
    auto sent = send(order, 777,
                     {{101, 10, 4, 0, 0, QStringLiteral("A1"), soon},
                      {102, 10, 2, 0, 0, QStringLiteral("A2"), later},
                      {103, 10, 4, 1, 0, QStringLiteral("A3")},
                      {104, 11, 4, 0, 0, QStringLiteral("B1"), later},
                      {105, 11, 1, 0, 1, QStringLiteral("B2"), later},
                      {106, 13, 2, 0, 1, QStringLiteral("C1"), later}});
    EXPECT_EQ(sent, (std::map<int, int>{{10, 10}, {11, 4}, {12, 3}}));
    EXPECT_EQ(count(QStringLiteral("select el_n from objednavka where id = %1").arg(order)), 777);
    EXPECT_EQ(testObjednavat(order), 0); // the supplier has everything
    auto l = lines(order);
    EXPECT_EQ(l[10].pocetObj, 10);
    EXPECT_EQ(l[10].pocetDluh, 4);
    EXPECT_EQ(l[10].allObj, 1);
    EXPECT_NEAR(l[10].minExpr, 30, 1);
    EXPECT_EQ(l[11].pocetObj, 5);
    EXPECT_EQ(l[11].pocetRabat, 1);
    EXPECT_EQ(l[12].pocetObj, 0);
    EXPECT_EQ(l[12].allObj, 0);
    EXPECT_EQ(l[13].pocet, 0); // the supplier's bonus goods got a line of its own
    EXPECT_EQ(l[13].pocetRabat, 2);
    EXPECT_EQ(souhrn(order, 90),
              (QList<int>{1, 2, 1})); // 10 on backorder; 11 and 13 bonus; 10 expires in 30 days
    EXPECT_EQ(souhrn(order, 20), (QList<int>{1, 2, 0}));
    auto s = sumar(order);
    EXPECT_DOUBLE_EQ(s[QStringLiteral("Dodáno")][2], 6 * 80.0 + 4 * 90.0);
    EXPECT_DOUBLE_EQ(s[QStringLiteral("V evidenci")][0], 4 * 100.0);

    // The customer cancels batch A2 and reduces goods 11; the note changes.
    proc(QStringLiteral("OBJ_ZBO_REPLY_ZRUS"), {QStringLiteral("A2"), later, 0, lineId(order, 10)});
    EXPECT_EQ(count(QStringLiteral("select zrusit from obj_zbo_reply where id = 102")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from obj_zbo_reply where zrusit = 1")), 1);
    EXPECT_EQ(testObjednavat(order), 1);
    // A bonus batch cannot be cancelled.
    proc(QStringLiteral("OBJ_ZBO_REPLY_ZRUS"), {QStringLiteral("B2"), later, 0, lineId(order, 11)});
    EXPECT_EQ(count(QStringLiteral("select zrusit from obj_zbo_reply where id = 105")), 0);
    exec({QStringLiteral("update obj_zbo set pocet = 3 where id = %1").arg(lineId(order, 11))});
    // The cancellations the send handler lists.
    EXPECT_EQ(cancellations(order), 1);

    // Second send: the reply is the whole allocation; the old rows give way.
    sent = send(order, 777,
                {{201, 10, 4, 0, 0, QStringLiteral("A1"), soon},
                 {202, 10, 6, 1, 0, QStringLiteral("A3")},
                 {203, 11, 3, 0, 0, QStringLiteral("B1"), later},
                 {204, 12, 1, 0, 0, QStringLiteral("D1"), later}});
    EXPECT_EQ(sent, (std::map<int, int>{{10, 10}, {11, 3}, {12, 3}}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from obj_zbo_reply where id < 200")), 0);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from obj_zbo where obj_id = %1 and kod_zbo = 13").arg(order)),
        0);
    EXPECT_EQ(testObjednavat(order), 0);
    exec({QStringLiteral("update objednavka set pozn = 'Jiná poznámka' where id = %1").arg(order)});
    EXPECT_EQ(testObjednavat(order), 1); // the supplier has the old note
    exec({QStringLiteral("update objednavka set pozn = 'Prosím rychle' where id = %1").arg(order)});
    EXPECT_EQ(testObjednavat(order), 0);

    // Goods 12: 1 of 3 delivered; the customer takes substitute 13 for the rest.
    fb::Statement nahr(*tr, store::orderSubstitutesSql().join(QLatin1Char('\n')));
    nahr.param("id_obj_zbo").setInt(lineId(order, 10));
    nahr.execute();
    ASSERT_TRUE(nahr.fetch());
    EXPECT_EQ(nahr.field("KOD_ZBO_NAHR").toInt(), 13); // 14 is not in stock
    EXPECT_FALSE(nahr.fetch());
    tr->commit();
    proc(QStringLiteral("USE_NAHR"), {lineId(order, 12), 13});
    l = lines(order);
    EXPECT_EQ(l[12].pocet, 1);
    EXPECT_EQ(l[13].pocet, 2);
    EXPECT_EQ(testObjednavat(order), 1);
    // Goods 10: 4 delivered, 6 on backorder; substitute 13 for the 6 cancels the backorder.
    proc(QStringLiteral("USE_NAHR"), {lineId(order, 10), 13});
    l = lines(order);
    EXPECT_EQ(l[10].pocet, 4);
    EXPECT_EQ(l[13].pocet, 8);
    EXPECT_EQ(count(QStringLiteral("select zrusit from obj_zbo_reply where id = 202")), 1);
    // A fully delivered line has nothing to substitute.
    proc(QStringLiteral("USE_NAHR"), {lineId(order, 11), 13});
    EXPECT_EQ(lines(order)[13].pocet, 8);

    sent = send(order, 777,
                {{301, 10, 4, 0, 0, QStringLiteral("A1"), soon},
                 {302, 11, 3, 0, 0, QStringLiteral("B1"), later},
                 {303, 12, 1, 0, 0, QStringLiteral("D1"), later},
                 {304, 13, 5, 0, 0, QStringLiteral("E1"), later},
                 {305, 13, 3, 1, 0, QStringLiteral("E2")}});
    EXPECT_EQ(sent, (std::map<int, int>{{10, 4}, {11, 3}, {12, 1}, {13, 8}}));
    EXPECT_EQ(testObjednavat(order), 0);

    // Finishing: the supplier keeps the 3 of goods 13 on backorder under its
    // own number; nothing is left that nobody holds, so nothing moves.
    finish(order, 777, 778);
    EXPECT_EQ(count(QStringLiteral("select dokonceno from objednavka where id = %1").arg(order)), 1);
    EXPECT_EQ(count(QStringLiteral("select el_n_dluh from objednavka where id = %1").arg(order)), 778);
    EXPECT_EQ(testObjednavat(order), 0);
    proc(QStringLiteral("MOVE_DLUHY_TO_NEW_OBJ"), {order});
    EXPECT_EQ(count(QStringLiteral("select count(*) from objednavka")), 1);
    EXPECT_THROW(add(order, 10, 1), fb::Error); // a finished order cannot change
    tr->rollback();
}

TEST_P(DbOrders, UndeliveredRestMovesIntoAnOrderInPreparation)
{
    // Without backorders at the supplier (NEEVIDOVAT): what was not delivered
    // of the lines marked "Evidovat" goes into a new order.
    const int order = createOrder(1);
    add(order, 10, 10);
    add(order, 11, 5);
    add(order, 12, 2);
    exec({QStringLiteral("update obj_zbo set evidovat = 0 where obj_id = %1 and kod_zbo = 11").arg(order)});
    auto sent = send(order, 900, {{1, 10, 6}, {2, 11, 1}, {3, 12, 2}, {4, 10, 1, 0, 1}});
    EXPECT_EQ(sent.size(), 3u);
    finish(order, 900, QVariant());
    EXPECT_TRUE(scalar(QStringLiteral("select el_n_dluh from objednavka where id = %1").arg(order)).isNull());

    proc(QStringLiteral("MOVE_DLUHY_TO_NEW_OBJ"), {order});
    const int fresh = count(QStringLiteral("select max(id) from objednavka"));
    ASSERT_NE(fresh, order);
    EXPECT_EQ(count(QStringLiteral("select dokonceno from objednavka where id = %1").arg(fresh)), 0);
    EXPECT_TRUE(scalar(QStringLiteral("select el_n from objednavka where id = %1").arg(fresh)).isNull());
    EXPECT_EQ(count(QStringLiteral("select neevidovat from objednavka where id = %1").arg(fresh)), 1);
    auto l = lines(fresh);
    ASSERT_EQ(l.size(), 1u);   // 11 was not to be kept, 12 was delivered in full
    EXPECT_EQ(l[10].pocet, 4); // the bonus piece does not count as delivered
    // Running it again moves nothing twice.
    proc(QStringLiteral("MOVE_DLUHY_TO_NEW_OBJ"), {order});
    EXPECT_EQ(lines(fresh)[10].pocet, 4);

    // A second finished order adds into the same order in preparation.
    const int second = createOrder(1);
    add(second, 10, 3);
    send(second, 901, {});
    finish(second, 901, QVariant());
    proc(QStringLiteral("MOVE_DLUHY_TO_NEW_OBJ"), {second});
    EXPECT_EQ(lines(fresh)[10].pocet, 7);
    EXPECT_EQ(count(QStringLiteral("select count(*) from objednavka")), 3);

    // An unfinished order moves nothing.
    proc(QStringLiteral("MOVE_DLUHY_TO_NEW_OBJ"), {fresh});
    EXPECT_EQ(count(QStringLiteral("select count(*) from objednavka")), 3);
}

TEST_P(DbOrders, CancelledAndDeletedLinesReachTheSupplier)
{
    const int order = createOrder();
    add(order, 10, 2);
    add(order, 11, 2);
    add(order, 12, 2);
    send(order, 50, {{1, 10, 2}});
    EXPECT_EQ(testObjednavat(order), 0);
    // The editor deletes a line with nothing confirmed and zeroes one with a
    // confirmed part; both are news for the supplier.
    exec({QStringLiteral("delete from obj_zbo where id = %1").arg(lineId(order, 11))});
    EXPECT_EQ(testObjednavat(order), 1);
    exec({QStringLiteral("update obj_zbo set pocet = 0 where id = %1").arg(lineId(order, 10))});
    auto sent = send(order, 50, {});
    EXPECT_EQ(sent, (std::map<int, int>{{10, 0}, {12, 2}}));
    EXPECT_EQ(testObjednavat(order), 0);
    // The zeroed line the supplier confirmed nothing of is gone after the send.
    EXPECT_EQ(lines(order).count(10), 0u);
    // Toggling "Evidovat" is news as well, and so is switching NEEVIDOVAT.
    exec({QStringLiteral("update obj_zbo set evidovat = 0 where id = %1").arg(lineId(order, 12))});
    EXPECT_EQ(testObjednavat(order), 1);
    exec({QStringLiteral("update obj_zbo set evidovat = 1 where id = %1").arg(lineId(order, 12))});
    EXPECT_EQ(testObjednavat(order), 0);
    exec({QStringLiteral("update objednavka set neevidovat = 1 where id = %1").arg(order)});
    EXPECT_EQ(testObjednavat(order), 1);

    // Every line deleted: an empty send, and then nothing is left to send.
    exec({QStringLiteral("delete from obj_zbo where obj_id = %1").arg(order)});
    EXPECT_EQ(testObjednavat(order), 1);
    EXPECT_TRUE(send(order, 50, {}).empty());
    EXPECT_EQ(testObjednavat(order), 0);
}

TEST_P(DbOrders, SupplierForgetsTheOrderAndCancellingWholeOrders)
{
    const int order = createOrder();
    add(order, 10, 5);
    add(order, 11, 1);
    send(order, 60, {{1, 10, 5}});
    exec({QStringLiteral("update obj_zbo set pocet = 0 where id = %1").arg(lineId(order, 11))});
    tr->executeImmediate(store::orderDeletedAtSupplierSql(order));
    tr->commit();
    EXPECT_TRUE(scalar(QStringLiteral("select el_n from objednavka where id = %1").arg(order)).isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from obj_zbo_reply")), 0);
    auto l = lines(order);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[10].pocet, 5);
    EXPECT_EQ(testObjednavat(order), 1); // to be sent as a new order

    // Cancelling an order the supplier never accepted deletes it.
    fb::StoredProc z(*tr, QStringLiteral("ZRUS_CELOU_OBJEDNAVKU"));
    z.param("ID_OBJ").setInt(order);
    z.execute();
    EXPECT_EQ(z.field("DELETED").toInt(), 1);
    tr->commit();
    EXPECT_EQ(count(QStringLiteral("select count(*) from objednavka where id = %1").arg(order)), 0);

    // At the supplier: the quantities become 0 and the batches are marked.
    const int atSupplier = createOrder();
    add(atSupplier, 10, 5);
    add(atSupplier, 11, 1);
    send(atSupplier, 61, {{11, 10, 3}, {12, 10, 1, 0, 1}});
    add(atSupplier, 12, 1); // never sent
    z.param("ID_OBJ").setInt(atSupplier);
    z.execute();
    EXPECT_EQ(z.field("DELETED").toInt(), 0);
    tr->commit();
    l = lines(atSupplier);
    EXPECT_EQ(l.count(12), 0u);
    EXPECT_EQ(l[10].pocet, 0);
    EXPECT_EQ(l[11].pocet, 0);
    EXPECT_EQ(count(QStringLiteral("select zrusit from obj_zbo_reply where id = 11")), 1);
    EXPECT_EQ(count(QStringLiteral("select zrusit from obj_zbo_reply where id = 12")), 0);
    EXPECT_EQ(testObjednavat(atSupplier), 1);

    // At the supplier but without any line: nothing to tell, the order goes.
    const int emptyAtSupplier = createOrder();
    add(emptyAtSupplier, 10, 1);
    send(emptyAtSupplier, 62, {});
    exec({QStringLiteral("delete from obj_zbo where obj_id = %1").arg(emptyAtSupplier)});
    z.param("ID_OBJ").setInt(emptyAtSupplier);
    z.execute();
    EXPECT_EQ(z.field("DELETED").toInt(), 1);
    tr->commit();
    EXPECT_EQ(count(QStringLiteral("select count(*) from objednavka where id = %1").arg(emptyAtSupplier)), 0);
}

ORBELIN_INSTANTIATE_BOTH_MODES(DbOrders);

} // namespace
