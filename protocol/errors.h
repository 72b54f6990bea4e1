#pragma once
// Errors of the server protocol, AppErrors whose message is the text that the
// program shows to the user.

#include "core/error.h"

#include <QString>

class ProtocolError : public AppError
{
public:
    using AppError::AppError;
};

// A socket-level failure: connect, read, write, time-out, peer closed while we
// read. The text is the socket library's.
class SocketError : public ProtocolError
{
public:
    using ProtocolError::ProtocolError;
};

// No data came for the read time-out. It is not a failure to connect: the
// session lets it propagate unchanged, and the connection stays open for the
// logout.
class ReadTimeoutError : public SocketError
{
public:
    explicit ReadTimeoutError(int timeoutMs);
};

// The peer closed the connection while a frame was being written:
// "Spojení bylo přerušeno."
class ConnectionClosedError : public SocketError
{
public:
    ConnectionClosedError();
};

// A frame, an archive or a document that cannot be read, or one over the bounds
// that keep a broken server from exhausting memory.
class FrameError : public ProtocolError
{
public:
    using ProtocolError::ProtocolError;
};

// The server refused something: "Došlo k chybě!\r" followed by its text.
class ServerRefusal : public ProtocolError
{
public:
    explicit ServerRefusal(const QString &serverText);
    static QString Prefix(); // "Došlo k chybě!\r"
    const QString &ServerText() const { return serverText_; }

private:
    QString serverText_;
};

// Opening the session failed at the socket level: "Nelze navázat spojení.\n\r" + text.
class ConnectFailed : public ProtocolError
{
public:
    explicit ConnectFailed(const QString &socketText);
};
