#pragma once
// Questions about the shop's orders that the main window asks: unfinished
// orders of an account, orders already numbered by the supplier, the orders to
// send; and the statements of the send and confirmation handlers.

#include <QList>
#include <QString>
#include <QStringList>

namespace store
{
class Transaction;

// Unfinished orders (DOKONCENO = 0) of the remote account.
int countUnfinishedOrders(Transaction &tr, int ruId);
// Unfinished orders of the account that the supplier has numbered (EL_N > 0).
int countOrdersAtSupplier(Transaction &tr, int ruId);
// The keys of the unfinished orders of the remote account, in the database's
// order: the orders a session logged in as that account may send.
QList<int> unfinishedOrderIds(Transaction &tr, int ruId);

// Sending and confirming an order (the order's key in each):
QString orderReadSql(int orderId);              // the order row
QString orderLinesToSendSql(int orderId);       // its items as the supplier gets them
QStringList orderCancellationsSql(int orderId); // batch rows marked for cancellation (ID)
QString orderPostDeleteSql(int orderId);        // before a reply's batches are stored
QString orderDeletedAtSupplierSql(int orderId); // the supplier no longer knows the order

// The order overview's delete: OBJEDNAVKA_D (lines, batches and send records
// go with the head) run in tr, which the caller commits or rolls back
// (retaining, so that its lists keep their cursors). Starts tr when needed.
void deleteOrder(Transaction &tr, int orderId);
// The substitute dialog: USE_NAHR for the order line with the substitute
// goods, committed; a failure rolls tr back and is thrown (fb::Error).
void useSubstitute(Transaction &tr, int orderItemId, int substituteCode);

} // namespace store
