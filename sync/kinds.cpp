/*
 * Defines the constant record of every action kind, plus the lookups over them. ActionKinds holds
 * pointers to those records in number order, and every lookup walks that list front to back, so a
 * record left out of the list is invisible to FindActionKind, AkceKindIcon and AkceKindHasHandler.
 * Captions are converted from UTF-8 at each call. KindRequestParams turns a record's date slots,
 * version flag and order flag into the "name=value" lines of a queued request.
 */
#include "sync/kinds.h"

#include "core/identity.h"

using T = UpdateTopic;

// clang-format off
const rmesg rmAktCeniku           = {akCenik,        "Akt. ceníku",               "cenik",      "UpdatePriceList",     AkceIcon::Update, {T::PurchasePrices},             "Cenik",      {}, false, false};
// The catalogue kind sends two dates: "datum" from the catalogue topic and "datum_kat" from the
// categories topic.
const rmesg rmAktSortimentu       = {akSortiment,    "Akt. sortimentu",           "sortiment",  "UpdateCatalogue",     AkceIcon::Update, {T::Catalogue, T::Categories}, "Aktualizace",
                                     {{"datum", T::Catalogue}, {"datum_kat", T::Categories}}, false, false};
// The three date-setting kinds share one handler and have no caption, icon or reply root;
// RmesgText gives an empty string for them.
const rmesg rmSetDate11           = {akSetDate1,     nullptr,                     "datum11",    "SetUpdateDate",       AkceIcon::None,   {},                            nullptr,      {}, false, false};
// Only this kind sets sendsVersion, so only its request carries "version=" with the running
// program's number.
const rmesg rmAktVerze            = {akVerze,        "Akt. verze programu",       "program",    "UpdateProgram",       AkceIcon::Update, {},                            "ClientPrg",  {}, true,  false};
const rmesg rmAktRabatuStarych    = {akRabaty,       nullptr,                     "rabaty",     "UpdateDiscounts",     AkceIcon::Update, {T::Discounts},                "Rabaty",     {}, false, false};
const rmesg rmAktRabatu           = {akNoveRabaty,   "Akt. rabatů",               "rabats",     "UpdateNewDiscounts",  AkceIcon::Update, {T::Discounts},                "Rabats",     {}, false, false};
const rmesg rmAktObjPolozek       = {akObjPolozky,   "Akt. obj. položek",         "evidpol",    "UpdateOrderedItems",  AkceIcon::Update, {T::OrderedItems},             "EvidPol",    {}, false, false};
const rmesg rmAktStatistik        = {akStatistiky,   "Akt. statistik",            "statistiky", "UpdateStatistics",    AkceIcon::Update, {T::Statistics},               "Statistiky", {{"datum", T::Statistics}}, false, false};
const rmesg rmSetDate21           = {akSetDate2,     nullptr,                     "datum21",    "SetUpdateDate",       AkceIcon::None,   {},                            nullptr,      {}, false, false};
const rmesg rmAktUzivatele        = {akUzivatel,     "Akt. uživatele",            "uzivatel",   "UpdateUserData",      AkceIcon::Update, {},                            "UserInfo",   {}, false, false};
const rmesg rmAktFaktur           = {akFaktury,      "Akt. faktur",               "faktury",    "UpdateInvoices",      AkceIcon::Update, {T::Invoices},                 "Faktury",    {{"datum", T::Invoices}}, false, false};
const rmesg rmSetDate31           = {akSetDate3,     nullptr,                     "datum31",    "SetUpdateDate",       AkceIcon::None,   {},                            nullptr,      {}, false, false};
// Both order kinds set takesOrder, so their request gets "obj_id=" with the order key, and the
// two-argument RmesgText fills the caption's "%d".
const rmesg rmOdeslaniObjednavky  = {akOdeslaniObj,  "Odeslání objednávky č.%d",  "odeslani",   "SendOrder",           AkceIcon::Order,  {},                            "OrderReply", {}, false, true};
const rmesg rmPotvrzeniObjednavky = {akPotvrzeniObj, "Potvrzení objednávky č.%d", "potvrzeni",  "ConfirmOrder",        AkceIcon::Order,  {},                            "OrderInfo",  {}, false, true};
// It names a handler, but AkceKindHasHandler rejects this kind because it is not run from the
// queue.
const rmesg rmRemoteSql           = {akRemoteSql,    "RemoteSQL",                 "remotesql",  "RunSystemOperations", AkceIcon::None,   {},                            "RemoteSql",  {}, false, false};
// clang-format on

const QList<const rmesg *> &ActionKinds()
{
    // A function-local static, built once on the first call. It holds the records by address, so a
    // new record must also be added here.
    static const QList<const rmesg *> kinds = {
        &rmAktCeniku,          &rmAktSortimentu,       &rmSetDate11,     &rmAktVerze,
        &rmAktRabatuStarych,   &rmAktRabatu,           &rmAktObjPolozek, &rmAktStatistik,
        &rmSetDate21,          &rmAktUzivatele,        &rmAktFaktur,     &rmSetDate31,
        &rmOdeslaniObjednavky, &rmPotvrzeniObjednavky, &rmRemoteSql,
    };
    return kinds;
}

// Linear scan; if two records shared an ID, the first in list order would win.
const rmesg *FindActionKind(int id)
{
    for (const rmesg *k : ActionKinds())
        if (k->ID == id)
            return k;
    return nullptr;
}

// Matches the exact, case-sensitive command-line name or the decimal number as text: "sortiment"
// and "10" both give the catalogue kind, while "010" or "Sortiment" give nullptr.
const rmesg *FindActionKind(const QString &nameOrNumber)
{
    for (const rmesg *k : ActionKinds())
        if (nameOrNumber == QLatin1String(k->name) || nameOrNumber == QString::number(k->ID))
            return k;
    return nullptr;
}

QString RmesgText(const rmesg &m)
{
    // A record with no caption yields a null QString instead of failing.
    return m.TEXT ? QString::fromUtf8(m.TEXT) : QString();
}

QString RmesgText(const rmesg &m, int orderId)
{
    // Replaces every "%d": "Odeslání objednávky č.%d" with 42 becomes "Odeslání objednávky č.42".
    // A caption without "%d" comes back unchanged.
    return RmesgText(m).replace(QStringLiteral("%d"), QString::number(orderId));
}

AkceIcon AkceKindIcon(int kind)
{
    const rmesg *k = FindActionKind(kind);
    return k ? k->icon : AkceIcon::None;
}

bool AkceKindHasHandler(int kind)
{
    // The system operations run at the start of every run, not from the queue.
    const rmesg *k = FindActionKind(kind);
    // The date-setting kinds pass, since they name SetUpdateDate.
    return k && k->handler && kind != akRemoteSql;
}

QStringList KindRequestParams(const rmesg &kind, const LastDateSource &lastDate, int orderId)
{
    // The lines come in a fixed order: date slots in slot order, then the version, then the order
    // key. For the catalogue kind this gives "datum=" and then "datum_kat=", each followed by what
    // lastDate returns for its topic. An order kind writes "obj_id=0" when no order key is passed.
    QStringList lines;
    for (const KindDateParam &p : kind.dates)
        if (p.name)
            lines << QLatin1String(p.name) + QLatin1Char('=') + lastDate(p.topic);
    if (kind.sendsVersion)
        lines << QStringLiteral("version=%1").arg(ProgramVersionNumber());
    if (kind.takesOrder)
        lines << QStringLiteral("obj_id=%1").arg(orderId);
    return lines;
}
