#pragma once
// The accounts window's datasets: the remote accounts (USER_REMOTE) and the
// local users of the selected account (USER_LOCAL, parameter :ID_REMOTE).

#include "store/datasetsql.h"

namespace store
{

class Transaction;

DatasetSql remoteAccountsDataset();
DatasetSql localUsersDataset();

// What the accounts window checks before it stores or deletes a row (each in
// tr, committed at the end; give a transaction that no dataset reads through):
// the local users of a remote account;
int countLocalUsers(Transaction &tr, int ruId);
// whether another local user than exceptId has the login (compared as the
// unique key compares it);
bool localLoginTaken(Transaction &tr, const QString &login, int exceptId);
// whether the local user has no password (so he can never log in).
bool localUserWithoutPassword(Transaction &tr, int luId);

} // namespace store
