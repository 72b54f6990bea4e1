// The data layer against real databases: login, the default account, the
// last update dates as requests carry them, the order questions of the main
// window.

#include "store/login.h"
#include "store/orders.h"
#include "store/transaction.h"
#include "store/updatedates.h"
#include "tests/db/dbtestsupport.h"

namespace
{

class StoreTest : public dbtest::SchemaTest
{
};

TEST_P(StoreTest, DefaultAccountAndItsFirstUpdateFlag)
{
    store::Transaction own(database);
    store::DefaultAccount a = store::readDefaultAccount(own);
    EXPECT_EQ(a.id, 1);
    EXPECT_FALSE(a.firstAktDone);
    EXPECT_FALSE(store::accountFirstAktDone(own, 1));
    // The update runs outside own, and the reads after it go through own again and must see it, so
    // own may not keep a view from the reads before it.
    exec({QStringLiteral("update user_remote set first_akt = 1 where id = 1")});
    EXPECT_TRUE(store::readDefaultAccount(own).firstAktDone);
    EXPECT_TRUE(store::accountFirstAktDone(own, 1));
    EXPECT_FALSE(store::accountFirstAktDone(own, 999)); // no such account
    EXPECT_FALSE(own.isActive());                       // every call ends its work
}

TEST_P(StoreTest, LastUpdateDateIsNullQuotedOrPlainAndMidnightIsTheDateAlone)
{
    // Topic 1 gets a date with a time and topic 7 a date with no time, which must come back as the
    // date alone; topic Statistics is never set, so it reads as null whether quoted or not.
    exec({QStringLiteral("update aktualizace set datum_remote = '12.03.2009 14:05:00' "
                         "where id_ur = 1 and id_cis_akt = 1"),
          QStringLiteral(
              "update aktualizace set datum_remote = '01.02.2010' where id_ur = 1 and id_cis_akt = 7")});
    store::Transaction own(database);
    struct Case {
        UpdateTopic topic;
        bool quoted;
        const char *expected;
    } cases[] = {
        {UpdateTopic::Catalogue, true, "'12.03.2009 14:05:00'"},
        {UpdateTopic::Catalogue, false, "12.03.2009 14:05:00"},
        {UpdateTopic::Categories, true, "'01.02.2010'"},
        {UpdateTopic::Statistics, true, "null"},
        {UpdateTopic::Statistics, false, "null"},
    };
    // The text after the check names the topic number and the quoting, so a failing row says which
    // case it was.
    for (const Case &c : cases)
        EXPECT_EQ(store::lastUpdateDate(own, 1, c.topic, c.quoted), QString::fromUtf8(c.expected))
            << TopicId(c.topic) << (c.quoted ? " quoted" : "");
}

TEST_P(StoreTest, OrderQuestionsCountPerAccount)
{
    // Account 2 exists only to prove the counts are per account. Orders 1 and 2 are unfinished for
    // account 1, order 3 is finished, order 4 belongs to account 2. Of the unfinished ones only
    // order 2 has el_n set, so the count at the supplier is 1: neither the null el_n of order 1
    // nor the finished order 3 with el_n 78 counts.
    exec({QStringLiteral("insert into user_remote (id, login, heslo) values (2, 'druhy', 'x')"),
          QStringLiteral(
              "insert into objednavka (id, user_remote_id, dokonceno, el_n) values (1, 1, 0, null)"),
          QStringLiteral("insert into objednavka (id, user_remote_id, dokonceno, el_n) values (2, 1, 0, 77)"),
          QStringLiteral("insert into objednavka (id, user_remote_id, dokonceno, el_n) values (3, 1, 1, 78)"),
          QStringLiteral(
              "insert into objednavka (id, user_remote_id, dokonceno, el_n) values (4, 2, 0, 79)")});
    store::Transaction own(database);
    EXPECT_EQ(store::countUnfinishedOrders(own, 1), 2);
    EXPECT_EQ(store::countOrdersAtSupplier(own, 1), 1);
    EXPECT_EQ(store::countUnfinishedOrders(own, 2), 1);
    QList<int> ids = store::unfinishedOrderIds(own, 1);
    // The order of the ids is not part of what is checked, so they are sorted first.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{1, 2})) << "only the account's own unfinished orders";
    EXPECT_EQ(store::unfinishedOrderIds(own, 2), QList<int>{4});
}

TEST_P(StoreTest, UpdateDatesPanelListsTheTopicsAndThePoints)
{
    // Topic 4 gets a local date; the loop below must find that exact date and time among the
    // panel's rows.
    exec({QStringLiteral("update user_remote set vip_in = 1250, vip_out = 300, vip_change = 0 where id = 1"),
          QStringLiteral("update aktualizace set datum_local = '10.03.2009 08:15:00' where id_ur = 1 and "
                         "id_cis_akt = 4")});
    store::Transaction own(database);
    const store::UpdateDatesPanel panel = store::readUpdateDatesPanel(own, 1);
    EXPECT_FALSE(panel.rows.isEmpty());
    bool sawInvoices = false;
    for (const store::UpdateDateRow &r : panel.rows)
        sawInvoices |= r.datum == QDateTime(QDate(2009, 3, 10), QTime(8, 15));
    EXPECT_TRUE(sawInvoices);
    // The expected points are read from the table's own vip_free column, so the test fixes where
    // the value comes from, not how vip_in, vip_out and vip_change make it.
    EXPECT_EQ(panel.vipFree.toInt(), count(QStringLiteral("select vip_free from user_remote where id = 1")));
    // A null value would also read as 0 through toInt, so the check above alone could pass on a
    // missing value.
    EXPECT_FALSE(panel.vipFree.isNull());
}

// Runs every test of the suite once embedded and once against the server.
ORBELIN_INSTANTIATE_BOTH_MODES(StoreTest);

} // namespace
