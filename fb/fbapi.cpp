#include "fb/fbapi.h"

#include "fb/win1250.h"

#include <QDir>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <ibase.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fb::detail
{

namespace
{

// The embedded engine keeps its lock files in /tmp/firebird, a folder the
// server's installation gives to its own user and group only. Someone else
// running the program gets a private lock folder instead, so that opening a
// database file directly works for every user. (An explicit FIREBIRD_LOCK is
// left alone; the engine opens database files exclusively, so separate lock
// folders cannot let two processes share one file.)
void chooseLockFolder()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QByteArray shared = QByteArrayLiteral("/tmp/firebird");
    if (::access(shared.constData(), F_OK) != 0 || ::access(shared.constData(), R_OK | W_OK | X_OK) == 0)
        return; // the engine creates it, or we may use it
    const QByteArray own =
        QDir::tempPath().toLocal8Bit() + "/firebird-" + QByteArray::number(uint(::getuid()));
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat st {
    };
    if (::lstat(own.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return; // not ours: keep the default rather than trust it
    qputenv("FIREBIRD_LOCK", own);
}

} // namespace

Firebird::IMaster *Master()
{
    static Firebird::IMaster *master = [] {
        chooseLockFolder();
        return Firebird::fb_get_master_interface();
    }();
    return master;
}

Firebird::IUtil *Util()
{
    static Firebird::IUtil *util = Master()->getUtilInterface();
    return util;
}

Status::Status() : m_raw(Master()->getStatus()), m_wrapper(m_raw)
{
}

Status::~Status()
{
    m_raw->dispose();
}

void Status::raise(const QString &context)
{
    Error e = MakeError(m_raw, context);
    m_wrapper.init();
    throw e;
}

Error Status::error(const QString &context) const
{
    return MakeError(m_raw, context);
}

QString DecodeClientText(const char *data, qsizetype size)
{
    if (size < 0)
        size = qsizetype(std::strlen(data));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(data, size));
    if (!utf8.hasError())
        return text;
    return FromWin1250(data, size);
}

Error MakeError(Firebird::IStatus *status, const QString &context)
{
    const ISC_STATUS *vector = status->getErrors();
    QVector<long> codes;
    for (const ISC_STATUS *p = vector; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        switch (kind) {
        case isc_arg_gds:
            codes << long(*p++);
            break;
        case isc_arg_cstring:
            p += 2;
            break;
        default:
            ++p; // string, number, interpreted, sql state, warning ...
            break;
        }
    }
    char buffer[4096] = {};
    Util()->formatStatus(buffer, sizeof buffer - 1, status);
    buffer[sizeof buffer - 1] = 0;
    QString text = DecodeClientText(buffer).trimmed();
    const int sqlCode = int(isc_sqlcode(vector));
    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, vector);
    if (!context.isEmpty())
        text = context + QLatin1Char('\n') + text;
    return Error(text, sqlCode, codes, QString::fromLatin1(state));
}

Error StatementError(Firebird::IStatus *status, const QString &sql)
{
    const Error e = MakeError(status);
    return Error(e.message(), e.sqlCode(), e.gdsCodes(), e.sqlState(), sql);
}

} // namespace fb::detail
