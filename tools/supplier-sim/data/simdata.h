#pragma once
// The simulator's sample data: a deterministic supplier's world generated from a
// few options (the number of goods from 100 to 100000, a seed, the share and size
// of photos, the present moment). The same options always give the same data.
//
// It holds the catalogue (code lists, manufacturers, a category tree, goods with
// substitutes, category assignments and stock in batches with expiry), the
// customer's purchase prices, discount schemes, invoices, ordered items, and the
// orders the simulator has received. Statistics are derived on the fly.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <vector>

struct SimDataOptions {
    int goods = 1000; // 100 .. 100000
    quint32 seed = 1;
    double photoShare = 0.3; // share of goods with a photo
    int photoBytes = 600;    // about this many bytes per photo (a valid PNG)
    QDateTime now = QDateTime(QDate(2026, 12, 1), QTime(6, 0, 0)); // the data set's present

    // From the "data" section of the simulator's configuration:
    // {"goods": 1000, "seed": 1, "photoShare": 0.3, "photoBytes": 600,
    //  "now": "01.12.2026 06:00:00", "program": {...}}. Throws std::runtime_error.
    static SimDataOptions FromJson(const QJsonObject &data);
};

// Deterministic pseudo-random numbers (splitmix64): the same on every platform.
class SimRandom
{
public:
    explicit SimRandom(quint64 seed) : state_(seed) {}
    quint64 Next();
    int Below(int n) { return n <= 0 ? 0 : int(Next() % quint64(n)); }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    bool Chance(double p) { return double(Next() % 1000000) < p * 1000000.0; }

private:
    quint64 state_;
};
quint64 SimHash(quint64 a, quint64 b = 0, quint64 c = 0);

struct SimCode {
    QString key;
    QString popis;
};
struct SimDz {
    int id, skupina, poradi;
    QString popis;
};
struct SimDruh {
    int id;
    int dz[4];
};
struct SimCategory {
    int id;
    QString popis;
    int poradi;
};
struct SimTreeNode {
    int id, parent, category;
};
struct SimManufacturer {
    int kod;
    QString nazev;
    quint16 aktiva;
    QDateTime changed;
};
struct SimBatch {
    QString sarze;
    std::optional<QDate> expirace;
    int pocet;
};
struct SimGoods {
    int kod;
    QString nazev, nazevDopl, kodPri, kodCen, kodCsk, kodObjtyp, info;
    double cena, nakup; // catalogue price and the customer's purchase price
    quint16 aktiv, volne;
    int kodVyr, kodDru, dph, baleni;
    bool foto;
    QDateTime changed;
    std::vector<SimBatch> stock; // earliest expiry first, batches without expiry last
    int Volno() const;
};
struct SimDeleted {
    int key;
    QDateTime at;
};
struct SimSubstitute {
    int id, kod, kodNahr;
    QString pozn;
    QDateTime changed;
};
struct SimAssignment {
    QString id; // a text key
    int kod, node;
    QDateTime changed;
};
struct SimInvoice {
    int id;
    QString doklad;
    QDate datumF, datumSpl;
    std::optional<QDate> datumZapl;
    double suma, uhrazeno;
    bool dobropis;
    QDateTime changed;
};
struct SimSchemeGoods {
    int id, kod;
    double koef;  // R_ZA
    int pocet;    // R_CO
    QString info; // R_CO
};
struct SimScheme {
    int id;
    QString popis;
    QDate od, doKdy;
    int zaPocet;
    QList<SimSchemeGoods> za, co;
    bool ActiveOn(const QDate &day) const { return od <= day && day <= doKdy; }
};
struct SimOldDiscount {
    int id, kod, pocet, kodRab, rabat;
    QString nazev;
};
// One batch row of an order, as the reply reports it.
struct SimOrderLine {
    int idVydej, kod, pocet;
    QString sarze;
    std::optional<QDate> expirace;
    bool dluh, rabat;
};
struct SimOrder {
    int elN = 0;
    QString login, pozn;
    bool finished = false;
    int elNDluh = 0;
    QDateTime received;
    QList<SimOrderLine> lines;
};
// An ordered item the supplier still owes (the EvidPol list).
struct SimOrderedItem {
    int idVydej, elN, kod, pocet;
    QString sarze;
    std::optional<QDate> expirace;
    bool rabat, dluh;
    QDateTime datum;
    QString login; // empty: every account's
};

struct SimDataSet {
    SimDataOptions options;
    QList<SimCode> ceniky, objTypy;
    QList<SimDz> dz;
    QList<SimDruh> druhy;
    QList<SimCategory> categories;
    QList<SimTreeNode> tree;
    QList<SimManufacturer> manufacturers;
    std::vector<SimGoods> goods;
    QList<SimDeleted> deletedGoods;
    QList<SimSubstitute> substitutes;
    QList<SimDeleted> deletedSubstitutes;
    QList<SimAssignment> assignments;
    QList<SimInvoice> invoices;
    QList<SimDeleted> cancelledInvoices;
    QList<SimScheme> schemes;
    QList<SimOldDiscount> oldDiscounts;
    QList<SimOrderedItem> orderedItems;
    QDateTime codeListsChanged; // when the code lists and the tree were last changed

    // Orders received (by supplier number) and the next numbers to give.
    QMap<int, SimOrder> orders;
    int nextElN = 8001;
    int nextIdVydej = 500001;

    QDate Today() const { return options.now.date(); }
    // nullptr when no goods has that key.
    SimGoods *FindGoods(int kod);
    const SimGoods *FindGoods(int kod) const;

private:
    friend SimDataSet GenerateSimData(const SimDataOptions &options);
    QHash<int, int> goodsIndex_;
};

SimDataSet GenerateSimData(const SimDataOptions &options);

// A small valid PNG picture (true colour, stored without compression so that
// its size is about `bytes`), the same for the same key.
QByteArray SimPhoto(int key, int bytes);
