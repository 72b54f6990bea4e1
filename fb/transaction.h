#pragma once
// Transactions: one object per window or per user action.
//
// Parameters are texts as the database components know them, in any case,
// with or without the "isc_tpb_" prefix: "read_committed", "rec_version",
// "no_rec_version", "concurrency", "consistency", "nowait", "wait",
// "lock_timeout=N", "read", "write", "no_auto_undo". The default is
// {"read_committed", "rec_version", "nowait"} (read-write).
//
//     fb::TransactionGuard guard(tr);   // starts tr unless it is active
//     ... statements on tr ...
//     guard.commit();                   // without it: rolled back on leaving the scope

#include "fb/error.h"

#include <QString>
#include <QStringList>

namespace Firebird
{
class ITransaction;
} // namespace Firebird

namespace fb
{

class Database;

class Transaction
{
public:
    static QStringList DefaultParams(); // read_committed, rec_version, nowait

    explicit Transaction(Database &db, const QStringList &params = DefaultParams());
    ~Transaction(); // rolls back when still active (errors are swallowed)
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Unknown parameter texts are an fb::Error here. Takes effect at the next start().
    void setParams(const QStringList &params);
    const QStringList &params() const { return m_params; }

    Database &database() const { return m_db; }

    // Starts a new transaction; an fb::Error when one is active already or the
    // database is not connected.
    void start();
    // Starts one when none is active (statements call this before they run).
    void ensureStarted();
    // End the transaction; a no-op when none is active. Cursors of statements
    // on this transaction are closed first (commitRetaining keeps them).
    void commit();
    void rollback();
    // Make the work permanent / undo it, and keep the transaction (and its open
    // cursors) usable; an fb::Error when none is active.
    void commitRetaining();
    void rollbackRetaining();
    bool isActive() const { return m_handle != nullptr; }

    // Runs one statement without parameters or result (DDL, "delete from x"),
    // starting the transaction when needed. Not for text built from user input.
    void executeImmediate(const QString &sql);

    // The raw transaction, nullptr when not active. Do not release it.
    Firebird::ITransaction *handle() const { return m_handle; }

private:
    friend class Database;
    void dropAfterDetach(); // the attachment went away

    Database &m_db;
    QStringList m_params;
    QByteArray m_tpb;
    Firebird::ITransaction *m_handle = nullptr;
};

// Rolls the transaction back when the scope is left without commit(),
// whether by an exception or by an early return.
class TransactionGuard
{
public:
    explicit TransactionGuard(Transaction &tr);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    void commit();          // commits and ends the guard
    void commitRetaining(); // commits, keeps the transaction; the guard stays armed
    void rollback();        // rolls back now and ends the guard

    Transaction &transaction() const { return m_tr; }

private:
    Transaction &m_tr;
    bool m_done = false;
};

} // namespace fb
