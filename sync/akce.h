#pragma once
// The program's action queue: the requests that the main window's commands and
// the order editor put aside for the update window to send to the supplier's
// server, and the table of action kinds with their captions.
//
// No widgets here: the queue is plain data that the GUI and the command-line
// sync both work off.

#include "protocol/transport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The kinds of queued actions (the message ID of a request).
enum AkceKind : int {
    akCenik = 7,       // "Akt. ceníku"
    akSortiment = 10,  // "Akt. sortimentu"
    akSetDate1 = 11,   // date-setting kinds: queued by nobody here
    akVerze = 12,      // "Akt. verze programu"
    akRabaty = 15,     // old discounts: queued by nobody here
    akNoveRabaty = 16, // "Akt. rabatů"
    akObjPolozky = 17, // "Akt. obj. položek"
    akStatistiky = 20, // "Akt. statistik"
    akSetDate2 = 21,
    akUzivatel = 24, // "Akt. uživatele"
    akFaktury = 30,  // "Akt. faktur"
    akSetDate3 = 31,
    akOdeslaniObj = 50,  // "Odeslání objednávky č.%d"
    akPotvrzeniObj = 51, // "Potvrzení objednávky č.%d"
};

// One constant record of the kind table: kind number and caption. The order
// captions hold "%d" for the order number.
struct rmesg {
    int ID;
    const char *TEXT; // UTF-8
};

extern const rmesg rmAktCeniku;           // 7  "Akt. ceníku"
extern const rmesg rmAktSortimentu;       // 10 "Akt. sortimentu"
extern const rmesg rmAktVerze;            // 12 "Akt. verze programu"
extern const rmesg rmAktRabatu;           // 16 "Akt. rabatů"
extern const rmesg rmAktObjPolozek;       // 17 "Akt. obj. položek"
extern const rmesg rmAktStatistik;        // 20 "Akt. statistik"
extern const rmesg rmAktUzivatele;        // 24 "Akt. uživatele"
extern const rmesg rmAktFaktur;           // 30 "Akt. faktur"
extern const rmesg rmOdeslaniObjednavky;  // 50 "Odeslání objednávky č.%d"
extern const rmesg rmPotvrzeniObjednavky; // 51 "Potvrzení objednávky č.%d"

QString RmesgText(const rmesg &m);
// The caption of an order kind with the order number filled in.
QString RmesgText(const rmesg &m, int orderId);

// How the update window shows a kind: its icon ("update" is image 0 of the
// small image list, "order" image 1) and whether a handler exists for it.
enum class AkceIcon { None = -1, Update = 0, Order = 1 };
AkceIcon AkceKindIcon(int kind);
bool AkceKindHasHandler(int kind);

// The parameters of a message as "NAME=VALUE" lines, in document order.
QStringList MessageParamLines(TIMessage &message);
// The VALUE of the first Param whose NAME is name (exact comparison); found
// tells whether there was one.
QString MessageParam(TIMessage &message, const QString &name, bool *found = nullptr);

// The queue: one for the whole program; it owns the request messages in it and
// frees each one when it is removed. A request's ID is its kind, its TEXT the
// caption the update window shows.
class TAkce
{
public:
    TAkce() = default;
    TAkce(const TAkce &) = delete;
    TAkce &operator=(const TAkce &) = delete;

    // Appends the message unless one with the same TEXT (exact comparison) is
    // queued already; then the new one is discarded. Returns true when added.
    bool Add(std::unique_ptr<TIMessage> message);
    // A new request message: kind, "name=value" parameter lines and caption.
    bool Add(int id, const QStringList &params, const QString &text);

    int Count() const { return static_cast<int>(m_items.size()); }
    TIMessage *Items(int index) const;
    // Frees the request at index and removes it; an index out of range is ignored.
    void Delete(int index);
    void Clear();

    // The kinds in queue order (for tests and the command-line tool).
    QList<int> Kinds() const;

private:
    std::vector<std::unique_ptr<TIMessage>> m_items;
};
