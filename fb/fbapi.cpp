#include "fb/fbapi.h"

#include "fb/win1250.h"

#include <QStringDecoder>
#include <cstring>
#include <ibase.h>

namespace fb::detail {

Firebird::IMaster *Master()
{
    static Firebird::IMaster *master = Firebird::fb_get_master_interface();
    return master;
}

Firebird::IUtil *Util()
{
    static Firebird::IUtil *util = Master()->getUtilInterface();
    return util;
}

Status::Status() : m_raw(Master()->getStatus()), m_wrapper(m_raw) {}

Status::~Status() { m_raw->dispose(); }

void Status::raise(const QString &context)
{
    Error e = MakeError(m_raw, context);
    m_wrapper.init();
    throw e;
}

Error Status::error(const QString &context) const { return MakeError(m_raw, context); }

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
    QString text = sql.trimmed();
    if (text.size() > 2000)
        text = text.left(2000) + QStringLiteral(" ...");
    return Error(e.message() + QStringLiteral("\nStatement: ") + text, e.sqlCode(), e.gdsCodes(), e.sqlState());
}

} // namespace fb::detail
