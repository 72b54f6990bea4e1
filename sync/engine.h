#pragma once
// The update engine: one run of the action queue against the supplier's
// server. OpenSession, the system operations, the queued actions one after the
// other through the handler of their kind, CloseSession in every case.
//
// The engine works on its own connection to the local database (opened for
// the run with the settings' credentials) and on the thread that calls Run():
// the update window runs it on a worker thread, the command-line sync on its
// main thread. It reports through a SyncListener; it never touches a widget.
//
// Each handler writes in one transaction of its own and rolls it back on
// failure. An error ends the run (the failed action stays first in the queue),
// except in the catalogue handler's writing phase, which reports the error in
// an error box and lets the run go on.

#include "protocol/session.h"
#include "sync/akce.h"
#include "sync/listener.h"
#include "sync/session.h"

#include <QString>
#include <atomic>
#include <memory>

namespace fb
{
class Database;
}

// What a run needs from the program.
struct SyncEnvironment {
    QString databaseName;        // attached again by the engine, with the settings' credentials
    int ruId = 0;                // the current remote account (TLoginUserInfo::RU_ID)
    FirstRunState firstAktState = FirstRunState::None;
    QByteArray token;            // empty: the settings' token (ConfiguredServerToken)
    int readTimeoutMs = ServerConnection::kReadTimeoutMs;
};

// How a run ended.
struct SyncRunResult {
    enum class Outcome {
        Done,          // every action of the run was handled
        ConnectFailed, // OpenSession failed: no connection, token or login refused
        ActionFailed,  // the system operations or an action failed; the run ended there
    };
    Outcome outcome = Outcome::Done;
    QString error;         // the error's text for the user (AppError::message())
    QString detail;        // for a log (AppError::detail())
    int failedKind = 0;    // the kind of the action that failed; 101 for the system operations
    int actionsDone = 0;   // actions removed from the queue by this run
    bool ok() const { return outcome == Outcome::Done; }
};

class SyncEngine
{
public:
    // akce is the program's queue; the engine takes the head of the queue for
    // each step and removes it when its handler returns. The queue may be
    // changed from another thread while the engine runs (TAkce locks itself);
    // the action being handled cannot be deleted.
    SyncEngine(SyncEnvironment environment, TAkce &akce, SyncListener *listener,
               OrderEditorHooks *editor = nullptr);
    ~SyncEngine();
    SyncEngine(const SyncEngine &) = delete;
    SyncEngine &operator=(const SyncEngine &) = delete;

    // ToolButtonRunClick without the cursor: the whole run. Never throws; the
    // result says how it ended (and the listener has shown it).
    SyncRunResult Run();

    // The account-update state as the run left it.
    FirstRunState FirstAktState() const { return m_environment.firstAktState; }

private:
    SyncEnvironment m_environment;
    TAkce &m_akce;
    SyncListener *m_listener;
    OrderEditorHooks *m_editor;
};
