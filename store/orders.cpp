/*
 * Runs the main window's order questions as counts and key lists bound to the account's :ru_id,
 * and builds the send and confirmation statement texts with the order key formatted in as a
 * number. countFor and unfinishedOrderIds each work under a guard on the caller's transaction,
 * which starts it unless it is active and commits it once the rows are read. deleteOrder starts tr
 * only when needed and leaves the commit to the caller. orderStatements lists the same constants
 * and builders, with key 1, for the statement test.
 */
#include "store/orders.h"

#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "store/statements.h"
#include "store/transaction.h"

namespace store
{
namespace
{
const QString kUnfinished =
    QStringLiteral("select count(*) pocet from objednavka where dokonceno=0 and user_remote_id=:ru_id ");
const QString kAtSupplier = QStringLiteral(
    "select count(*) pocet from objednavka where dokonceno=0 and el_n>0 and user_remote_id=:ru_id ");
const QString kToSend =
    QStringLiteral("select id from objednavka where dokonceno=0 and user_remote_id=:ru_id");

// The guard commits only after the row is read; a throw from prepare, bind or fetch leaves the
// guard to roll tr back.
int countFor(Transaction &tr, const QString &sql, int ruId)
{
    fb::TransactionGuard guard(tr.native());
    fb::Statement q(tr.native(), sql);
    q.param("ru_id").setInt(ruId);
    q.execute();
    // A count(*) select returns one row; 0 is the value when no row is fetched.
    const int pocet = q.fetch() ? q.field("POCET").toInt() : 0;
    q.close();
    guard.commit();
    return pocet;
}
} // namespace

QList<NamedSql> orderStatements()
{
    // The builders get key 1 only so that their texts can be prepared; orderCancellationsSql
    // already returns a line list, so it takes no braces.
    return {{"unfinished orders", {kUnfinished}},
            {"orders at supplier", {kAtSupplier}},
            {"orders to send", {kToSend}},
            {"order read", {orderReadSql(1)}},
            {"order lines to send", {orderLinesToSendSql(1)}},
            {"order cancellations", orderCancellationsSql(1)},
            {"post delete", {orderPostDeleteSql(1)}},
            {"deleted at supplier", {orderDeletedAtSupplierSql(1)}}};
}

QString orderReadSql(int orderId)
{
    return QStringLiteral("Select * from objednavka where id=%1").arg(orderId);
}

QString orderLinesToSendSql(int orderId)
{
    return QStringLiteral("Select * from obj_zbo_s_1(%1)").arg(orderId);
}

QStringList orderCancellationsSql(int orderId)
{
    // The two lines form one statement only when they are joined with a separator, because the
    // first ends at the alias "oz" and the second starts with "on".
    return {QStringLiteral("Select ozr.id from obj_zbo_reply ozr join obj_zbo oz"),
            QStringLiteral("on oz.id=ozr.obj_zbo_id and oz.obj_id=%1 and ozr.zrusit=1").arg(orderId)};
}

QString orderPostDeleteSql(int orderId)
{
    return QStringLiteral("execute procedure OBJ_ZBO_POST_DELETE(%1)").arg(orderId);
}

QString orderDeletedAtSupplierSql(int orderId)
{
    return QStringLiteral("execute procedure UPDATE_DELETED_OBJ(%1)").arg(orderId);
}

int countUnfinishedOrders(Transaction &tr, int ruId)
{
    return countFor(tr, kUnfinished, ruId);
}

int countOrdersAtSupplier(Transaction &tr, int ruId)
{
    return countFor(tr, kAtSupplier, ruId);
}

QList<int> unfinishedOrderIds(Transaction &tr, int ruId)
{
    fb::TransactionGuard guard(tr.native());
    fb::Statement q(tr.native(), kToSend);
    q.param("ru_id").setInt(ruId);
    q.execute();
    QList<int> ids;
    while (q.fetch())
        ids << q.field("ID").toInt();
    q.close();
    guard.commit();
    return ids;
}

void deleteOrder(Transaction &tr, int orderId)
{
    // No guard here: a failure of OBJEDNAVKA_D leaves tr's work for the caller to roll back, and
    // nothing is committed.
    if (!tr.isActive())
        tr.start();
    fb::StoredProc sp(tr.native(), QStringLiteral("OBJEDNAVKA_D"));
    sp.param("ID").setInt(orderId);
    sp.execute();
}

void useSubstitute(Transaction &tr, int orderItemId, int substituteCode)
{
    // The commit is reached only when USE_NAHR succeeds; otherwise the guard rolls back as it
    // leaves the scope.
    fb::TransactionGuard guard(tr.native());
    fb::StoredProc sp(tr.native(), QStringLiteral("USE_NAHR"));
    sp.param("ID_OBJ_ZBO").setInt(orderItemId);
    sp.param("KOD_ZBO_NAHR").setInt(substituteCode);
    sp.execute();
    guard.commit();
}

} // namespace store
