#pragma once
// The program's action queue: the requests that the main window's commands and
// the order editor put aside for the update window to send to the supplier's
// server, and the table of action kinds with their captions.
//
// No widgets here: the queue is plain data that the GUI and the command-line
// sync both work off.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The kinds of queued actions (the message ID of a request).
enum AkceKind : int {
    akCenik = 7,           // "Akt. ceníku"
    akSortiment = 10,      // "Akt. sortimentu"
    akSetDate1 = 11,       // date-setting kinds: queued by nobody here
    akVerze = 12,          // "Akt. verze programu"
    akRabaty = 15,         // old discounts: queued by nobody here
    akNoveRabaty = 16,     // "Akt. rabatů"
    akObjPolozky = 17,     // "Akt. obj. položek"
    akStatistiky = 20,     // "Akt. statistik"
    akSetDate2 = 21,
    akUzivatel = 24,       // "Akt. uživatele"
    akFaktury = 30,        // "Akt. faktur"
    akSetDate3 = 31,
    akOdeslaniObj = 50,    // "Odeslání objednávky č.%d"
    akPotvrzeniObj = 51,   // "Potvrzení objednávky č.%d"
};

// One constant record of the kind table: kind number and caption. The order
// captions hold "%d" for the order number.
struct rmesg {
    int ID;
    const char *TEXT; // UTF-8
};

extern const rmesg rmAktCeniku;         // 7  "Akt. ceníku"
extern const rmesg rmAktSortimentu;     // 10 "Akt. sortimentu"
extern const rmesg rmAktVerze;          // 12 "Akt. verze programu"
extern const rmesg rmAktRabatu;         // 16 "Akt. rabatů"
extern const rmesg rmAktObjPolozek;     // 17 "Akt. obj. položek"
extern const rmesg rmAktStatistik;      // 20 "Akt. statistik"
extern const rmesg rmAktUzivatele;      // 24 "Akt. uživatele"
extern const rmesg rmAktFaktur;         // 30 "Akt. faktur"
extern const rmesg rmOdeslaniObjednavky; // 50 "Odeslání objednávky č.%d"
extern const rmesg rmPotvrzeniObjednavky; // 51 "Potvrzení objednávky č.%d"

QString RmesgText(const rmesg &m);
// The caption of an order kind with the order number filled in.
QString RmesgText(const rmesg &m, int orderId);

// How the update window shows a kind: its icon ("update" is image 0 of the
// small image list, "order" image 1) and whether a handler exists for it.
enum class AkceIcon { None = -1, Update = 0, Order = 1 };
AkceIcon AkceKindIcon(int kind);
bool AkceKindHasHandler(int kind);

// A queued request: kind, caption and the parameters as "name=value" lines,
// in the order they were given. The update engine turns it into the message
// it sends and sets the "since" dates just before sending (SetParam).
class TAkceRequest
{
public:
    TAkceRequest(int id, const QString &text, const QStringList &params = {});

    int ID() const { return m_id; }
    QString TEXT() const { return m_text; }
    // The parameter lines "name=value" in order.
    const QStringList &Params() const { return m_params; }
    // Name and value of a parameter line: the text before the first "=" and
    // everything after it (a line without "=" has an empty name).
    static QString ParamName(const QString &line);
    static QString ParamValue(const QString &line);
    // Value of the first parameter with this exact (case-sensitive) name.
    QString Param(const QString &name, bool *found = nullptr) const;
    // The first parameter with this name gets the value; without one, a new
    // parameter is appended.
    void SetParam(const QString &name, const QString &value);

private:
    int m_id;
    QString m_text;
    QStringList m_params;
};

// The queue: one for the whole program; it owns the requests in it.
class TAkce
{
public:
    TAkce() = default;
    TAkce(const TAkce &) = delete;
    TAkce &operator=(const TAkce &) = delete;

    // Appends the request unless one with the same TEXT (exact comparison) is
    // queued already; then the new one is discarded. Returns true when added.
    bool Add(std::unique_ptr<TAkceRequest> request);
    bool Add(int id, const QString &text, const QStringList &params = {});

    int Count() const { return static_cast<int>(m_items.size()); }
    TAkceRequest *Items(int index) const;
    // Frees the request at index and removes it; an index out of range is ignored.
    void Delete(int index);
    void Clear();

    // The kinds in queue order (for tests and the command-line tool).
    QList<int> Kinds() const;

private:
    std::vector<std::unique_ptr<TAkceRequest>> m_items;
};
