// The simulator's data set and the documents it serves: deterministic, bound by
// the client's own bindings, incremental by date, orders allocated from stock.

#include "core/exchangeformat.h"
#include "documents/aktualizace.h"
#include "documents/cenik.h"
#include "documents/objednavka.h"
#include "documentstest.h"
#include "tools/supplier-sim/data/simdocuments.h"
#include "tools/supplier-sim/data/simorders.h"

#include <QtEndian>

namespace
{

// Checks the supplier simulator's generated data set and the documents built from it, without a
// network. Most tests share one immutable data set of 100 goods from smallData(), bind each
// generated document with the client's own bindings and compare its counts with the data set. The
// SimOrders fixture instead builds a fresh data set for each test, replaces the stock of its first
// three goods and the discount schemes, and drives SimReceiveOrder and SimFinishOrder through
// helpers. These helpers build an order document, send it, and flatten the reply into comparable
// lines. Order tests change that fixture's data set, so stock and orders carry over from one send
// to the next within a test.
SimDataOptions small()
{
    SimDataOptions o;
    o.goods = 100;
    return o;
}

// Built on the first call and then shared by every test that uses it. It is const, so a test that
// changes stock or schemes must build its own set, as the SimOrders fixture does.
const SimDataSet &smallData()
{
    static const SimDataSet d = GenerateSimData(small());
    return d;
}

TEST(SimData, SameOptionsGiveTheSameDocumentsOtherSeedsOthers)
{
    // Empty since values ask for the full catalogue. Two generations from equal options must
    // serialize to identical bytes, and changing only the seed must change them.
    const QByteArray a = SimCatalogueDocument(GenerateSimData(small()), {}, {})->ToBytes();
    EXPECT_EQ(a, SimCatalogueDocument(GenerateSimData(small()), {}, {})->ToBytes());
    SimDataOptions other = small();
    other.seed = 2;
    EXPECT_NE(a, SimCatalogueDocument(GenerateSimData(other), {}, {})->ToBytes());
}

TEST(SimData, CatalogueBindsWithCzechNamesPhotosAndCompleteStock)
{
    const SimDataSet &d = smallData();
    const auto a = BindRoot<TXMLAktualizace>(SimCatalogueDocument(d, {}, {}));
    // The full catalogue is stamped with a fixed time rather than the wall clock, which keeps its
    // bytes reproducible.
    EXPECT_EQ(a.GetDatum(), QStringLiteral("01.12.2026 06:00:00"));
    EXPECT_EQ(a.GetCiselniky().GetCis_cenik().GetICis_cenik().Count(), d.ceniky.size());
    EXPECT_EQ(a.GetCiselniky().GetE_KAT_STROM().GetIE_KAT_STROM().Count(), d.tree.size());
    EXPECT_EQ(a.GetVyrobci().GetIVyrobce().Count(), d.manufacturers.size());
    const auto cards = a.GetZbozi().GetKarty().GetIKarta();
    ASSERT_EQ(cards.Count(), 100);
    EXPECT_EQ(a.GetZbozi().GetKarty().GetDKarta().Count(), 0); // a full catalogue deletes nothing
    // Each of the 100 cards needs a name of at most 54 characters and a positive price. Across all
    // cards, more than 30 names must carry Czech diacritics, and between 16 and 44 cards must
    // carry a photo, each starting with the PNG file signature.
    int photos = 0, diacritics = 0;
    for (TXMLIKarta k : cards) {
        EXPECT_LE(k.GetNAZEV().size(), 54);
        EXPECT_GT(k.GetCENA(), 0);
        diacritics +=
            k.GetNAZEV().contains(QRegularExpression(QStringLiteral("[ěščřžýáíéůúňťďĚŠČŘŽÝÁÍÉŮÚ]")));
        if (const auto photo = CardPhoto(k)) {
            ++photos;
            EXPECT_TRUE(photo->startsWith("\x89PNG\r\n\x1a\n"));
        }
    }
    EXPECT_GT(diacritics, 30);
    EXPECT_GT(photos, 15);
    EXPECT_LT(photos, 45);
    // The stock list holds exactly one entry for each goods whose Volno() is positive.
    int withStock = 0;
    for (const SimGoods &g : d.goods)
        withStock += g.Volno() > 0;
    EXPECT_EQ(a.GetZbozi().GetStavy().Count(), withStock);
    EXPECT_GT(a.GetZbozi().GetNahrady().GetINahrada().Count(), 0);
    EXPECT_GE(a.GetZbozi().GetKategorie().GetIKategorie().Count(), 100);
}

TEST(SimData, PhotosAreValidPngsOfTheWishedSize)
{
    // For each wished size the image must fall within a tenth of it plus 60 bytes: for 200 the
    // limit is 80, so 120 to 280 bytes. The same seed and size must also give the same bytes.
    for (int bytes : {200, 600, 20000}) {
        const QByteArray png = SimPhoto(4711, bytes);
        EXPECT_NEAR(png.size(), bytes, bytes / 10 + 60);
        EXPECT_EQ(png, SimPhoto(4711, bytes));
        // Walk the chunks: lengths, CRCs, and an IDAT that inflates to the rows.
        qsizetype at = 8;
        quint32 width = 0, height = 0;
        QByteArray idat;
        QStringList types;
        // Each chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC. body
        // therefore holds the type plus the data, and the cursor moves on by length + 12. The walk
        // starts past the 8-byte signature and must end exactly at the file's end.
        while (at + 12 <= png.size()) {
            const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
            const QByteArray body = png.mid(at + 4, 4 + qsizetype(length));
            types << QString::fromLatin1(body.left(4));
            if (body.startsWith("IHDR")) {
                // IHDR's width and height are the first two big-endian words after the type.
                width = qFromBigEndian<quint32>(body.constData() + 4);
                height = qFromBigEndian<quint32>(body.constData() + 8);
            }
            if (body.startsWith("IDAT"))
                idat = body.mid(4);
            at += 12 + qsizetype(length);
        }
        EXPECT_EQ(types,
                  QStringList({QStringLiteral("IHDR"), QStringLiteral("IDAT"), QStringLiteral("IEND")}));
        EXPECT_EQ(at, png.size());
        // qUncompress expects the uncompressed size as a 4-byte big-endian prefix before the zlib
        // stream. The test expects each row to be one filter byte plus three bytes per pixel, so a
        // 10 by 4 image inflates to 4 × (10 × 3 + 1) = 124 bytes.
        QByteArray sized(4, '\0');
        qToBigEndian(quint32(height * (width * 3 + 1)), sized.data());
        EXPECT_EQ(qUncompress(sized + idat).size(), qsizetype(height * (width * 3 + 1)));
    }
}

TEST(SimData, IncrementalRepliesCarryWhatChangedSince)
{
    const SimDataSet &d = smallData();
    // Both since values are the data set's own now, so nothing has changed since then. Cards,
    // Cis_dz entries and categories come back empty, while stock is still sent.
    const auto sinceNow = BindRoot<TXMLAktualizace>(SimCatalogueDocument(d, d.options.now, d.options.now));
    EXPECT_EQ(sinceNow.GetZbozi().GetKarty().GetIKarta().Count(), 0);
    EXPECT_EQ(sinceNow.GetCiselniky().GetCis_dz().GetICis_dz().Count(), 0);
    EXPECT_EQ(sinceNow.GetZbozi().GetKategorie().GetIKategorie().Count(), 0);
    EXPECT_GT(sinceNow.GetZbozi().GetStavy().Count(), 0); // the stock list is always complete

    // Cards are asked for since half a year ago and categories since now. The cards must be
    // exactly the goods changed after that point, deletions appear in this incremental reply, and
    // categories stay empty because their since is now.
    const QDateTime halfYear = d.options.now.addDays(-180);
    int changed = 0;
    for (const SimGoods &g : d.goods)
        changed += g.changed > halfYear;
    const auto recent = BindRoot<TXMLAktualizace>(SimCatalogueDocument(d, halfYear, d.options.now));
    EXPECT_EQ(recent.GetZbozi().GetKarty().GetIKarta().Count(), changed);
    EXPECT_GT(recent.GetZbozi().GetKarty().GetDKarta().Count(), 0);
    EXPECT_EQ(recent.GetZbozi().GetKategorie().GetIKategorie().Count(), 0);

    // ParseSinceParameter returns whether the value parses. null succeeds and leaves since empty,
    // which means a full reply. A date is accepted only inside apostrophes, as zero-padded
    // dd.MM.yyyy, optionally followed by a time.
    std::optional<QDateTime> since;
    EXPECT_TRUE(ParseSinceParameter(QStringLiteral("null"), since));
    EXPECT_FALSE(since);
    EXPECT_TRUE(ParseSinceParameter(QStringLiteral("'05.03.2024 14:07:09'"), since));
    EXPECT_EQ(since, WallClock(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_TRUE(ParseSinceParameter(QStringLiteral("'05.03.2024'"), since));
    EXPECT_FALSE(ParseSinceParameter(QStringLiteral("05.03.2024"), since));
    // Only the exchange format's own spelling: midnight without its time.
    EXPECT_FALSE(ParseSinceParameter(QStringLiteral("'05.03.2024 00:00:00'"), since));
    EXPECT_FALSE(ParseSinceParameter(QStringLiteral("'5.3.2024'"), since));
    EXPECT_FALSE(ParseSinceParameter(QStringLiteral("'x'"), since));
}

TEST(SimData, AccountHistoryHasStatisticsInvoicesAndDiscounts)
{
    const SimDataSet &d = smallData();
    const auto stat = BindRoot<TXMLStatistikyTyp>(SimStatisticsDocument(d, {}));
    // The 24 monthly turnover entries run from January 2025: ROK × 12 + MESIC = 2025 × 12 + 1,
    // which equals 2024 × 12 + 13. Each month has one assortment row per price list.
    EXPECT_EQ(stat.GetObraty().Count(), 24);
    EXPECT_EQ(stat.GetSortimenty_cen().Count(), 24 * d.ceniky.size());
    EXPECT_EQ(stat.GetObraty().Item(0).GetROK() * 12 + stat.GetObraty().Item(0).GetMESIC(),
              2024 * 12 + 12 + 1);
    // A since of 15 November 2026 keeps only November and December 2026, the last two of the 24
    // months.
    const auto recentStat =
        BindRoot<TXMLStatistikyTyp>(SimStatisticsDocument(d, QDateTime(QDate(2026, 11, 15), QTime(0, 0))));
    EXPECT_EQ(recentStat.GetObraty().Count(), 2);

    const auto f = BindRoot<TXMLFakturyTyp>(SimInvoicesDocument(d, {}));
    // Credit notes are exactly the invoices with a negative VAT sum. An invoice is overdue when it
    // is unpaid and its due date is before the data set's today.
    int creditNotes = 0, overdue = 0, paid = 0;
    for (TXMLIFaktura i : f.GetIFaktura()) {
        creditNotes += i.GetDOBROPIS() == 1;
        paid += i.GetDATUM_ZAPL().has_value();
        overdue += !i.GetDATUM_ZAPL() && i.GetDATUM_SPL().date() < d.Today();
        EXPECT_EQ(i.GetDOBROPIS() == 1, i.GetSUMA_DPH() < 0);
    }
    EXPECT_EQ(f.GetIFaktura().Count(), 144);
    EXPECT_GT(creditNotes, 5);
    EXPECT_GT(overdue, 2);
    EXPECT_GT(paid, 100);
    // Only the invoices from the last 30 days: fewer than 20 of the 144.
    EXPECT_LT(
        BindRoot<TXMLFakturyTyp>(SimInvoicesDocument(d, d.options.now.addDays(-30))).GetIFaktura().Count(),
        20);

    const auto r = BindRoot<TXMLRabatsTyp>(SimDiscountSchemesDocument(d));
    // There is one RABAT per scheme and as many R_CO entries, while R_ZA entries may outnumber
    // them.
    EXPECT_EQ(r.GetRABAT().Count(), d.schemes.size());
    EXPECT_GE(r.GetR_ZA().Count(), r.GetRABAT().Count());
    EXPECT_EQ(r.GetR_CO().Count(), r.GetRABAT().Count());
    EXPECT_EQ(BindRoot<TXMLRabatyTyp>(SimOldDiscountsDocument(d)).Count(), d.oldDiscounts.size());
    // One price list entry per goods.
    EXPECT_EQ(BindRoot<TXMLCenikTyp>(SimPriceListDocument(d)).Count(), 100);
    EXPECT_GE(BindRoot<TXMLEvidPolTyp>(SimOrderedItemsDocument(d, QStringLiteral("jan"))).Count(), 3);
}

// Orders against a data set whose stock and discount scheme the test sets.
class SimOrders : public ::testing::Test
{
protected:
    // Goods 0, 1 and 2 get fixed batches. a has 18 pieces: A1 expires first, A2 later, and A3 has
    // no expiry. b has a plentiful batch, and gift has a single piece. The pointers point into
    // d.goods and stay valid only while that list is not resized.
    void SetUp() override
    {
        d = GenerateSimData(small());
        a = &d.goods[0];
        b = &d.goods[1];
        gift = &d.goods[2];
        a->stock = {{QStringLiteral("A1"), QDate(2027, 1, 1), 5},
                    {QStringLiteral("A2"), QDate(2027, 6, 1), 10},
                    {QStringLiteral("A3"), std::nullopt, 3}};
        b->stock = {{QStringLiteral("B1"), std::nullopt, 100}};
        gift->stock = {{QStringLiteral("G1"), QDate(2027, 2, 2), 1}};
        // A single scheme, running from yesterday to tomorrow, with b in its condition list and
        // one gift piece in its reward list. The bonus test shows 25 pieces of b earning two
        // gifts.
        d.schemes = {{1,
                      QStringLiteral("10+1"),
                      d.Today().addDays(-1),
                      d.Today().addDays(1),
                      10,
                      {{1, b->kod, 1.0, 0, QString()}},
                      {{1, gift->kod, 0, 1, QStringLiteral("zdarma")}}}};
    }

    // One reply line reduced to what the tests compare: goods code, count, batch, whether it is a
    // backorder (DLUH) and whether it comes from a discount (RABAT).
    struct Line {
        int kod, pocet;
        QString sarze;
        bool dluh, rabat;
        bool operator==(const Line &o) const
        {
            return kod == o.kod && pocet == o.pocet && sarze == o.sarze && dluh == o.dluh && rabat == o.rabat;
        }
    };
    // Keeps the reply's own order, so comparing lists also checks the order of allocation.
    QList<Line> lines(const SimOrderResult &r)
    {
        QList<Line> out;
        for (TXMLPolozka p : BindRoot<TXMLOrderReplyTyp>(r.reply))
            out.append({p.GetKOD_ZBO(), p.GetPOCET(), p.GetSARZE(), p.GetDLUH() == 1, p.GetRABAT() == 1});
        return out;
    }
    // Builds an order with number elN, where 0 opens a new order. Each item is a goods code, a
    // count and EVIDOVAT, and cancel lists reply-line ID_VYDEJ values to cancel. The order always
    // goes out for login jan, passed through bytes and a fresh parse the way a received document
    // would be.
    SimOrderResult send(int elN, QList<std::tuple<int, int, int>> items, QList<int> cancel = {})
    {
        OrderDocument o = NewOrderDocument(elN, QStringLiteral("pozn"));
        for (auto [kod, pocet, evid] : items) {
            TXMLIPolozka i = o.order.GetIPolozka().Append();
            i.SetKOD_ZBO(kod);
            i.SetPOCET(pocet);
            i.SetEVIDOVAT(qint16(evid));
        }
        for (int id : cancel)
            o.order.GetDPolozka().Append().SetID_VYDEJ(id);
        return SimReceiveOrder(d, QStringLiteral("jan"), XmlDocument::Parse(o.document->ToBytes()));
    }
    // Returns the ID_VYDEJ of the first reply line with the given batch, or -1 if there is none.
    int idOf(const SimOrderResult &r, const QString &sarze)
    {
        for (TXMLPolozka p : BindRoot<TXMLOrderReplyTyp>(r.reply))
            if (p.GetSARZE() == sarze)
                return p.GetID_VYDEJ();
        return -1;
    }

    SimDataSet d;
    SimGoods *a = nullptr, *b = nullptr, *gift = nullptr;
};

TEST_F(SimOrders, AllocatesEarliestExpiryFirstAndBackordersTheRest)
{
    // 20 pieces of a are ordered against 18 in stock. Batches go in expiry order: A1 gives 5, A2
    // gives 10, then A3 gives 3, because a batch with no expiry sorts last. The missing 2 become a
    // backorder line because EVIDOVAT is 1. b is fully covered by B1.
    const SimOrderResult r = send(0, {{a->kod, 20, 1}, {b->kod, 3, 0}});
    ASSERT_EQ(r.status, 0) << r.text.toStdString();
    const int elN = BindRoot<TXMLOrderReplyTyp>(r.reply).GetEL_N();
    EXPECT_GT(elN, 0);
    EXPECT_EQ(lines(r), (QList<Line>{{a->kod, 5, QStringLiteral("A1"), false, false},
                                     {a->kod, 10, QStringLiteral("A2"), false, false},
                                     {a->kod, 3, QStringLiteral("A3"), false, false},
                                     {a->kod, 2, QString(), true, false},
                                     {b->kod, 3, QStringLiteral("B1"), false, false}}));
    // The first line carries A1's expiry; the A3 line carries none.
    EXPECT_EQ(BindRoot<TXMLOrderReplyTyp>(r.reply).Item(0).GetEXPIRACE(),
              WallClock(QDate(2027, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(BindRoot<TXMLOrderReplyTyp>(r.reply).Item(2).GetEXPIRACE());
    EXPECT_EQ(a->Volno(), 0);
    // Without EVIDOVAT the shortage is simply not delivered.
    const SimOrderResult r2 = send(0, {{a->kod, 4, 0}});
    EXPECT_EQ(lines(r2), QList<Line>());
    // Order number 0 opens a new order each time, so the second send gets a number of its own.
    EXPECT_NE(BindRoot<TXMLOrderReplyTyp>(r2.reply).GetEL_N(), elN);
}

TEST_F(SimOrders, ResendRepliesTheWholeAllocationAndHonoursCancellations)
{
    // 6 pieces take all 5 of A1 and 1 of A2, which leaves 12 free.
    const SimOrderResult first = send(0, {{a->kod, 6, 1}});
    const int elN = BindRoot<TXMLOrderReplyTyp>(first.reply).GetEL_N();
    EXPECT_EQ(lines(first), (QList<Line>{{a->kod, 5, QStringLiteral("A1"), false, false},
                                         {a->kod, 1, QStringLiteral("A2"), false, false}}));
    // The same items again: nothing changes, nothing is taken twice.
    const SimOrderResult again = send(elN, {{a->kod, 6, 1}});
    EXPECT_EQ(lines(again), lines(first));
    // Resending under the same number replaces the allocation instead of adding to it, so 12
    // pieces stay free.
    EXPECT_EQ(a->Volno(), 12);
    // Cancel batch A1: it goes back to stock and the quantity comes from other batches.
    const SimOrderResult cancelled = send(elN, {{a->kod, 6, 1}}, {idOf(again, QStringLiteral("A1"))});
    // A1's 5 pieces return to its batch. The 5 still needed come from A2 rather than from the
    // cancelled A1, which gives two A2 lines.
    EXPECT_EQ(lines(cancelled), (QList<Line>{{a->kod, 1, QStringLiteral("A2"), false, false},
                                             {a->kod, 5, QStringLiteral("A2"), false, false}}));
    EXPECT_EQ(a->stock[0].pocet, 5);
    // Fewer pieces: the surplus returns to stock.
    const SimOrderResult fewer = send(elN, {{a->kod, 2, 1}});
    int total = 0;
    for (const Line &l : lines(fewer))
        total += l.pocet;
    EXPECT_EQ(total, 2);
    // Only 2 of a's 18 pieces are now held, so 16 are free.
    EXPECT_EQ(a->Volno(), 16);
}

TEST_F(SimOrders, BonusQuantitiesComeFromRunningSchemes)
{
    // 25 pieces of b under the running scheme earn two gift pieces, but only one is in stock. One
    // comes from G1, and the other becomes a backorder even though EVIDOVAT is 0. Both are marked
    // as discount lines.
    const SimOrderResult r = send(0, {{b->kod, 25, 0}});
    EXPECT_EQ(lines(r), (QList<Line>{{b->kod, 25, QStringLiteral("B1"), false, false},
                                     {gift->kod, 1, QStringLiteral("G1"), false, true},
                                     {gift->kod, 1, QString(), true, true}}));
    d.schemes[0].doKdy = d.Today().addDays(-1); // the scheme ended
    const int elN = BindRoot<TXMLOrderReplyTyp>(r.reply).GetEL_N();
    // Resent after the scheme has ended, the gift lines disappear and the one delivered gift piece
    // returns to stock.
    EXPECT_EQ(lines(send(elN, {{b->kod, 25, 0}})),
              (QList<Line>{{b->kod, 25, QStringLiteral("B1"), false, false}}));
    EXPECT_EQ(gift->Volno(), 1);
}

TEST_F(SimOrders, FinishingNumbersTheBackorderAndListsItAsOrderedItems)
{
    // Leaves a backorder of 2 pieces, as in the allocation test.
    const SimOrderResult r = send(0, {{a->kod, 20, 1}});
    const int elN = BindRoot<TXMLOrderReplyTyp>(r.reply).GetEL_N();
    const int before = BindRoot<TXMLEvidPolTyp>(SimOrderedItemsDocument(d, QStringLiteral("jan"))).Count();

    // Confirms the order with the given number on behalf of the given login, using an order info
    // document.
    const auto finish = [&](const QString &login, int number) {
        OrderInfoDocument info = NewOrderInfoDocument(number, QString());
        return SimFinishOrder(d, login, XmlDocument::Parse(info.document->ToBytes()));
    };
    EXPECT_EQ(finish(QStringLiteral("eva"), elN).status, 351); // not her order
    const SimOrderResult done = finish(QStringLiteral("jan"), elN);
    ASSERT_EQ(done.status, 0);
    const auto info = BindRoot<TXMLOrderInfo>(done.reply);
    EXPECT_EQ(info.GetEL_N(), elN);
    // The backorder gets a number of its own, above the order's. POCET_POL counts the four reply
    // lines: three batches and the backorder.
    EXPECT_GT(info.GetEL_N_DLUH(), elN);
    EXPECT_EQ(info.GetPOCET_POL(), 4);
    const auto evid = BindRoot<TXMLEvidPolTyp>(SimOrderedItemsDocument(d, QStringLiteral("jan")));
    // The backorder becomes one new ordered-items entry for jan only, appended after the earlier
    // ones, and it holds the 2 missing pieces.
    ASSERT_EQ(evid.Count(), before + 1);
    EXPECT_EQ(evid.Item(before).GetEL_N(), info.GetEL_N_DLUH());
    EXPECT_EQ(evid.Item(before).GetPOCET(), 2);
    EXPECT_EQ(BindRoot<TXMLEvidPolTyp>(SimOrderedItemsDocument(d, QStringLiteral("eva"))).Count(), before);
    // A finished order takes no more sends or confirmations.
    EXPECT_EQ(finish(QStringLiteral("jan"), elN).status, 351);
    // A send to a finished order is refused with 350. Confirming it again, or confirming number 0,
    // gives 351.
    EXPECT_EQ(send(elN, {{a->kod, 1, 1}}).status, 350);
    EXPECT_EQ(finish(QStringLiteral("jan"), 0).status, 351);
    // Without backorders the answer has no backorder number.
    const int other = BindRoot<TXMLOrderReplyTyp>(send(0, {{b->kod, 1, 1}}).reply).GetEL_N();
    // An order of b fully covered by B1 finishes with an EL_N_DLUH of 0.
    EXPECT_EQ(BindRoot<TXMLOrderInfo>(finish(QStringLiteral("jan"), other).reply).GetEL_N_DLUH(), 0);
}

TEST_F(SimOrders, BrokenOrderChangesNothing)
{
    // POCET holds text, so reading the order must fail.
    const XmlDocumentPtr broken = FromText(
        "<Order EL_N=\"0\" POZN=\"\"><IPolozka KOD_ZBO=\"10001\"><POCET>x</POCET></IPolozka></Order>");
    // The failure's text must name the path of the bad element.
    EXPECT_TRUE(ErrorOf([&] {
                    SimReceiveOrder(d, QStringLiteral("jan"), broken);
                }).contains(QStringLiteral("IPolozka/POCET")));
    // Nothing was stored and nothing was taken: there are no orders, and all of a's 18 pieces are
    // still free.
    EXPECT_TRUE(d.orders.isEmpty());
    EXPECT_EQ(a->Volno(), 18);
}

} // namespace
