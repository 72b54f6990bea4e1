/*
 * store::Transaction and store::TransactionGuard own an fb::Transaction and an
 * fb::TransactionGuard through unique_ptr and forward every call to them. The header only
 * forward-declares the fb types, so the constructors and the defaulted destructors are defined
 * here, where those types are complete.
 */
#include "store/transaction.h"

#include "fb/transaction.h"

namespace store
{

// Without params, the fb::Transaction gets its own default parameters.
Transaction::Transaction(fb::Database &db) : m_tr(std::make_unique<fb::Transaction>(db))
{
}

Transaction::Transaction(fb::Database &db, const QStringList &params)
    : m_tr(std::make_unique<fb::Transaction>(db, params))
{
}

Transaction::~Transaction() = default;

void Transaction::start()
{
    m_tr->start();
}

void Transaction::commit()
{
    m_tr->commit();
}

void Transaction::commitRetaining()
{
    m_tr->commitRetaining();
}

void Transaction::rollback()
{
    m_tr->rollback();
}

bool Transaction::isActive() const
{
    return m_tr->isActive();
}

// Wraps the native transaction, so starting it and rolling it back follow fb::TransactionGuard.
TransactionGuard::TransactionGuard(Transaction &tr)
    : m_guard(std::make_unique<fb::TransactionGuard>(tr.native()))
{
}

TransactionGuard::~TransactionGuard() = default;

void TransactionGuard::commit()
{
    m_guard->commit();
}

void TransactionGuard::commitRetaining()
{
    m_guard->commitRetaining();
}

} // namespace store
