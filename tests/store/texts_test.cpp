// The statement texts the data layer builds from values: the exact texts the
// windows and the update handlers run, and that a value never changes what a
// statement does (against real databases, both modes).

#include "core/sqltext.h"
#include "store/catalogue.h"
#include "store/filters.h"
#include "store/offline.h"
#include "store/statistics.h"
#include "store/updates.h"
#include "tests/db/dbtestsupport.h"

#include <gtest/gtest.h>

namespace
{

// Builds the expected condition for one word: a case-blind LIKE on z.nazev with the pxw_csy
// collation. The word goes in as given, so a caller passes it with its quotes already doubled, as
// the O'Brien case does.
QString like(const char *word)
{
    return QStringLiteral("Upper(z.nazev) LIKE Upper('%") + QString::fromUtf8(word) +
           QStringLiteral("%' collate pxw_csy)");
}

TEST(StoreTexts, QuickSearchGroupsAtPlusAndWordsAtBlanks)
{
    // Within a plus-separated group the words are joined by OR; the groups are then joined by AND,
    // the first after a leading "AND " and each further one after "\n AND ". For "calibra
    // purina+15kg 3kg" that is two groups of two words each.
    const QString calibraPurina =
        QLatin1Char('(') + like("calibra") + QStringLiteral(" OR ") + like("purina") + QLatin1Char(')');
    const QString kg =
        QLatin1Char('(') + like("15kg") + QStringLiteral(" OR ") + like("3kg") + QLatin1Char(')');
    // A leading plus, as in the fourth row, adds no empty group before the first real one, so that
    // text gives the same result as the first.
    const QString both = QStringLiteral("AND ") + calibraPurina + QStringLiteral("\n AND ") + kg;
    // Each row pairs what a user types with the exact text expected; text with no word in it at
    // all gives an empty text, so no condition is added.
    const struct {
        const char *typed;
        QString expected;
    } cases[] = {
        {"calibra purina+15kg 3kg", both},
        {"calibra  purina++15kg 3kg", both},   // runs of separators count as one
        {"calibra purina+15kg 3kg+   ", both}, // a group of blanks adds nothing
        {"+calibra purina+15kg 3kg", both},
        {"O'Brien", QStringLiteral("AND (") + like("O''Brien") + QLatin1Char(')')},
        {"", QString()},
        {" + + ", QString()},
    };
    // The typed text is streamed after a failure so the failing row is named.
    for (const auto &c : cases)
        EXPECT_EQ(store::goodsQuickSearchSection(QString::fromUtf8(c.typed)), c.expected) << c.typed;
}

TEST(StoreTexts, SectionTextsAndSortLines)
{
    // The purchase price is a subquery on the price list of the given account, here 3.
    EXPECT_EQ(
        store::goodsPurchasePriceSection(3),
        QStringLiteral("(select c.cena from  CENIK C where C.kod_zbo=z.kod_zbo and c.user_remote_id=3)"));
    EXPECT_EQ(store::goodsFavouritesSection(4),
              QStringLiteral("join zbozi_fav zf on z.kod_zbo=zf.kod_zbo and zf.user_local_id=4"));
    EXPECT_EQ(store::goodsTreeSection(5),
              QStringLiteral("and exists (select ez.id_zbozi from e_zbozi_kategorie ez "
                             "where ez.id_zbozi=z.kod_zbo and ez.id_kat_strom=5)"));
    // The value is put in double quotes with each inner double quote doubled; the percent sign
    // stays as typed, since the condition compares with = and not LIKE.
    EXPECT_EQ(store::goodsFastFilterText(QStringLiteral("NAZEV"), QStringLiteral("Pes \"Rex\" 100%")),
              QStringLiteral("and NAZEV=\"Pes \"\"Rex\"\" 100%\""));
    EXPECT_EQ(store::goodsFastFilterFlag(QStringLiteral("MA_RABAT"), 1), QStringLiteral("and MA_RABAT=1"));
    // Order type 0 becomes a subquery over cis_objtyp selecting the kinds whose na_objednavku is
    // 0.
    EXPECT_EQ(store::goodsFastFilterOrderType(0),
              QStringLiteral("and z.kod_objtyp in (select cot.kod_objtyp from cis_objtyp cot where "
                             "cot.na_objednavku=0)"));
    // A price shown as 1234,5 under Czech settings compares with 1234.5.
    EXPECT_EQ(store::goodsFastFilterNumber(QStringLiteral("CENA"), 1234.5),
              QStringLiteral("and CENA=1234.5"));
    // Column names go into the text as they are: only plain names pass.
    for (const char *bad : {"NAZEV=1 or 1", "NAZEV;", "", "a.b.c", "\"NAZEV\""}) {
        // Each bad name makes both fast filters an empty text, so nothing is added to the list's
        // conditions.
        EXPECT_EQ(store::goodsFastFilterText(QString::fromUtf8(bad), QStringLiteral("x")), QString()) << bad;
        EXPECT_EQ(store::goodsFastFilterNumber(QString::fromUtf8(bad), 1), QString()) << bad;
        EXPECT_EQ(store::goodsListSortLine(QString::fromUtf8(bad), true), store::goodsListInitialSortLine())
            << bad;
    }
    // The starting sort is lower case by name; a chosen column gives an upper case line, with DESC
    // only when descending. Each line begins with a blank so it can follow the last line of the
    // query.
    EXPECT_EQ(store::goodsListInitialSortLine(), QStringLiteral(" order by nazev"));
    EXPECT_EQ(store::goodsListSortLine(QStringLiteral("KOD_PRI"), false),
              QStringLiteral(" ORDER BY KOD_PRI"));
    EXPECT_EQ(store::goodsListSortLine(QStringLiteral("NA_OBJEDNAVKU"), true),
              QStringLiteral(" ORDER BY NA_OBJEDNAVKU DESC"));
}

TEST(StoreTexts, OwnPricesTakeTheListsNarrowingAndNotItsOrder)
{
    // The goods list for account 1 comes as lines with start and end markers; SqlSectionInsert
    // puts the favourites text between the fav markers, and a sort line is appended after them.
    QStringList list = store::goodsListSql(1);
    SqlSectionInsert(list, store::goodsFavouritesSection(2), QStringLiteral("fav"));
    list << store::goodsListSortLine(QStringLiteral("CENA"), true);
    // The own-price statement keeps the list's lines from the from marker through the last
    // section, with every narrowing and the :volne parameter, as a subquery of keys, and drops the
    // sort line. 12.5 percent is applied as the factor 1+(12.5/100) before the VAT of
    // KOD_DPH_ACTUAL.
    EXPECT_EQ(
        store::ownPricesSql(12.5, list),
        QStringLiteral("UPDATE ZBOZI zb set CENA_DPH_OWN=CENA*(1+(12.5/100))*(1+(KOD_DPH_ACTUAL/100))\n"
                       "where zb.kod_zbo in ( select z.kod_zbo \n"
                       "/*from_start*/\n"
                       "from ZBOZI Z\n"
                       "join cis_druh cd on z.druh_id=cd.id and z.aktiva=1 and z.volne>=:volne\n"
                       "/*fav_start*/\n"
                       "join zbozi_fav zf on z.kod_zbo=zf.kod_zbo and zf.user_local_id=2\n"
                       "/*fav_end*/\n/*qsearch_start*/\n/*qsearch_end*/\n/*filtr_start*/\n/*filtr_end*/\n"
                       "/*tree_start*/\n/*tree_end*/\n/*fast_filtr_start*/\n/*fast_filtr_end*/\n"
                       ")"));
}

TEST(StoreTexts, StatisticsPeriodAndSortKeys)
{
    // Each month becomes MESIC+ROK*100, so December 2006 is 200612 and February 2007 is 200702; a
    // range over the year end still compares as plain numbers.
    EXPECT_EQ(store::statisticsPeriodClause(2006, 12, 2007, 2),
              QStringLiteral("AND ((MESIC+(ROK*100))>=200612) AND ((MESIC+(ROK*100))<=200702)"));
    EXPECT_EQ(store::statisticsProducerSection(7), QStringLiteral("AND KOD_VYR=7"));
    // Sort keys are 1-based column numbers: column 0 sorts by 1, column 2 by 3 and then 2.
    // Descending puts DESC after every key.
    const struct {
        int column;
        bool descending;
        const char *keys;
    } cases[] = {{0, false, "1"}, {0, true, "1 DESC"}, {2, false, "3 ,2"}, {2, true, "3 DESC ,2 DESC"}};
    for (const auto &c : cases)
        EXPECT_EQ(store::statisticsSortKeys(c.column, c.descending), QString::fromUtf8(c.keys)) << c.column;
}

TEST(StoreTexts, BookkeepingStatementsKeepTheDateAsSentAndQuoteIt)
{
    // The remote date goes in as the text received, in single quotes, and the local date is the
    // database's 'now'; Statistics is topic 3, limited to account 2.
    EXPECT_EQ(store::topicDatesSql(UpdateTopic::Statistics, 2, QStringLiteral("16.12.2026 08:00:00")),
              QStringLiteral("UPDATE AKTUALIZACE SET DATUM_LOCAL='now', DATUM_REMOTE='16.12.2026 08:00:00' "
                             "WHERE ID_CIS_AKT=3 and ID_UR=2"));
    // A list of topics gives one statement over all accounts, here topics 1 and 7, with no ID_UR
    // condition.
    EXPECT_EQ(
        store::topicsDatesSql({UpdateTopic::Catalogue, UpdateTopic::Categories}, QStringLiteral("1.2.2026")),
        QStringLiteral(
            "UPDATE AKTUALIZACE SET DATUM_LOCAL='now', DATUM_REMOTE='1.2.2026' WHERE ID_CIS_AKT in (1,7)"));
    EXPECT_EQ(store::topicLocalDateSql(UpdateTopic::PurchasePrices, 2),
              QStringLiteral("UPDATE AKTUALIZACE SET DATUM_LOCAL='now' WHERE ID_CIS_AKT=2 and ID_UR=2"));
    // With no account given the statement touches topic 5 for every account; the trailing blank is
    // part of the exact text.
    EXPECT_EQ(store::topicLocalDateAllAccountsSql(UpdateTopic::Discounts),
              QStringLiteral("UPDATE AKTUALIZACE SET DATUM_LOCAL='now' WHERE ID_CIS_AKT=5 "));
    EXPECT_EQ(store::offlineCatalogueDatesSql(QStringLiteral("16.12.2026")),
              QStringLiteral(
                  "UPDATE AKTUALIZACE SET DATUM_LOCAL='now', DATUM_REMOTE='16.12.2026' WHERE ID_CIS_AKT=1"));
    // Each single quote in the date is doubled, so the whole text stays one literal and the WHERE
    // part is the one the code wrote.
    EXPECT_EQ(store::topicDatesSql(UpdateTopic::Invoices, 1, QStringLiteral("x' or '1'='1")),
              QStringLiteral("UPDATE AKTUALIZACE SET DATUM_LOCAL='now', DATUM_REMOTE='x'' or ''1''=''1' "
                             "WHERE ID_CIS_AKT=4 and ID_UR=1"));
}

// Adds helpers to the schema fixture for filling the goods table and running a built list through
// the fixture's transaction tr.
class StoreTextsDb : public dbtest::SchemaTest
{
protected:
    void goods(int kod, const char *nazev)
    {
        // Each row is active, with price 100, VAT code 20, price list 'A', volne 1 and kind 1;
        // only the key and the quoted name vary.
        exec({QStringLiteral(
                  "insert into zbozi (kod_zbo, nazev, kod_vyr, volno, cena, kod_dph, kod_dph_actual, "
                  "kod_cen, aktiva, kod_csk, volne, druh_id) values (%1, %2, 1, 1, 100, 20, 20, 'A', 1, "
                  "'CS', 1, 1)")
                  .arg(QString::number(kod), SqlQuote(QString::fromUtf8(nazev)))});
    }
    // The keys the list shows, in its order.
    QList<int> listed(const QStringList &query)
    {
        // The lines are joined with newlines and :volne is bound to 1, so every goods row inserted
        // by goods() passes z.volne>=:volne. The keys are read in the order the query gives.
        fb::Statement q(*tr, query.join(QLatin1Char('\n')));
        q.param("volne").setInt(1);
        q.execute();
        QList<int> keys;
        while (q.fetch())
            keys << q.field("KOD_ZBO").toInt();
        // The work is committed so tr holds nothing open when the next statement or check runs.
        tr->commit();
        return keys;
    }
};

TEST_P(StoreTextsDb, NarrowedGoodsListAndOwnPricesTouchExactlyTheListedGoods)
{
    // The rows the goods refer to; goodsListSql joins cis_druh on the goods' kind, so kind 1 must
    // exist for any goods to show.
    exec({QStringLiteral("insert into vyrobce (kod_vyr, nazev, aktiva) values (1, 'Výrobce', 1)"),
          QStringLiteral("insert into cis_cenik (kod_cen, popis) values ('A', 'Ceník A')"),
          QStringLiteral("insert into cis_dz (id, popis) values (1, 'Krmivo')"),
          QStringLiteral("insert into cis_druh (id, dz1_id) values (1, 1)")});
    goods(1, "Calibra Dog 15kg");
    goods(2, "PURINA Cat 3kg");
    goods(3, "Calibra Cat 1kg");
    // An apostrophe in a name, to be found by a search typed in lower case.
    goods(4, "O'Brien krmivo 3kg");
    // Upper case 15KG and Czech letters: the size matches the word 15kg only through the
    // case-blind collation, yet the name has no brand word.
    goods(5, "Žluťoučký kůň 15KG");
    // Local user 1 marks goods 1, 2 and 4 as favourites.
    exec({QStringLiteral("insert into zbozi_fav (user_local_id, kod_zbo) values (1, 1)"),
          QStringLiteral("insert into zbozi_fav (user_local_id, kod_zbo) values (1, 2)"),
          QStringLiteral("insert into zbozi_fav (user_local_id, kod_zbo) values (1, 4)")});

    QStringList list = store::goodsListSql(1);
    const QStringList all = list + QStringList{store::goodsListSortLine(QStringLiteral("KOD_ZBO"), false)};
    EXPECT_EQ(listed(all), (QList<int>{1, 2, 3, 4, 5}));

    QStringList search = list;
    // Typed in lower case with one quote, which must be doubled in the text and still match goods
    // 4.
    SqlSectionInsert(search, store::goodsQuickSearchSection(QStringLiteral("o'brien")),
                     QStringLiteral("qsearch"));
    EXPECT_EQ(listed(search + QStringList{store::goodsListInitialSortLine()}), (QList<int>{4}));

    QStringList narrowed = list;
    // Goods 1 and 2 match a brand and a size. Goods 3 has a brand but 1kg, goods 4 has 3kg but no
    // brand, and goods 5 has 15KG but no brand, so only {1, 2} are left.
    SqlSectionInsert(narrowed, store::goodsQuickSearchSection(QStringLiteral("calibra purina+15kg 3kg")),
                     QStringLiteral("qsearch"));
    EXPECT_EQ(listed(narrowed + QStringList{store::goodsListInitialSortLine()}), (QList<int>{1, 2}));
    // Favourites leave 1 and 2, and the exact name filter then leaves goods 2 alone.
    SqlSectionInsert(narrowed, store::goodsFavouritesSection(1), QStringLiteral("fav"));
    SqlSectionInsert(narrowed,
                     store::goodsFastFilterText(QStringLiteral("NAZEV"), QStringLiteral("PURINA Cat 3kg")),
                     QStringLiteral("fast_filtr"));
    EXPECT_EQ(listed(narrowed + QStringList{store::goodsListInitialSortLine()}), (QList<int>{2}));

    // narrowed itself has no sort line, since each sort line above was added only to a copy passed
    // to listed.
    fb::Statement own(*tr, store::ownPricesSql(12.5, narrowed));
    own.param("volne").setInt(1);
    own.execute();
    tr->commit();
    // Price 100, own rate 12.5 percent and VAT code 20 give 100 × 1.125 × 1.2.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select cena_dph_own from zbozi where kod_zbo = 2")).toDouble(),
                     100 * 1.125 * 1.2);
    // Only one row gets an own price, so the update's subquery kept every narrowing of the list.
    EXPECT_EQ(count(QStringLiteral("select count(*) from zbozi where cena_dph_own is not null")), 1);
}

TEST_P(StoreTextsDb, SavedFilterValuesAreStoredAsTyped)
{
    // A name with both kinds of quotes, a semicolon and a comment mark, which must be stored and
    // found again as typed.
    const QString name = QStringLiteral("Můj \"nej\" o'filtr; --");
    // Filter 40 of user 1 in set 2.
    exec({store::insertSavedFilterSql(40, 1, name, 2)});
    store::SavedCondition c;
    c.definitionId = 1;
    c.value = QStringLiteral("Pes \"Rex\"' , 1) --");
    c.valueName = QStringLiteral("\"\"");
    c.field = QStringLiteral("z.nazev");
    c.name = QStringLiteral("Název");
    c.op = 3;
    c.andOr = 1;
    exec({store::insertSavedConditionSql(40, c)});

    // The filter is looked up by user, name and set through bound parameters, and must be filter
    // 40.
    fb::Statement set(*tr, store::savedFilterSql().join(QLatin1Char('\n')));
    set.param("user").setInt(1);
    set.param("name").setText(name);
    set.param("sada").setInt(2);
    set.execute();
    ASSERT_TRUE(set.fetch());
    EXPECT_EQ(set.field("ID").toInt(), 40);
    // The lookup is closed before the next statement runs in the same transaction.
    set.close();
    fb::Statement conds(*tr, store::savedConditionsSql().join(QLatin1Char('\n')));
    conds.param("id").setInt(40);
    conds.param("sada").setInt(2);
    conds.execute();
    ASSERT_TRUE(conds.fetch());
    EXPECT_EQ(conds.field("VAL").toString(), c.value);
    EXPECT_EQ(conds.field("VAL_NAME").toString(), c.valueName);
    EXPECT_EQ(conds.field("NAME").toString(), c.name);
    EXPECT_EQ(conds.field("OP").toInt(), 3);
    EXPECT_EQ(conds.field("AND_OR").toInt(), 1);
    // Exactly one condition was saved, so a second fetch finds nothing.
    EXPECT_FALSE(conds.fetch());
    conds.close();
    tr->commit();

    // Conditions and filter are deleted in one call, conditions first; both tables must then hold
    // nothing for id 40.
    exec({store::deleteSavedConditionsSql(40), store::deleteSavedFilterSql(40)});
    EXPECT_EQ(count(QStringLiteral("select count(*) from f_save where id_saves = 40")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from f_saves where id = 40")), 0);
}

TEST_P(StoreTextsDb, ARemoteDateStaysAValue)
{
    // The date text is converted by the database into a date and time: 16 December 2026, 08:00.
    exec({store::topicDatesSql(UpdateTopic::Invoices, 1, QStringLiteral("16.12.2026 08:00:00"))});
    EXPECT_EQ(
        scalar(QStringLiteral("select datum_remote from aktualizace where id_ur = 1 and id_cis_akt = 4"))
            .toDateTime(),
        QDateTime(QDate(2026, 12, 16), QTime(8, 0)));
    // A text that would end the literal and add a condition is refused by the
    // database as a date that does not convert; nothing changes.
    EXPECT_THROW(
        exec({store::topicsDatesSql({UpdateTopic::Invoices}, QStringLiteral("01.01.2020' where 1=1 --"))}),
        fb::Error);
    // The refused statement leaves tr with failed work, so it is rolled back before the date is
    // read again.
    tr->rollback();
    EXPECT_EQ(
        scalar(QStringLiteral("select datum_remote from aktualizace where id_ur = 1 and id_cis_akt = 4"))
            .toDateTime(),
        QDateTime(QDate(2026, 12, 16), QTime(8, 0)));
}

ORBELIN_INSTANTIATE_BOTH_MODES(StoreTextsDb);

} // namespace
