/*
 * Builds the fixed user-facing messages; ServerRefusal keeps the server's own text apart from the
 * prefixed message.
 */
#include "protocol/errors.h"

ConnectionClosedError::ConnectionClosedError() : SocketError(QStringLiteral("Spojení bylo přerušeno."))
{
}

// The limit appears in milliseconds: 600000 reads "(600000 ms)".
ReadTimeoutError::ReadTimeoutError(int timeoutMs)
    : SocketError(QStringLiteral("Vypršel časový limit čtení (%1 ms).").arg(timeoutMs))
{
}

QString ServerRefusal::Prefix()
{
    return QStringLiteral("Došlo k chybě!\r");
}

ServerRefusal::ServerRefusal(const QString &serverText)
    : ProtocolError(Prefix() + serverText), serverText_(serverText)
{
}

ConnectFailed::ConnectFailed(const QString &socketText)
    : ProtocolError(QStringLiteral("Nelze navázat spojení.\n\r") + socketText)
{
}
