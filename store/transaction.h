#pragma once
// A transaction of its own for a window, a dialog or an update action.
//
// Windows never reach the database layer directly: they hold one of these on
// the session's connection and hand it to the data functions and the grid
// models. Its parameters are the program's default (read committed, record
// versions, no wait). Work that must end as a whole runs under a
// store::TransactionGuard: without commit() it is rolled back, and a failure
// undoes this transaction's work only, never another window's.

#include <QStringList>
#include <memory>

namespace fb
{
class Database;
class Transaction;
class TransactionGuard;
} // namespace fb

namespace store
{

class Transaction
{
public:
    explicit Transaction(fb::Database &db);
    Transaction(fb::Database &db, const QStringList &params);
    ~Transaction(); // rolls back when still active
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void start();
    void commit();
    void commitRetaining();
    void rollback();
    bool isActive() const;

    // For the data functions and the models below the windows.
    fb::Transaction &native() const { return *m_tr; }

private:
    std::unique_ptr<fb::Transaction> m_tr;
};

// Starts the transaction unless it is active; rolls it back on leaving the
// scope without commit().
class TransactionGuard
{
public:
    explicit TransactionGuard(Transaction &tr);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;
    void commit();
    void commitRetaining();

private:
    std::unique_ptr<fb::TransactionGuard> m_guard;
};

} // namespace store
