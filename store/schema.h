#pragma once
// The schema of an opened database brought to the program's version, in a
// transaction of its own.

#include "db/upgrade.h"

namespace store
{

db::UpgradeReport upgradeDatabase(fb::Database &db, db::UpgradeFeedback &feedback);

} // namespace store
