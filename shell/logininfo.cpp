/*
 * Fills the logged-in user record from the LOGIN stored procedure and clears it on logout. Login
 * writes the name and password parameters, executes the procedure inside a transaction guard,
 * copies the outputs only when LOGED is 1, and clears the password parameter before committing.
 */
#include "shell/logininfo.h"

#include "fb/storedproc.h"
#include "fb/transaction.h"

bool TLoginUserInfo::Login(fb::StoredProc &IBSP_LOGIN, const QString &User, const QString &Password)
{
    // The guard covers the procedure's own transaction. commit is reached only if no step before
    // it throws.
    fb::TransactionGuard guard(IBSP_LOGIN.transaction());
    IBSP_LOGIN.param("LOGIN").setText(User);
    IBSP_LOGIN.param("HESLO").setText(Password);
    IBSP_LOGIN.execute();
    Logged = IBSP_LOGIN.field("LOGED").toInt() == 1;
    // The fields are copied only on success, so after a failed attempt they keep the values of the
    // earlier login or of the default account.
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

// Resets only the login flag and the two names. RU_ID and the other fields keep their values,
// which later queries keyed on RU_ID still use.
void TLoginUserInfo::Clear()
{
    Logged = false;
    LU_JMENO.clear();
    RU_JMENO.clear();
}
