// The data kinds of the simulator (numbers from the program's kinds table):
// every request the client's update window sends, answered from one generated data set per simulator (the
// "data" section of the configuration sets its size; see simdata.h).
#include "sync/kinds.h"
#include "core/signature.h"
#include "tools/supplier-sim/data/simdocuments.h"
#include "tools/supplier-sim/data/simorders.h"
#include "tools/supplier-sim/data/simworld.h"
#include "tools/supplier-sim/handlers.h"

#include <QFile>
#include <QJsonObject>
#include <optional>
#include <stdexcept>

namespace
{

// Returns the value of the first parameter with that name. A missing parameter gives the text
// "null", so it is indistinguishable from a parameter sent with that value.
QString parameter(const SimRequest &request, const char *name)
{
    const TXMLParamList params = request.message->GetParam();
    for (int i = 0; i < params.Count(); ++i)
        if (params.Items(i).GetNAME() == QLatin1String(name))
            return params.Items(i).GetVALUE();
    return QStringLiteral("null");
}

// When the configuration has no "data" object, this yields an empty object, and the readers below
// then fall back to their defaults.
QJsonObject dataSection(const SimRequest &request)
{
    return request.context.Config().json.value(QLatin1String("data")).toObject();
}

// Runs `make` on the data set under the context's lock.
template <class F> SimReply withWorld(const SimRequest &request, F make)
{
    // The mutex is recursive because SimWorldData locks it again on the same thread.
    std::lock_guard<std::recursive_mutex> lock(request.context.Mutex());
    // The data set lives in the context, so changes a handler makes through the reference, such as
    // received orders, persist into later requests.
    return make(SimWorldData(request.context));
}

// A data kind whose document depends only on the data set.
template <XmlDocumentPtr (*Make)(const SimDataSet &)> SimReply plain(const SimRequest &request)
{
    return withWorld(request, [](SimDataSet &d) { return SimReply::Data(QStringLiteral("OK"), Make(d)); });
}

// A data kind sent since the client's last update (parameter "datum").
template <XmlDocumentPtr (*Make)(const SimDataSet &, const std::optional<QDateTime> &)>
SimReply incremental(const SimRequest &request)
{
    std::optional<QDateTime> since;
    // The date is checked before the lock is taken; a parameter that fails to parse is refused
    // with code 2, and the refusal repeats the value that was sent.
    if (!ParseSinceParameter(parameter(request, "datum"), since))
        return SimReply::Refuse(2,
                                QStringLiteral("Chybný parametr datum: %1").arg(parameter(request, "datum")));
    return withWorld(request,
                     [&](SimDataSet &d) { return SimReply::Data(QStringLiteral("OK"), Make(d, since)); });
}

SimReply catalogue(const SimRequest &request)
{
    std::optional<QDateTime> since, sinceCategories;
    // Each pair names a parameter and the optional it fills; the first one that fails to parse
    // ends the request with a refusal.
    for (const auto &[name, target] : {std::pair{"datum", &since}, std::pair{"datum_kat", &sinceCategories}})
        if (!ParseSinceParameter(parameter(request, name), *target))
            return SimReply::Refuse(
                2,
                QStringLiteral("Chybný parametr %1: %2").arg(QLatin1String(name), parameter(request, name)));
    // The switches are read from the configuration on every request, outside the lock.
    const SimCatalogueSwitches switches =
        SimCatalogueSwitches::FromJson(dataSection(request).value(QLatin1String("catalogue")).toObject());
    return withWorld(request, [&](SimDataSet &d) {
        return SimReply::Data(QStringLiteral("Aktualizace sortimentu"),
                              SimCatalogueDocument(d, since, sinceCategories, switches));
    });
}

SimReply setDate(const SimRequest &)
{
    // Acknowledges without touching the data set; the three set-date kinds registered below all
    // share this handler.
    return SimReply::Ok(QStringLiteral("Datum aktualizace nastaveno."));
}

// {"data": {"program": {"version": 1010000, "verze": "1.1.0.0", "fileName": "setup.exe", "bytes": 4096,
//                        "signingKey": "/path/publisher-private.pem"}}}
// No newer version than the client's: the reply ID 1. With "signingKey" (a PEM
// private key file) the program carries the publisher's signature
// (core/signature.h).
SimReply program(const SimRequest &request)
{
    const QJsonObject p = dataSection(request).value(QLatin1String("program")).toObject();
    // A missing or non-positive version refuses every client. The client's version is read with
    // toLongLong, so a missing "version" parameter gives 0 and is always offered the program: with
    // an offered 1010000, a client at 1009999 gets it and a client at 1010000 is refused.
    const qint64 offered = qint64(p.value(QLatin1String("version")).toDouble(0));
    if (offered <= 0 || parameter(request, "version").toLongLong() >= offered)
        return SimReply::Refuse(1, QStringLiteral("Na serveru není novější verze programu."));
    QByteArray bytes("MZ");
    const int size = p.value(QLatin1String("bytes")).toInt(4096);
    // Seeded from the offered version, so the same version always pads with the same bytes; a size
    // of 2 or less leaves only "MZ".
    SimRandom r{quint64(offered)};
    while (bytes.size() < size)
        bytes.append(char(r.Next() & 0xFF));
    if (const QString keyPath = p.value(QLatin1String("signingKey")).toString(); !keyPath.isEmpty()) {
        QFile key(keyPath);
        // An unreadable key file throws instead of sending the program unsigned.
        if (!key.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the signing key " + keyPath.toStdString());
        bytes = SignProgram(bytes, key.readAll());
    }
    return SimReply::Data(
        QStringLiteral("Nová verze programu"),
        SimProgramDocument(p.value(QLatin1String("verze")).toString(), bytes,
                           p.value(QLatin1String("fileName")).toString(QStringLiteral("setup.exe"))));
}

SimReply userInfo(const SimRequest &request)
{
    const QJsonObject j = request.account.json;
    const auto text = [&j](const char *key, const char *fallback) {
        return j.value(QLatin1String(key)).toString(QString::fromUtf8(fallback));
    };
    const SimCustomer c{
        request.account.id,
        // The entry's "nazev", else the account's user name, else a sample name.
        text("nazev", "").isEmpty() && !request.account.userName.isEmpty()
            ? request.account.userName
            : text("nazev", "Lékárna U Zlatého hada"),
        text("ulice", "Náměstí Přemysla Otakara II. 12"), text("mesto", "České Budějovice"),
        text("psc", "370 01"), text("tel1", "+420 387 000 111"), text("email", "objednavky@example.cz"),
        qint16(j.value(QLatin1String("op")).toInt(1)), j.value(QLatin1String("vipIn")).toInt(1250),
        j.value(QLatin1String("vipOut")).toInt(300), j.value(QLatin1String("vipChange")).toInt(50)};
    return SimReply::Data(QStringLiteral("Uživatelská data"), SimUserInfoDocument(c));
}

SimReply orderedItems(const SimRequest &request)
{
    return withWorld(request, [&](SimDataSet &d) {
        return SimReply::Data(QStringLiteral("OK"), SimOrderedItemsDocument(d, request.account.login));
    });
}

template <SimOrderResult (*Handle)(SimDataSet &, const QString &, const XmlDocumentPtr &)>
SimReply order(const SimRequest &request)
{
    // A missing order document is refused with code 2 before the lock is taken.
    if (!request.document)
        return SimReply::Refuse(2, QStringLiteral("Chybí dokument objednávky."));
    return withWorld(request, [&](SimDataSet &d) {
        const SimOrderResult r = Handle(d, request.account.login, request.document);
        // A nonzero status becomes a refusal with the handler's text; status 0 sends the reply
        // document with that text as its message.
        return r.status ? SimReply::Refuse(r.status, r.text) : SimReply::Data(r.text, r.reply);
    });
}

} // namespace

// Generates the data set on the first call for a context, stores it under the key "orbelin.data",
// and returns the same set afterwards, so later changes to the configuration are not seen. If
// FromJson or generation throws, the optional stays empty and the next call tries again.
SimDataSet &SimWorldData(SimContext &context)
{
    struct World {
        std::optional<SimDataSet> data;
    };
    std::lock_guard<std::recursive_mutex> lock(context.Mutex());
    World &w = context.State<World>("orbelin.data");
    if (!w.data)
        w.data = GenerateSimData(
            SimDataOptions::FromJson(context.Config().json.value(QLatin1String("data")).toObject()));
    return *w.data;
}

// Each registration binds a data kind to what the request carries and to the handler that answers
// it; only sending and confirming an order take a document besides the message.
ORBELIN_SIM_HANDLER(priceList, {akCenik, SimTakes::MessageOnly, &plain<SimPriceListDocument>});
ORBELIN_SIM_HANDLER(catalogue, {akSortiment, SimTakes::MessageOnly, &catalogue});
ORBELIN_SIM_HANDLER(setDate11, {akSetDate1, SimTakes::MessageOnly, &setDate});
ORBELIN_SIM_HANDLER(setDate21, {akSetDate2, SimTakes::MessageOnly, &setDate});
ORBELIN_SIM_HANDLER(setDate31, {akSetDate3, SimTakes::MessageOnly, &setDate});
ORBELIN_SIM_HANDLER(program, {akVerze, SimTakes::MessageOnly, &program});
ORBELIN_SIM_HANDLER(oldDiscounts, {akRabaty, SimTakes::MessageOnly, &plain<SimOldDiscountsDocument>});
ORBELIN_SIM_HANDLER(discountSchemes,
                    {akNoveRabaty, SimTakes::MessageOnly, &plain<SimDiscountSchemesDocument>});
ORBELIN_SIM_HANDLER(orderedItems, {akObjPolozky, SimTakes::MessageOnly, &orderedItems});
ORBELIN_SIM_HANDLER(statistics, {akStatistiky, SimTakes::MessageOnly, &incremental<SimStatisticsDocument>});
ORBELIN_SIM_HANDLER(userInfo, {akUzivatel, SimTakes::MessageOnly, &userInfo});
ORBELIN_SIM_HANDLER(invoices, {akFaktury, SimTakes::MessageOnly, &incremental<SimInvoicesDocument>});
ORBELIN_SIM_HANDLER(sendOrder, {akOdeslaniObj, SimTakes::MessageAndDocument, &order<SimReceiveOrder>});
ORBELIN_SIM_HANDLER(finishOrder, {akPotvrzeniObj, SimTakes::MessageAndDocument, &order<SimFinishOrder>});
