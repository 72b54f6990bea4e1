#pragma once
// What the order editor changes in an order: each call runs one stored
// procedure in the editor's procedure transaction and commits it; a failure
// rolls that transaction back and is thrown (fb::Error with the database's
// text).

#include <QDateTime>
#include <QString>

namespace store
{
class Transaction;

// OBJEDNAVKA_I: a new order of the account (note null); its key.
int createOrder(Transaction &tr, int ruId, bool neevidovat);
// OBJ_ZBO_IU: the goods into the order with the quantity.
void addOrderItem(Transaction &tr, int kodZbo, int pocet, int orderId);
// OBJ_ZBO_REPLY_ZRUS: the item's batches with this batch, expiry (null:
// invalid) and backorder flag marked for cancellation.
void cancelOrderBatch(Transaction &tr, const QString &sarze, const QDateTime &expirace, int dluh,
                      int objZboId);
// TEST_OBJEDNAVAT: whether the order holds anything the supplier has not yet received.
bool orderHasChangesToSend(Transaction &tr, int orderId);
// ZRUS_CELOU_OBJEDNAVKU: true when the order was deleted.
bool cancelWholeOrder(Transaction &tr, int orderId);
// MOVE_DLUHY_TO_NEW_OBJ: the undelivered rest of a finished order into an
// order in preparation.
void moveBackordersToNewOrder(Transaction &tr, int orderId);

} // namespace store
