#pragma once
// Login and the account a session works for: the procedure LOGIN, the default
// remote account and whether an account has had its mandatory user-data update.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace store
{
class Transaction;
}

// The logged-in user record (the outputs of LOGIN).
class TLoginUserInfo
{
public:
    bool Logged = false;
    qint32 RU_ID = 0; // remote account (USER_REMOTE.ID)
    qint32 LU_ID = 0; // local user (USER_LOCAL.ID)
    QString LU_JMENO;
    QString RU_JMENO;
    double PROCENTO = 0;
    quint8 OP = 0;
    qint32 MIN_EXPIR = 0;
    bool NEEVIDOVAT = false;

    // Runs the procedure LOGIN with the name and the password and fills the
    // record from its outputs when LOGED = 1. Returns Logged. A failed login
    // keeps every other field; database errors propagate (fb::Error).
    bool Login(store::Transaction &tr, const QString &User, const QString &Password);
    // Not logged in, names empty; the ids and the other fields stay.
    void Clear();
};

namespace store
{

// The default remote account (VYCHOZI = 1): its id (0 when there is none) and
// whether its user data have been fetched once (FIRST_AKT).
struct DefaultAccount {
    int id = 0;
    bool firstAktDone = false;
};
DefaultAccount readDefaultAccount(Transaction &tr);

// FIRST_AKT of the remote account: true once the user data have been fetched.
bool accountFirstAktDone(Transaction &tr, int ruId);

// The connection data of a remote account (USER_REMOTE_S_LH), read in tr and
// committed: found is false when no account has the id.
struct RemoteAccountLogin {
    bool found = false;
    QString login;
    QString heslo; // the stored password; the server session sends only its digest
    QString server;
    int port = 0;      // 0 when not set
    QString onlineUrl; // the web portal's base address; empty when the account has none
};
RemoteAccountLogin readRemoteAccountLogin(Transaction &tr, int ruId);

// The lookup list of local users (key "kdo", text "popis").
QString localUserLookupSql();

} // namespace store
