#pragma once
// Questions about the shop's orders that the main window asks: unfinished
// orders of an account, orders already numbered by the supplier, the orders to
// send.

#include <QList>

namespace store
{
class Transaction;

// Unfinished orders (DOKONCENO = 0) of the remote account.
int countUnfinishedOrders(Transaction &tr, int ruId);
// Unfinished orders of the account that the supplier has numbered (EL_N > 0).
int countOrdersAtSupplier(Transaction &tr, int ruId);
// The keys of every unfinished order, in the database's order.
QList<int> unfinishedOrderIds(Transaction &tr);

} // namespace store
