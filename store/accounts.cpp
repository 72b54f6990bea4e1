#include "store/accounts.h"

#include "store/statements.h"

namespace store
{

DatasetSql remoteAccountsDataset()
{
    DatasetSql d;
    d.select = QStringList{QStringLiteral("select * from USER_REMOTE"), QStringLiteral("order by login")};
    d.keyField = QStringLiteral("ID");
    d.generator = QStringLiteral("GEN_USER_REMOTE_ID");
    d.insertSql =
        QStringLiteral("insert into USER_REMOTE (HESLO, ID, LOGIN, ONLINE_URL, REMOTE_PORT, REMOTE_SERVER)\n"
                       "values (:HESLO, :ID, :LOGIN, :ONLINE_URL, :REMOTE_PORT, :REMOTE_SERVER)");
    d.updateSql = QStringLiteral(
        "update USER_REMOTE set HESLO = :HESLO, ID = :ID, LOGIN = :LOGIN, ONLINE_URL = :ONLINE_URL,\n"
        "REMOTE_PORT = :REMOTE_PORT, REMOTE_SERVER = :REMOTE_SERVER where ID = :OLD_ID");
    d.deleteSql = QStringLiteral("delete from USER_REMOTE where ID = :OLD_ID");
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
    out << NamedSql{"accounts", remote.select} << NamedSql{"account insert", {remote.insertSql}}
        << NamedSql{"account update", {remote.updateSql}} << NamedSql{"account delete", {remote.deleteSql}}
        << NamedSql{"account refresh", {remote.refreshSql}} << NamedSql{"local users", local.select}
        << NamedSql{"local user insert", {local.insertSql}}
        << NamedSql{"local user update", {local.updateSql}}
        << NamedSql{"local user delete", {local.deleteSql}}
        << NamedSql{"local user refresh", {local.refreshSql}}
        << NamedSql{"generators",
                    {QStringLiteral("select gen_id(%1, 0), gen_id(%2, 0) from rdb$database")
                         .arg(remote.generator, local.generator)}};
    return out;
}

} // namespace store
