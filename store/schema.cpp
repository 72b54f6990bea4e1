#include "store/schema.h"

#include "fb/transaction.h"

namespace store
{

// Gives db::UpgradeDatabase a new transaction on db with default parameters; the transaction lives
// only for this call.
db::UpgradeReport upgradeDatabase(fb::Database &db, db::UpgradeFeedback &feedback)
{
    fb::Transaction tr(db);
    return db::UpgradeDatabase(db, tr, feedback);
}

} // namespace store
