// orbelin sync: the update engine from the terminal, for cron and scripts.
// Logs in as a local user of the database, queues the kinds named (or all of
// them in the order of the main window's "Vše"), runs the queue against the
// supplier's server, and says by its exit code how it went.

#include "cli/commands.h"
#include "core/error.h"
#include "fb/database.h"
#include "store/login.h"
#include "store/transaction.h"
#include "store/updatedates.h"
#include "sync/engine.h"
#include "sync/kinds.h"

#include <QElapsedTimer>
#include <QList>
#include <algorithm>
#include <optional>

namespace
{

// Exit codes (also in the usage text and the README).
enum SyncExit {
    kExitOk = 0,           // every action succeeded
    kExitActionFailed = 1, // an action (or the system operations) failed; the run ended there
    kExitUsage = 2,        // bad arguments
    kExitLocalLogin = 3,   // the database cannot be opened or the local login is refused
    kExitConnection = 4,   // no connection to the supplier's server, or it refused the token or the login
};

const char kUsage[] =
    "sync --db DATABASE --user LOGIN (--password-file FILE | --password-stdin) [--token TOKEN] KIND...|all";
const char kSummary[] =
    "run the update queue against the supplier's server\n"
    "      KIND: a number or a name: sortiment 10, rabats 16, evidpol 17, faktury 30, cenik 7,\n"
    "      statistiky 20, uzivatel 24, program 12; all = 10 16 17 30 7 20 24 (the main window's \"Vše\")\n"
    "      exit 0: every action done; 1: an action failed (the rest stays queued); 2: usage;\n"
    "      3: the database cannot be opened or the local login is refused;\n"
    "      4: no connection to the server, or it refused the token or the account's login";

// The order of the main window's "Vše": ActionA (catalogue, discounts, ordered
// items, invoices), ActionCenikAkt (catalogue again, price list), statistics,
// user data; the queue drops the repeated catalogue.
const QList<const rmesg *> &allKinds()
{
    static const QList<const rmesg *> kinds = {&rmAktSortimentu, &rmAktRabatu,     &rmAktObjPolozek,
                                               &rmAktFaktur,     &rmAktSortimentu, &rmAktCeniku,
                                               &rmAktStatistik,  &rmAktUzivatele};
    return kinds;
}

// A kind the command line may queue: one a command of the main window queues
// by itself (the order kinds need an order, the date settings and the system
// operations are not queued by a command).
bool queueable(const rmesg &kind)
{
    return kind.TEXT && kind.handler && !kind.takesOrder && kind.ID != akRemoteSql;
}

// Shows the run: the log lines, and for each action a line with its caption,
// the processing counter and the bytes received. On a terminal the line is a
// bar redrawn in place and the log is coloured; elsewhere (a pipe, a cron
// mail) each action gets one line when it ends.
class CliSyncListener : public SyncListener
{
public:
    CliSyncListener(QTextStream &out, bool terminal) : out_(out), terminal_(terminal) {}

    void WriteLog(const QString &text, LogColor color, bool bold) override
    {
        clearBar();
        WriteCliLogLine(out_, CliErrorText(text), color, bold, terminal_);
        drawBar(true);
    }
    void SetLabelAkce(const QString &text) override
    {
        label_ = text;
        drawBar(true);
    }
    void ResetProgress() override
    {
        position_ = maximum_ = 0;
        bytesDone_ = bytesTotal_ = 0;
        drawBar(true);
    }
    void SetProgressMax(int maximum) override
    {
        maximum_ = maximum;
        position_ = 0;
        drawBar(true);
    }
    void StepProgress(int position, int maximum) override
    {
        position_ = position;
        maximum_ = maximum;
        drawBar(false);
    }
    void TransferBegin(qint64 expectedBytes, int tag) override
    {
        if (tag == 0) {
            bytesDone_ = 0;
            bytesTotal_ = expectedBytes;
            drawBar(true);
        }
    }
    void TransferProgress(qint64 doneBytes, qint64 expectedBytes, int tag) override
    {
        if (tag == 0) {
            bytesDone_ = doneBytes;
            bytesTotal_ = expectedBytes;
            drawBar(false);
        }
    }
    void ActionStarted(const QString &caption) override
    {
        finishAction(QString());
        action_ = caption;
        label_.clear();
        position_ = maximum_ = 0;
        bytesDone_ = bytesTotal_ = 0;
        drawBar(true);
    }
    void ActionRemoved(int index) override
    {
        // The head of the queue leaves it when its handler has returned.
        if (index == 0)
            finishAction(QStringLiteral("hotovo"));
    }
    void Information(const QString &text) override
    {
        box(QStringLiteral("Informace"), text, LogColor::White);
    }
    void ErrorBox(const QString &text) override { box(QStringLiteral("Chyba"), text, LogColor::Red); }

    // The run ended: the line of an unfinished action is closed.
    void Finish(bool failed)
    {
        if (failed)
            label_.clear(); // "Hotovo." of the run's end, not of the action
        finishAction(failed ? QStringLiteral("chyba") : QString());
    }

private:
    void box(const QString &title, const QString &text, LogColor color)
    {
        clearBar();
        WriteCliLogLine(out_, title + QStringLiteral(": ") + CliErrorText(text), color, true, terminal_);
        drawBar(true);
    }

    QString barText() const
    {
        QString text = action_;
        if (!label_.isEmpty() && label_ != action_)
            text += QStringLiteral(" - ") + label_;
        if (maximum_ > 0) {
            const int width = 24;
            const int filled = int(qint64(width) * std::clamp(position_, 0, maximum_) / maximum_);
            text += QStringLiteral(" [") + QString(filled, QLatin1Char('#')) +
                    QString(width - filled, QLatin1Char('.')) + QStringLiteral("] ") +
                    QStringLiteral("%1/%2").arg(position_).arg(maximum_);
        }
        if (bytesTotal_ > 0)
            text += QLatin1Char(' ') + TransferKBText(bytesDone_, bytesTotal_);
        return text;
    }

    // On a terminal: the bar in place of the current line, at most every
    // 100 ms unless forced.
    void drawBar(bool force)
    {
        if (!terminal_ || action_.isEmpty())
            return;
        if (!force && shown_ && redraw_.isValid() && redraw_.elapsed() < 100)
            return;
        redraw_.start();
        out_ << "\r\x1b[K" << barText();
        out_.flush();
        shown_ = true;
    }
    void clearBar()
    {
        if (terminal_ && shown_) {
            out_ << "\r\x1b[K";
            out_.flush();
        }
        shown_ = false;
    }
    void finishAction(const QString &status)
    {
        if (action_.isEmpty())
            return;
        if (terminal_)
            out_ << "\r\x1b[K";
        out_ << barText();
        if (!status.isEmpty())
            out_ << ": " << status;
        out_ << '\n';
        out_.flush();
        shown_ = false;
        action_.clear();
    }

    QTextStream &out_;
    const bool terminal_;
    QString action_, label_;
    int position_ = 0, maximum_ = 0;
    qint64 bytesDone_ = 0, bytesTotal_ = 0;
    bool shown_ = false;
    QElapsedTimer redraw_;
};

struct SyncArgs {
    QString databaseName, user, passwordFile;
    bool passwordStdin = false;
    QByteArray token;
    QList<const rmesg *> kinds;
};

// Parses the arguments; false with the message in *error (usage when empty).
bool parseArgs(const QStringList &args, SyncArgs *a, QString *error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--db") && hasValue) {
            a->databaseName = args.at(++i);
        } else if (arg == QLatin1String("--user") && hasValue) {
            a->user = args.at(++i);
        } else if (arg == QLatin1String("--password-file") && hasValue) {
            a->passwordFile = args.at(++i);
        } else if (arg == QLatin1String("--password-stdin")) {
            a->passwordStdin = true;
        } else if (arg == QLatin1String("--token") && hasValue) {
            a->token = args.at(++i).toLatin1();
        } else if (arg == QLatin1String("--password") || arg.startsWith(QLatin1String("--password="))) {
            *error = QStringLiteral("the password is never taken on the command line (every user can see it "
                                    "there): use --password-file FILE or --password-stdin");
            return false;
        } else if (arg == QLatin1String("all")) {
            a->kinds += allKinds();
        } else if (!arg.startsWith(QLatin1String("-"))) {
            const rmesg *kind = FindActionKind(arg);
            if (!kind || !queueable(*kind)) {
                *error = QStringLiteral("unknown action kind '%1'").arg(arg);
                return false;
            }
            a->kinds.append(kind);
        } else {
            return false;
        }
    }
    if (a->passwordStdin && !a->passwordFile.isEmpty()) {
        *error = QStringLiteral("give either --password-file or --password-stdin, not both");
        return false;
    }
    return !a->databaseName.isEmpty() && !a->user.isEmpty() && !a->kinds.isEmpty();
}

// The queue of the kinds, each request carrying the last dates of the account
// as the main window's commands build it.
void queueKinds(fb::Database &database, int ruId, const QList<const rmesg *> &kinds, TAkce &akce)
{
    store::Transaction tr(database);
    for (const rmesg *kind : kinds) {
        const QStringList params = KindRequestParams(
            *kind, [&tr, ruId](UpdateTopic topic) { return store::lastUpdateDate(tr, ruId, topic, true); });
        akce.Add(kind->ID, params, RmesgText(*kind));
    }
}

int exitCodeOf(const SyncRunResult &r)
{
    switch (r.outcome) {
    case SyncRunResult::Outcome::Done:
        return kExitOk;
    case SyncRunResult::Outcome::ConnectFailed:
        return kExitConnection;
    case SyncRunResult::Outcome::ActionFailed:
        break;
    }
    return kExitActionFailed;
}

// One run of the engine over the queue; reports its end on err.
int runQueue(const SyncEnvironment &environment, TAkce &akce, CliSyncListener &listener, QTextStream &out,
             QTextStream &err)
{
    SyncEngine engine(environment, akce, &listener, nullptr);
    const SyncRunResult result = engine.Run();
    listener.Finish(!result.ok());
    out.flush();
    if (!result.ok()) {
        err << "orbelin sync: " << CliErrorText(result.error);
        if (result.failedKind)
            err << " ("
                << (FindActionKind(result.failedKind) && FindActionKind(result.failedKind)->TEXT
                        ? RmesgText(*FindActionKind(result.failedKind))
                        : QString::number(result.failedKind))
                << ')';
        err << '\n';
        if (akce.Count() > 0)
            err << "orbelin sync: " << akce.Count() << " action(s) stay queued: not done\n";
        err.flush();
    }
    return exitCodeOf(result);
}

int runSync(const QStringList &args, QTextStream &out, QTextStream &err)
{
    SyncArgs a;
    QString error;
    if (!parseArgs(args, &a, &error)) {
        if (!error.isEmpty())
            err << "orbelin sync: " << error << '\n';
        err << "usage: orbelin " << kUsage << "\n      " << kSummary << '\n';
        return kExitUsage;
    }
    QString password;
    if (!ReadCliPassword(a.passwordFile, a.passwordStdin, &password, &error)) {
        err << "orbelin sync: " << error << '\n';
        return kExitLocalLogin;
    }

    fb::Database database;
    TLoginUserInfo user;
    store::DefaultAccount defaultAccount;
    try {
        database.attach(a.databaseName, GetDatabaseCredentials());
        store::Transaction tr(database);
        if (!user.Login(tr, a.user, password)) {
            err << "orbelin sync: Špatný login!\n";
            return kExitLocalLogin;
        }
        defaultAccount = store::readDefaultAccount(tr);
    } catch (const std::exception &e) {
        password.fill(QLatin1Char('\0'));
        err << "orbelin sync: " << CliErrorText(ErrorMessage(e)) << '\n';
        return kExitLocalLogin;
    }
    // The password is needed once more after a first run's user data.
    struct Wipe {
        QString &text;
        ~Wipe() { text.fill(QLatin1Char('\0')); }
    } wipe{password};

    CliSyncListener listener(out, CliIsTerminal(stdout));
    SyncEnvironment environment;
    environment.databaseName = a.databaseName;
    environment.token = a.token; // empty: the settings' token
    QList<const rmesg *> kinds = a.kinds;
    try {
        // A new installation: the default account's user data come first, in a
        // run of their own, as the main window's first start does.
        if (!defaultAccount.firstAktDone && defaultAccount.id != 0) {
            out << "První spuštění: povinná aktualizace uživatele.\n";
            TAkce first;
            queueKinds(database, defaultAccount.id, {&rmAktUzivatele}, first);
            SyncEnvironment firstRun = environment;
            firstRun.ruId = defaultAccount.id;
            firstRun.firstAktState = FirstRunState::FirstRun;
            const int code = runQueue(firstRun, first, listener, out, err);
            if (code != kExitOk)
                return code;
            // The user data are in: the user logs in again, as the main
            // window asks (the account's names may have changed), and the
            // same account's user data are not fetched twice.
            store::Transaction tr(database);
            if (!user.Login(tr, a.user, password)) {
                err << "orbelin sync: Špatný login!\n";
                return kExitLocalLogin;
            }
            if (user.RU_ID == defaultAccount.id)
                kinds.removeAll(&rmAktUzivatele);
        }
        store::Transaction tr(database);
        const bool accountDone = store::accountFirstAktDone(tr, user.RU_ID);
        tr.commit();
        environment.ruId = user.RU_ID;
        environment.firstAktState = accountDone ? FirstRunState::None : FirstRunState::AccountNotUpdated;
        // An account never updated gets its user data first.
        if (!accountDone) {
            kinds.removeAll(&rmAktUzivatele);
            kinds.prepend(&rmAktUzivatele);
        }
        if (kinds.isEmpty())
            return kExitOk;
        TAkce akce;
        queueKinds(database, user.RU_ID, kinds, akce);
        return runQueue(environment, akce, listener, out, err);
    } catch (const std::exception &e) {
        out.flush();
        err << "orbelin sync: " << CliErrorText(ErrorMessage(e)) << '\n';
        return kExitLocalLogin;
    }
}
} // namespace

ORBELIN_CLI_COMMAND(sync, {"sync", kUsage, kSummary, &runSync});
