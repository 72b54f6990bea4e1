#pragma once
// What the windows and the update engine share for the program's life, owned
// by the main window: the connection to the local database, the logged-in
// user, the account-update state and the action queue.
//
// Nothing else database-related is shared: each window and the engine open
// their own transactions (store::Transaction) on the connection, so a failure
// rolls back only its own work.

#include "store/login.h"
#include "sync/akce.h"

#include <memory>

namespace fb
{
class Database;
}

// The account-update state (FirstAktState): whether the mandatory user-data
// update is still to be done before the other commands may run.
enum class FirstRunState {
    None = 0,              // nothing pending
    FirstRun = 1,          // the default account was never updated (a new installation)
    AccountNotUpdated = 2, // the logged-in user's account was never updated
    LogInAgain = 4,        // the first update is done; the user must log in again
};

class Session
{
public:
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // The connection (IBDB); windows hand it to store::Transaction.
    fb::Database &database() const { return *m_database; }
    bool isConnected() const;
    // Opens the database with the credentials of the settings; fb::Error on failure.
    void attach(const QString &name);
    // Closes it (rolls back whatever a transaction left open).
    void detach();

    TLoginUserInfo UserInfo;
    FirstRunState FirstAktState = FirstRunState::None;
    TAkce Akce;

private:
    std::unique_ptr<fb::Database> m_database;
};
