#include "sync/akce.h"

#include <gtest/gtest.h>

TEST(Akce, AddDiscardsASecondRequestWithTheSameCaption)
{
    TAkce q;
    EXPECT_TRUE(q.Add(10, RmesgText(rmAktSortimentu), {QStringLiteral("datum=null")}));
    EXPECT_FALSE(q.Add(10, RmesgText(rmAktSortimentu), {QStringLiteral("datum='01.02.2009'")}));
    ASSERT_EQ(q.Count(), 1);
    EXPECT_EQ(q.Items(0)->Param(QStringLiteral("datum")), QStringLiteral("null"))
        << "the first request stays, the second is discarded";

    // Orders carry their number in the caption, so two orders are two entries.
    EXPECT_TRUE(q.Add(50, RmesgText(rmOdeslaniObjednavky, 12)));
    EXPECT_TRUE(q.Add(50, RmesgText(rmOdeslaniObjednavky, 13)));
    EXPECT_EQ(q.Items(1)->TEXT(), QStringLiteral("Odeslání objednávky č.12"));
    EXPECT_EQ(q.Items(2)->TEXT(), QStringLiteral("Odeslání objednávky č.13"));

    // The comparison is exact: another letter case is another caption.
    EXPECT_TRUE(q.Add(10, QStringLiteral("akt. sortimentu")));
    EXPECT_EQ(q.Kinds(), (QList<int>{10, 50, 50, 10}));
}

TEST(Akce, DeleteFreesByIndexAndIgnoresOutOfRange)
{
    TAkce q;
    q.Add(7, RmesgText(rmAktCeniku));
    q.Add(20, RmesgText(rmAktStatistik));
    q.Add(24, RmesgText(rmAktUzivatele));
    q.Delete(1);
    EXPECT_EQ(q.Kinds(), (QList<int>{7, 24}));
    q.Delete(5);
    q.Delete(-1);
    EXPECT_EQ(q.Count(), 2);
    EXPECT_EQ(q.Items(2), nullptr);
    // A deleted caption can be queued again.
    EXPECT_TRUE(q.Add(20, RmesgText(rmAktStatistik)));
    EXPECT_EQ(q.Kinds(), (QList<int>{7, 24, 20}));
}

TEST(Akce, KindTableCaptionsAndIcons)
{
    struct Row {
        const rmesg &m;
        int id;
        const char *text;
    };
    const Row rows[] = {
        {rmAktCeniku, 7, "Akt. ceníku"},         {rmAktSortimentu, 10, "Akt. sortimentu"},
        {rmAktVerze, 12, "Akt. verze programu"}, {rmAktRabatu, 16, "Akt. rabatů"},
        {rmAktObjPolozek, 17, "Akt. obj. položek"}, {rmAktStatistik, 20, "Akt. statistik"},
        {rmAktUzivatele, 24, "Akt. uživatele"},  {rmAktFaktur, 30, "Akt. faktur"},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.m.ID, r.id);
        EXPECT_EQ(RmesgText(r.m), QString::fromUtf8(r.text));
        EXPECT_EQ(AkceKindIcon(r.id), AkceIcon::Update) << r.id;
        EXPECT_TRUE(AkceKindHasHandler(r.id)) << r.id;
    }
    EXPECT_EQ(RmesgText(rmPotvrzeniObjednavky, 5), QStringLiteral("Potvrzení objednávky č.5"));
    EXPECT_EQ(AkceKindIcon(51), AkceIcon::Order);
    EXPECT_EQ(AkceKindIcon(11), AkceIcon::None);
    EXPECT_TRUE(AkceKindHasHandler(31));
    EXPECT_FALSE(AkceKindHasHandler(99));
    EXPECT_EQ(AkceKindIcon(15), AkceIcon::Update);
}

TEST(Akce, ParamsSplitAtTheFirstEqualsSign)
{
    TAkceRequest r(10, QStringLiteral("x"), {QStringLiteral("datum='a=b'"), QStringLiteral("bez")});
    EXPECT_EQ(r.Param(QStringLiteral("datum")), QStringLiteral("'a=b'"));
    EXPECT_EQ(TAkceRequest::ParamName(QStringLiteral("bez")), QString());
    EXPECT_EQ(TAkceRequest::ParamValue(QStringLiteral("bez")), QStringLiteral("bez"));
    r.SetParam(QStringLiteral("datum"), QStringLiteral("null"));
    r.SetParam(QStringLiteral("Datum"), QStringLiteral("1"));
    EXPECT_EQ(r.Params(), (QStringList{QStringLiteral("datum=null"), QStringLiteral("bez"),
                                       QStringLiteral("Datum=1")}));
}
