/*
 * Turns the JSON configuration file and the command-line --fault and --account switches into a
 * SimConfig. LoadSimConfig reads and parses the file into a default SimConfig, then
 * ApplySimConfigJson overwrites the scalar keys present, appends accounts and scripts, and merges
 * the fault lists into the existing maps and sets. ApplySimFault and ApplySimAccount each take one
 * switch and report a bad one as an error text instead of throwing. ApplySimConfigJson itself
 * throws only for an unknown cutFrame position, and then the switches read before that entry stay
 * applied.
 */
#include "tools/supplier-sim/simconfig.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace
{
// A value that is not an array gives an empty set; elements that are not numbers become 0 through
// toInt's default.
QSet<int> idSet(const QJsonValue &v)
{
    QSet<int> out;
    for (const QJsonValue &x : v.toArray())
        out.insert(x.toInt());
    return out;
}

// Each object maps "id" to {code, text}: a missing code takes defaultCode (both callers pass 1), a
// missing id becomes 0, and a later object with the same id replaces the earlier one.
QMap<int, SimCannedMessage> cannedMap(const QJsonValue &v, int defaultCode)
{
    QMap<int, SimCannedMessage> out;
    for (const QJsonValue &x : v.toArray()) {
        const QJsonObject o = x.toObject();
        out.insert(o.value(QLatin1String("id")).toInt(), {o.value(QLatin1String("code")).toInt(defaultCode),
                                                          o.value(QLatin1String("text")).toString()});
    }
    return out;
}

// Surrounding whitespace is ignored, so " 50" parses as 50; *out is overwritten even when parsing
// fails (with 0), so only the returned flag tells success.
bool parseInt(const QString &s, int *out)
{
    bool ok = false;
    *out = s.trimmed().toInt(&ok);
    return ok;
}

// "ID:CODE:TEXT"
bool parseCanned(const QString &value, int *id, SimCannedMessage *msg)
{
    // Only the first two colons separate fields and the text keeps the rest: "50:350:Out: stock"
    // gives ID 50, code 350 and text "Out: stock". An empty text ("50:350:") is accepted.
    const QStringList parts = value.split(QLatin1Char(':'));
    if (parts.size() < 3 || !parseInt(parts.at(0), id) || !parseInt(parts.at(1), &msg->id))
        return false;
    msg->text = parts.mid(2).join(QLatin1Char(':'));
    return true;
}

// Surrounding whitespace is ignored; an unknown name returns false and leaves *at unchanged.
bool parseCutAt(const QString &value, SimCutAt *at)
{
    const QString v = value.trimmed();
    if (v == QLatin1String("start"))
        *at = SimCutAt::Start;
    else if (v == QLatin1String("middle"))
        *at = SimCutAt::Middle;
    else if (v == QLatin1String("end"))
        *at = SimCutAt::End;
    else
        return false;
    return true;
}
} // namespace

// Scalar keys are written only when present, so a partial object keeps earlier values; the whole
// object is kept in config.json for the data kinds' own sections.
void ApplySimConfigJson(SimConfig &config, const QJsonObject &json)
{
    config.json = json;
    if (json.contains(QLatin1String("token")))
        config.token = json.value(QLatin1String("token")).toString().toLatin1();
    if (json.contains(QLatin1String("greeting")))
        config.greeting = json.value(QLatin1String("greeting")).toString();
    if (json.contains(QLatin1String("welcome")))
        config.welcome = json.value(QLatin1String("welcome")).toString();
    if (json.contains(QLatin1String("dataDir")))
        config.dataDir = json.value(QLatin1String("dataDir")).toString();
    for (const QJsonValue &v : json.value(QLatin1String("accounts")).toArray()) {
        const QJsonObject o = v.toObject();
        SimAccount a;
        // An account without "id" is numbered from the accounts already held: with two present,
        // the next one gets 3.
        a.id = o.value(QLatin1String("id")).toInt(static_cast<int>(config.accounts.size()) + 1);
        a.login = o.value(QLatin1String("login")).toString();
        a.password = o.value(QLatin1String("password")).toString();
        a.userName = o.value(QLatin1String("user")).toString();
        a.info = o.value(QLatin1String("info")).toString();
        a.informace = o.value(QLatin1String("informace")).toString();
        // A loginReply key, even an empty array, makes the login reply carry exactly these pairs,
        // so an empty array gives a reply with no parameters.
        if (o.contains(QLatin1String("loginReply"))) {
            QList<std::pair<QString, QString>> params;
            for (const QJsonValue &p : o.value(QLatin1String("loginReply")).toArray())
                params.append({p.toObject().value(QLatin1String("name")).toString(),
                               p.toObject().value(QLatin1String("value")).toString()});
            a.loginReply = params;
        }
        a.json = o;
        config.accounts.append(a);
    }
    for (const QJsonValue &v : json.value(QLatin1String("scripts")).toArray()) {
        const QJsonObject o = v.toObject();
        config.scripts.append({o.value(QLatin1String("id")).toInt(),
                               o.value(QLatin1String("info")).toString(),
                               o.value(QLatin1String("sql")).toString()});
    }
    // A missing "faults" object reads as empty, so every lookup below finds nothing and the
    // switches keep their values; equal IDs in the maps are replaced.
    const QJsonObject f = json.value(QLatin1String("faults")).toObject();
    SimFaults &faults = config.faults;
    if (f.contains(QLatin1String("refuseLogin")))
        faults.refuseLogin = f.value(QLatin1String("refuseLogin")).toString();
    faults.refuseRequest.insert(cannedMap(f.value(QLatin1String("refuse")), 1));
    faults.closeOnRequest.unite(idSet(f.value(QLatin1String("closeOnRequest"))));
    faults.closeMidFrame.unite(idSet(f.value(QLatin1String("closeMidFrame"))));
    faults.hugeFrame.unite(idSet(f.value(QLatin1String("hugeFrame"))));
    for (const QJsonValue &v : f.value(QLatin1String("cutFrame")).toArray()) {
        const QJsonObject o = v.toObject();
        SimCutAt at = SimCutAt::Middle;
        // An entry without "at" means middle; any other unknown text aborts the load with
        // runtime_error.
        if (!parseCutAt(o.value(QLatin1String("at")).toString(QStringLiteral("middle")), &at))
            throw std::runtime_error("faults.cutFrame: \"at\" is start, middle or end");
        faults.cutFrame.insert(o.value(QLatin1String("id")).toInt(), at);
    }
    faults.corruptArchive.unite(idSet(f.value(QLatin1String("corruptArchive"))));
    faults.messageInsteadOfData.insert(cannedMap(f.value(QLatin1String("messageInsteadOfData")), 1));
    if (f.contains(QLatin1String("storedEntries")))
        faults.storedEntries = f.value(QLatin1String("storedEntries")).toBool();
    if (f.contains(QLatin1String("dataEntryName")))
        faults.dataEntryName = f.value(QLatin1String("dataEntryName")).toString();
    if (f.contains(QLatin1String("messageEntryName")))
        faults.messageEntryName = f.value(QLatin1String("messageEntryName")).toString();
}

// A valid JSON array or scalar parses with NoError, so it gets the "not a JSON object" text
// instead of a parse message.
SimConfig LoadSimConfig(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject())
        throw std::runtime_error(path.toStdString() + ": " +
                                 (error.error != QJsonParseError::NoError
                                      ? error.errorString().toStdString()
                                      : std::string("not a JSON object")));
    SimConfig config;
    ApplySimConfigJson(config, doc.object());
    return config;
}

// The switch splits at its first '=' only, so a text may hold '=' ("refuse-login=a=b" sets "a=b");
// "refuse-login" with no '=' sets an empty text, which still refuses every login. cut-frame needs
// exactly one colon, as in "10:end". An unknown key or a malformed value returns the error and
// leaves faults untouched, because the parsers write only to locals.
QString ApplySimFault(SimFaults &faults, const QString &entry)
{
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    const QString key = eq < 0 ? entry : entry.left(eq);
    const QString value = eq < 0 ? QString() : entry.mid(eq + 1);
    int id = 0;
    SimCannedMessage msg;
    SimCutAt cut = SimCutAt::Middle;
    if (key == QLatin1String("refuse-login")) {
        faults.refuseLogin = value;
    } else if (key == QLatin1String("refuse") && parseCanned(value, &id, &msg)) {
        faults.refuseRequest.insert(id, msg);
    } else if (key == QLatin1String("message-instead-of-data") && parseCanned(value, &id, &msg)) {
        faults.messageInsteadOfData.insert(id, msg);
    } else if (key == QLatin1String("close-on-request") && parseInt(value, &id)) {
        faults.closeOnRequest.insert(id);
    } else if (key == QLatin1String("close-mid-frame") && parseInt(value, &id)) {
        faults.closeMidFrame.insert(id);
    } else if (key == QLatin1String("cut-frame") && value.count(QLatin1Char(':')) == 1 &&
               parseInt(value.section(QLatin1Char(':'), 0, 0), &id) &&
               parseCutAt(value.section(QLatin1Char(':'), 1), &cut)) {
        faults.cutFrame.insert(id, cut);
    } else if (key == QLatin1String("corrupt-archive") && parseInt(value, &id)) {
        faults.corruptArchive.insert(id);
    } else if (key == QLatin1String("huge-frame") && parseInt(value, &id)) {
        faults.hugeFrame.insert(id);
    } else if (key == QLatin1String("stored-entries") && eq < 0) {
        // Only the bare switch counts: "stored-entries=true" contains '=' and is rejected.
        faults.storedEntries = true;
    } else if (key == QLatin1String("data-entry-name") && !value.isEmpty()) {
        faults.dataEntryName = value;
    } else if (key == QLatin1String("message-entry-name") && !value.isEmpty()) {
        faults.messageEntryName = value;
    } else {
        return QStringLiteral("unknown or malformed fault switch: %1").arg(entry);
    }
    return {};
}

// The user name is everything after the second colon, colons included, and defaults to the login:
// "shop:pw" gives user "shop", while "shop:pw:A:B" gives "A:B". An empty password is accepted but
// an empty login is not; the ID continues from the accounts already present.
QString ApplySimAccount(SimConfig &config, const QString &entry)
{
    const QStringList parts = entry.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.at(0).isEmpty())
        return QStringLiteral("an account is LOGIN:PASSWORD[:USER NAME], not %1").arg(entry);
    SimAccount a;
    a.id = static_cast<int>(config.accounts.size()) + 1;
    a.login = parts.at(0);
    a.password = parts.at(1);
    a.userName = parts.size() > 2 ? parts.mid(2).join(QLatin1Char(':')) : parts.at(0);
    config.accounts.append(a);
    return {};
}
