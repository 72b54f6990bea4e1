/*
 * Gives the accounts window its two table datasets, plus three count checks that it runs before
 * storing or deleting a row. Each dataset is a DatasetSql holding the select lines, key field,
 * generator and the insert, update, delete and refresh statements. countOf runs a one-row count
 * under a TransactionGuard and commits it, and the three checks only differ in their statement and
 * parameters. accountStatements lists every statement here under a name, built from the same
 * dataset functions and constants, so the listed text is the text that runs.
 */
#include "store/accounts.h"

#include "fb/statement.h"
#include "fb/transaction.h"
#include "store/statements.h"
#include "store/transaction.h"

namespace store
{
namespace
{
const QString kLocalUsersOf = QStringLiteral("select count(*) from USER_LOCAL where REMOTE_USER_ID = :ru_id");
// Excluding the row's own ID lets a row that is being edited keep its login without counting as
// taken.
const QString kLoginTaken =
    QStringLiteral("select count(*) from USER_LOCAL where LOGIN = :login and ID <> :lu_id");
// A null HESLO and an empty one both count as no password.
const QString kWithoutPassword =
    QStringLiteral("select count(*) from USER_LOCAL where ID = :lu_id and (HESLO is null or HESLO = '')");

// The count of a one-row count query with the named integer and text parameters.
int countOf(Transaction &tr, const QString &sql, const QList<QPair<const char *, QVariant>> &params)
{
    // The commit at the end is only reached when every step succeeds; an exception leaves before
    // it.
    fb::TransactionGuard guard(tr.native());
    fb::Statement q(tr.native(), sql);
    for (const auto &p : params)
        q.param(p.first).setValue(p.second);
    q.execute();
    // When no row comes back, the count is 0.
    const int n = q.fetch() ? q.field(0).toInt() : 0;
    q.close();
    guard.commit();
    return n;
}
} // namespace

int countLocalUsers(Transaction &tr, int ruId)
{
    return countOf(tr, kLocalUsersOf, {{"ru_id", ruId}});
}

bool localLoginTaken(Transaction &tr, const QString &login, int exceptId)
{
    return countOf(tr, kLoginTaken, {{"login", login}, {"lu_id", exceptId}}) > 0;
}

bool localUserWithoutPassword(Transaction &tr, int luId)
{
    return countOf(tr, kWithoutPassword, {{"lu_id", luId}}) > 0;
}

DatasetSql remoteAccountsDataset()
{
    DatasetSql d;
    // The select is kept as separate lines.
    d.select = QStringList{QStringLiteral("select * from USER_REMOTE"), QStringLiteral("order by login")};
    d.keyField = QStringLiteral("ID");
    d.generator = QStringLiteral("GEN_USER_REMOTE_ID");
    d.insertSql =
        QStringLiteral("insert into USER_REMOTE (HESLO, ID, LOGIN, ONLINE_URL, REMOTE_PORT, REMOTE_SERVER)\n"
                       "values (:HESLO, :ID, :LOGIN, :ONLINE_URL, :REMOTE_PORT, :REMOTE_SERVER)");
    // The row is found by :OLD_ID while ID is written from :ID, so an update can change the key
    // itself.
    d.updateSql = QStringLiteral(
        "update USER_REMOTE set HESLO = :HESLO, ID = :ID, LOGIN = :LOGIN, ONLINE_URL = :ONLINE_URL,\n"
        "REMOTE_PORT = :REMOTE_PORT, REMOTE_SERVER = :REMOTE_SERVER where ID = :OLD_ID");
    d.deleteSql = QStringLiteral("delete from USER_REMOTE where ID = :OLD_ID");
    // After a store, the row is read back by its current ID with the columns named one by one.
    d.refreshSql = QStringLiteral(
        "select ID, LOGIN, HESLO, FIRST_AKT, OP, NAZEV, MESTO, ULICE, PSC, TEL1, EMAIL,\n"
        "REMOTE_SERVER, REMOTE_PORT, VYCHOZI, VIP_IN, VIP_OUT, VIP_CHANGE, VIP_FREE, ONLINE_URL\n"
        "from USER_REMOTE where ID = :ID");
    return d;
}

DatasetSql localUsersDataset()
{
    DatasetSql d;
    d.select =
        QStringList{QStringLiteral("select * from USER_LOCAL"),
                    QStringLiteral("where REMOTE_USER_ID = :ID_REMOTE"), QStringLiteral("order by login")};
    d.keyField = QStringLiteral("ID");
    d.generator = QStringLiteral("GEN_USER_LOCAL_ID");
    // HESLO is written as typed (the trigger replaces it by its hash); without
    // a typed password the column keeps its value.
    d.insertSql = QStringLiteral(
        "insert into USER_LOCAL (ID, LOGIN, HESLO, REMOTE_USER_ID, JMENO, PROCENTO, MIN_EXPIR, NEEVIDOVAT)\n"
        "values (:ID, :LOGIN, :HESLO, :REMOTE_USER_ID, :JMENO, :PROCENTO, :MIN_EXPIR, :NEEVIDOVAT)");
    // When :HESLO is null, coalesce keeps the stored hash and the trigger's value is not
    // overwritten.
    d.updateSql =
        QStringLiteral("update USER_LOCAL set ID = :ID, LOGIN = :LOGIN, HESLO = coalesce(:HESLO, HESLO),\n"
                       "REMOTE_USER_ID = :REMOTE_USER_ID, JMENO = :JMENO, PROCENTO = :PROCENTO,\n"
                       "MIN_EXPIR = :MIN_EXPIR, NEEVIDOVAT = :NEEVIDOVAT where ID = :OLD_ID");
    d.deleteSql = QStringLiteral("delete from USER_LOCAL where ID = :OLD_ID");
    d.refreshSql =
        QStringLiteral("select ID, LOGIN, HESLO, REMOTE_USER_ID, JMENO, PROCENTO, MIN_EXPIR, NEEVIDOVAT\n"
                       "from USER_LOCAL where ID = :ID");
    return d;
}

QList<NamedSql> accountStatements()
{
    QList<NamedSql> out;
    const DatasetSql remote = remoteAccountsDataset();
    const DatasetSql local = localUsersDataset();
    // Multi-line selects are listed as they stand; the single-string statements are wrapped into
    // one-line lists.
    out << NamedSql{"accounts", remote.select} << NamedSql{"account insert", {remote.insertSql}}
        << NamedSql{"account update", {remote.updateSql}} << NamedSql{"account delete", {remote.deleteSql}}
        << NamedSql{"account refresh", {remote.refreshSql}} << NamedSql{"local users", local.select}
        << NamedSql{"local user insert", {local.insertSql}}
        << NamedSql{"local user update", {local.updateSql}}
        << NamedSql{"local user delete", {local.deleteSql}}
        << NamedSql{"local user refresh", {local.refreshSql}}
        << NamedSql{"local users of an account", {kLocalUsersOf}}
        << NamedSql{"local login taken", {kLoginTaken}}
        << NamedSql{"local user without password", {kWithoutPassword}}
        << NamedSql{"generators",
                    {QStringLiteral("select gen_id(%1, 0), gen_id(%2, 0) from rdb$database")
                         .arg(remote.generator, local.generator)}};
    return out;
}

} // namespace store
