/*
 * Keeps a SimDataSet's stock and orders in step as orders arrive and close. SimReceiveOrder reads
 * the whole order document, then reshapes the open order's lines: cancelled and stale lines go
 * back to stock through restock, quantities are met by allocate or trimmed by release, shortfalls
 * become backorder lines, and addBonuses adds bonus goods; replyFor answers with the resulting
 * lines. SimFinishOrder closes the order and moves its backorder lines to orderedItems under a new
 * order number. Line ids come from nextIdVydej and order numbers from nextElN, counters both
 * functions share.
 */
#include "tools/supplier-sim/data/simorders.h"

#include "documents/objednavka.h"

#include <QMap>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace
{

// Returns a delivered line's quantity to the batch it came from.
void restock(SimDataSet &d, const SimOrderLine &line)
{
    // Backorder lines took nothing from stock, so nothing goes back; a line whose goods are gone
    // is dropped without restocking.
    if (line.dluh)
        return;
    SimGoods *g = d.FindGoods(line.kod);
    if (!g)
        return;
    for (SimBatch &b : g->stock)
        if (b.sarze == line.sarze) {
            b.pocet += line.pocet;
            return;
        }
    // A batch no longer in stock is recreated at the end of the list with the returned quantity.
    g->stock.push_back({line.sarze, line.expirace, line.pocet});
}

// Takes up to `wanted` pieces of goods `kod` from stock, earliest expiry first,
// skipping the batches in `refused`; appends one line per batch used; returns
// what it took.
int allocate(SimDataSet &d, SimOrder &order, int kod, int wanted, bool bonus, const QStringList &refused = {})
{
    SimGoods *g = d.FindGoods(kod);
    int taken = 0;
    if (!g)
        return 0;
    // Batches are tried in the order g->stock holds them; empty and refused batches are skipped.
    for (SimBatch &b : g->stock) {
        if (taken == wanted)
            break;
        const int n = std::min(b.pocet, wanted - taken);
        if (n <= 0 || refused.contains(b.sarze))
            continue;
        b.pocet -= n;
        taken += n;
        // Every batch used gets its own line and a new id, with dluh false and rabat set to bonus.
        order.lines.push_back({d.nextIdVydej++, kod, n, b.sarze, b.expirace, false, bonus});
    }
    return taken;
}

// Gives back `surplus` delivered pieces of goods `kod`, newest lines first.
void release(SimDataSet &d, SimOrder &order, int kod, int surplus)
{
    // Walks from the newest line, ignoring backorders and bonuses, and splits a line when only
    // part goes back: lines of 5 then 3 with surplus 4 free the 3 wholly and cut the 5 to 4.
    for (int i = order.lines.size() - 1; i >= 0 && surplus > 0; --i) {
        SimOrderLine &l = order.lines[i];
        if (l.kod != kod || l.dluh || l.rabat)
            continue;
        const int n = std::min(l.pocet, surplus);
        SimOrderLine back = l;
        back.pocet = n;
        restock(d, back);
        surplus -= n;
        l.pocet -= n;
        if (l.pocet == 0)
            order.lines.removeAt(i);
    }
}

// Counts only pieces actually delivered, leaving out backorder and bonus lines.
int delivered(const SimOrder &order, int kod)
{
    int n = 0;
    for (const SimOrderLine &l : order.lines)
        if (l.kod == kod && !l.dluh && !l.rabat)
            n += l.pocet;
    return n;
}

// Removes the lines that match, returning delivered quantities to stock.
template <class Pred> void dropLines(SimDataSet &d, SimOrder &order, Pred pred)
{
    // Runs backwards so removeAt does not shift lines still to be checked.
    for (int i = order.lines.size() - 1; i >= 0; --i)
        if (pred(order.lines[i])) {
            restock(d, order.lines[i]);
            order.lines.removeAt(i);
        }
}

void addBonuses(SimDataSet &d, SimOrder &order, const QMap<int, int> &ordered)
{
    for (const SimScheme &s : d.schemes) {
        if (!s.ActiveOn(d.Today()) || s.zaPocet <= 0)
            continue;
        double counted = 0;
        for (const SimSchemeGoods &z : s.za)
            counted += ordered.value(z.kod) * z.koef;
        // The small epsilon keeps a sum meant to be an exact multiple from losing one bonus to
        // floating-point error; zaPocet 10 with 25 counted gives times 2, and each co item is then
        // given pocet times 2.
        const int times = int(std::floor(counted / s.zaPocet + 1e-9));
        if (times <= 0)
            continue;
        for (const SimSchemeGoods &c : s.co) {
            const int wanted = c.pocet * times;
            const int rest = wanted - allocate(d, order, c.kod, wanted, true);
            // What stock cannot cover becomes a bonus backorder line with no batch.
            if (rest > 0)
                order.lines.push_back({d.nextIdVydej++, c.kod, rest, QString(), std::nullopt, true, true});
        }
    }
}

XmlDocumentPtr replyFor(const SimOrder &order)
{
    XmlDocumentPtr doc = NewXmlDocument();
    doc->SetFileName(QStringLiteral("orderreply.xml"));
    TXMLOrderReplyTyp reply = CreateRoot<TXMLOrderReplyTyp>(doc);
    reply.SetEL_N(order.elN);
    QList<SimOrderLine> lines = order.lines;
    // Per goods code: plain lines before bonuses, delivered before backorders, each group by line
    // id.
    std::stable_sort(lines.begin(), lines.end(), [](const SimOrderLine &a, const SimOrderLine &b) {
        return std::tie(a.kod, a.rabat, a.dluh, a.idVydej) < std::tie(b.kod, b.rabat, b.dluh, b.idVydej);
    });
    for (const SimOrderLine &l : lines) {
        TXMLPolozka p = reply.Append();
        p.SetID_VYDEJ(l.idVydej);
        p.SetKOD_ZBO(l.kod);
        p.SetPOCET(l.pocet);
        p.SetSARZE(l.sarze);
        p.SetEXPIRACE(l.expirace ? std::optional<QDateTime>(QDateTime(*l.expirace, QTime(0, 0)))
                                 : std::nullopt);
        p.SetDLUH(l.dluh ? 1 : 0);
        p.SetRABAT(l.rabat ? 1 : 0);
    }
    return doc;
}

// The open order `elN` of `login`, or nullptr.
SimOrder *openOrder(SimDataSet &d, const QString &login, int elN)
{
    // A closed order, or one belonging to another login, counts as missing.
    auto it = d.orders.find(elN);
    if (it == d.orders.end() || it->login != login || it->finished)
        return nullptr;
    return &*it;
}

} // namespace

SimOrderResult SimReceiveOrder(SimDataSet &d, const QString &login, const XmlDocumentPtr &document)
{
    const TXMLOrderTyp in = BindRoot<TXMLOrderTyp>(document);
    // Read everything first: a broken document changes nothing.
    const int elN = in.GetEL_N();
    const QString pozn = in.GetPOZN();
    QMap<int, int> ordered;
    QMap<int, bool> evidovat;
    for (TXMLIPolozka i : in.GetIPolozka()) {
        const int pocet = i.GetPOCET();
        // A negative quantity rejects the whole order with code 350 before any state changes.
        if (pocet < 0)
            return {350, QStringLiteral("Záporné množství u zboží %1.").arg(i.GetKOD_ZBO()), {}};
        // Repeated items for one goods code add up, and evidovat is set if any of them asks for
        // it.
        ordered[i.GetKOD_ZBO()] += pocet;
        evidovat[i.GetKOD_ZBO()] = evidovat.value(i.GetKOD_ZBO()) || i.GetEVIDOVAT() == 1;
    }
    QList<int> cancelled;
    for (TXMLDPolozka x : in.GetDPolozka())
        cancelled.append(x.GetID_VYDEJ());

    SimOrder *order = nullptr;
    // EL_N of zero or less starts a new order with the next number; otherwise it must name an open
    // order of this login.
    if (elN <= 0) {
        SimOrder fresh;
        fresh.elN = d.nextElN++;
        fresh.login = login;
        fresh.received = d.options.now;
        order = &*d.orders.insert(fresh.elN, fresh);
    } else {
        order = openOrder(d, login, elN);
        if (!order)
            return {350, QStringLiteral("Objednávka %1 neexistuje nebo je již uzavřena.").arg(elN), {}};
    }
    order->pozn = pozn;

    // Cancelled batches go back to stock and are not given to this order again.
    QMap<int, QStringList> refused;
    // Refused batches are collected before the cancelled lines are dropped, since dropping removes
    // the lines that name them.
    for (const SimOrderLine &l : order->lines)
        if (cancelled.contains(l.idVydej) && !l.dluh)
            refused[l.kod].append(l.sarze);
    dropLines(d, *order, [&](const SimOrderLine &l) { return cancelled.contains(l.idVydej); });
    // Backorders and bonuses are worked out anew from the current items.
    dropLines(d, *order, [](const SimOrderLine &l) { return l.dluh || l.rabat; });
    // Goods no longer ordered lose all their lines, and their stock is returned.
    dropLines(d, *order, [&](const SimOrderLine &l) { return !ordered.contains(l.kod); });
    for (auto it = ordered.cbegin(); it != ordered.cend(); ++it) {
        const int kod = it.key();
        const int have = delivered(*order, kod);
        int got = have;
        if (have > it.value()) {
            release(d, *order, kod, have - it.value());
            got = it.value();
        } else if (have < it.value()) {
            got += allocate(d, *order, kod, it.value() - have, false, refused.value(kod));
        }
        // A shortfall becomes a backorder line only when the item asked for evidovat and the goods
        // exist.
        if (got < it.value() && evidovat.value(kod) && d.FindGoods(kod))
            order->lines.push_back(
                {d.nextIdVydej++, kod, it.value() - got, QString(), std::nullopt, true, false});
    }
    // Bonuses follow the ordered quantities, not what was delivered.
    addBonuses(d, *order, ordered);
    return {0, QStringLiteral("Objednávka %1 přijata, %2 řádků.").arg(order->elN).arg(order->lines.size()),
            replyFor(*order)};
}

SimOrderResult SimFinishOrder(SimDataSet &d, const QString &login, const XmlDocumentPtr &document)
{
    const TXMLOrderInfo in = BindRoot<TXMLOrderInfo>(document);
    const int elN = in.GetEL_N();
    // Only a positive EL_N can name an order; anything else fails with code 351.
    SimOrder *order = elN > 0 ? openOrder(d, login, elN) : nullptr;
    if (!order)
        return {351, QStringLiteral("Objednávka %1 neexistuje nebo je již uzavřena.").arg(elN), {}};
    order->finished = true;
    bool backorder = false;
    for (const SimOrderLine &l : order->lines)
        backorder = backorder || l.dluh;
    // Backorders get their own number from the same counter; 0 means there are none.
    order->elNDluh = backorder ? d.nextElN++ : 0;
    // Each backorder line is copied to orderedItems under this login, so SimOrderedItemsDocument
    // then lists it for that account.
    for (const SimOrderLine &l : order->lines)
        if (l.dluh)
            d.orderedItems.push_back({l.idVydej, order->elNDluh, l.kod, l.pocet, QString(), std::nullopt,
                                      l.rabat, true, order->received, login});

    XmlDocumentPtr doc = NewXmlDocument();
    doc->SetFileName(QStringLiteral("orderinfo.xml"));
    TXMLOrderInfo out = CreateRoot<TXMLOrderInfo>(doc);
    out.SetEL_N(order->elN);
    out.SetPOZN(order->pozn);
    out.SetEL_N_DLUH(order->elNDluh);
    // POCET_POL counts all lines, backorders and bonuses included.
    out.SetPOCET_POL(order->lines.size());
    return {0, QStringLiteral("Objednávka %1 dokončena.").arg(order->elN), doc};
}
