#include "tests/widgets/guidb.h"

#include "fb/statement.h"

#include <QFile>

namespace guitest {

namespace {

// The tables of the accounts and the synchronisation bookkeeping as the
// windows read them.
const char *const SchemaSql[] = {
    "create generator GEN_USER_REMOTE_ID",
    "create generator GEN_USER_LOCAL_ID",
    "create table USER_REMOTE (ID integer not null primary key, LOGIN varchar(30), HESLO varchar(30),"
    " FIRST_AKT smallint default 0, OP smallint default 1, NAZEV varchar(100), MESTO varchar(50),"
    " ULICE varchar(50), PSC varchar(10), TEL1 varchar(30), EMAIL varchar(50), REMOTE_SERVER varchar(100),"
    " REMOTE_PORT integer, VYCHOZI smallint default 0, VIP_IN integer, VIP_OUT integer, VIP_CHANGE integer,"
    " VIP_FREE double precision, ONLINE_URL varchar(200))",
    "create table USER_LOCAL (ID integer not null primary key, LOGIN varchar(30) not null, HESLO varchar(100),"
    " REMOTE_USER_ID integer not null references USER_REMOTE(ID), JMENO varchar(50),"
    " PROCENTO numeric(9,2) default 0, MIN_EXPIR integer default 90, NEEVIDOVAT smallint default 0)",
    "create unique index USER_LOCAL_LOGIN on USER_LOCAL(LOGIN)",
    "create table AKTUALIZACE (ID_CIS_AKT integer not null, ID_UR integer not null, DATUM_LOCAL timestamp,"
    " DATUM_REMOTE timestamp)",
    "create exception E_DEFAULT_USER 'Nelze smazat vychoziho uzivatele!'",
    "create trigger USER_REMOTE_BD for USER_REMOTE before delete as begin"
    " if (old.VYCHOZI = 1) then exception E_DEFAULT_USER; end",
    "create trigger USER_LOCAL_BD for USER_LOCAL before delete as begin"
    " if (old.ID = 1) then exception E_DEFAULT_USER; end",
    // A stand-in for the real salted hash: enough to see that the plain text is not kept.
    "create trigger USER_LOCAL_BIU for USER_LOCAL before insert or update as begin"
    " if (new.HESLO is not null and (inserting or new.HESLO is distinct from old.HESLO)) then"
    " new.HESLO = 'hash$' || reverse(new.HESLO); end",
    "create procedure GET_DATUMY (RU_ID integer) returns (TEXT varchar(40), DATUM timestamp) as begin"
    " for select case ID_CIS_AKT when 1 then 'Katalog' when 2 then 'Ceny' else 'Jine' end, DATUM_LOCAL"
    " from AKTUALIZACE where ID_UR = :RU_ID order by ID_CIS_AKT into :TEXT, :DATUM do suspend; end",
    "insert into USER_REMOTE (ID, LOGIN, HESLO, REMOTE_SERVER, REMOTE_PORT, VYCHOZI, ONLINE_URL)"
    " values (1, 'default', 'secret', 'orders.example', 7000, 1, 'http://portal.example/')",
    "insert into USER_LOCAL (ID, LOGIN, HESLO, REMOTE_USER_ID, JMENO) values (1, 'admin', 'admin', 1, 'Admin')",
    "set generator GEN_USER_REMOTE_ID to 1",
    "set generator GEN_USER_LOCAL_ID to 1",
};

} // namespace

TestDb::TestDb(testsupport::DbMode m, const QString &file) : mode(m)
{
    name = testsupport::DbName(mode, testsupport::ScratchFile(file));
    db.create(name, testsupport::Credentials(mode));
    fb::Transaction tr(db);
    for (const char *sql : SchemaSql) {
        tr.executeImmediate(QString::fromUtf8(sql));
        tr.commit();
    }
}

TestDb::~TestDb() = default;

void TestDb::exec(const QStringList &sql)
{
    // One transaction per statement: a table made by one is there for the next.
    for (const QString &s : sql) {
        fb::Transaction tr(db);
        fb::TransactionGuard guard(tr);
        {
            fb::Statement st(tr, s);
            st.execute();
        }
        guard.commit();
    }
}

QVariant TestDb::scalar(const QString &sql)
{
    fb::Transaction tr(db);
    fb::TransactionGuard guard(tr);
    fb::Statement st(tr, sql);
    st.execute();
    QVariant v;
    if (st.fetch())
        v = st.value(0);
    st.close();
    guard.commit();
    return v;
}

} // namespace guitest
