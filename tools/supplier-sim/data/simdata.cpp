/*
 * Builds the simulator's sample supplier data deterministically from SimDataOptions, and supplies
 * the random generator, the hash, goods lookup and synthetic PNG photos that the data relies on.
 * GenerateSimData draws every value from one SimRandom seeded from the seed and the goods count,
 * in a fixed order: code lists, categories, manufacturers, goods with stock and assignments,
 * substitutes, invoices, schemes, discounts, then ordered items. Inserting, removing or reordering
 * any draw therefore changes every value generated after it. Photo flags and photo pixels come
 * from SimHash of fixed keys, so they do not depend on that draw order.
 */
#include "tools/supplier-sim/data/simdata.h"

#include "core/exchangeformat.h"

#include <QJsonValue>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace
{

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Picks one entry of a fixed array with equal chance; N is deduced from the array, so the arrays
// below can grow without other changes.
template <size_t N> QString pick(SimRandom &r, const char *const (&list)[N])
{
    return u(list[r.Below(int(N))]);
}

// Rounds to whole cents, for example 7.456 gives 745.6, which rounds to 746, which gives 7.46.
double money(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// Goods kinds: the noun, the unit, the package sizes.
struct GoodsKind {
    const char *noun;
    const char *unit;
    int sizes[4];
    bool perishable;
    int category; // top category of the tree
};
const GoodsKind kKinds[] = {
    {"Čokoláda", "g", {50, 100, 200, 250}, true, 1},
    {"Káva zrnková", "g", {250, 500, 1000, 100}, true, 1},
    {"Čaj ovocný", "sáčků", {20, 25, 40, 50}, true, 1},
    {"Těstoviny vřetena", "g", {250, 500, 1000, 400}, true, 1},
    {"Rýže dlouhozrnná", "g", {500, 1000, 2000, 250}, true, 1},
    {"Mouka hladká", "kg", {1, 2, 5, 10}, true, 1},
    {"Cukr krupice", "kg", {1, 2, 5, 10}, true, 1},
    {"Olej slunečnicový", "ml", {500, 1000, 3000, 250}, true, 1},
    {"Jogurt bílý", "g", {150, 200, 400, 500}, true, 2},
    {"Sýr eidam", "g", {100, 250, 500, 1000}, true, 2},
    {"Máslo", "g", {125, 250, 500, 1000}, true, 2},
    {"Minerální voda", "ml", {500, 1000, 1500, 2000}, true, 3},
    {"Džus pomerančový", "ml", {200, 1000, 1500, 330}, true, 3},
    {"Pivo ležák", "ml", {330, 500, 1500, 2000}, true, 3},
    {"Sušenky", "g", {100, 150, 300, 500}, true, 1},
    {"Prací prášek", "kg", {1, 2, 3, 6}, false, 4},
    {"Čisticí sprej", "ml", {300, 500, 750, 1000}, false, 4},
    {"Houbičky na nádobí", "ks", {3, 5, 10, 20}, false, 4},
    {"Šampon", "ml", {200, 250, 400, 500}, false, 5},
    {"Mýdlo tekuté", "ml", {250, 300, 500, 1000}, false, 5},
    {"Zubní pasta", "ml", {75, 100, 125, 150}, false, 5},
    {"Krém na ruce", "ml", {50, 75, 100, 200}, false, 5},
    {"Vitamín C", "tbl", {20, 30, 60, 100}, true, 6},
    {"Náplast hojivá", "ks", {10, 20, 40, 100}, false, 6},
    {"Ubrousky papírové", "ks", {20, 50, 100, 200}, false, 7},
    {"Kečup jemný", "g", {300, 500, 900, 1000}, true, 1},
    {"Hořčice plnotučná", "g", {200, 300, 500, 1000}, true, 1},
    {"Paštika játrová", "g", {48, 75, 100, 120}, true, 2},
    {"Granule pro psy", "kg", {1, 3, 10, 15}, true, 8},
    {"Stelivo pro kočky", "kg", {5, 10, 15, 20}, false, 8},
};
const char *const kVariants[] = {
    "hořká",
    "mléčná",
    "s lískovými oříšky",
    "bez lepku",
    "bio",
    "light",
    "extra",
    "jemná",
    "pikantní",
    "heřmánková",
    "levandulová",
    "dětská",
    "rodinné balení",
    "s příchutí jahody",
    "citrónová",
    "švestková",
    "ořechová",
    "klasická",
    "řecký typ",
    "s mořskou solí",
    "žluťoučká",
    "Prémium",
    "Tradiční",
    "výběrová",
};
const char *const kMakers[] = {
    "Mlékárna", "Pekárna",         "Pivovar",  "Drogerie",  "Lihovar",    "Konzervárna", "Čokoládovna",
    "Papírny",  "Chemické závody", "Pražírna", "Vinařství", "Sodovkárna", "Těstárny",    "Mlýny"};
const char *const kPlaces[] = {"Žďár",  "Třebíč",     "Kroměříž", "Český Krumlov", "Ústí",
                               "Plzeň", "Brno",       "Olomouc",  "Přerov",        "Jihlava",
                               "Písek", "Tábor",      "Hradec",   "Čáslav",        "Šumperk",
                               "Děčín", "Kutná Hora", "Říčany",   "Benešov",       "Vsetín"};
const char *const kForms[] = {"s.r.o.", "a.s.", "spol. s r.o.", "v.o.s."};
const char *const kNotes[] = {"stejné složení", "jiná velikost balení", "náhrada od jiného výrobce",
                              "dočasná náhrada", "nástupce výrobku"};
const char *const kInfos[] = {"", "", "", "Novinka", "Doprodej", "Akční cena", "Skladem jen omezeně"};

// Top categories and their subcategories.
struct TopCategory {
    const char *name;
    const char *subs[3];
};
const TopCategory kTop[] = {
    {"Potraviny", {"Trvanlivé potraviny", "Sladkosti", "Koření a dochucovadla"}},
    {"Mléčné výrobky", {"Jogurty", "Sýry", "Máslo a tuky"}},
    {"Nápoje", {"Minerální vody", "Džusy", "Pivo a víno"}},
    {"Čisticí prostředky", {"Praní", "Úklid", "Nádobí"}},
    {"Kosmetika", {"Vlasy", "Tělo", "Ústní hygiena"}},
    {"Zdraví", {"Vitamíny", "Obvazy a náplasti", "Doplňky stravy"}},
    {"Domácí potřeby", {"Papírové výrobky", "Kuchyně", "Sezónní zboží"}},
    {"Chovatelské potřeby", {"Psi", "Kočky", "Drobní mazlíčci"}},
};

// Below returns 0 .. maxDays*86400-1, and the +1 makes the result lie strictly before now and at
// most maxDays days back; 720 days is 62208000 seconds, which still fits an int.
QDateTime before(const QDateTime &now, SimRandom &r, int maxDays)
{
    return now.addSecs(-qint64(r.Below(maxDays * 86400) + 1));
}

} // namespace

quint64 SimRandom::Next()
{
    quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

quint64 SimHash(quint64 a, quint64 b, quint64 c)
{
    // Folds the three inputs into one seed and returns the second output of a generator started
    // from it, so equal inputs always give the same value.
    SimRandom r(a * 0x100000001B3ull ^ (b << 21) ^ (c << 42) ^ c);
    r.Next();
    return r.Next();
}

int SimGoods::Volno() const
{
    int sum = 0;
    for (const SimBatch &b : stock)
        sum += b.pocet;
    return sum;
}

SimGoods *SimDataSet::FindGoods(int kod)
{
    // goodsIndex_ maps a code to its position in goods; the returned pointer points into the
    // vector and is valid only while goods is not resized.
    const auto it = goodsIndex_.constFind(kod);
    return it == goodsIndex_.constEnd() ? nullptr : &goods[size_t(*it)];
}

const SimGoods *SimDataSet::FindGoods(int kod) const
{
    return const_cast<SimDataSet *>(this)->FindGoods(kod);
}

SimDataOptions SimDataOptions::FromJson(const QJsonObject &data)
{
    SimDataOptions o;
    o.goods = data.value(QLatin1String("goods")).toInt(o.goods);
    o.seed = quint32(data.value(QLatin1String("seed")).toInt(int(o.seed)));
    o.photoShare = data.value(QLatin1String("photoShare")).toDouble(o.photoShare);
    o.photoBytes = data.value(QLatin1String("photoBytes")).toInt(o.photoBytes);
    const QString now = data.value(QLatin1String("now")).toString();
    // "current" takes the wall clock and drops the milliseconds by rebuilding the time from hours,
    // minutes and seconds.
    if (now == QLatin1String("current")) {
        o.now = QDateTime::currentDateTime();
        o.now.setTime(QTime(o.now.time().hour(), o.now.time().minute(), o.now.time().second()));
    } else if (!now.isEmpty()) {
        const auto stamp = ExchangeTextToDateTime(now);
        if (!stamp)
            throw std::runtime_error("data.now is not a date dd.mm.yyyy [hh:nn:ss]: " + now.toStdString());
        o.now = *stamp;
    }
    // The checks run after parsing, so the defaults pass and an out-of-range value from the
    // configuration throws instead of being clamped.
    if (o.goods < 100 || o.goods > 100000)
        throw std::runtime_error("data.goods must lie between 100 and 100000");
    if (o.photoShare < 0 || o.photoShare > 1 || o.photoBytes < 100 || o.photoBytes > 10000000)
        throw std::runtime_error(
            "data.photoShare must lie between 0 and 1, data.photoBytes between 100 and 10000000");
    return o;
}

QByteArray SimPhoto(int key, int bytes)
{
    // Width and height so that the raw rows (a filter byte and RGB each) come
    // close to the wished size; the fixed parts take about 70 bytes.
    const int side = std::max(1, int(std::sqrt(std::max(1, bytes - 70) / 3.0)));
    QByteArray raw;
    raw.reserve(side * (side * 3 + 1));
    // Seeded from the key alone, so the same key always gives the same picture whatever the data
    // set's seed.
    SimRandom r(SimHash(0x50484F544Full, quint64(key)));
    const int hue = r.Below(256);
    for (int y = 0; y < side; ++y) {
        // Each row starts with filter type 0 (none), so the RGB bytes that follow are the pixel
        // values themselves.
        raw.append('\0');
        for (int x = 0; x < side; ++x) {
            const quint64 noise = r.Next();
            // Red runs in a horizontal gradient shifted by the hue, green in a vertical gradient,
            // and both get up to 31 of noise; blue is the tripled hue plus a full byte of noise.
            raw.append(char((hue + x * 255 / side + int(noise & 31)) & 255));
            raw.append(char((y * 255 / side + int((noise >> 8) & 31)) & 255));
            raw.append(char((hue * 3 + int((noise >> 16) & 255)) & 255));
        }
    }
    // The standard CRC-32 that PNG chunks carry; the table is filled on first use, and entry 1 is
    // nonzero once filled, so it marks the table as ready.
    static const auto crc = [](const QByteArray &data) {
        static quint32 table[256] = {};
        if (!table[1])
            for (quint32 n = 0; n < 256; ++n) {
                quint32 c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                table[n] = c;
            }
        quint32 c = 0xFFFFFFFFu;
        for (char ch : data)
            c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
        return c ^ 0xFFFFFFFFu;
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // A chunk is the data length in big-endian, then the four-letter type and the data, then a CRC
    // taken over the type and the data but not the length.
    const auto chunk = [&png](const char *type, const QByteArray &data) {
        char be[4];
        qToBigEndian(quint32(data.size()), be);
        png.append(be, 4);
        const QByteArray body = QByteArray(type, 4) + data;
        png.append(body);
        qToBigEndian(crc(body), be);
        png.append(be, 4);
    };
    // Bytes 10 to 12 stay zero, which means the default compression method, the default filter
    // method and no interlacing.
    QByteArray ihdr(13, '\0');
    qToBigEndian(quint32(side), ihdr.data());
    qToBigEndian(quint32(side), ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 2; // true colour
    chunk("IHDR", ihdr);
    // qCompress puts a four-byte length before the zlib stream, and mid(4) removes it; level 0
    // stores the rows uncompressed, which keeps the file size near the requested byte count.
    chunk("IDAT", qCompress(raw, 0).mid(4)); // a zlib stream of stored blocks
    chunk("IEND", QByteArray());
    return png;
}

// The code lists, the dz table, druhy and the category tree are literals or loops without draws,
// so only the later parts of the data vary with the seed.
SimDataSet GenerateSimData(const SimDataOptions &options)
{
    SimDataSet d;
    d.options = options;
    const QDateTime now = options.now;
    SimRandom r(SimHash(options.seed, quint64(options.goods)));
    d.codeListsChanged = now.addDays(-700);

    d.ceniky = {{QStringLiteral("A01"), u("Základní ceník")},
                {QStringLiteral("B02"), u("Velkoobchodní ceník")},
                {QStringLiteral("C03"), u("Akční ceník")},
                {QStringLiteral("D04"), u("Ceník pro lékárny")},
                {QStringLiteral("E05"), u("Zvýhodněný ceník")}};
    d.objTypy = {{QStringLiteral("NO"), u("Normální objednávka")},
                 {QStringLiteral("PR"), u("Předobjednávka")},
                 {QStringLiteral("SP"), u("Speciální dodávka")}};
    d.dz = {{1, 1, 10, u("Potraviny")},         {2, 1, 20, u("Drogerie")},  {3, 1, 30, u("Nápoje")},
            {11, 2, 10, u("Trvanlivé")},        {12, 2, 20, u("Chlazené")}, {13, 2, 30, u("Mražené")},
            {21, 3, 10, u("Tuzemské")},         {22, 3, 20, u("Dovozové")}, {31, 4, 10, u("Běžný sortiment")},
            {32, 4, 20, u("Sezónní sortiment")}};
    // Each of the eight kinds gets one dz id from each of the four groups; for example i = 5 gives
    // {3, 13, 22, 32}.
    for (int i = 0; i < 8; ++i)
        d.druhy.push_back({i + 1, {1 + i % 3, 11 + i % 3, 21 + i % 2, 31 + (i / 4) % 2}});

    // Top categories get ids 1..8 with order top*10, and their subcategories get 100 + top*10 + s,
    // so top 3 has 130, 131 and 132; tree node ids equal category ids, and parent 0 marks a top.
    for (int t = 0; t < int(std::size(kTop)); ++t) {
        const int top = t + 1;
        d.categories.push_back({top, u(kTop[t].name), top * 10});
        d.tree.push_back({top, 0, top});
        for (int s = 0; s < 3; ++s) {
            const int sub = 100 + top * 10 + s;
            d.categories.push_back({sub, u(kTop[t].subs[s]), s + 1});
            d.tree.push_back({sub, top, sub});
        }
    }

    // One manufacturer per 40 goods, clamped to 10..1500: 1000 goods give 25 and 100 goods give
    // 10.
    const int makers = std::clamp(options.goods / 40, 10, 1500);
    for (int i = 0; i < makers; ++i) {
        // The maker word cycles every 14 names and the place advances every 14 names, so the first
        // 280 combinations are distinct; from i = 280 on, the number i is inserted to keep names
        // apart.
        const QString longName =
            u(kMakers[i % std::size(kMakers)]) + QLatin1Char(' ') +
            u(kPlaces[(i / std::size(kMakers)) % std::size(kPlaces)]) + QLatin1Char(' ') +
            (i >= int(std::size(kMakers) * std::size(kPlaces)) ? QString::number(i) + QLatin1Char(' ')
                                                               : QString()) +
            pick(r, kForms);
        // The supplier's manufacturer names fit the client's column (40 characters).
        const QString name = longName.left(40).trimmed();
        d.manufacturers.append(
            SimManufacturer{100 + i, name, quint16(r.Chance(0.95) ? 1 : 0), before(now, r, 700)});
    }

    d.goods.reserve(size_t(options.goods));
    // Goods codes run from 10001 upwards and goods i sits at index i, which the draws of random
    // codes 10001 + Below(goods) below depend on.
    for (int i = 0; i < options.goods; ++i) {
        const int kod = 10001 + i;
        const GoodsKind &kind = kKinds[r.Below(int(std::size(kKinds)))];
        const int size = kind.sizes[r.Below(4)];
        SimGoods g;
        g.kod = kod;
        g.nazev = QString(u(kind.noun) + QLatin1Char(' ') + pick(r, kVariants) + QLatin1Char(' ') +
                          QString::number(size) + QLatin1Char(' ') + u(kind.unit))
                      .left(54);
        g.baleni = std::array<int, 5>{1, 6, 10, 12, 24}[size_t(r.Below(5))];
        g.nazevDopl = g.baleni > 1 ? u("karton po %1 ks").arg(g.baleni) : QString();
        // A code of 10001 gives "0010001".
        g.kodPri = QString::number(kod).rightJustified(7, QLatin1Char('0'));
        g.kodCen = d.ceniky[r.Below(d.ceniky.size())].key;
        g.kodCsk = QString::number(1 + r.Below(5)).rightJustified(2, QLatin1Char('0'));
        // 90% of goods take "NO"; the rest take entry 1 or 2 of objTypy.
        g.kodObjtyp = r.Chance(0.9) ? QStringLiteral("NO") : d.objTypy[1 + r.Below(2)].key;
        g.info = pick(r, kInfos);
        // The price lies between 5.00 and 2004.99, and the purchase price between 75% and 94% of
        // it.
        g.cena = money(5.0 + r.Below(200000) / 100.0);
        g.nakup = money(g.cena * (0.75 + r.Below(20) / 100.0));
        g.aktiv = r.Chance(0.97) ? 1 : 0;
        // The value is 1 with chance 0.8; otherwise it is 2 or 0 with equal chance, so each of
        // those has an overall chance of 0.1.
        g.volne = quint16(r.Chance(0.8) ? 1 : (r.Chance(0.5) ? 2 : 0));
        g.kodVyr = d.manufacturers[r.Below(d.manufacturers.size())].kod;
        g.kodDru = 1 + r.Below(8);
        // Goods of top categories 1 to 3 take the 12% rate and the others 21%.
        g.dph = kind.category <= 3 ? 12 : 21;
        // This is keyed by seed and code, not drawn from r, so changing photoShare changes which
        // goods have photos but none of the other data.
        g.foto = double(SimHash(options.seed, quint64(kod), 7) % 1000000) < options.photoShare * 1000000.0;
        g.changed = before(now, r, 720);
        // About a quarter of goods get no stock; the rest get one to three batches, with expiry
        // dates only for perishable kinds.
        if (!r.Chance(0.25)) {
            const int batches = 1 + r.Below(3);
            for (int b = 0; b < batches; ++b) {
                std::optional<QDate> expiry;
                if (kind.perishable)
                    expiry = now.date().addDays(20 + r.Below(700));
                // Code 10001 with batch 1 gives "L00011".
                const QString sarze =
                    QStringLiteral("L%1%2").arg(kod % 10000, 4, 10, QLatin1Char('0')).arg(b + 1);
                g.stock.push_back({sarze, expiry, 1 + r.Below(200)});
            }
            // A missing expiry is compared as 31.12.9999, which sorts batches without expiry after
            // all dated ones.
            std::sort(g.stock.begin(), g.stock.end(), [](const SimBatch &a, const SimBatch &b) {
                return a.expirace.value_or(QDate(9999, 12, 31)) < b.expirace.value_or(QDate(9999, 12, 31));
            });
        }
        // The subcategory comes from the kind's top category, so category 2 gives 120 to 122;
        // about 10% of goods are also assigned to the top category itself.
        const int sub = 100 + kind.category * 10 + r.Below(3);
        d.assignments.push_back({QStringLiteral("%1-%2").arg(kod).arg(sub), kod, sub, before(now, r, 700)});
        if (r.Chance(0.1))
            d.assignments.push_back({QStringLiteral("%1-%2").arg(kod).arg(kind.category), kod, kind.category,
                                     before(now, r, 700)});
        // The index entry is added before push_back, so i matches the position that push_back then
        // fills.
        d.goodsIndex_.insert(kod, i);
        d.goods.push_back(std::move(g));
    }
    // Deleted goods take codes just after the last generated code, so they never collide with live
    // goods.
    for (int i = 0; i < std::max(3, options.goods / 100); ++i)
        d.deletedGoods.push_back({10001 + options.goods + i, before(now, r, 300)});

    int substituteId = 1;
    for (const SimGoods &g : d.goods) {
        if (!r.Chance(0.08))
            continue;
        // A draw that hits the goods itself is moved to 10001, or to 10002 when the goods is
        // 10001.
        int other = 10001 + r.Below(options.goods);
        if (other == g.kod)
            other = g.kod == 10001 ? 10002 : 10001;
        d.substitutes.push_back({substituteId++, g.kod, other, pick(r, kNotes), before(now, r, 700)});
    }
    d.deletedSubstitutes.push_back({substituteId + 1, before(now, r, 200)});

    // Invoices: six a month over two years; credit notes; the recent ones and
    // some older ones unpaid (overdue once their due date passed).
    int invoiceId = 70001;
    // The first month lies 23 months before the current one, so 24 months of 6 invoices give ids
    // 70001..70144; with the default present, id 70002 falls in January 2025, is divisible by 9
    // and so becomes the credit note "DB2025/70002".
    const QDate firstMonth = QDate(now.date().year(), now.date().month(), 1).addMonths(-23);
    for (int m = 0; m < 24; ++m) {
        const QDate month = firstMonth.addMonths(m);
        for (int k = 0; k < 6; ++k) {
            SimInvoice f;
            f.id = invoiceId++;
            f.dobropis = (f.id % 9) == 0;
            f.doklad = QStringLiteral("%1%2/%3")
                           .arg(f.dobropis ? QStringLiteral("DB") : QStringLiteral("FV"))
                           .arg(month.year())
                           .arg(f.id % 100000, 5, 10, QLatin1Char('0'));
            // Dates drawn in the current month can land after today, and those are clamped to
            // today.
            f.datumF = month.addDays(r.Below(month.daysInMonth()));
            if (f.datumF > now.date())
                f.datumF = now.date();
            f.datumSpl = f.datumF.addDays(14);
            f.suma = money((f.dobropis ? -1 : 1) * (200.0 + r.Below(5000000) / 100.0));
            // Invoices more than ten days past their due date are paid with chance 0.9, later ones
            // with chance 0.2; unpaid ones get half paid with chance 0.2.
            const bool paid = f.datumSpl.addDays(10) < now.date() ? r.Chance(0.9) : r.Chance(0.2);
            if (paid) {
                QDate z = f.datumF.addDays(3 + r.Below(20));
                f.datumZapl = z > now.date() ? now.date() : z;
            }
            f.uhrazeno = paid ? f.suma : (r.Chance(0.2) ? money(f.suma / 2) : 0.0);
            // The change time is the payment date, or else the invoice date, at 18:00, but never
            // later than one minute before now.
            f.changed = QDateTime(f.datumZapl.value_or(f.datumF), QTime(18, 0, 0));
            if (f.changed > now)
                f.changed = now.addSecs(-60);
            d.invoices.append(f);
        }
    }
    // The cancelled invoice takes the id after the last one generated.
    d.cancelledInvoices.push_back({invoiceId, now.addDays(-3)});

    // Discount schemes: some ended, most running; bonus goods for bought goods.
    int zaId = 1, coId = 1;
    const int schemes = std::clamp(options.goods / 100, 3, 200);
    for (int s = 0; s < schemes; ++s) {
        SimScheme sc;
        sc.id = s + 1;
        sc.zaPocet = 5 + r.Below(20);
        sc.od = now.date().addDays(-r.Below(200));
        // Every fourth scheme ended 1 to 20 days ago, and the others run 10 to 209 days ahead; an
        // end that falls before the start pulls the start back to 30 days before the end.
        sc.doKdy = s % 4 == 3 ? now.date().addDays(-1 - r.Below(20)) : now.date().addDays(10 + r.Below(200));
        if (sc.doKdy < sc.od)
            sc.od = sc.doKdy.addDays(-30);
        const int items = 1 + r.Below(3);
        for (int i = 0; i < items; ++i)
            sc.za.push_back({zaId++, 10001 + r.Below(options.goods), i == 0 ? 1.0 : 0.5, 0, QString()});
        sc.co.push_back({coId++, 10001 + r.Below(options.goods), 0.0, 1 + r.Below(2), u("zdarma")});
        // The codes drawn for schemes all lie in 10001 .. 10000+goods, so this lookup and the one
        // in the discounts loop below always find a goods.
        const SimGoods *bought = d.FindGoods(sc.za.first().kod);
        sc.popis = u("Akce %1: za %2 ks %3 dárek").arg(sc.id).arg(sc.zaPocet).arg(bought->nazev.left(20));
        d.schemes.append(sc);
    }
    for (int i = 0; i < std::clamp(options.goods / 50, 5, 500); ++i) {
        const int kod = 10001 + r.Below(options.goods);
        const int rab = 10001 + r.Below(options.goods);
        d.oldDiscounts.push_back(
            {i + 1, kod, 5 + r.Below(20), rab, 3 + r.Below(13), d.FindGoods(rab)->nazev});
    }

    // Goods the supplier still owes from earlier orders, for every account.
    for (int i = 0; i < std::clamp(options.goods / 200, 3, 30); ++i) {
        // There are goods/200 ordered items, clamped to 3..30, and each group of three shares one
        // order number from 7001; every fifth item is marked as a bonus item, and every item is
        // marked as owed.
        const SimGoods &g = d.goods[size_t(r.Below(options.goods))];
        const bool bonus = i % 5 == 4;
        d.orderedItems.push_back({400001 + i, 7001 + i / 3, g.kod, 1 + r.Below(10), QString(), std::nullopt,
                                  bonus, true, before(now, r, 60), QString()});
    }
    return d;
}
