#pragma once
// The accounts window's datasets: the remote accounts (USER_REMOTE) and the
// local users of the selected account (USER_LOCAL, parameter :ID_REMOTE).

#include "store/datasetsql.h"

namespace store
{

DatasetSql remoteAccountsDataset();
DatasetSql localUsersDataset();

} // namespace store
