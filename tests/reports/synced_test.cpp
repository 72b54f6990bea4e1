// The price list of a catalogue that the update engine fetched from the
// supplier simulator: narrowed by a quick search and the stock filter, its rows
// are the goods list's rows in the list's order, with the list's prices.
#include "reports/format.h"
#include "reports/programreports.h"
#include "store/catalogue.h"
#include "store/reports.h"
#include "store/transaction.h"
#include "tests/reports/reportsfixture.h"
#include "tests/sync/enginetest.h"

namespace
{

class SyncedPriceList : public enginetest::EngineTest
{
};

TEST_P(SyncedPriceList, RowsAreTheListsRowsOfTheFetchedCatalogue)
{
    queue({akSortiment, akCenik});
    const SyncRunResult result = run();
    ASSERT_TRUE(result.ok()) << qPrintable(result.error);

    // A word of the first card's name: the quick search finds that card and others.
    const QString word = world().goods.front().nazev.section(QLatin1Char(' '), 0, 0);
    reports::PriceListRequest r;
    r.goodsQuery = store::goodsListSql(1);
    SqlSectionInsert(r.goodsQuery, store::goodsQuickSearchSection(word), QStringLiteral("qsearch"));
    SqlSectionInsert(r.goodsQuery, store::goodsFastFilterFlag(QStringLiteral("SKLADEM"), 1),
                     QStringLiteral("fast_filtr"));
    r.sortLine = store::goodsListInitialSortLine();
    r.volne = 1;
    r.procento = 10;
    r.ruId = 1;

    QStringList listed;
    QList<double> prices;
    {
        fb::Statement q(*tr, (r.goodsQuery + QStringList{r.sortLine}).join(QLatin1Char('\n')));
        q.param("volne").setInt(r.volne);
        q.execute();
        while (q.fetch()) {
            listed << q.field("KOD_PRI").toString();
            prices << q.field("CENA").toDouble();
        }
        q.close();
        tr->commit();
    }
    ASSERT_FALSE(listed.isEmpty()) << qPrintable(word);
    ASSERT_LT(listed.size(), int(world().goods.size()));

    store::Transaction str(database);
    const reports::PreparedReport report = reports::PreparePriceList(str, r, reportstest::ShippedReports());
    ASSERT_EQ(report.tables.size(), 1);
    const reports::ReportTable &t = report.tables.first();
    const int kod = int(t.captions.indexOf(QStringLiteral("Kód")));
    const int sale = int(t.captions.indexOf(QStringLiteral("Prodej.cena")));
    ASSERT_GE(kod, 0);
    ASSERT_GE(sale, 0);
    ASSERT_EQ(t.rows.size(), listed.size());
    for (int i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.rows.at(i).at(kod).toString(), listed.at(i));
        EXPECT_EQ(reports::FormatValue(t.rows.at(i).at(sale), QStringLiteral("money")),
                  reports::MoneyText(store::goodsSellingPrice(prices.at(i), 10)));
    }
}

} // namespace

ORBELIN_INSTANTIATE_BOTH_MODES(SyncedPriceList);
