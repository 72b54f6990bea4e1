// Binding of whole documents: fixtures of every reader, roots, encodings,
// containers, lists, and the client's own order documents.

#include "documents/aktualizace.h"
#include "documents/cenik.h"
#include "documents/objednavka.h"
#include "documentstest.h"

namespace {

TEST(Aktualizace, FixtureReadsEveryPartOfTheCatalogue)
{
    const auto a = BindRoot<TXMLAktualizace>(Fixture("aktualizace.xml"));
    EXPECT_EQ(a.Datum(), QStringLiteral("14.03.2026 10:15:00"));

    const TXMLCiselnikyTyp cis = a.Ciselniky();
    ASSERT_EQ(cis.Cis_cenik().ICis_cenik().Count(), 1);
    EXPECT_EQ(cis.Cis_cenik().ICis_cenik().Item(0).POPIS(), QStringLiteral("Základní ceník"));
    EXPECT_EQ(cis.Cis_cenik().DCis_cenik().Item(0).KOD_CEN(), QStringLiteral("Z99"));
    EXPECT_EQ(cis.Cis_dz().ICis_dz().Item(0).PORADI(), 30);
    EXPECT_EQ(cis.Cis_dz().DCis_dz().Count(), 0);
    const TXMLICis_druh druh = cis.Cis_druh().ICis_druh().Item(0);
    EXPECT_EQ(druh.KOD_DRU() * 10000 + druh.DZ1() * 1000 + druh.DZ2() * 100 + druh.DZ3() * 10 + druh.DZ4(), 71234);
    EXPECT_EQ(cis.Cis_objtyp().ICis_objtyp().Item(0).TYP_OBJ(), QStringLiteral("Normální objednávka"));
    EXPECT_EQ(cis.E_KATEGORIE().DE_KATEGORIE().Item(0).ID(), 6);
    EXPECT_EQ(cis.E_KAT_STROM().IE_KAT_STROM().Item(0).ID_KATEGORIE(), 5);
    EXPECT_EQ(a.Vyrobci().IVyrobce().Item(0).NAZEV(), QStringLiteral("Mlékárna Žďár s.r.o."));
    EXPECT_EQ(a.Vyrobci().DVyrobce().Item(0).KOD_VYR(), 13);

    const TXMLKarty karty = a.Zbozi().Karty();
    ASSERT_EQ(karty.IKarta().Count(), 2);
    const TXMLIKarta k = karty.IKarta().Item(0);
    EXPECT_EQ(k.KOD_ZBO(), 1001);
    EXPECT_EQ(k.NAZEV(), QStringLiteral("Šampon heřmánkový 250 ml"));
    EXPECT_EQ(k.CENA(), 12.5);
    EXPECT_EQ(k.AKTIV(), 1);
    EXPECT_EQ(k.DPH(), 21);
    EXPECT_EQ(k.BALENI1(), 12);
    EXPECT_EQ(k.KOD_PRI(), QStringLiteral("001001"));
    EXPECT_EQ(k.NAZEV_DOPL(), QStringLiteral("pro suché vlasy"));
    EXPECT_EQ(CardPhoto(k).value_or("none"), QByteArray("\x89PNG\r\n\x1a\n"));
    // Children in another order, IS_FOTO 0 with a text that is no base64.
    const TXMLIKarta k2 = karty.IKarta().Item(1);
    EXPECT_EQ(k2.NAZEV(), QStringLiteral("Mýdlo tekuté"));
    EXPECT_EQ(k2.NAZEV_DOPL(), QString());
    EXPECT_FALSE(CardPhoto(k2).has_value());
    EXPECT_EQ(karty.DKarta().Item(0).KOD_ZBO(), 999);

    const TXMLNahrady n = a.Zbozi().Nahrady();
    EXPECT_EQ(n.INahrada().Item(0).KOD_ZBO_NAHR(), 1002);
    EXPECT_EQ(n.INahrada().Item(0).POZN_NAHR(), QStringLiteral("jiná vůně"));
    const TXMLKategorie kat = a.Zbozi().Kategorie();
    EXPECT_EQ(kat.IKategorie().Item(0).ID(), QStringLiteral("12"));
    EXPECT_EQ(kat.IKategorie().Item(1).ID(), QStringLiteral("012"));
    EXPECT_NE(kat.IKategorie().Item(0).ID(), kat.IKategorie().Item(1).ID());
    EXPECT_EQ(kat.DKategorie().Item(0).ID(), QStringLiteral("0012"));
    int volno = 0;
    for (TXMLStavZbozi s : a.Zbozi().Stavy().StavZbozi())
        volno += s.VOLNO();
    EXPECT_EQ(volno, 40);
    EXPECT_EQ(a.Zbozi().Stavy().Count(), 2);
}

TEST(Aktualizace, MissingContainersReadAsEmpty)
{
    const auto a = BindRoot<TXMLAktualizace>(Fixture("aktualizace_bez_sekci.xml"));
    EXPECT_EQ(a.Datum(), QStringLiteral("01.02.2026"));
    EXPECT_TRUE(a.Ciselniky().IsNull());
    EXPECT_EQ(a.Ciselniky().Cis_dz().ICis_dz().Count(), 0);
    EXPECT_EQ(a.Vyrobci().DVyrobce().Count(), 0);
    EXPECT_FALSE(a.Zbozi().Karty().IsNull());
    EXPECT_EQ(a.Zbozi().Karty().IKarta().Count(), 0);
    EXPECT_EQ(a.Zbozi().Stavy().Count(), 0);
    EXPECT_EQ(a.Statistiky().Obraty().Count(), 0);
    // Reading an item of an empty list is an error, not a crash.
    EXPECT_TRUE(ErrorOf([&] { a.Zbozi().Karty().IKarta().Item(0); }).contains(QStringLiteral("IKarta")));
}

TEST(Binding, WrongRootFailsToBind)
{
    const XmlDocumentPtr doc = Fixture("faktury.xml");
    const QString error = ErrorOf([&] { BindRoot<TXMLAktualizace>(doc); });
    EXPECT_TRUE(error.contains(QStringLiteral("„Faktury“, očekáván „Aktualizace“"))) << error.toStdString();
    // Names are case-sensitive.
    EXPECT_NE(ErrorOf([] { BindRoot<TXMLOrderInfo>(FromText("<orderinfo/>")); }), QStringLiteral("no error"));
    EXPECT_EQ(ErrorOf([&] { BindRoot<TXMLFakturyTyp>(doc); }), QStringLiteral("no error"));
}

TEST(Binding, BrokenXmlFails)
{
    EXPECT_TRUE(ErrorOf([] { FromText("<Cenik><Ceny></Cenik>"); }).contains(QStringLiteral("není platné XML")));
    EXPECT_NE(ErrorOf([] { FromText(""); }), QStringLiteral("no error"));
    EXPECT_NE(ErrorOf([] { FromText("<?xml version=\"1.0\" encoding=\"x-no-such\"?><A/>"); }),
              QStringLiteral("no error"));
}

class UserInfoEncoding : public ::testing::TestWithParam<const char *>
{
};

TEST_P(UserInfoEncoding, ReadsCzechNames)
{
    const auto u = BindRoot<TXMLUserInfoTyp>(Fixture(GetParam()));
    EXPECT_EQ(u.NAZEV(), QStringLiteral("Lékárna U Zlatého hada"));
    EXPECT_EQ(u.ULICE(), QStringLiteral("Úzká 5"));
    EXPECT_EQ(u.MESTO(), QStringLiteral("Český Krumlov"));
    EXPECT_EQ(u.OP(), 1);
    EXPECT_EQ(u.VIP_IN() - u.VIP_OUT() + u.VIP_CHANGE(), 95);
}

INSTANTIATE_TEST_SUITE_P(Declared, UserInfoEncoding, ::testing::Values("userinfo_cp1250.xml", "userinfo_utf16.xml"),
                         [](const auto &p) { return std::string(p.param).substr(9, 5); });

TEST(Faktury, PaymentDateMayBeEmptyInvoiceDateMayNot)
{
    const auto f = BindRoot<TXMLFakturyTyp>(Fixture("faktury.xml"));
    EXPECT_EQ(f.DATUM(), QStringLiteral("15.03.2026 08:00:01"));
    ASSERT_EQ(f.IFaktura().Count(), 3);
    EXPECT_FALSE(f.IFaktura().Item(0).DATUM_ZAPL().has_value());
    EXPECT_EQ(f.IFaktura().Item(1).DATUM_ZAPL(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    EXPECT_EQ(f.IFaktura().Item(1).DOBROPIS(), 1);
    EXPECT_EQ(f.IFaktura().Item(1).SUMA_DPH(), -100.0);
    // The third one has no DATUM_ZAPL at all and an empty DATUM_F.
    EXPECT_FALSE(f.IFaktura().Item(2).DATUM_ZAPL().has_value());
    EXPECT_TRUE(ErrorOf([&] { f.IFaktura().Item(2).DATUM_F(); }).contains(QStringLiteral("IFaktura/DATUM_F")));
    EXPECT_EQ(f.DFaktura().Item(0).ID_FAKTURA(), 400);
}

TEST(OrderReply, ExpiryWithAndWithoutMidnightAreEqual)
{
    const auto r = BindRoot<TXMLOrderReplyTyp>(Fixture("orderreply.xml"));
    EXPECT_EQ(r.EL_N(), 8812);
    ASSERT_EQ(r.Count(), 4);
    EXPECT_EQ(r.Item(0).EXPIRACE(), r.Item(1).EXPIRACE());
    EXPECT_EQ(r.Item(0).EXPIRACE(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    const TXMLPolozka bonus = r.Item(2);
    EXPECT_FALSE(bonus.EXPIRACE().has_value());
    EXPECT_EQ(bonus.SARZE(), QString());
    EXPECT_EQ(bonus.DLUH() + bonus.RABAT(), 2);
    EXPECT_EQ(bonus.KOD_ZBO(), 1002);
    // The fourth has no SARZE and no EXPIRACE elements at all.
    EXPECT_EQ(r.Item(3).SARZE(), QString());
    EXPECT_FALSE(r.Item(3).EXPIRACE().has_value());
}

TEST(OtherReplies, FixturesRead)
{
    const auto cenik = BindRoot<TXMLCenikTyp>(Fixture("cenik.xml"));
    ASSERT_EQ(cenik.Count(), 2);
    EXPECT_EQ(cenik.Item(0).CENA(), 0.5);
    EXPECT_TRUE(ErrorOf([&] { cenik.Item(1).CENA(); }).contains(QStringLiteral("10,5")));

    const auto sql = BindRoot<TXMLRemoteSql>(Fixture("remotesql.xml"));
    ASSERT_EQ(sql.Count(), 1);
    EXPECT_EQ(sql.Item(0).ID(), 4);
    EXPECT_EQ(sql.Item(0).INFO(), QStringLiteral("Nový index"));
    EXPECT_EQ(sql.Item(0).SQL(), QStringLiteral("CREATE INDEX IX_A ON ZBOZI (NAZEV);"));

    const auto evid = BindRoot<TXMLEvidPolTyp>(Fixture("evidpol.xml"));
    ASSERT_EQ(evid.Count(), 1);
    EXPECT_EQ(evid.Item(0).ID_VYDEJ(), 77);
    EXPECT_EQ(evid.Item(0).EL_N(), 8812);
    EXPECT_FALSE(evid.Item(0).EXPIRACE().has_value());
    EXPECT_EQ(evid.Item(0).DATUM(), QDateTime(QDate(2026, 3, 10), QTime(14, 7, 9)));

    const auto stat = BindRoot<TXMLStatistikyTyp>(Fixture("statistiky.xml"));
    EXPECT_EQ(stat.DATUM(), QStringLiteral("31.03.2026 23:59:59"));
    EXPECT_EQ(stat.Obraty().Item(0).SUMA(), 1234.5);
    EXPECT_EQ(stat.Obraty().Item(0).POC_FAKT(), 3);
    EXPECT_EQ(stat.Sortimenty().Count(), 0); // list absent
    EXPECT_EQ(stat.Sortimenty_cen().Item(0).KOD_CEN(), QStringLiteral("A01"));

    const auto rabats = BindRoot<TXMLRabatsTyp>(Fixture("rabats.xml"));
    EXPECT_EQ(rabats.RABAT().Item(0).DATUM_DO(), QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59)));
    EXPECT_EQ(rabats.R_CO().Item(0).INFO(), QStringLiteral("zdarma"));
    EXPECT_EQ(rabats.R_ZA().Item(0).KOEF(), 0.5);
}

TEST(OrderDocument, EmptyOrderIsTheRootWithItsTwoAttributes)
{
    const OrderDocument d = NewOrderDocument(0, QString());
    EXPECT_EQ(d.document->FileName(), QStringLiteral("obj.xml"));
    EXPECT_EQ(d.document->Serialize(), QByteArray("<?xml version=\"1.0\"?><Order EL_N=\"0\" POZN=\"\"/>"));
}

TEST(OrderDocument, EveryIPolozkaStandsBeforeEveryDPolozka)
{
    OrderDocument d = NewOrderDocument(8812, QStringLiteral("Dovézt ráno"));
    d.order.DPolozka().Append().Set_ID_VYDEJ(3);
    TXMLIPolozka i = d.order.IPolozka().Append();
    i.Set_KOD_ZBO(1001);
    i.Set_POCET(5);
    i.Set_EVIDOVAT(1);
    d.order.DPolozka().Append().Set_ID_VYDEJ(4);
    TXMLIPolozka first = d.order.IPolozka().Insert(0);
    first.Set_KOD_ZBO(1000);
    first.Set_POCET(1);
    first.Set_EVIDOVAT(0);
    EXPECT_EQ(d.document->Serialize(),
              QByteArray("<?xml version=\"1.0\"?><Order EL_N=\"8812\" POZN=\"Dovézt ráno\">"
                         "<IPolozka KOD_ZBO=\"1000\"><POCET>1</POCET><EVIDOVAT>0</EVIDOVAT></IPolozka>"
                         "<IPolozka KOD_ZBO=\"1001\"><POCET>5</POCET><EVIDOVAT>1</EVIDOVAT></IPolozka>"
                         "<DPolozka ID_VYDEJ=\"3\"/><DPolozka ID_VYDEJ=\"4\"/></Order>"));
    // And it reads back through the server's side of the binding.
    const auto back = BindRoot<TXMLOrderTyp>(XmlDocument::Parse(d.document->Serialize()));
    EXPECT_EQ(back.POZN(), QStringLiteral("Dovézt ráno"));
    ASSERT_EQ(back.IPolozka().Count(), 2);
    EXPECT_EQ(back.IPolozka().Item(1).EVIDOVAT(), 1);
    EXPECT_EQ(back.DPolozka().Item(1).ID_VYDEJ(), 4);
}

TEST(OrderDocument, OrderInfoHoldsElNThenPozn)
{
    OrderInfoDocument d = NewOrderInfoDocument(0, QStringLiteral("x"));
    d.info.Set_POZN(QStringLiteral("<&>"));
    d.info.Set_EL_N(17);
    EXPECT_EQ(d.document->FileName(), QStringLiteral("obj.xml"));
    EXPECT_EQ(d.document->Serialize(),
              QByteArray("<?xml version=\"1.0\"?><OrderInfo><EL_N>17</EL_N><POZN>&lt;&amp;&gt;</POZN></OrderInfo>"));
}

TEST(Binding, NewChildrenTakeTheirSchemaPlace)
{
    const XmlDocumentPtr doc = XmlDocument::Create();
    auto a = CreateRoot<TXMLAktualizace>(doc);
    a.Ensure_Zbozi().Ensure_Stavy().Append().Set_KOD_ZBO(1);
    a.Ensure_Ciselniky();
    a.Ensure_Vyrobci().DVyrobce().Append().Set_KOD_VYR(2);
    a.Vyrobci().IVyrobce().Append().Set_AKTIVA(1);
    a.Vyrobci().IVyrobce().Item(0).Set_NAZEV(QStringLiteral("N"));
    a.Vyrobci().IVyrobce().Item(0).Set_KOD_VYR(3);
    a.Set_Datum(QStringLiteral("d"));
    EXPECT_EQ(doc->Serialize(),
              QByteArray("<?xml version=\"1.0\"?><Aktualizace Datum=\"d\"><Ciselniky/><Vyrobci>"
                         "<IVyrobce KOD_VYR=\"3\"><NAZEV>N</NAZEV><AKTIVA>1</AKTIVA></IVyrobce><DVyrobce KOD_VYR=\"2\"/>"
                         "</Vyrobci><Zbozi><Stavy><StavZbozi KOD_ZBO=\"1\"/></Stavy></Zbozi></Aktualizace>"));
    EXPECT_NE(ErrorOf([&] { CreateRoot<TXMLCenikTyp>(doc); }), QStringLiteral("no error"));
    // Writing into an absent container is refused rather than lost.
    EXPECT_NE(ErrorOf([&] { a.Rabats().RABAT().Append(); }), QStringLiteral("no error"));
}

TEST(Binding, ListInsertKeepsIndexes)
{
    const XmlDocumentPtr doc = XmlDocument::Create();
    auto sql = CreateRoot<TXMLRemoteSql>(doc);
    for (int id : {1, 3})
        sql.Append().Set_ID(id);
    sql.Insert(1).Set_ID(2);
    sql.Insert(3).Set_ID(4);
    TXMLList<TXMLItems> items = sql.items();
    ASSERT_EQ(items.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(items.Item(i).ID(), i + 1);
    EXPECT_NE(ErrorOf([&] { items.Insert(9); }), QStringLiteral("no error"));
    EXPECT_NE(ErrorOf([&] { items.Item(-1); }), QStringLiteral("no error"));
}

} // namespace
