// Catalogue, statistics, invoices, discounts and ordered items: the
// procedures the update handlers call and the columns the database keeps.

#include "store/updates.h"
#include "tests/db/dbtestsupport.h"

#include <QByteArray>
#include <QDate>

namespace
{

class DbCatalogue : public dbtest::SchemaTest
{
protected:
    // ZBOZI_IU with the parameters the catalogue update sets, in its order.
    void card(int kod, const QString &nazev, double cena, int dph, int volno, int isFoto = 0,
              const QByteArray &foto = {}, int druh = 1)
    {
        // Every input is set by name. The photo is bound as NULL for a null QByteArray and as
        // bytes otherwise, even when isFoto is 0.
        fb::StoredProc sp(*tr, QStringLiteral("ZBOZI_IU"));
        sp.param("KOD_ZBO").setInt(kod);
        sp.param("NAZEV").setText(nazev);
        sp.param("NAZEV_DOPL").setText(QStringLiteral("dopl"));
        sp.param("KOD_VYR").setInt(1);
        sp.param("KOD_OBJTYP").setText(QStringLiteral("OB"));
        sp.param("KOD_DRU").setInt(druh);
        sp.param("KOD_CEN").setText(QStringLiteral("A"));
        sp.param("KOD_CSK").setText(QStringLiteral("CS"));
        sp.param("BALENI1").setInt(6);
        sp.param("AKTIVA").setInt(1);
        sp.param("VOLNE").setInt(1);
        sp.param("VOLNO").setInt(volno);
        sp.param("CENA").setDouble(cena);
        sp.param("KOD_DPH").setInt(dph);
        sp.param("IS_FOTO").setInt(isFoto);
        sp.param("KOD_PRI").setText(QStringLiteral("P-%1").arg(kod));
        if (foto.isNull())
            sp.param("FOTO").setNull();
        else
            sp.param("FOTO").setBytes(foto);
        sp.execute();
    }
    void call(const QString &proc, const QVariantList &values)
    {
        fb::StoredProc sp(*tr, proc);
        // Binds the values by position, so each caller lists them in the procedure's input order.
        for (int i = 0; i < values.size(); ++i)
            sp.param(i).setValue(values[i]);
        sp.execute();
    }
};

TEST_P(DbCatalogue, CardInsertThenUpdate)
{
    card(10, QStringLiteral("Žluťoučký kůň 1kg"), 100.0, 21, 5, 1, QByteArray("\x89PNG-bytes", 10));
    tr->commit();
    // clearChangedGoodsSql resets zmeneno, and the update sets the two columns the user owns, so
    // the later checks can show the catalogue update keeps them.
    exec({store::clearChangedGoodsSql(),
          QStringLiteral("update zbozi set kod_dph_actual = 15, cena_dph_own = 99 where kod_zbo = 10")});
    EXPECT_EQ(count(QStringLiteral("select zmeneno from zbozi where kod_zbo = 10")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select foto from zbozi where kod_zbo = 10")).toByteArray(),
              QByteArray("\x89PNG-bytes", 10));

    // The same card again, without a picture this time: an update.
    card(10, QStringLiteral("Žluťoučký kůň 2kg"), 200.0, 12, 0, 0, QByteArray("ignored"));
    tr->commit();
    EXPECT_EQ(count(QStringLiteral("select count(*) from zbozi")), 1);
    EXPECT_EQ(count(QStringLiteral("select zmeneno from zbozi where kod_zbo = 10")), 1);
    EXPECT_TRUE(scalar(QStringLiteral("select foto from zbozi where kod_zbo = 10")).isNull());
    EXPECT_EQ(scalar(QStringLiteral("select nazev from zbozi where kod_zbo = 10")).toString(),
              QStringLiteral("Žluťoučký kůň 2kg"));
    // cena_dph comes from the price and the VAT: 200 at 12 % gives 200 × 1.12 = 224.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select cena_dph from zbozi where kod_zbo = 10")).toDouble(),
                     224.0);
    // skladem follows volno: 0 here for volno 0, and 1 for card 11 with volno 1.
    EXPECT_EQ(count(QStringLiteral("select skladem from zbozi where kod_zbo = 10")), 0);
    // The user's own values survive the update.
    EXPECT_EQ(count(QStringLiteral("select kod_dph_actual from zbozi where kod_zbo = 10")), 15);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select cena_dph_own from zbozi where kod_zbo = 10")).toDouble(),
                     99.0);
    // A new card starts with the catalogue VAT as the user's own rate.
    card(11, QStringLiteral("B"), 10.0, 21, 1);
    tr->commit();
    // On insert, kod_dph_actual starts at the card's KOD_DPH, 21.
    EXPECT_EQ(count(QStringLiteral("select kod_dph_actual from zbozi where kod_zbo = 11")), 21);
    EXPECT_EQ(count(QStringLiteral("select skladem from zbozi where kod_zbo = 11")), 1);

    // ZBOZI_D removes card 10, leaving only card 11.
    call(QStringLiteral("ZBOZI_D"), {10});
    call(QStringLiteral("ZBOZI_D"), {12345}); // nothing there: nothing happens
    tr->commit();
    EXPECT_EQ(count(QStringLiteral("select count(*) from zbozi")), 1);
}

TEST_P(DbCatalogue, StockRefreshZeroesGoodsMissingFromTheList)
{
    for (int kod : {10, 11, 12, 13})
        card(kod, QStringLiteral("G%1").arg(kod), 1.0, 21, 7);
    // Cards 10 to 13 have volno 7 and card 14 has volno 0.
    card(14, QStringLiteral("G14"), 1.0, 21, 0);
    tr->commit();
    // The refresh runs in three steps. First the marks are cleared. Then volno is set on each
    // listed card through one prepared statement rebound per row. Last, every card not listed is
    // zeroed, so 10 gets 3, 11 the listed 0, and 12 to 14 end at 0.
    exec({store::clearStockMarksSql()});
    fb::Statement st(*tr, store::setStockSql());
    for (auto [kod, volno] : {std::pair{10, 3}, std::pair{11, 0}}) {
        st.param("volno").setInt(volno);
        st.param("kod_zbo").setInt(kod);
        st.execute();
    }
    tr->executeImmediate(store::zeroUnlistedStockSql());
    tr->commit();
    fb::Statement q(*tr, QStringLiteral("select kod_zbo, volno, skladem from zbozi order by kod_zbo"));
    q.execute();
    QStringList rows;
    while (q.fetch())
        rows << QStringLiteral("%1:%2:%3")
                    .arg(q.field(0).toInt())
                    .arg(q.field(1).toInt())
                    .arg(q.field(2).toInt());
    // Each row reads kod:volno:skladem, and skladem is 1 only where volno is above zero.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("10:3:1"), QStringLiteral("11:0:0"), QStringLiteral("12:0:0"),
                                 QStringLiteral("13:0:0"), QStringLiteral("14:0:0")}));
}

TEST_P(DbCatalogue, CodeListsKindsTreeAndFavourites)
{
    call(QStringLiteral("CIS_DZ_IU"), {1, QStringLiteral("Krmivo"), 1, 1});
    call(QStringLiteral("CIS_DZ_IU"), {2, QStringLiteral("Psi"), 2, 1});
    // A second call with id 2 renames the existing row instead of adding one.
    call(QStringLiteral("CIS_DZ_IU"), {2, QStringLiteral("Psi a kočky"), 2, 1});
    call(QStringLiteral("CIS_DRUH_IU"), {7, 1, 2, QVariant(), QVariant()});
    call(QStringLiteral("CIS_OBJTYP_IU"), {QStringLiteral("OB"), QStringLiteral("Na objednávku")});
    call(QStringLiteral("CIS_OBJTYP_IU"), {QStringLiteral("SK"), QStringLiteral("Skladová položka")});
    call(QStringLiteral("CIS_OBJTYP_IU"), {QStringLiteral("NO"), QStringLiteral("Normální objednávka")});
    call(QStringLiteral("CIS_OBJTYP_IU"), {QStringLiteral("ZN"), QStringLiteral("ZBOŽÍ NA OBJEDNÁVKU")});
    tr->commit();
    // The view's popis joins the names of rows 1 and 2 with " / ".
    EXPECT_EQ(scalar(QStringLiteral("select popis from v_cis_druh where id = 7")).toString(),
              QStringLiteral("Krmivo / Psi a kočky"));
    // The procedure sets na_objednavku to 1 for OB and ZN and to 0 for SK and NO.
    EXPECT_EQ(count(QStringLiteral("select na_objednavku from cis_objtyp where kod_objtyp = 'OB'")), 1);
    EXPECT_EQ(count(QStringLiteral("select na_objednavku from cis_objtyp where kod_objtyp = 'SK'")), 0);
    EXPECT_EQ(count(QStringLiteral("select na_objednavku from cis_objtyp where kod_objtyp = 'NO'")), 0);
    EXPECT_EQ(count(QStringLiteral("select na_objednavku from cis_objtyp where kod_objtyp = 'ZN'")), 1);

    // Tree: 1 (poradi 2) and 2 (poradi 1) at the top, 3 and 4 under 2, 5 under 3,
    // 6 under a parent that does not exist, 8 and 9 in a cycle.
    for (auto [id, poradi] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{3, 1}, std::pair{4, 2},
                              std::pair{5, 1}, std::pair{6, 3}})
        call(QStringLiteral("E_KATEGORIE_IU"), {id, QStringLiteral("K%1").arg(id), poradi});
    // Each pair is {node, parent}, and the node id is passed again as the third value.
    const int nodes[][2] = {{1, 0}, {2, 0}, {3, 2}, {4, 2}, {5, 3}, {6, 77}, {8, 9}, {9, 8}};
    for (const auto &n : nodes)
        call(QStringLiteral("E_KAT_STROM_IU"), {n[0], n[1], n[0]});
    tr->commit();
    fb::StoredProc tree(*tr, QStringLiteral("P_GET_E_STROM_DEPTH"));
    tree.open();
    QStringList rows;
    int lastKey = 0;
    while (tree.fetch()) {
        // IDKEY must rise from row to row, which is the order the tree is read in.
        EXPECT_GT(tree.field("IDKEY").toInt(), lastKey);
        lastKey = tree.field("IDKEY").toInt();
        rows << QStringLiteral("%1@%2")
                    .arg(tree.field("ID_KAT_STROM").toInt())
                    .arg(tree.field("DEPTH").toInt());
    }
    tr->commit();
    // The order is depth-first with siblings sorted by poradi: 2 (poradi 1) before 1 (poradi 2),
    // and under 2, node 3 with its child 5 before 4. Node 6, whose parent 77 does not exist, shows
    // at depth 1, and the cycle of 8 and 9 gives no rows.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("2@1"), QStringLiteral("3@2"), QStringLiteral("5@3"),
                                 QStringLiteral("4@2"), QStringLiteral("1@1"), QStringLiteral("6@1")}));

    call(QStringLiteral("ZBOZI_FAV_I"), {1, 10});
    call(QStringLiteral("ZBOZI_FAV_I"), {1, 10}); // offered again by an import: stays one row
    call(QStringLiteral("ZBOZI_FAV_I"), {1, 11});
    // ZBOZI_FAV_D removes 11, so user 1 keeps only 10.
    call(QStringLiteral("ZBOZI_FAV_D"), {1, 11});
    tr->commit();
    EXPECT_EQ(count(QStringLiteral("select count(*) from zbozi_fav where user_local_id = 1")), 1);

    fb::StoredProc id(*tr, QStringLiteral("GET_NEW_F_SAVES_ID"));
    id.execute();
    const int first = id.field("KOD").toInt();
    id.execute();
    // Each execute returns the next value, one higher than the last.
    EXPECT_EQ(id.field("KOD").toInt(), first + 1);
    tr->commit();
}

TEST_P(DbCatalogue, StatisticsReceivedTwiceKeepOneRowWithTheSecondValues)
{
    for (int round = 1; round <= 2; ++round) {
        // The first value is the account and the last ones are month and year. Round 2 doubles
        // some values so the checks can tell the second write from the first.
        call(QStringLiteral("STAT_OBRAT_IU"), {1, 121.0 * round, 100.0 * round, 50.0, 90.0, 3, 4, 12, 2026});
        call(QStringLiteral("STAT_SORTIMENT_IU"), {1, 10 * round, 5, 12, 2026});
        call(QStringLiteral("STAT_SORT_ZBO_IU"), {1, 7 * round, 1.5, 30.0, 12, 2026, 10});
        call(QStringLiteral("STAT_SORT_VYR_IU"), {1, 11.0 * round, 12, 2026, 3});
        call(QStringLiteral("STAT_SORT_CEN_IU"), {1, 12.0 * round, 12, 2026, QStringLiteral("A")});
        tr->commit();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from stat_obrat")), 1);
    // 242 = 121 × 2 and 200 = 100 × 2, so the second round replaces the first. Adding would have
    // given 363 and 300.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select suma_dph from stat_obrat")).toDouble(), 242.0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select suma from stat_obrat")).toDouble(), 200.0);
    EXPECT_EQ(count(QStringLiteral("select poc_fak from stat_obrat")), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stat_sortiment")), 1);
    // In the same way, 20, 14, 22 and 24 are the round-2 values.
    EXPECT_EQ(count(QStringLiteral("select celk_pol from stat_sortiment")), 20);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stat_sort_zbo")), 1);
    EXPECT_EQ(count(QStringLiteral("select poc_ks from stat_sort_zbo")), 14);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stat_sort_vyr")), 1);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select suma_dph from stat_sort_vyr")).toDouble(), 22.0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from stat_sort_cen")), 1);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select suma_dph from stat_sort_cen")).toDouble(), 24.0);
    // Another month and another account make rows of their own.
    call(QStringLiteral("STAT_OBRAT_IU"), {1, 1.0, 1.0, 1.0, 1.0, 1, 1, 11, 2026});
    // Month 11 for account 1 and month 12 for account 2 each differ from the first row in one part
    // of the key, so the table holds three rows.
    call(QStringLiteral("STAT_OBRAT_IU"), {2, 1.0, 1.0, 1.0, 1.0, 1, 1, 12, 2026});
    tr->commit();
    EXPECT_EQ(count(QStringLiteral("select count(*) from stat_obrat")), 3);
}

TEST_P(DbCatalogue, InvoicesUnpaidAmountAndDaysAfterDue)
{
    const QDate today = QDate::currentDate();
    auto invoice = [&](int id, double suma, double uhr, const QDate &spl, const QVariant &zapl,
                       int dobropis = 0) {
        // DATUM_F is set 14 days before the due date. Every date comes from today, so the day
        // counts below hold whenever the test runs.
        fb::StoredProc sp(*tr, QStringLiteral("FAKTURA_IU"));
        sp.param("ID_FAKTURA").setInt(id);
        sp.param("SUMA_DPH").setDouble(suma);
        sp.param("SUMA_UHR").setDouble(uhr);
        sp.param("DATUM_F").setDate(spl.addDays(-14));
        sp.param("DATUM_ZAPL").setValue(zapl);
        sp.param("DATUM_SPL").setDate(spl);
        sp.param("DOBROPIS").setInt(dobropis);
        sp.param("DOKLAD").setText(QStringLiteral("FV%1").arg(id));
        sp.param("USER_REMOTE_ID").setInt(1);
        sp.execute();
    };
    invoice(1, 1210.0, 210.0, today.addDays(-7), QVariant());                // 7 days after due, unpaid
    invoice(2, 1210.0, 0.0, today.addDays(-8), QVariant());                  // 8 days after due
    invoice(3, 500.0, 500.0, today.addDays(-30), QDate(today.addDays(-29))); // paid
    invoice(4, 100.0, 0.0, today.addDays(3), QVariant());                    // not due yet
    invoice(5, -50.0, 0.0, today.addDays(-20), QVariant(), 1);               // credit note
    tr->commit();

    // Reads one column of the given invoice for account 1.
    auto val = [&](int id, const char *col) {
        return scalar(QStringLiteral("select %1 from faktura where id_faktura = %2 and user_remote_id = 1")
                          .arg(QLatin1String(col))
                          .arg(id));
    };
    EXPECT_TRUE(val(1, "datum_zapl").isNull());
    // suma_dluh is the unpaid amount: 1210 − 210 = 1000.
    EXPECT_DOUBLE_EQ(val(1, "suma_dluh").toDouble(), 1000.0);
    // pspl counts days after due for unpaid invoices only: 7 and 8 here, and 0 for the paid
    // invoice and the one not yet due.
    EXPECT_EQ(val(1, "pspl").toInt(), 7);
    EXPECT_EQ(val(2, "pspl").toInt(), 8);
    // po_spl_calc gives the same 8 days for invoice 2.
    EXPECT_EQ(val(2, "po_spl_calc").toInt(), 8);
    EXPECT_DOUBLE_EQ(val(3, "suma_dluh").toDouble(), 0.0);
    EXPECT_EQ(val(3, "pspl").toInt(), 0);
    EXPECT_EQ(val(4, "pspl").toInt(), 0);
    // The credit note's debt is negative, and it gets no days after due.
    EXPECT_LT(val(5, "suma_dluh").toDouble(), 0.0);
    EXPECT_EQ(val(5, "pspl").toInt(), 0);

    // Written again: an update of the same invoice.
    invoice(1, 1210.0, 1210.0, today.addDays(-7), QDate(today));
    fb::StoredProc d(*tr, QStringLiteral("FAKTURA_D"));
    // FAKTURA_D needs both the invoice id and the account id to find the row.
    d.param("ID_FAKTURA").setInt(2);
    d.param("USER_REMOTE_ID").setInt(1);
    d.execute();
    tr->commit();
    // Of the five invoices, only invoice 2 was deleted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from faktura")), 4);
    EXPECT_DOUBLE_EQ(val(1, "suma_dluh").toDouble(), 0.0);
    EXPECT_EQ(val(1, "datum_zapl").toDate(), today);
}

TEST_P(DbCatalogue, DiscountsFollowTheirActionsAndMarkTheGoods)
{
    for (int kod : {10, 11, 12})
        card(kod, QStringLiteral("G%1").arg(kod), 1.0, 21, 1);
    tr->commit();
    // The actions are cleared first, as a refresh does, before new ones are inserted.
    exec({store::clearDiscountActionsSql()});
    call(QStringLiteral("R_RABAT_I"),
         {5, QStringLiteral("Akce léto"), QDate(2026, 6, 1), QDate(2026, 8, 31), 12});
    // Cards 10 and 11 are counted goods of action 5, card 12 is its given goods, and RABATY_I adds
    // a discount on card 12. After these calls all three cards have ma_rabat set.
    call(QStringLiteral("R_ZA_I"), {51, 5, 10, 1.0});
    call(QStringLiteral("R_ZA_I"), {52, 5, 11, 0.5});
    call(QStringLiteral("R_CO_I"), {53, 5, 12, 1, QStringLiteral("zdarma")});
    call(QStringLiteral("RABATY_I"), {1, 12, QStringLiteral("Miska"), 10, 1});
    tr->commit();
    auto maRabat = [&](int kod) {
        return count(QStringLiteral("select ma_rabat from zbozi where kod_zbo = %1").arg(kod));
    };
    EXPECT_EQ(maRabat(10), 1);
    EXPECT_EQ(maRabat(11), 1);
    EXPECT_EQ(maRabat(12), 1);

    fb::StoredProc popis(*tr, QStringLiteral("GET_RABAT_POPIS"));
    popis.param("kod_zbo").setInt(12);
    popis.open();
    ASSERT_TRUE(popis.fetch());
    // The note matches the RABATY_I row for card 12, with its 10 and 1 pieces and the name Miska.
    // Exactly one row comes back.
    EXPECT_EQ(popis.field("POZNAMKA").toString(), QStringLiteral("Při odběru 10 ks 1 ks Miska zdarma"));
    EXPECT_FALSE(popis.fetch());
    tr->commit();

    // A refresh deletes the actions: their counted and given goods go with them,
    // and the same ids can be inserted again.
    exec({store::clearDiscountActionsSql(), store::clearDiscountsSql()});
    // Clearing the actions also removed their r_za and r_co rows and the marks on the goods.
    EXPECT_EQ(count(QStringLiteral("select count(*) from r_za")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from r_co")), 0);
    EXPECT_EQ(maRabat(10), 0);
    EXPECT_EQ(maRabat(12), 0);
    // Action 5 and item 51 insert again without a key clash. Now only card 11 is a counted good,
    // so card 10 stays unmarked.
    call(QStringLiteral("R_RABAT_I"), {5, QStringLiteral("Akce"), QDate(2026, 6, 1), QDate(2026, 8, 31), 12});
    call(QStringLiteral("R_ZA_I"), {51, 5, 11, 1.0});
    tr->commit();
    EXPECT_EQ(maRabat(11), 1);
    EXPECT_EQ(maRabat(10), 0);
    // Goods arriving after the discounts are marked at once.
    call(QStringLiteral("RABATY_I"), {2, 20, QStringLiteral("X"), 1, 1});
    // The discount row named card 20 before the card existed, and inserting the card afterwards
    // sets its mark at once.
    card(20, QStringLiteral("G20"), 1.0, 21, 1);
    tr->commit();
    EXPECT_EQ(maRabat(20), 1);
}

TEST_P(DbCatalogue, OrderedItemsReplacedAsAWhole)
{
    auto item = [&](int id, int ur, const QVariant &expirace, const QVariant &datum) {
        fb::StoredProc sp(*tr, QStringLiteral("EVID_POL_I"));
        // The values are in EVID_POL_I's input order. The batch text is 16 characters long.
        const QVariantList v = {id, 900, 10,   QStringLiteral("SARZE-1234567890"), expirace, 0, 1,
                                4,  ur,  datum};
        for (int i = 0; i < v.size(); ++i)
            sp.param(i).setValue(v[i]);
        sp.execute();
    };
    // One item with NULL expiry and date, and one with both set.
    item(1, 1, QVariant(), QVariant());
    item(2, 2, QDate(2027, 1, 1), QDateTime(QDate(2026, 12, 1), QTime(8, 30)));
    tr->commit();
    EXPECT_TRUE(scalar(QStringLiteral("select expirace from evid_pol where id = 1")).isNull());
    EXPECT_TRUE(scalar(QStringLiteral("select datum_obj from evid_pol where id = 1")).isNull());
    // The 16-character sarze is stored as its first 10 characters.
    EXPECT_EQ(scalar(QStringLiteral("select sarze from evid_pol where id = 1")).toString(),
              QStringLiteral("SARZE-1234"));
    // clearOrderedItemsSql empties evid_pol, so the ordered items can be replaced as a whole.
    exec({store::clearOrderedItemsSql()});
    EXPECT_EQ(count(QStringLiteral("select count(*) from evid_pol")), 0);
}

// The TEST_Ps of DbCatalogue run only through the instantiation this macro makes.
ORBELIN_INSTANTIATE_BOTH_MODES(DbCatalogue);

} // namespace
