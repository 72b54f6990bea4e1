#pragma once
// The order windows on a catalogue that the update engine fetched from the
// supplier simulator: the goods the tests order are picked from the
// simulator's data set by what the supplier will answer (in stock with a
// short or a long expiry, out of stock, part in stock, bought for a bonus).

#include "orders/objpanel.h"
#include "store/login.h"
#include "sync/kinds.h"
#include "tests/sync/enginetest.h"
#include "tests/widgets/guitest.h"

#include <QDate>
#include <functional>
#include <memory>

namespace ordertest
{

// The user's limit of a good expiry, in days.
constexpr int kMinExpir = 300;

class OrderTest : public enginetest::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        queue({akSortiment, akCenik});
        const SyncRunResult r = run();
        ASSERT_TRUE(r.ok()) << qPrintable(r.error);
        user.Logged = true;
        user.RU_ID = 1;
        user.OP = 1;
        user.MIN_EXPIR = kMinExpir;
        user.NEEVIDOVAT = false;
    }

    // Days from today to the goods' earliest batch (none: 999999).
    static int earliestDays(const SimGoods &g)
    {
        for (const SimBatch &b : g.stock)
            if (b.expirace)
                return int(QDate::currentDate().daysTo(*b.expirace));
        return 999999;
    }
    static int stock(const SimGoods &g)
    {
        int n = 0;
        for (const SimBatch &b : g.stock)
            n += b.pocet;
        return n;
    }
    // Active goods that no discount scheme names.
    static const SimGoods &pick(const std::function<bool(const SimGoods &)> &what, int skip = 0)
    {
        for (const SimGoods &g : world().goods) {
            if (g.aktiv != 1 || inScheme(g.kod) || !what(g))
                continue;
            if (skip-- == 0)
                return g;
        }
        ADD_FAILURE() << "no such goods in the simulator's data";
        return world().goods.front();
    }
    static bool inScheme(int kod)
    {
        for (const SimScheme &s : world().schemes) {
            for (const SimSchemeGoods &z : s.za)
                if (z.kod == kod)
                    return true;
            for (const SimSchemeGoods &c : s.co)
                if (c.kod == kod)
                    return true;
        }
        return false;
    }
    // Listed for the account (VOLNE at least 1), in stock (at least 20), with
    // every batch's expiry far enough.
    static const SimGoods &goodExpiry(int skip = 0)
    {
        return pick(
            [](const SimGoods &g) {
                return g.volne >= 1 && stock(g) >= 20 && earliestDays(g) > kMinExpir + 5;
            },
            skip);
    }
    // In stock (at least 20) with the earliest batch too close.
    static const SimGoods &shortExpiry()
    {
        return pick([](const SimGoods &g) {
            return !g.stock.empty() && g.stock.front().pocet >= 20 && earliestDays(g) < kMinExpir - 5;
        });
    }
    static const SimGoods &outOfStock()
    {
        return pick([](const SimGoods &g) { return g.stock.empty(); });
    }
    // A running scheme whose first bought goods count once: ordering zaPocet
    // of them brings the bonus.
    static const SimScheme &scheme()
    {
        for (const SimScheme &s : world().schemes)
            if (s.ActiveOn(world().Today()) && s.za.size() == 1 && s.co.first().kod != s.za.first().kod)
                return s;
        for (const SimScheme &s : world().schemes)
            if (s.ActiveOn(world().Today()) && s.co.first().kod != s.za.first().kod)
                return s;
        ADD_FAILURE() << "no running scheme";
        return world().schemes.front();
    }

    TLoginUserInfo user;
    guitest::RecordingMessages boxes;
};

// The panel as the order handlers call it.
class PanelHooks : public OrderEditorHooks
{
public:
    explicit PanelHooks(TObjPanel &panel) : m_panel(panel) {}
    bool IsOpen() override { return true; }
    bool WaitingForReply() override { return m_panel.WaitingForReply(); }
    void CloseOpenObj() override
    {
        calls << QStringLiteral("CloseOpenObj");
        m_panel.Execute(m_panel.CloseOpenObj);
    }
    void BringToFront() override { calls << QStringLiteral("BringToFront"); }
    void MoveBackordersAndSave() override
    {
        calls << QStringLiteral("MoveBackordersAndSave");
        m_panel.MoveBackordersAndSave();
    }
    QStringList calls;

private:
    TObjPanel &m_panel;
};

} // namespace ordertest
