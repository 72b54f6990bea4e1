/*
 * Sets a local user's password through bound parameters, and reads a first password from a file.
 */
#include "db/localusers.h"

#include "fb/statement.h"
#include "fb/transaction.h"

#include <QFile>

bool db::SetLocalUserPassword(fb::Transaction &tr, int userId, const QString &password)
{
    fb::Statement exists(tr, QStringLiteral("select id from user_local where id = :id"));
    exists.param("id").setInt(userId);
    exists.execute();
    const bool found = exists.fetch();
    exists.close();
    // An unknown id gives false. For a known id, an empty password returns here with nothing
    // written.
    if (!found)
        return false;
    if (password.isEmpty())
        return true;
    fb::Statement upd(tr, QStringLiteral("update user_local set heslo = :heslo where id = :id"));
    upd.param("heslo").setText(password);
    upd.param("id").setInt(userId);
    upd.execute();
    return true;
}

QString db::ReadFirstPassword(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 4096 bytes of the first line and strips every trailing \n and \r, so CRLF
    // endings work too.
    QByteArray line = f.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}
