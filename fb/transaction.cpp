/*
 * Holds one Firebird transaction handle for a Database: the parameter texts are turned into a TPB
 * once, in setParams(), and that TPB is used at each start(). The handle is non-null exactly while
 * a transaction is active. The Database keeps a registry of transactions so it can close their
 * cursors before commit or rollback and drop them when the attachment goes away. TransactionGuard
 * wraps one transaction and rolls it back when leaving scope unless commit() or rollback() ran
 * first.
 */
#include "fb/transaction.h"

#include "fb/database.h"
#include "fb/fbapi.h"
#include "fb/win1250.h"

#include <ibase.h>

namespace fb
{

using namespace detail;

namespace
{

// Turns parameter texts into TPB bytes. Each text is trimmed, lower-cased and stripped of
// "isc_tpb_", so " ISC_TPB_NoWait " becomes the tag for "nowait"; an unknown text throws.
QByteArray buildTpb(const QStringList &params)
{
    struct Tag {
        const char *name;
        unsigned char tag;
    };
    static const Tag tags[] = {
        {"read_committed", isc_tpb_read_committed},
        {"rec_version", isc_tpb_rec_version},
        {"no_rec_version", isc_tpb_no_rec_version},
        {"concurrency", isc_tpb_concurrency},
        {"consistency", isc_tpb_consistency},
        {"nowait", isc_tpb_nowait},
        {"wait", isc_tpb_wait},
        {"read", isc_tpb_read},
        {"write", isc_tpb_write},
        {"no_auto_undo", isc_tpb_no_auto_undo},
        {"autocommit", isc_tpb_autocommit},
        {"ignore_limbo", isc_tpb_ignore_limbo},
        {"restart_requests", isc_tpb_restart_requests},
    };
    Status status;
    Firebird::IXpbBuilder *tpb = Util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::TPB, nullptr, 0);
    status.check();
    for (const QString &param : params) {
        QString p = param.trimmed().toLower();
        if (p.startsWith(QLatin1String("isc_tpb_")))
            p = p.mid(8);
        // A text that was only blanks or only the prefix adds nothing.
        if (p.isEmpty())
            continue;
        // "lock_timeout=10" gives eq = 12 and seconds = 10. Plain "lock_timeout" has no '=' (eq =
        // -1), so ok stays false and the text is refused, as is a negative number.
        if (p.startsWith(QLatin1String("lock_timeout"))) {
            const int eq = p.indexOf(QLatin1Char('='));
            bool ok = false;
            const int seconds = eq > 0 ? p.mid(eq + 1).trimmed().toInt(&ok) : 0;
            if (!ok || seconds < 0) {
                // The builder is not owned by any scope guard, so every throw must dispose it
                // first.
                tpb->dispose();
                throw Error(
                    QStringLiteral("Bad transaction parameter \"%1\" (lock_timeout=N expected).").arg(param));
            }
            tpb->insertInt(status.get(), isc_tpb_lock_timeout, seconds);
            continue;
        }
        bool found = false;
        for (const Tag &t : tags) {
            if (p == QLatin1String(t.name)) {
                tpb->insertTag(status.get(), t.tag);
                found = true;
                break;
            }
        }
        if (!found) {
            tpb->dispose();
            throw Error(QStringLiteral("Unknown transaction parameter \"%1\".").arg(param));
        }
    }
    // The bytes are copied out before dispose(), because the buffer belongs to the builder.
    QByteArray bytes(reinterpret_cast<const char *>(tpb->getBuffer(status.get())),
                     int(tpb->getBufferLength(status.get())));
    tpb->dispose();
    // Errors from getBuffer and getBufferLength surface only here, after the builder is freed.
    status.check();
    return bytes;
}

} // namespace

QStringList Transaction::DefaultParams()
{
    return {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};
}

// setParams runs before registration, so a bad parameter throws before the Database knows this
// object; a constructor that throws never reaches the destructor's unregister.
Transaction::Transaction(Database &db, const QStringList &params) : m_db(db)
{
    setParams(params);
    m_db.registerTransaction(this);
}

// Cursors are closed before the rollback. If the rollback fails, the handle is only released,
// because a destructor must not throw.
Transaction::~Transaction()
{
    if (m_handle) {
        m_db.closeCursorsOf(this);
        Status status;
        m_handle->rollback(status.get());
        if (status.failed())
            m_handle->release();
        m_handle = nullptr;
    }
    m_db.unregisterTransaction(this);
}

// m_tpb is assigned first: if buildTpb throws, both the old TPB and the old texts stay as they
// were.
void Transaction::setParams(const QStringList &params)
{
    m_tpb = buildTpb(params);
    m_params = params;
}

void Transaction::start()
{
    if (m_handle)
        throw Error(QStringLiteral("The transaction is already active."));
    if (!m_db.isConnected())
        throw Error(QStringLiteral("The database is not connected."));
    Status status;
    Firebird::ITransaction *t = m_db.handle()->startTransaction(
        status.get(), unsigned(m_tpb.size()), reinterpret_cast<const unsigned char *>(m_tpb.constData()));
    status.check();
    m_handle = t;
}

void Transaction::ensureStarted()
{
    if (!m_handle)
        start();
}

// Cursors close before the commit, even when the commit then fails.
void Transaction::commit()
{
    if (!m_handle)
        return;
    m_db.closeCursorsOf(this);
    Status status;
    m_handle->commit(status.get());
    status.check(); // still active: the caller may roll back
    m_handle = nullptr;
}

// On failure the handle is cleared before raising, so the object is inactive afterwards and a
// later rollback() is a no-op.
void Transaction::rollback()
{
    if (!m_handle)
        return;
    m_db.closeCursorsOf(this);
    Status status;
    m_handle->rollback(status.get());
    if (status.failed()) {
        // A lost connection: the server has undone the work; free our side.
        m_handle->release();
        m_handle = nullptr;
        status.raise();
    }
    m_handle = nullptr;
}

// No cursors are closed, and the handle stays, so the same transaction goes on.
void Transaction::commitRetaining()
{
    if (!m_handle)
        throw Error(QStringLiteral("The transaction is not active."));
    Status status;
    m_handle->commitRetaining(status.get());
    status.check();
}

void Transaction::rollbackRetaining()
{
    if (!m_handle)
        throw Error(QStringLiteral("The transaction is not active."));
    Status status;
    m_handle->rollbackRetaining(status.get());
    status.check();
}

// The text is sent as WIN1250 in the Database's dialect; the error keeps the original QString for
// its message.
void Transaction::executeImmediate(const QString &sql)
{
    ensureStarted();
    const QByteArray text = ToWin1250(sql);
    Status status;
    m_db.handle()->execute(status.get(), m_handle, unsigned(text.size()), text.constData(),
                           Database::sqlDialect(), nullptr, nullptr, nullptr, nullptr);
    if (status.failed())
        throw StatementError(status.get(), sql);
}

// Same as the destructor's cleanup but without closing cursors, and it never throws.
void Transaction::dropAfterDetach()
{
    if (!m_handle)
        return;
    Status status;
    m_handle->rollback(status.get());
    if (status.failed())
        m_handle->release();
    m_handle = nullptr;
}

TransactionGuard::TransactionGuard(Transaction &tr) : m_tr(tr)
{
    m_tr.ensureStarted();
}

TransactionGuard::~TransactionGuard()
{
    if (!m_done && m_tr.isActive()) {
        try {
            m_tr.rollback();
        } catch (const Error &) {
            // nothing more to do: the work is gone either way
        }
    }
}

// m_done is set only after a successful commit, so a failed commit leaves the guard armed and its
// destructor rolls back.
void TransactionGuard::commit()
{
    m_tr.commit();
    m_done = true;
}

void TransactionGuard::commitRetaining()
{
    m_tr.commitRetaining();
}

// m_done is set first, so a rollback that throws is not tried again by the destructor.
void TransactionGuard::rollback()
{
    m_done = true;
    m_tr.rollback();
}

} // namespace fb
