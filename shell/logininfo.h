#pragma once
// The logged-in user record, owned by the main window for the program's life.

#include <QString>
#include <QtGlobal>

namespace fb
{
class StoredProc;
}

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

    // Runs the procedure LOGIN (IBSP_LOGIN) with the name and the password and
    // fills the record from its outputs when LOGED = 1. Returns Logged. A failed
    // login keeps every other field; database errors propagate (fb::Error).
    bool Login(fb::StoredProc &IBSP_LOGIN, const QString &User, const QString &Password);
    // Not logged in, names empty; the ids and the other fields stay.
    void Clear();
};
