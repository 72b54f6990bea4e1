#include "shell/schema.h"

#include "fb/database.h"
#include "fb/transaction.h"
#include "widgets/messages.h"

bool UpgradeDatabaseWithQuestions(fb::Database &IBDB, fb::Transaction &IBTrDef, QWidget *parent)
{
    Q_UNUSED(IBTrDef);
    Q_UNUSED(parent);
    return IBDB.isConnected();
}
