/*
 * Runs each order-editing stored procedure under its own fb::TransactionGuard on the caller's
 * native transaction. Each function sets the parameters, executes, and reads any output field
 * before the guard commits, so a throw from any of these steps comes before the commit.
 */
#include "store/orderediting.h"

#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "store/transaction.h"

namespace store
{

// The new key is read from the ID output before the commit.
int createOrder(Transaction &tr, int ruId, bool neevidovat)
{
    fb::TransactionGuard guard(tr.native());
    fb::StoredProc sp(tr.native(), QStringLiteral("OBJEDNAVKA_I"));
    sp.param("POZN").setNull();
    sp.param("USER_REMOTE_ID").setInt(ruId);
    sp.param("NEEVIDOVAT").setInt(neevidovat ? 1 : 0);
    sp.execute();
    const int id = sp.field("ID").toInt();
    guard.commit();
    return id;
}

void addOrderItem(Transaction &tr, int kodZbo, int pocet, int orderId)
{
    fb::TransactionGuard guard(tr.native());
    fb::StoredProc sp(tr.native(), QStringLiteral("OBJ_ZBO_IU"));
    sp.param("KOD_ZBO").setInt(kodZbo);
    sp.param("POCET").setInt(pocet);
    sp.param("OBJ_ID").setInt(orderId);
    sp.execute();
    guard.commit();
}

void cancelOrderBatch(Transaction &tr, const QString &sarze, const QDateTime &expirace, int dluh,
                      int objZboId)
{
    fb::TransactionGuard guard(tr.native());
    fb::StoredProc sp(tr.native(), QStringLiteral("OBJ_ZBO_REPLY_ZRUS"));
    // A null QString is sent as NULL, while an empty but non-null string is sent as text.
    if (sarze.isNull())
        sp.param("SARZE").setNull();
    else
        sp.param("SARZE").setText(sarze);
    // An invalid date is sent as NULL.
    if (expirace.isValid())
        sp.param("EXPIRACE").setDateTime(expirace);
    else
        sp.param("EXPIRACE").setNull();
    sp.param("DLUH").setInt(dluh);
    sp.param("OBJ_ZBO_ID").setInt(objZboId);
    sp.execute();
    guard.commit();
}

bool orderHasChangesToSend(Transaction &tr, int orderId)
{
    fb::TransactionGuard guard(tr.native());
    fb::StoredProc sp(tr.native(), QStringLiteral("TEST_OBJEDNAVAT"));
    sp.param("ID_OBJ").setInt(orderId);
    sp.execute();
    // Any non-zero JE_CO counts as true.
    const bool jeCo = sp.field("JE_CO").toInt() != 0;
    guard.commit();
    return jeCo;
}

bool cancelWholeOrder(Transaction &tr, int orderId)
{
    fb::TransactionGuard guard(tr.native());
    fb::StoredProc sp(tr.native(), QStringLiteral("ZRUS_CELOU_OBJEDNAVKU"));
    sp.param("ID_OBJ").setInt(orderId);
    sp.execute();
    // Only a DELETED value of exactly 1 counts as deleted.
    const bool deleted = sp.field("DELETED").toInt() == 1;
    guard.commit();
    return deleted;
}

void moveBackordersToNewOrder(Transaction &tr, int orderId)
{
    fb::TransactionGuard guard(tr.native());
    fb::StoredProc sp(tr.native(), QStringLiteral("MOVE_DLUHY_TO_NEW_OBJ"));
    sp.param("ID_OBJ").setInt(orderId);
    sp.execute();
    guard.commit();
}

} // namespace store
