// orbelin check-connection: "does my account work?" Opens a session with the
// supplier's server, prints the log as the update window shows it, logs out.
#include "cli/commands.h"
#include "core/settings.h"
#include "fb/database.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "protocol/errors.h"
#include "protocol/session.h"

namespace
{
// Prints every log line with its time stamp; in a terminal also in its colour.
class TerminalLog : public SessionListener
{
public:
    TerminalLog(QTextStream &out, bool colour) : out_(out), colour_(colour) {}

    void WriteLog(const QString &text, LogColor color, bool bold) override
    {
        // The colour flag is true only when stdout is a terminal, so piped output carries no
        // colour codes.
        WriteCliLogLine(out_, text, color, bold, colour_);
    }

private:
    QTextStream &out_;
    bool colour_;
};

// The account is named either by a database and an account id, or directly by host and login; the
// two forms exclude each other.
const char kUsage[] =
    "check-connection (--db DATABASE --account ID | --host HOST [--port PORT] --login LOGIN "
    "[--password-file FILE | --password-stdin]) [--token TOKEN]";

// The connection data of remote account id (USER_REMOTE_S_LH), read in a
// transaction of its own that is committed after use.
RemoteAccountData readAccount(fb::Database &database, int id)
{
    // A transaction of its own, so reading the account does not depend on any other transaction's
    // state.
    fb::Transaction tr(database);
    fb::StoredProc sp(tr, QStringLiteral("USER_REMOTE_S_LH"));
    sp.param("ID").setInt(id);
    sp.execute();
    RemoteAccountData account;
    // Both LOGIN and REMOTE_SERVER null is taken as no such account. This is decided before the
    // fields are read into the struct.
    const bool missing = sp.field("LOGIN").isNull() && sp.field("REMOTE_SERVER").isNull();
    account.login = sp.field("LOGIN").toString();
    account.password = sp.field("HESLO").toString();
    account.server = sp.field("REMOTE_SERVER").toString();
    // A null port means the protocol's default port.
    account.port =
        sp.field("REMOTE_PORT").isNull() ? ServerConnection::kDefaultPort : sp.field("REMOTE_PORT").toInt();
    // Committed before either check throws, so a missing or incomplete account still ends the
    // transaction.
    tr.commit();
    if (missing)
        throw ProtocolError(QStringLiteral("Vzdálený účet %1 v databázi není.").arg(id));
    // A server of blanks only counts as none.
    if (account.server.trimmed().isEmpty())
        throw ProtocolError(QStringLiteral("Vzdálený účet %1 nemá zadán server.").arg(id));
    return account;
}

int runCheckConnection(const QStringList &args, QTextStream &out, QTextStream &err)
{
    RemoteAccountData account;
    QByteArray token;
    QString passwordFile;
    bool passwordStdin = false;
    QString databaseName;
    int accountId = -1;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // An option that needs a value but comes last falls through to the usage branch, exit 2.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--host") && hasValue) {
            account.server = args.at(++i);
        } else if (a == QLatin1String("--port") && hasValue) {
            bool ok = false;
            account.port = args.at(++i).toInt(&ok);
            // Accepts 1 to 65535; "0" or "70000" ends with exit 2.
            if (!ok || account.port <= 0 || account.port > 65535) {
                err << "orbelin check-connection: bad port " << args.at(i) << '\n';
                return 2;
            }
        } else if (a == QLatin1String("--login") && hasValue) {
            account.login = args.at(++i);
        } else if (a == QLatin1String("--password-file") && hasValue) {
            passwordFile = args.at(++i);
        } else if (a == QLatin1String("--password-stdin")) {
            passwordStdin = true;
        } else if (a == QLatin1String("--token") && hasValue) {
            token = args.at(++i).toLatin1();
        } else if (a == QLatin1String("--db") && hasValue) {
            databaseName = args.at(++i);
        } else if (a == QLatin1String("--account") && hasValue) {
            bool ok = false;
            // Any integer parses here. A negative id such as -5 is caught by the mode check below
            // as a usage error.
            accountId = args.at(++i).toInt(&ok);
            if (!ok) {
                err << "orbelin check-connection: bad account id " << args.at(i) << '\n';
                return 2;
            }
        } else {
            err << "usage: orbelin " << kUsage << '\n';
            return 2;
        }
    }
    // Either --db or --account selects database mode, which then needs both of them and no --host
    // or --login. For example, "--db x --account 3 --host h" prints usage. The explicit mode needs
    // both host and login.
    const bool fromDatabase = !databaseName.isEmpty() || accountId >= 0;
    if (fromDatabase ? (databaseName.isEmpty() || accountId < 0 || !account.server.isEmpty() ||
                        !account.login.isEmpty())
                     : (account.server.isEmpty() || account.login.isEmpty())) {
        err << "usage: orbelin " << kUsage << '\n';
        return 2;
    }
    // From a database the account's own stored password is used.
    QString error;
    // Only the explicit mode reads a password; database mode takes the stored one.
    if (!fromDatabase && !ReadCliPassword(passwordFile, passwordStdin, &account.password, &error)) {
        err << "orbelin check-connection: " << error << '\n';
        return 1;
    }

    TerminalLog log(out, CliIsTerminal(stdout));
    ServerSession session(&log);
    fb::Database database;
    if (fromDatabase) {
        try {
            database.attach(databaseName, GetDatabaseCredentials());
        } catch (const std::exception &e) {
            err << "orbelin check-connection: " << QString::fromUtf8(e.what()) << '\n';
            return 1;
        }
        // The session gets a callback rather than the data. The callback holds a reference to the
        // database attached above, which stays attached until this function returns.
        session.SetAccountSource([&database, accountId] { return readAccount(database, accountId); });
    } else {
        session.SetAccount(account);
    }
    if (!token.isEmpty())
        session.SetToken(token);
    // On failure the session is still closed, and out is flushed so the log lines appear before
    // the error text on err; exit 1.
    try {
        session.OpenSession();
    } catch (const std::exception &e) {
        session.CloseSession();
        out.flush();
        err << "orbelin check-connection: " << CliErrorText(ErrorMessage(e)) << '\n';
        return 1;
    }
    // Success logs out and returns 0.
    session.CloseSession();
    return 0;
}
} // namespace

ORBELIN_CLI_COMMAND(checkConnection,
                    {"check-connection", kUsage, "open a session with the supplier's server and log out",
                     &runCheckConnection});
