#include "core/identity.h"
#include "sync/akce.h"

#include <gtest/gtest.h>

namespace
{
QString textOf(TAkce &q, int i)
{
    return q.Items(i)->Message()->GetTEXT();
}
} // namespace

TEST(Akce, AddDiscardsASecondRequestWithTheSameCaption)
{
    TAkce q;
    EXPECT_TRUE(q.Add(10, {QStringLiteral("datum=null")}, RmesgText(rmAktSortimentu)));
    EXPECT_FALSE(q.Add(10, {QStringLiteral("datum='01.02.2009'")}, RmesgText(rmAktSortimentu)));
    ASSERT_EQ(q.Count(), 1);
    EXPECT_EQ(MessageParam(*q.Items(0), QStringLiteral("datum")), QStringLiteral("null"))
        << "the first request stays, the second is discarded";

    // Orders carry their number in the caption, so two orders are two entries.
    EXPECT_TRUE(q.Add(50, {}, RmesgText(rmOdeslaniObjednavky, 12)));
    EXPECT_TRUE(q.Add(50, {}, RmesgText(rmOdeslaniObjednavky, 13)));
    EXPECT_EQ(textOf(q, 1), QStringLiteral("Odeslání objednávky č.12"));
    EXPECT_EQ(textOf(q, 2), QStringLiteral("Odeslání objednávky č.13"));

    // The comparison is exact: another letter case is another caption.
    EXPECT_TRUE(q.Add(10, {}, QStringLiteral("akt. sortimentu")));
    EXPECT_EQ(q.Kinds(), (QList<int>{10, 50, 50, 10}));
    EXPECT_FALSE(q.Add(std::unique_ptr<TIMessage>()));
}

TEST(Akce, DeleteFreesByIndexAndIgnoresOutOfRange)
{
    TAkce q;
    q.Add(7, {}, RmesgText(rmAktCeniku));
    q.Add(20, {}, RmesgText(rmAktStatistik));
    q.Add(24, {}, RmesgText(rmAktUzivatele));
    q.Delete(1);
    EXPECT_EQ(q.Kinds(), (QList<int>{7, 24}));
    q.Delete(5);
    q.Delete(-1);
    EXPECT_EQ(q.Count(), 2);
    EXPECT_EQ(q.Items(2), nullptr);
    // A deleted caption can be queued again.
    EXPECT_TRUE(q.Add(20, {}, RmesgText(rmAktStatistik)));
    EXPECT_EQ(q.Kinds(), (QList<int>{7, 24, 20}));
}

TEST(Akce, DeleteTextFindsTheEntryWhereverItIsNowButNotTheHandledHead)
{
    TAkce q;
    q.Add(16, {}, RmesgText(rmAktRabatu));
    q.Add(17, {}, RmesgText(rmAktObjPolozek));
    q.Add(30, {}, RmesgText(rmAktFaktur));
    ASSERT_NE(q.BeginHead(), nullptr);
    EXPECT_FALSE(q.DeleteText(RmesgText(rmAktRabatu))) << "the engine works on it";
    q.EndHead(true);
    // What was the third row is the second now: found by its caption.
    EXPECT_TRUE(q.DeleteText(RmesgText(rmAktFaktur)));
    EXPECT_EQ(q.Kinds(), QList<int>{17});
    EXPECT_FALSE(q.DeleteText(RmesgText(rmAktFaktur)));
    // Between the engine's steps the head is an ordinary entry.
    EXPECT_TRUE(q.DeleteText(RmesgText(rmAktObjPolozek)));
    EXPECT_EQ(q.Count(), 0);
}

TEST(Akce, KindTableCaptionsAndIcons)
{
    struct Row {
        const rmesg &m;
        int id;
        const char *text;
    };
    const Row rows[] = {
        {rmAktCeniku, 7, "Akt. ceníku"},
        {rmAktSortimentu, 10, "Akt. sortimentu"},
        {rmAktVerze, 12, "Akt. verze programu"},
        {rmAktRabatu, 16, "Akt. rabatů"},
        {rmAktObjPolozek, 17, "Akt. obj. položek"},
        {rmAktStatistik, 20, "Akt. statistik"},
        {rmAktUzivatele, 24, "Akt. uživatele"},
        {rmAktFaktur, 30, "Akt. faktur"},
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

TEST(Akce, QueuedMessagesCarryTheirParameterLines)
{
    TAkce q;
    q.Add(10, {QStringLiteral("datum='a=b'"), QStringLiteral("datum_kat=null")}, RmesgText(rmAktSortimentu));
    TIMessage &m = *q.Items(0);
    EXPECT_EQ(m.Message()->GetID(), 10);
    EXPECT_EQ(m.EntryName(), QStringLiteral("message.xml"));
    EXPECT_EQ(MessageParam(m, QStringLiteral("datum")), QStringLiteral("'a=b'")) << "split at the first '='";
    bool found = true;
    MessageParam(m, QStringLiteral("Datum"), &found);
    EXPECT_FALSE(found);
    // The engine sets the current date into the queued message just before sending.
    SetParameter(*m.Message(), QStringLiteral("datum"), QStringLiteral("null"));
    EXPECT_EQ(MessageParamLines(m),
              (QStringList{QStringLiteral("datum=null"), QStringLiteral("datum_kat=null")}));
}

TEST(Akce, KindTableBuildsEachRequestFromItsTopicsDates)
{
    // The last dates as the store gives them: quoted, or null for a topic never updated.
    const LastDateSource dates = [](UpdateTopic t) {
        return t == UpdateTopic::Statistics ? QStringLiteral("null")
                                            : QStringLiteral("'0%1.01.2026'").arg(TopicId(t));
    };
    struct Row {
        const rmesg &kind;
        QStringList params;
    };
    const Row rows[] = {
        {rmAktSortimentu, {QStringLiteral("datum='01.01.2026'"), QStringLiteral("datum_kat='07.01.2026'")}},
        {rmAktStatistik, {QStringLiteral("datum=null")}},
        {rmAktFaktur, {QStringLiteral("datum='04.01.2026'")}},
        {rmAktCeniku, {}},
        {rmAktRabatu, {}},
        {rmAktUzivatele, {}},
        {rmAktVerze, {QStringLiteral("version=%1").arg(ProgramVersionNumber())}},
        {rmOdeslaniObjednavky, {QStringLiteral("obj_id=12")}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(KindRequestParams(r.kind, dates, 12), r.params) << r.kind.ID;
}

TEST(Akce, KindsAreFoundByNumberOrCommandLineName)
{
    EXPECT_EQ(FindActionKind(10), &rmAktSortimentu);
    EXPECT_EQ(FindActionKind(QStringLiteral("sortiment")), &rmAktSortimentu);
    EXPECT_EQ(FindActionKind(QStringLiteral("30")), &rmAktFaktur);
    EXPECT_EQ(FindActionKind(QStringLiteral("Sortiment")), nullptr);
    EXPECT_EQ(FindActionKind(99), nullptr);
    // Numbers are unique and in order; every kind with a caption is queued by a command.
    int last = 0;
    for (const rmesg *k : ActionKinds()) {
        EXPECT_GT(k->ID, last);
        last = k->ID;
    }
    // The system operations are asked at the start of every run, never queued.
    EXPECT_FALSE(AkceKindHasHandler(akRemoteSql));
    EXPECT_EQ(AkceKindIcon(akRemoteSql), AkceIcon::None);
}
