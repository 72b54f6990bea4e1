#pragma once
// The one table of action kinds: what the queue, the main window's commands,
// the update window, the command-line tool and the supplier simulator all read.
//
// A queued request's message ID is its kind; its TEXT the kind's caption (the
// order kinds fill in the order number). The table gives for each kind its
// number, the command-line name, the caption, the handler that applies the
// reply, the icon of its row, the update topics its handler books in
// AKTUALIZACE, the root element of the data document that answers it, and how
// its request is built (which parameters, from which topic's last date).

#include "store/updatetopics.h"

#include <QString>
#include <QStringList>
#include <functional>

// The kinds of queued actions (the message ID of a request).
enum AkceKind : int {
    akCenik = 7,
    akSortiment = 10,
    akSetDate1 = 11,
    akVerze = 12,
    akRabaty = 15,
    akNoveRabaty = 16,
    akObjPolozky = 17,
    akStatistiky = 20,
    akSetDate2 = 21,
    akUzivatel = 24,
    akFaktury = 30,
    akSetDate3 = 31,
    akOdeslaniObj = 50,
    akPotvrzeniObj = 51,
    akRemoteSql = 101,
};

// How the update window shows a kind: its icon ("update" is image 0 of the
// small image list, "order" image 1) or none.
enum class AkceIcon { None = -1, Update = 0, Order = 1 };

// A request parameter whose value is the last remote update date of a topic
// ("null" or the quoted exchange date-time).
struct KindDateParam {
    const char *name = nullptr; // nullptr: unused slot
    UpdateTopic topic = UpdateTopic::Catalogue;
};

// One record of the kind table (the constant records the commands use).
struct rmesg {
    int ID;
    const char *TEXT;    // the caption, UTF-8; "%d" for the order number; nullptr when no command queues it
    const char *name;    // the command-line name ("sortiment")
    const char *handler; // the handler's name; nullptr when the kind has none
    AkceIcon icon;
    UpdateTopics topics; // the topics the handler books
    const char *root;    // root element of the reply's data document; nullptr when none
    KindDateParam dates[2];
    bool sendsVersion; // "version=" the program version number
    bool takesOrder;   // "obj_id=" the order's key
};

extern const rmesg rmAktCeniku;           // 7  "Akt. ceníku"
extern const rmesg rmAktSortimentu;       // 10 "Akt. sortimentu"
extern const rmesg rmSetDate11;           // 11 date setting, queued by no command
extern const rmesg rmAktVerze;            // 12 "Akt. verze programu"
extern const rmesg rmAktRabatuStarych;    // 15 old discounts, queued by no command
extern const rmesg rmAktRabatu;           // 16 "Akt. rabatů"
extern const rmesg rmAktObjPolozek;       // 17 "Akt. obj. položek"
extern const rmesg rmAktStatistik;        // 20 "Akt. statistik"
extern const rmesg rmSetDate21;           // 21
extern const rmesg rmAktUzivatele;        // 24 "Akt. uživatele"
extern const rmesg rmAktFaktur;           // 30 "Akt. faktur"
extern const rmesg rmSetDate31;           // 31
extern const rmesg rmOdeslaniObjednavky;  // 50 "Odeslání objednávky č.%d"
extern const rmesg rmPotvrzeniObjednavky; // 51 "Potvrzení objednávky č.%d"
extern const rmesg rmRemoteSql;           // 101 the system operations, asked at the start of every run

// Every kind, in number order.
const QList<const rmesg *> &ActionKinds();
// The kind by number; nullptr for a number the table does not know.
const rmesg *FindActionKind(int id);
// The kind by its command-line name or its number as text; nullptr when none.
const rmesg *FindActionKind(const QString &nameOrNumber);

QString RmesgText(const rmesg &m);
// The caption of an order kind with the order number filled in.
QString RmesgText(const rmesg &m, int orderId);

AkceIcon AkceKindIcon(int kind);
bool AkceKindHasHandler(int kind);

// The parameter lines ("name=value") a queuing command puts into the kind's
// request: the topics' last dates through lastDate (which gives "null" or the
// quoted date), the program version, the order key.
using LastDateSource = std::function<QString(UpdateTopic)>;
QStringList KindRequestParams(const rmesg &kind, const LastDateSource &lastDate, int orderId = 0);
