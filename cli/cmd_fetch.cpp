// orbelin fetch KIND --out FILE: asks the supplier's server for one kind of data
// and saves the data document as it came, without applying it (for support, and
// to look at what a server sends).
#include "cli/commands.h"
#include "core/exchangeformat.h"
#include "core/identity.h"
#include "core/settings.h"
#include "documents/binding.h"
#include "protocol/errors.h"
#include "protocol/session.h"
#include "sync/kinds.h"

#include <QSaveFile>
#include <map>

namespace
{

// KIND is the first argument; every other item is an option, and --param may repeat.
const char kUsage[] =
    "fetch KIND --out FILE --host HOST [--port PORT] --login LOGIN [--password-file FILE | "
    "--password-stdin] [--token TOKEN] [--since DD.MM.YYYY[ HH:NN:SS]] [--param NAME=VALUE]...";

// Log lines of the session go to standard error, so that nothing mixes with
// what a script reads from standard output.
class ErrorLog : public SessionListener
{
public:
    explicit ErrorLog(QTextStream &err) : err_(err) {}
    void WriteLog(const QString &text, LogColor, bool) override
    {
        // Only the time stamp and text are written; colour and boldness are dropped on this
        // stream.
        err_ << LogLineText(QDateTime::currentDateTime(), text) << '\n';
        err_.flush();
    }

private:
    QTextStream &err_;
};

// The kinds a data request can name: every kind of the table but the date settings.
const rmesg *findKind(const QString &text)
{
    // Kinds that need an order, and kinds with no root element, cannot be fetched this way.
    const rmesg *k = FindActionKind(text);
    return k && k->root && !k->takesOrder ? k : nullptr;
}

QString kindList()
{
    QStringList names;
    for (const rmesg *k : ActionKinds())
        if (k->root && !k->takesOrder)
            names << QStringLiteral("%1 (%2)").arg(QLatin1String(k->name)).arg(k->ID);
    return names.join(QLatin1String(", "));
}

int runFetch(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // Prints the message after the command's prefix and returns the given exit code: 2 for usage,
    // 1 for a failed run.
    const auto fail = [&err](const QString &text, int code) {
        err << "orbelin fetch: " << text << '\n';
        return code;
    };
    if (args.isEmpty() || !findKind(args.first()))
        return fail(
            QStringLiteral("KIND is one of %1\nusage: orbelin %2").arg(kindList(), QLatin1String(kUsage)), 2);
    // Cannot be null here, since the same lookup succeeded above.
    const rmesg &kind = *findKind(args.first());

    RemoteAccountData account;
    QString outFile, passwordFile, token, since, port;
    bool passwordStdin = false;
    QStringList params;
    // Each option takes the next argument as its value; given twice, the later value wins.
    const std::map<QString, QString *> valued = {{QStringLiteral("--out"), &outFile},
                                                 {QStringLiteral("--host"), &account.server},
                                                 {QStringLiteral("--port"), &port},
                                                 {QStringLiteral("--login"), &account.login},
                                                 {QStringLiteral("--password-file"), &passwordFile},
                                                 {QStringLiteral("--token"), &token},
                                                 {QStringLiteral("--since"), &since}};
    // Starts at 1 because args[0] is KIND.
    for (int i = 1; i < args.size(); ++i) {
        const auto target = valued.find(args.at(i));
        if (target != valued.end() && i + 1 < args.size())
            *target->second = args.at(++i);
        else if (args.at(i) == QLatin1String("--param") && i + 1 < args.size() &&
                 args.at(i + 1).contains(QLatin1Char('=')))
            params << args.at(++i);
        else if (args.at(i) == QLatin1String("--password-stdin"))
            passwordStdin = true;
        else
            return fail(
                QStringLiteral("unexpected %1\nusage: orbelin %2").arg(args.at(i), QLatin1String(kUsage)), 2);
    }
    if (outFile.isEmpty() || account.server.isEmpty() || account.login.isEmpty())
        return fail(QStringLiteral("--out, --host and --login are needed\nusage: orbelin %1")
                        .arg(QLatin1String(kUsage)),
                    2);
    // Without --port, the account keeps its default port.
    if (!port.isEmpty()) {
        bool ok = false;
        account.port = port.toInt(&ok);
        if (!ok || account.port <= 0 || account.port > 65535)
            return fail(QStringLiteral("bad port %1").arg(port), 2);
    }
    // The date goes to the server in the exchange format only: "dd.mm.yyyy", or
    // with " hh:nn:ss" unless it is midnight.
    if (!since.isEmpty()) {
        const std::optional<QDateTime> stamp = ExchangeTextToDateTime(since);
        if (!stamp)
            return fail(
                QStringLiteral("bad --since %1: expected DD.MM.YYYY or DD.MM.YYYY HH:NN:SS").arg(since), 2);
        // Rewritten from the parsed stamp, so the server gets the exchange format's own text, not
        // the user's spelling.
        since = ExchangeDateTimeToText(*stamp);
    }
    QString error;
    if (!ReadCliPassword(passwordFile, passwordStdin, &account.password, &error))
        return fail(error, 1);

    // The parameters the update window puts into these requests: the "since"
    // dates ("null" or a quoted date) and the program version.
    const QString sinceValue =
        since.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + since + QLatin1Char('\'');
    // Every date topic of the kind gets the same value: null, or the quoted --since text.
    QStringList lines = KindRequestParams(kind, [&sinceValue](UpdateTopic) { return sinceValue; });
    for (const QString &p : params) {
        // The name includes '=', so "A=1" replaces an earlier "A=" line but not an "AB=" one. The
        // new line is appended at the end, and among repeated names the last one given wins.
        const QString name = p.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        lines.erase(
            std::remove_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(name); }),
            lines.end());
        lines << p;
    }

    ErrorLog log(err);
    ServerSession session(&log);
    session.SetAccount(account);
    if (!token.isEmpty())
        session.SetToken(token.toLatin1());
    TRetStdXMLRec reply;
    // Only ProtocolError is caught here; any other exception leaves this function.
    try {
        session.OpenSession();
        TIMessage request(kind.ID, lines, kind.TEXT ? RmesgText(kind) : QLatin1String(kind.name));
        reply = session.RequestData(request);
    } catch (const ProtocolError &e) {
        session.CloseSession();
        return fail(CliErrorText(e.message()), 1);
    }
    session.CloseSession();
    // Exactly one message with ID 0 and a document count as data. Anything else reports that
    // message's id and text, or 0 and nothing.
    if (!reply.document || reply.MessageCount != 1 || reply.message->GetID() != 0)
        return fail(QStringLiteral("the server sent no data (%1): %2")
                        .arg(reply.message ? reply.message->GetID() : 0)
                        .arg(reply.message ? reply.message->GetTEXT() : QString()),
                    1);
    try {
        // A root other than the kind's root is refused before any file is touched.
        CheckRootName(reply.document->Root(), kind.root);
    } catch (const DocumentError &e) {
        return fail(
            QStringLiteral("the server sent another kind of document, nothing saved: %1").arg(e.message()),
            1);
    }

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves no partial file.
    QSaveFile file(outFile);
    const QByteArray bytes = reply.document->ToBytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(outFile, file.errorString()), 1);
    // Only the summary goes to out; the session log went to err.
    out << outFile << ": " << reply.document->Root().name() << ", " << bytes.size() << " bytes (entry "
        << reply.document->FileName() << ")\n";
    return 0;
}

} // namespace

ORBELIN_CLI_COMMAND(fetch,
                    {"fetch", kUsage, "ask the server for one kind of data and save the document unapplied",
                     &runFetch});
