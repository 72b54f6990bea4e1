// Binding of whole documents: fixtures of every reader, roots, encodings,
// containers, lists, and the client's own order documents.

#include "core/exchangeformat.h"
#include "documents/aktualizace.h"
#include "documents/cenik.h"
#include "documents/objednavka.h"
#include "documentstest.h"

namespace
{

// Binds the full update fixture and follows each getter down one element path. Most catalogues
// have both an I- list and a D- list.
TEST(Aktualizace, FixtureReadsEveryPartOfTheCatalogue)
{
    const auto a = BindRoot<TXMLAktualizace>(Fixture("aktualizace.xml"));
    EXPECT_EQ(a.GetDatum(), QStringLiteral("14.03.2026 10:15:00"));

    const TXMLCiselnikyTyp cis = a.GetCiselniky();
    ASSERT_EQ(cis.GetCis_cenik().GetICis_cenik().Count(), 1);
    EXPECT_EQ(cis.GetCis_cenik().GetICis_cenik().Item(0).GetPOPIS(), QStringLiteral("Základní ceník"));
    EXPECT_EQ(cis.GetCis_cenik().GetDCis_cenik().Item(0).GetKOD_CEN(), QStringLiteral("Z99"));
    EXPECT_EQ(cis.GetCis_dz().GetICis_dz().Item(0).GetPORADI(), 30);
    EXPECT_EQ(cis.GetCis_dz().GetDCis_dz().Count(), 0);
    const TXMLICis_druh druh = cis.GetCis_druh().GetICis_druh().Item(0);
    // The five codes are folded into one number so that one comparison checks them all. With
    // one-digit values, 71234 reads as KOD_DRU 7, DZ1 1, DZ2 2, DZ3 3 and DZ4 4.
    EXPECT_EQ(druh.GetKOD_DRU() * 10000 + druh.GetDZ1() * 1000 + druh.GetDZ2() * 100 + druh.GetDZ3() * 10 +
                  druh.GetDZ4(),
              71234);
    EXPECT_EQ(cis.GetCis_objtyp().GetICis_objtyp().Item(0).GetTYP_OBJ(),
              QStringLiteral("Normální objednávka"));
    EXPECT_EQ(cis.GetE_KATEGORIE().GetDE_KATEGORIE().Item(0).GetID(), 6);
    EXPECT_EQ(cis.GetE_KAT_STROM().GetIE_KAT_STROM().Item(0).GetID_KATEGORIE(), 5);
    EXPECT_EQ(a.GetVyrobci().GetIVyrobce().Item(0).GetNAZEV(), QStringLiteral("Mlékárna Žďár s.r.o."));
    EXPECT_EQ(a.GetVyrobci().GetDVyrobce().Item(0).GetKOD_VYR(), 13);

    const TXMLKarty karty = a.GetZbozi().GetKarty();
    ASSERT_EQ(karty.GetIKarta().Count(), 2);
    const TXMLIKarta k = karty.GetIKarta().Item(0);
    EXPECT_EQ(k.GetKOD_ZBO(), 1001);
    EXPECT_EQ(k.GetNAZEV(), QStringLiteral("Šampon heřmánkový 250 ml"));
    EXPECT_EQ(k.GetCENA(), 12.5);
    EXPECT_EQ(k.GetAKTIV(), 1);
    EXPECT_EQ(k.GetDPH(), 21);
    EXPECT_EQ(k.GetBALENI1(), 12);
    EXPECT_EQ(k.GetKOD_PRI(), QStringLiteral("001001"));
    EXPECT_EQ(k.GetNAZEV_DOPL(), QStringLiteral("pro suché vlasy"));
    // CardPhoto gives the decoded bytes or nothing. With value_or, a missing photo shows up as the
    // text "none" in the mismatch.
    EXPECT_EQ(CardPhoto(k).value_or("none"), QByteArray("\x89PNG\r\n\x1a\n"));
    // Children in another order, IS_FOTO 0 with a text that is no base64.
    const TXMLIKarta k2 = karty.GetIKarta().Item(1);
    EXPECT_EQ(k2.GetNAZEV(), QStringLiteral("Mýdlo tekuté"));
    EXPECT_EQ(k2.GetNAZEV_DOPL(), QString());
    // With IS_FOTO 0, no photo is returned, even though the element holds text.
    EXPECT_FALSE(CardPhoto(k2).has_value());
    EXPECT_EQ(karty.GetDKarta().Item(0).GetKOD_ZBO(), 999);

    const TXMLNahrady n = a.GetZbozi().GetNahrady();
    EXPECT_EQ(n.GetINahrada().Item(0).GetKOD_ZBO_NAHR(), 1002);
    EXPECT_EQ(n.GetINahrada().Item(0).GetPOZN_NAHR(), QStringLiteral("jiná vůně"));
    const TXMLKategorie kat = a.GetZbozi().GetKategorie();
    // IDs are read as strings, so leading zeros are kept: "12", "012" and "0012" stay distinct.
    EXPECT_EQ(kat.GetIKategorie().Item(0).GetID(), QStringLiteral("12"));
    EXPECT_EQ(kat.GetIKategorie().Item(1).GetID(), QStringLiteral("012"));
    EXPECT_NE(kat.GetIKategorie().Item(0).GetID(), kat.GetIKategorie().Item(1).GetID());
    EXPECT_EQ(kat.GetDKategorie().Item(0).GetID(), QStringLiteral("0012"));
    // The Stavy container can be iterated in a range-for, and its Count gives the number of items
    // in it.
    int volno = 0;
    for (TXMLStavZbozi s : a.GetZbozi().GetStavy().GetStavZbozi())
        volno += s.GetVOLNO();
    EXPECT_EQ(volno, 40);
    EXPECT_EQ(a.GetZbozi().GetStavy().Count(), 2);
}

// Ciselniky is absent, yet getters chained from it return empty lists instead of failing. Karty is
// present but has no cards, so it is not null, although its list is empty.
TEST(Aktualizace, MissingContainersReadAsEmpty)
{
    const auto a = BindRoot<TXMLAktualizace>(Fixture("aktualizace_bez_sekci.xml"));
    EXPECT_EQ(a.GetDatum(), QStringLiteral("01.02.2026"));
    EXPECT_TRUE(a.GetCiselniky().IsNull());
    EXPECT_EQ(a.GetCiselniky().GetCis_dz().GetICis_dz().Count(), 0);
    EXPECT_EQ(a.GetVyrobci().GetDVyrobce().Count(), 0);
    EXPECT_FALSE(a.GetZbozi().GetKarty().IsNull());
    EXPECT_EQ(a.GetZbozi().GetKarty().GetIKarta().Count(), 0);
    EXPECT_EQ(a.GetZbozi().GetStavy().Count(), 0);
    EXPECT_EQ(a.GetStatistiky().GetObraty().Count(), 0);
    // Reading an item of an empty list is an error, not a crash.
    EXPECT_TRUE(
        ErrorOf([&] { a.GetZbozi().GetKarty().GetIKarta().Item(0); }).contains(QStringLiteral("IKarta")));
}

// ErrorOf returns "no error" when nothing is raised, so EXPECT_NE against it means some error
// occurred. The message quotes the root that was found and the one expected.
TEST(Binding, WrongRootFailsToBind)
{
    const XmlDocumentPtr doc = Fixture("faktury.xml");
    const QString error = ErrorOf([&] { BindRoot<TXMLAktualizace>(doc); });
    EXPECT_TRUE(error.contains(QStringLiteral("„Faktury“, očekáván „Aktualizace“"))) << error.toStdString();
    // Names are case-sensitive.
    EXPECT_NE(ErrorOf([] { BindRoot<TXMLOrderInfo>(FromText("<orderinfo/>")); }), QStringLiteral("no error"));
    EXPECT_EQ(ErrorOf([&] { BindRoot<TXMLFakturyTyp>(doc); }), QStringLiteral("no error"));
}

// Unbalanced tags, empty input and an unknown declared encoding all fail in parsing, before any
// binding.
TEST(Binding, BrokenXmlFails)
{
    EXPECT_TRUE(
        ErrorOf([] { FromText("<Cenik><Ceny></Cenik>"); }).contains(QStringLiteral("Chybný dokument XML")));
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
    EXPECT_EQ(u.GetNAZEV(), QStringLiteral("Lékárna U Zlatého hada"));
    EXPECT_EQ(u.GetULICE(), QStringLiteral("Úzká 5"));
    EXPECT_EQ(u.GetMESTO(), QStringLiteral("Český Krumlov"));
    EXPECT_EQ(u.GetOP(), 1);
    EXPECT_EQ(u.GetVIP_IN() - u.GetVIP_OUT() + u.GetVIP_CHANGE(), 95);
}

// Names each instance from the file name: substr(9, 5) skips "userinfo_", so "userinfo_cp1250.xml"
// gives "cp125" and "userinfo_utf16.xml" gives "utf16".
INSTANTIATE_TEST_SUITE_P(Declared, UserInfoEncoding,
                         ::testing::Values("userinfo_cp1250.xml", "userinfo_utf16.xml"),
                         [](const auto &p) { return std::string(p.param).substr(9, 5); });

// An empty DATUM_ZAPL and a missing one both read as no value. An empty DATUM_F raises an error
// naming the path IFaktura/DATUM_F. The second invoice is a credit note with a negative VAT sum.
TEST(Faktury, PaymentDateMayBeEmptyInvoiceDateMayNot)
{
    const auto f = BindRoot<TXMLFakturyTyp>(Fixture("faktury.xml"));
    EXPECT_EQ(f.GetDATUM(), QStringLiteral("15.03.2026 08:00:01"));
    ASSERT_EQ(f.GetIFaktura().Count(), 3);
    EXPECT_FALSE(f.GetIFaktura().Item(0).GetDATUM_ZAPL().has_value());
    EXPECT_EQ(f.GetIFaktura().Item(1).GetDATUM_ZAPL(), WallClock(QDate(2026, 2, 1), QTime(0, 0)));
    EXPECT_EQ(f.GetIFaktura().Item(1).GetDOBROPIS(), 1);
    EXPECT_EQ(f.GetIFaktura().Item(1).GetSUMA_DPH(), -100.0);
    // The third one has no DATUM_ZAPL at all and an empty DATUM_F.
    EXPECT_FALSE(f.GetIFaktura().Item(2).GetDATUM_ZAPL().has_value());
    EXPECT_TRUE(
        ErrorOf([&] { f.GetIFaktura().Item(2).GetDATUM_F(); }).contains(QStringLiteral("IFaktura/DATUM_F")));
    EXPECT_EQ(f.GetDFaktura().Item(0).GetID_FAKTURA(), 400);
}

// An expiry written with or without a midnight time reads the same. An item with an empty or
// missing SARZE reads as an empty string, and an empty or missing EXPIRACE reads as no value.
TEST(OrderReply, ExpiryWithAndWithoutMidnightAreEqual)
{
    const auto r = BindRoot<TXMLOrderReplyTyp>(Fixture("orderreply.xml"));
    EXPECT_EQ(r.GetEL_N(), 8812);
    ASSERT_EQ(r.Count(), 4);
    EXPECT_EQ(r.Item(0).GetEXPIRACE(), r.Item(1).GetEXPIRACE());
    EXPECT_EQ(r.Item(0).GetEXPIRACE(), WallClock(QDate(2026, 2, 1), QTime(0, 0)));
    const TXMLPolozka bonus = r.Item(2);
    EXPECT_FALSE(bonus.GetEXPIRACE().has_value());
    EXPECT_EQ(bonus.GetSARZE(), QString());
    EXPECT_EQ(bonus.GetDLUH() + bonus.GetRABAT(), 2);
    EXPECT_EQ(bonus.GetKOD_ZBO(), 1002);
    // The fourth has no SARZE and no EXPIRACE elements at all.
    EXPECT_EQ(r.Item(3).GetSARZE(), QString());
    EXPECT_FALSE(r.Item(3).GetEXPIRACE().has_value());
}

TEST(OtherReplies, FixturesRead)
{
    const auto cenik = BindRoot<TXMLCenikTyp>(Fixture("cenik.xml"));
    ASSERT_EQ(cenik.Count(), 2);
    EXPECT_EQ(cenik.Item(0).GetCENA(), 0.5);
    // A price written with a comma does not read as a number, and the error quotes the text it
    // found.
    EXPECT_TRUE(ErrorOf([&] { cenik.Item(1).GetCENA(); }).contains(QStringLiteral("10,5")));

    const auto sql = BindRoot<TXMLRemoteSql>(Fixture("remotesql.xml"));
    ASSERT_EQ(sql.Count(), 1);
    EXPECT_EQ(sql.Item(0).GetID(), 4);
    EXPECT_EQ(sql.Item(0).GetINFO(), QStringLiteral("Nový index"));
    EXPECT_EQ(sql.Item(0).GetSQL(), QStringLiteral("CREATE INDEX IX_A ON ZBOZI (NAZEV);"));

    const auto evid = BindRoot<TXMLEvidPolTyp>(Fixture("evidpol.xml"));
    ASSERT_EQ(evid.Count(), 1);
    EXPECT_EQ(evid.Item(0).GetID_VYDEJ(), 77);
    EXPECT_EQ(evid.Item(0).GetEL_N(), 8812);
    EXPECT_FALSE(evid.Item(0).GetEXPIRACE().has_value());
    EXPECT_EQ(evid.Item(0).GetDATUM(), WallClock(QDate(2026, 3, 10), QTime(14, 7, 9)));

    const auto stat = BindRoot<TXMLStatistikyTyp>(Fixture("statistiky.xml"));
    EXPECT_EQ(stat.GetDATUM(), QStringLiteral("31.03.2026 23:59:59"));
    EXPECT_EQ(stat.GetObraty().Item(0).GetSUMA(), 1234.5);
    EXPECT_EQ(stat.GetObraty().Item(0).GetPOC_FAKT(), 3);
    // An absent list reads as empty rather than failing.
    EXPECT_EQ(stat.GetSortimenty().Count(), 0); // list absent
    EXPECT_EQ(stat.GetSortimenty_cen().Item(0).GetKOD_CEN(), QStringLiteral("A01"));

    const auto rabats = BindRoot<TXMLRabatsTyp>(Fixture("rabats.xml"));
    EXPECT_EQ(rabats.GetRABAT().Item(0).GetDATUM_DO(), WallClock(QDate(2026, 5, 31), QTime(23, 59, 59)));
    EXPECT_EQ(rabats.GetR_CO().Item(0).GetINFO(), QStringLiteral("zdarma"));
    EXPECT_EQ(rabats.GetR_ZA().Item(0).GetKOEF(), 0.5);
}

// Even an empty order is written as obj.xml, with both root attributes present, POZN as an empty
// string.
TEST(OrderDocument, EmptyOrderIsTheRootWithItsTwoAttributes)
{
    const OrderDocument d = NewOrderDocument(0, QString());
    EXPECT_EQ(d.document->FileName(), QStringLiteral("obj.xml"));
    EXPECT_EQ(d.document->ToBytes(), QByteArray("<?xml version=\"1.0\"?><Order EL_N=\"0\" POZN=\"\"/>"));
}

// Items are appended mixed and one IPolozka is inserted at 0, yet the output places every IPolozka
// before every DPolozka. KOD_ZBO is written as an attribute, while POCET and EVIDOVAT become child
// elements.
TEST(OrderDocument, EveryIPolozkaStandsBeforeEveryDPolozka)
{
    OrderDocument d = NewOrderDocument(8812, QStringLiteral("Dovézt ráno"));
    d.order.GetDPolozka().Append().SetID_VYDEJ(3);
    TXMLIPolozka i = d.order.GetIPolozka().Append();
    i.SetKOD_ZBO(1001);
    i.SetPOCET(5);
    i.SetEVIDOVAT(1);
    d.order.GetDPolozka().Append().SetID_VYDEJ(4);
    TXMLIPolozka first = d.order.GetIPolozka().Insert(0);
    first.SetKOD_ZBO(1000);
    first.SetPOCET(1);
    first.SetEVIDOVAT(0);
    EXPECT_EQ(d.document->ToBytes(),
              QByteArray("<?xml version=\"1.0\"?><Order EL_N=\"8812\" POZN=\"Dovézt ráno\">"
                         "<IPolozka KOD_ZBO=\"1000\"><POCET>1</POCET><EVIDOVAT>0</EVIDOVAT></IPolozka>"
                         "<IPolozka KOD_ZBO=\"1001\"><POCET>5</POCET><EVIDOVAT>1</EVIDOVAT></IPolozka>"
                         "<DPolozka ID_VYDEJ=\"3\"/><DPolozka ID_VYDEJ=\"4\"/></Order>"));
    // And it reads back through the server's side of the binding.
    const auto back = BindRoot<TXMLOrderTyp>(XmlDocument::Parse(d.document->ToBytes()));
    EXPECT_EQ(back.GetPOZN(), QStringLiteral("Dovézt ráno"));
    ASSERT_EQ(back.GetIPolozka().Count(), 2);
    EXPECT_EQ(back.GetIPolozka().Item(1).GetEVIDOVAT(), 1);
    EXPECT_EQ(back.GetDPolozka().Item(1).GetID_VYDEJ(), 4);
}

// Both values are child elements. EL_N is written before POZN although POZN was set first, and the
// markup characters are escaped. The starting values 0 and "x" are replaced.
TEST(OrderDocument, OrderInfoHoldsElNThenPozn)
{
    OrderInfoDocument d = NewOrderInfoDocument(0, QStringLiteral("x"));
    d.info.SetPOZN(QStringLiteral("<&>"));
    d.info.SetEL_N(17);
    EXPECT_EQ(d.document->FileName(), QStringLiteral("obj.xml"));
    EXPECT_EQ(d.document->ToBytes(),
              QByteArray(
                  "<?xml version=\"1.0\"?><OrderInfo><EL_N>17</EL_N><POZN>&lt;&amp;&gt;</POZN></OrderInfo>"));
}

// Ensure... creates a missing container and returns it, while Get... only reads. Zbozi is created
// before Ciselniky and Vyrobci, NAZEV after AKTIVA, and DVyrobce before IVyrobce, but the output
// follows the schema order.
TEST(Binding, NewChildrenTakeTheirSchemaPlace)
{
    const XmlDocumentPtr doc = NewXmlDocument();
    auto a = CreateRoot<TXMLAktualizace>(doc);
    a.EnsureZbozi().EnsureStavy().Append().SetKOD_ZBO(1);
    a.EnsureCiselniky();
    a.EnsureVyrobci().GetDVyrobce().Append().SetKOD_VYR(2);
    a.GetVyrobci().GetIVyrobce().Append().SetAKTIVA(1);
    a.GetVyrobci().GetIVyrobce().Item(0).SetNAZEV(QStringLiteral("N"));
    a.GetVyrobci().GetIVyrobce().Item(0).SetKOD_VYR(3);
    a.SetDatum(QStringLiteral("d"));
    EXPECT_EQ(
        doc->ToBytes(),
        QByteArray(
            "<?xml version=\"1.0\"?><Aktualizace Datum=\"d\"><Ciselniky/><Vyrobci>"
            "<IVyrobce KOD_VYR=\"3\"><NAZEV>N</NAZEV><AKTIVA>1</AKTIVA></IVyrobce><DVyrobce KOD_VYR=\"2\"/>"
            "</Vyrobci><Zbozi><Stavy><StavZbozi KOD_ZBO=\"1\"/></Stavy></Zbozi></Aktualizace>"));
    // A second root on a document that already has one is refused.
    EXPECT_NE(ErrorOf([&] { CreateRoot<TXMLCenikTyp>(doc); }), QStringLiteral("no error"));
    // Writing into an absent container is refused rather than lost.
    EXPECT_NE(ErrorOf([&] { a.GetRabats().GetRABAT().Append(); }), QStringLiteral("no error"));
}

// Insert(i) puts the new item before item i, and Insert(Count()) appends. From 1, 3 the call
// Insert(1) gives 1, 2, 3, and Insert(3) adds 4 at the end. An index past the end or below zero
// raises an error.
TEST(Binding, ListInsertKeepsIndexes)
{
    const XmlDocumentPtr doc = NewXmlDocument();
    auto sql = CreateRoot<TXMLRemoteSql>(doc);
    for (int id : {1, 3})
        sql.Append().SetID(id);
    sql.Insert(1).SetID(2);
    sql.Insert(3).SetID(4);
    TXMLList<TXMLItems> items = sql.Getitems();
    ASSERT_EQ(items.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(items.Item(i).GetID(), i + 1);
    EXPECT_NE(ErrorOf([&] { items.Insert(9); }), QStringLiteral("no error"));
    EXPECT_NE(ErrorOf([&] { items.Item(-1); }), QStringLiteral("no error"));
}

} // namespace

namespace
{

// The sections that no handler reads yet still bind whole.
TEST(Aktualizace, SectionsNobodyReadsYetBind)
{
    // Binds a fixture holding only the sections that other fixtures lack.
    const auto a = BindRoot<TXMLAktualizace>(Fixture("ostatni_sekce.xml"));
    EXPECT_EQ(a.GetCenik().Item(0).GetCENA(), 99.9);
    EXPECT_EQ(a.GetRabaty().Item(0).GetZBO_RAB_NAZEV(), QStringLiteral("Mýdlo tekuté"));
    EXPECT_EQ(a.GetRabaty().Item(0).GetKOD_ZBO_RAB(), 1002);
    const auto ext = a.GetExtStavy();
    EXPECT_EQ(ext.GetDATUM_SQL(), QStringLiteral("select 1"));
    EXPECT_EQ(ext.Item(0).GetKOD_ZBO_CENTRAL(), 77001);
    EXPECT_EQ(ext.Item(0).GetNAZEV(), QStringLiteral("Čaj zelený"));
    EXPECT_EQ(a.GetClientPrg().GetVERZE(), QStringLiteral("1.2.0.3"));
    // PROGRAM comes back as raw bytes, not as text.
    EXPECT_EQ(a.GetClientPrg().GetPROGRAM(), QByteArray("MZ"));
    EXPECT_EQ(a.GetClientPrg().GetFILE_NAME(), QStringLiteral("..\\orbelin.exe"));
    const auto info = a.GetFakturaInfo();
    // Two values folded into one check: with a one-digit STAV, 152 reads as ID_OBJ 15 and STAV 2.
    EXPECT_EQ(info.GetID_OBJ() * 10 + info.GetSTAV(), 152);
    const TXMLFAKTURA f = info.Item(0);
    // DATUM_UHR is a text getter, so an empty value reads as an empty string, unlike the optional
    // date getters elsewhere.
    EXPECT_EQ(f.GetDATUM_UHR(), QString());
    EXPECT_EQ(f.GetDATUMSPL(), QStringLiteral("15.01.2026"));
    EXPECT_EQ(f.GetCENA_DPH(), 121.0);
    ASSERT_EQ(f.GetPOLOZKY().Count(), 2);
    EXPECT_EQ(f.GetPOLOZKY().Item(1).GetSAZBA_DPH(), 12);
    EXPECT_EQ(a.GetAtributyZbozi().GetAtributy().Item(0).GetMJ(), QStringLiteral("g"));
    const TXMLAtributyZboziList hodnota = a.GetAtributyZbozi().GetZboziAtributy().Item(0);
    EXPECT_EQ(hodnota.GetHODNOTA(), QStringLiteral("250"));
    // Node() gives the underlying XML node, so its children can be looked up by name.
    EXPECT_EQ(QString::fromUtf8(hodnota.Node().child("HODNOTA").name()), QStringLiteral("HODNOTA"));
    // And the sections of the other fixture are absent here.
    EXPECT_TRUE(a.GetZbozi().IsNull());
    EXPECT_EQ(a.GetStatistiky().GetSortimenty_zbo().Count(), 0);
}

} // namespace

namespace
{

// Lists taken anew for every step share what earlier ones indexed: they see
// each other's appends and inserts, and never the index of a document that
// is gone.
TEST(Binding, ListsTakenAnewStayConsistent)
{
    const XmlDocumentPtr doc = NewXmlDocument();
    auto karty = CreateRoot<TXMLKarty>(doc);
    for (int i = 0; i < 3; ++i)
        karty.GetIKarta().Append().SetKOD_ZBO(i);
    // held is taken before the later changes. It still counts 5 after one append and one insert,
    // and the DKarta append does not change it. After the insert at 0, cards read -1, 0, 1, 2, 3,
    // so item i holds i - 1.
    const TXMLList<TXMLIKarta> held = karty.GetIKarta();
    EXPECT_EQ(held.Count(), 3);
    karty.GetIKarta().Append().SetKOD_ZBO(3);
    karty.GetIKarta().Insert(0).SetKOD_ZBO(-1);
    karty.GetDKarta().Append().SetKOD_ZBO(99);
    EXPECT_EQ(held.Count(), 5);
    for (int i = 0; i < karty.GetIKarta().Count(); ++i)
        EXPECT_EQ(karty.GetIKarta().Item(i).GetKOD_ZBO(), i - 1);
    EXPECT_EQ(held.Item(4).GetKOD_ZBO(), 3);
    EXPECT_EQ(BindRoot<TXMLKarty>(XmlDocument::Parse(doc->ToBytes())).GetIKarta().Count(), 5);

    // Twenty new documents with 0, 1, 2, 0, … cards (round % 3). Each count must match its own
    // document, so no list index is carried over from a document that is gone.
    for (int round = 0; round < 20; ++round) {
        const XmlDocumentPtr other = XmlDocument::Parse(
            QByteArray("<Karty>") + QByteArray("<IKarta KOD_ZBO=\"7\"/>").repeated(round % 3) +
            QByteArray("</Karty>"));
        EXPECT_EQ(BindRoot<TXMLKarty>(other).GetIKarta().Count(), round % 3);
    }
}

} // namespace
