#pragma once
// Local users' passwords.
//
// USER_LOCAL.HESLO holds only a salted Argon2id hash, formed by the database
// itself (triggers USER_LOCAL_BI/BU calling the UDR function ORB_PWD_HASH):
// whoever writes a plain password into the column - the accounts window's
// insert or update, or SetLocalUserPassword below - gets it hashed before it
// is stored. Writing an empty text or NULL on update keeps the stored hash;
// writing the stored hash back unchanged keeps it too. The procedure LOGIN
// checks an offered password against the hash (ORB_PWD_VERIFY).

#include <QString>

namespace fb
{
class Transaction;
} // namespace fb

namespace db
{

// Sets the password of local user id (bound parameter; the database hashes
// it). An empty password changes nothing. Returns false when there is no such
// user. Runs in tr; the caller commits.
bool SetLocalUserPassword(fb::Transaction &tr, int userId, const QString &password);

// Reads a first password from a file: its first line, without the line end.
// Empty when the file cannot be read.
QString ReadFirstPassword(const QString &path);

} // namespace db
