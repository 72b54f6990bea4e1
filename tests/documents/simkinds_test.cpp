// Every data kind of the simulator, asked for over a real session on loopback
// the way the update window asks, and read back through the bindings.

#include "documents/aktualizace.h"
#include "documents/cenik.h"
#include "documents/objednavka.h"
#include "documentstest.h"
#include "protocol/session.h"
#include "tools/supplier-sim/simulator.h"

#include <QJsonDocument>

namespace
{

// Starts a supplier simulator on loopback with one account and a generated data set, opens a
// client session to it, and asks for each data kind the way the client does. Each reply document
// is then bound with the client's own bindings. request() sends a kind with its parameters and an
// optional attached document. data<T>() adds the checks every good reply must pass and binds the
// root. SetUp creates the simulator and session for each test, and TearDown closes the session
// before stopping the simulator, so each test starts with fresh stock and orders.
const QByteArray kToken = "ORBELIN-TEST-04";

class SimKinds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SimConfig c;
        c.token = kToken;
        SimAccount jan;
        jan.id = 7;
        jan.login = QStringLiteral("jan");
        jan.password = QStringLiteral("tajné");
        jan.userName = QStringLiteral("Lékárna Na Růžku");
        c.accounts << jan;
        // The data section sets 150 goods, seed 4 and small photos. It also sets a program of
        // version 2000000, which the program kind offers.
        c.json = QJsonDocument::fromJson(R"({"data": {"goods": 150, "seed": 4, "photoBytes": 300,
            "program": {"version": 2000000, "verze": "2.0.0.0", "fileName": "orbelin-2.0.exe", "bytes": 3000}}})")
                     .object();
        sim = std::make_unique<SupplierSimulator>(c);
        sim->Start();
        session.SetToken(kToken);
        session.SetAccount(
            {QStringLiteral("jan"), QStringLiteral("tajné"), QStringLiteral("127.0.0.1"), sim->Port()});
        ASSERT_TRUE(session.OpenSession());
    }
    void TearDown() override
    {
        session.CloseSession();
        sim->Stop();
    }

    // The document-carrying request is used only when a document is given.
    TRetStdXMLRec request(int kind, const QStringList &params = {}, const XmlDocumentPtr &document = {})
    {
        TIMessage m(kind, params, QStringLiteral("kind %1").arg(kind));
        return document ? session.RequestDataWithDocument(m, document) : session.RequestData(m);
    }
    // Expects message ID 0 and exactly one message. A missing document throws, so the test stops
    // there rather than binding nothing.
    template <class T> T data(int kind, const QStringList &params = {}, const XmlDocumentPtr &document = {})
    {
        const TRetStdXMLRec r = request(kind, params, document);
        EXPECT_EQ(r.message->GetID(), 0) << r.message->GetTEXT().toStdString();
        EXPECT_EQ(r.MessageCount, 1);
        if (!r.document)
            throw std::runtime_error("no data document");
        return BindRoot<T>(r.document);
    }

    std::unique_ptr<SupplierSimulator> sim;
    ServerSession session;
};

TEST_F(SimKinds, CatalogueFullThenIncremental)
{
    const auto full =
        data<TXMLAktualizace>(10, {QStringLiteral("datum=null"), QStringLiteral("datum_kat=null")});
    EXPECT_EQ(full.GetZbozi().GetKarty().GetIKarta().Count(), 150);
    EXPECT_GT(full.GetZbozi().GetKategorie().GetIKategorie().Count(), 0);
    // Since values must be quoted with apostrophes, so the reply's own Datum is wrapped in them.
    const QString stamp = QLatin1Char('\'') + full.GetDatum() + QLatin1Char('\'');
    // Asking since that stamp gives no cards and the same stamp back, but still the full stock
    // list.
    const auto next =
        data<TXMLAktualizace>(10, {QStringLiteral("datum=") + stamp, QStringLiteral("datum_kat=") + stamp});
    EXPECT_EQ(next.GetZbozi().GetKarty().GetIKarta().Count(), 0);
    EXPECT_EQ(next.GetDatum(), full.GetDatum());
    EXPECT_EQ(next.GetZbozi().GetStavy().Count(), full.GetZbozi().GetStavy().Count());

    // An unparseable date is answered with message ID 2 and no document.
    const TRetStdXMLRec bad = request(10, {QStringLiteral("datum=yesterday")});
    EXPECT_EQ(bad.message->GetID(), 2);
    EXPECT_FALSE(bad.document);
}

TEST_F(SimKinds, AccountDataKinds)
{
    // The price list has one entry per goods, kind 24 returns the account's name and id from the
    // config, and statistics since 1 December 2026 cover one of the 24 months.
    EXPECT_EQ(data<TXMLCenikTyp>(7).Count(), 150);
    EXPECT_EQ(data<TXMLUserInfoTyp>(24).GetNAZEV(), QStringLiteral("Lékárna Na Růžku"));
    EXPECT_EQ(data<TXMLUserInfoTyp>(24).GetID(), 7);
    EXPECT_EQ(data<TXMLStatistikyTyp>(20, {QStringLiteral("datum=null")}).GetObraty().Count(), 24);
    EXPECT_EQ(data<TXMLStatistikyTyp>(20, {QStringLiteral("datum='01.12.2026'")}).GetObraty().Count(), 1);
    EXPECT_EQ(data<TXMLFakturyTyp>(30, {QStringLiteral("datum=null")}).GetIFaktura().Count(), 144);
    EXPECT_GT(data<TXMLRabatyTyp>(15).Count(), 0);
    EXPECT_GT(data<TXMLRabatsTyp>(16).GetRABAT().Count(), 0);
    EXPECT_GE(data<TXMLEvidPolTyp>(17).Count(), 3);
    // These kinds are answered by a message alone, so they are checked through ExchangeMessage
    // rather than as data requests.
    for (int kind : {11, 21, 31}) {
        TIMessage m(kind, {QStringLiteral("datum='01.12.2026'")}, QStringLiteral("datum"));
        EXPECT_EQ(session.ExchangeMessage(m)->GetID(), 0);
    }
}

TEST_F(SimKinds, ProgramVersionOnlyWhenNewer)
{
    // When the client's version equals the offered one, the answer is ID 1 with one message and no
    // program.
    const TRetStdXMLRec same = request(12, {QStringLiteral("version=2000000")});
    EXPECT_EQ(same.message->GetID(), 1);
    EXPECT_EQ(same.MessageCount, 1);
    const auto prg = data<TXMLClientPrgTyp>(12, {QStringLiteral("version=1000000")});
    EXPECT_EQ(prg.GetVERZE(), QStringLiteral("2.0.0.0"));
    EXPECT_EQ(prg.GetFILE_NAME(), QStringLiteral("orbelin-2.0.exe"));
    EXPECT_EQ(prg.GetPROGRAM().size(), 3000);
}

TEST_F(SimKinds, OrderSentResentAndFinished)
{
    const auto cards =
        data<TXMLAktualizace>(10, {QStringLiteral("datum=null"), QStringLiteral("datum_kat=null")});
    const auto stavy = cards.GetZbozi().GetStavy();
    ASSERT_GT(stavy.Count(), 0);
    // Takes the first stock entry's code and free count. Ordering three more than is free forces a
    // backorder of 3.
    const int kod = stavy.Item(0).GetKOD_ZBO();
    const int volno = stavy.Item(0).GetVOLNO();

    OrderDocument o = NewOrderDocument(0, QStringLiteral("Poznámka"));
    TXMLIPolozka i = o.order.GetIPolozka().Append();
    i.SetKOD_ZBO(kod);
    i.SetPOCET(volno + 3);
    i.SetEVIDOVAT(1);
    const auto reply = data<TXMLOrderReplyTyp>(50, {QStringLiteral("obj_id=1")}, o.document);
    ASSERT_GT(reply.GetEL_N(), 0);
    int delivered = 0, owed = 0;
    // Sums the pieces of that goods, split into backorder lines and delivered lines.
    for (TXMLPolozka p : reply)
        (p.GetDLUH() ? owed : delivered) += p.GetKOD_ZBO() == kod ? p.GetPOCET() : 0;
    EXPECT_EQ(delivered, volno);
    EXPECT_EQ(owed, 3);

    // Sent again with its number and one batch cancelled: the same order answers.
    o.order.SetEL_N(reply.GetEL_N());
    // Cancels the first reply line by its ID_VYDEJ. Resending under the order's number must keep
    // that number.
    o.order.GetDPolozka().Append().SetID_VYDEJ(reply.Item(0).GetID_VYDEJ());
    EXPECT_EQ(data<TXMLOrderReplyTyp>(50, {QStringLiteral("obj_id=1")}, o.document).GetEL_N(),
              reply.GetEL_N());

    OrderInfoDocument info = NewOrderInfoDocument(reply.GetEL_N(), QStringLiteral("Poznámka"));
    const auto done = data<TXMLOrderInfo>(51, {QStringLiteral("obj_id=1")}, info.document);
    EXPECT_EQ(done.GetEL_N(), reply.GetEL_N());
    // 3 pieces were owed, so finishing the order yields a backorder number.
    EXPECT_GT(done.GetEL_N_DLUH(), 0);
    // Now finished: another confirmation is refused with 351 as the reply itself.
    const TRetStdXMLRec again = request(51, {QStringLiteral("obj_id=1")}, info.document);
    EXPECT_EQ(again.message->GetID(), 351);
    EXPECT_EQ(again.MessageCount, 1);
    // The backorder is among the ordered items.
    bool listed = false;
    // The backorder must appear among the ordered items, with the ordered goods code.
    for (TXMLEvidPolozka e : data<TXMLEvidPolTyp>(17))
        listed = listed || (e.GetEL_N() == done.GetEL_N_DLUH() && e.GetKOD_ZBO() == kod);
    EXPECT_TRUE(listed);
}

} // namespace
