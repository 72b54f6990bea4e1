/*
 * Runs one update pass. It attaches its own database connection, opens a server session, runs the
 * system operations, hands each queued action to the handler for its kind, and then closes the
 * session however the earlier steps ended. A QuietListener stands in when no listener was given,
 * so every report below calls the listener without a null check. Each caught failure goes into the
 * SyncRunResult through fail and stops the later steps. The session reads the account's login data
 * on demand, through a callback on the same database connection.
 */
#include "sync/engine.h"

#include "core/error.h"
#include "core/settings.h"
#include "fb/database.h"
#include "protocol/errors.h"
#include "store/login.h"
#include "store/transaction.h"
#include "sync/handlercontext.h"
#include "sync/handlers.h"

namespace
{
// Where nobody listens.
class QuietListener : public SyncListener
{
};

// The connection data of the account, read through USER_REMOTE_S_LH in a
// transaction of its own that is committed after use.
RemoteAccountData readAccount(fb::Database &database, int ruId)
{
    store::Transaction tr(database);
    const store::RemoteAccountLogin a = store::readRemoteAccountLogin(tr, ruId);
    if (!a.found)
        throw UserRefusal(QStringLiteral("Vzdálený účet %1 v databázi není.").arg(ruId));
    // A server given only as spaces counts as missing, and the stored value is trimmed before use.
    if (a.server.trimmed().isEmpty())
        throw UserRefusal(QStringLiteral("Vzdálený účet %1 nemá zadán server.").arg(ruId));
    RemoteAccountData out;
    out.login = a.login;
    out.password = a.heslo;
    out.server = a.server.trimmed();
    // A port of 0 or below falls back to the default: for example, port 0 becomes
    // ServerConnection::kDefaultPort.
    out.port = a.port > 0 ? a.port : ServerConnection::kDefaultPort;
    return out;
}

// Fills every failure field of the result at once. Kind 0 marks a connection failure and
// akRemoteSql marks the system operations.
void fail(SyncRunResult &result, SyncRunResult::Outcome outcome, const std::exception &e, int kind)
{
    result.outcome = outcome;
    result.error = ErrorMessage(e);
    result.detail = ErrorDetail(e);
    result.failedKind = kind;
}
} // namespace

SyncEngine::SyncEngine(SyncEnvironment environment, TAkce &akce, SyncListener *listener,
                       OrderEditorHooks *editor)
    : m_environment(std::move(environment)), m_akce(akce), m_listener(listener), m_editor(editor)
{
}

SyncEngine::~SyncEngine() = default;

SyncRunResult SyncEngine::Run()
{
    QuietListener quiet;
    SyncListener &listener = m_listener ? *m_listener : quiet;
    SyncRunResult result;

    fb::Database database;
    try {
        // If the attach fails, no session exists yet, so the run ends here after the label and
        // error box, without CloseSession.
        database.attach(m_environment.databaseName, GetDatabaseCredentials());
    } catch (const std::exception &e) {
        fail(result, SyncRunResult::Outcome::ConnectFailed, e, 0);
        listener.SetLabelAkce(QStringLiteral("Hotovo."));
        listener.ErrorBox(result.error);
        return result;
    }

    ServerSession session(&listener);
    if (!m_environment.token.isEmpty())
        session.SetToken(m_environment.token);
    session.Connection().SetReadTimeout(m_environment.readTimeoutMs);
    const int ruId = m_environment.ruId;
    // The callback holds the database by reference. That is sound because database is declared
    // before session, so it outlives it.
    session.SetAccountSource([&database, ruId] { return readAccount(database, ruId); });
    HandlerContext ctx(session, database, listener, ruId, m_environment.firstAktState, m_akce, m_editor);

    // open stays false whether OpenSession returns false or throws; the later steps are skipped,
    // but CloseSession still runs.
    bool open = false;
    try {
        open = session.OpenSession();
    } catch (const std::exception &e) {
        fail(result, SyncRunResult::Outcome::ConnectFailed, e, 0);
    }

    if (open) {
        try {
            RunSystemOperations(ctx);
        } catch (const std::exception &e) {
            fail(result, SyncRunResult::Outcome::ActionFailed, e, akRemoteSql);
            open = false;
        }
    }

    if (open) {
        // As many steps as there were actions when the run started; each takes
        // the head of the queue, which may have become shorter meanwhile.
        const int n = m_akce.Count();
        // n is fixed when the loop starts, and a null head means the queue ran dry first, which
        // ends the loop early.
        for (int i = 0; i < n; ++i) {
            ctx.ResetProgress();
            TIMessage *head = m_akce.BeginHead();
            if (!head)
                break;
            const int kind = head->Message()->GetID();
            listener.ActionStarted(head->Message()->GetTEXT());
            try {
                // A kind without a handler does no work, but its action is still removed and
                // counted below.
                if (SyncHandler handler = FindSyncHandler(kind))
                    handler(ctx, *head);
            } catch (const std::exception &e) {
                // The head is released without removal, so the failed action stays first in the
                // queue.
                m_akce.EndHead(false);
                fail(result, SyncRunResult::Outcome::ActionFailed, e, kind);
                break;
            }
            // A handler that emptied the queue has removed its action already.
            if (m_akce.HeadBusy()) {
                m_akce.EndHead(true);
                listener.ActionRemoved(0);
            }
            // Counts the action even when the handler emptied the whole queue itself.
            ++result.actionsDone;
        }
    }

    session.CloseSession();
    listener.SetLabelAkce(QStringLiteral("Hotovo."));
    if (!result.ok())
        listener.ErrorBox(result.error);
    try {
        database.detach();
    } catch (const std::exception &) {
        // Nothing is left to lose: every handler has committed or rolled back.
    }
    return result;
}
