/*
 * Runs the login procedure and the account reads a session starts with, each as its own guarded
 * unit on the given store::Transaction and committed at its end. TLoginUserInfo::Login fills the
 * user record from the outputs of LOGIN. The store functions read the default account, an
 * account's FIRST_AKT flag and an account's connection data, and loginStatements lists the
 * statement texts by name.
 */
#include "store/login.h"

#include "fb/statement.h"
#include "fb/storedproc.h"
#include "fb/transaction.h"
#include "store/statements.h"
#include "store/transaction.h"

bool TLoginUserInfo::Login(store::Transaction &tr, const QString &User, const QString &Password)
{
    fb::StoredProc IBSP_LOGIN(tr.native(), QStringLiteral("LOGIN"));
    // commit is reached only if every step before it succeeds; an exception from execute or a
    // field read leaves the guard uncommitted.
    fb::TransactionGuard guard(tr.native());
    IBSP_LOGIN.param("LOGIN").setText(User);
    IBSP_LOGIN.param("HESLO").setText(Password);
    IBSP_LOGIN.execute();
    // Only LOGED = 1 counts as a login. The other fields are assigned only then, so a failed
    // attempt keeps the previous user's ids and values.
    Logged = IBSP_LOGIN.field("LOGED").toInt() == 1;
    if (Logged) {
        RU_ID = IBSP_LOGIN.field("RU_ID").toInt();
        LU_ID = IBSP_LOGIN.field("LU_ID").toInt();
        LU_JMENO = IBSP_LOGIN.field("LU_JMENO").toString();
        RU_JMENO = IBSP_LOGIN.field("RU_JMENO").toString();
        PROCENTO = IBSP_LOGIN.field("PROCENTO").toDouble();
        OP = static_cast<quint8>(IBSP_LOGIN.field("OP").toInt());
        MIN_EXPIR = IBSP_LOGIN.field("MIN_EXPIR").toInt();
        NEEVIDOVAT = IBSP_LOGIN.field("NEEVIDOVAT").toInt() == 1;
    }
    // The password does not stay in the parameter buffer longer than needed.
    IBSP_LOGIN.param("HESLO").setNull();
    guard.commit();
    return Logged;
}

void TLoginUserInfo::Clear()
{
    Logged = false;
    LU_JMENO.clear();
    RU_JMENO.clear();
}

namespace store
{
namespace
{
const QString kDefaultAccount = QStringLiteral("SELECT * from user_remote where vychozi=1");
const QString kAccountById = QStringLiteral("SELECT * from user_remote where id=:id");
// Aliases id and login to kdo and popis, the key and text names the lookup expects.
const QString kLocalUserLookup = QStringLiteral("select id kdo,login popis from user_local order by login");
} // namespace

QList<NamedSql> loginStatements()
{
    return {{"default account", {kDefaultAccount}},
            {"logged account", {kAccountById}},
            {"user list", {kLocalUserLookup}},
            {"login", {QStringLiteral("execute procedure LOGIN :LOGIN, :HESLO")}}};
}

DefaultAccount readDefaultAccount(Transaction &tr)
{
    fb::TransactionGuard guard(tr.native());
    fb::Statement q(tr.native(), kDefaultAccount);
    q.execute();
    DefaultAccount out;
    // Only the first row is read. With no default account, id stays 0 and firstAktDone stays
    // false.
    if (q.fetch()) {
        out.firstAktDone = q.field("FIRST_AKT").toInt() != 0;
        out.id = q.field("ID").toInt();
    }
    q.close();
    guard.commit();
    return out;
}

bool accountFirstAktDone(Transaction &tr, int ruId)
{
    fb::TransactionGuard guard(tr.native());
    fb::Statement q(tr.native(), kAccountById);
    q.param("id").setInt(ruId);
    q.execute();
    // An id with no row reads as false, the same as FIRST_AKT = 0.
    const bool done = q.fetch() && q.field("FIRST_AKT").toInt() != 0;
    q.close();
    guard.commit();
    return done;
}

RemoteAccountLogin readRemoteAccountLogin(Transaction &tr, int ruId)
{
    fb::TransactionGuard guard(tr.native());
    fb::StoredProc sp(tr.native(), QStringLiteral("USER_REMOTE_S_LH"));
    sp.param("ID").setInt(ruId);
    sp.execute();
    RemoteAccountLogin out;
    // found is false only when LOGIN and REMOTE_SERVER are both NULL; a NULL REMOTE_PORT becomes
    // 0.
    out.found = !(sp.field("LOGIN").isNull() && sp.field("REMOTE_SERVER").isNull());
    out.login = sp.field("LOGIN").toString();
    out.heslo = sp.field("HESLO").toString();
    out.server = sp.field("REMOTE_SERVER").toString();
    out.port = sp.field("REMOTE_PORT").isNull() ? 0 : sp.field("REMOTE_PORT").toInt();
    out.onlineUrl = sp.field("ONLINE_URL").toString();
    guard.commit();
    return out;
}

QString localUserLookupSql()
{
    return kLocalUserLookup;
}

} // namespace store
