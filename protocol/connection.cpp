#include "protocol/connection.h"

#include "protocol/errors.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

namespace
{
// How long a blocking call waits before it lets the listener process events.
constexpr int kSliceMs = 100;
// Qt's own read buffer: bounded so that a flooding peer cannot fill memory
// behind the frame reader's back.
constexpr qint64 kSocketBufferBytes = 1 << 20;
// Writes are handed to the socket in pieces of this size, so that a big frame
// is not copied whole into the socket's buffer.
constexpr qint64 kWriteChunk = 1 << 20;

bool isPeerClosed(QAbstractSocket::SocketError e)
{
    return e == QAbstractSocket::RemoteHostClosedError;
}
} // namespace

ServerConnection::ServerConnection(SessionListener *listener) : listener_(listener)
{
}

ServerConnection::~ServerConnection()
{
    if (socket_)
        socket_->abort();
}

void ServerConnection::status(const QString &text)
{
    if (listener_)
        listener_->SocketStatus(text);
}

void ServerConnection::events()
{
    if (listener_)
        listener_->ProcessEvents();
}

void ServerConnection::Connect()
{
    socket_ = std::make_unique<QTcpSocket>();
    socket_->setReadBufferSize(kSocketBufferBytes);
    status(QStringLiteral("Připojování k %1:%2...").arg(host_).arg(port_));
    socket_->connectToHost(host_, static_cast<quint16>(port_));
    // A local event loop, so that the name lookup and the connection proceed
    // while the listener gets its turn every slice.
    QDeadlineTimer deadline(connectTimeoutMs_);
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(kSliceMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(socket_.get(), &QTcpSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(socket_.get(), &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    tick.start();
    while (socket_->state() != QAbstractSocket::ConnectedState) {
        if (socket_->state() == QAbstractSocket::UnconnectedState) {
            const QString text = socket_->errorString();
            socket_.reset();
            throw SocketError(text);
        }
        if (deadline.hasExpired()) {
            socket_.reset();
            throw SocketError(
                QStringLiteral("Vypršel časový limit připojení k %1:%2.").arg(host_).arg(port_));
        }
        loop.exec();
        events();
    }
    status(QStringLiteral("Připojeno."));
}

void ServerConnection::Adopt(qintptr socketDescriptor)
{
    socket_ = std::make_unique<QTcpSocket>();
    socket_->setReadBufferSize(kSocketBufferBytes);
    if (!socket_->setSocketDescriptor(socketDescriptor))
        throw SocketError(socket_->errorString());
}

bool ServerConnection::Connected() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void ServerConnection::Disconnect()
{
    if (!socket_)
        return;
    if (socket_->state() == QAbstractSocket::ConnectedState) {
        socket_->disconnectFromHost();
        if (socket_->state() != QAbstractSocket::UnconnectedState)
            socket_->waitForDisconnected(2000);
    }
    socket_->abort();
    status(QStringLiteral("Odpojeno."));
}

void ServerConnection::Abort()
{
    if (socket_)
        socket_->abort();
}

void ServerConnection::throwReadFailure()
{
    if (!socket_)
        throw SocketError(QStringLiteral("Není spojení se serverem."));
    if (socket_->error() == QAbstractSocket::UnknownSocketError ||
        socket_->error() == QAbstractSocket::SocketTimeoutError)
        throw SocketError(QStringLiteral("The remote host closed the connection"));
    throw SocketError(socket_->errorString());
}

// Waits until more than `buffered` bytes can be read (a reader that holds an
// incomplete piece passes its size and waits for the rest); no new data for
// ReadTimeout() fails.
void ServerConnection::waitForData(qint64 buffered)
{
    if (!socket_)
        throwReadFailure();
    QDeadlineTimer deadline(readTimeoutMs_);
    while (socket_->bytesAvailable() <= buffered) {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            throwReadFailure();
        if (deadline.hasExpired())
            throw ReadTimeoutError(readTimeoutMs_);
        const int slice = static_cast<int>(qMin<qint64>(kSliceMs, qMax<qint64>(1, deadline.remainingTime())));
        socket_->waitForReadyRead(slice); // the loop's checks tell data, close and time-out apart
        events();
    }
}

QString ServerConnection::ReadLn(int maxLength)
{
    for (;;) {
        const qint64 avail = socket_ ? socket_->bytesAvailable() : 0;
        if (avail > 0) {
            // A line of maxLength characters plus CR LF may be in view.
            const QByteArray view = socket_->peek(qMin<qint64>(avail, qint64(maxLength) + 2));
            const qsizetype lf = view.indexOf('\n');
            if (lf >= 0) {
                QByteArray line = socket_->read(lf + 1);
                line.chop(1);
                if (line.endsWith('\r'))
                    line.chop(1);
                if (line.size() > maxLength)
                    break;
                QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
                QString text = utf8.decode(line);
                if (utf8.hasError()) {
                    QStringDecoder cp1250("windows-1250");
                    text = cp1250.decode(line);
                }
                return text;
            }
            if (view.size() > qint64(maxLength) + 1)
                break;
        }
        // Part of a line (or nothing) is buffered: wait for more than that.
        waitForData(avail);
    }
    throw FrameError(QStringLiteral("Řádek od serveru je delší než %1 znaků.").arg(maxLength));
}

// Appends what the socket has, up to a total of n bytes. Memory grows with the
// bytes that really arrived, never by what a length field claims.
void ServerConnection::readAvailableInto(QByteArray &out, qint64 n)
{
    const qint64 take = qMin(socket_->bytesAvailable(), n - out.size());
    if (take <= 0)
        return;
    const qsizetype at = out.size();
    out.resize(at + take);
    const qint64 got = socket_->read(out.data() + at, take);
    out.resize(at + qMax<qint64>(0, got));
}

QByteArray ServerConnection::ReadBytes(qint64 n)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(qMin<qint64>(n, 16 << 20)));
    while (out.size() < n) {
        if (!socket_ || socket_->bytesAvailable() == 0)
            waitForData();
        readAvailableInto(out, n);
    }
    return out;
}

qint64 ServerConnection::ReadFrameLength()
{
    const QByteArray head = ReadBytes(4);
    const quint32 n = qFromBigEndian<quint32>(head.constData());
    if (qint64(n) > limits_.maxFrameBytes)
        throw FrameError(QStringLiteral("Server poslal rámec o délce %1 bajtů; povoleno je nejvýše %2 bajtů.")
                             .arg(n)
                             .arg(limits_.maxFrameBytes));
    return n;
}

qint64 ServerConnection::ReadSome(char *out, qint64 max)
{
    if (max <= 0)
        return 0;
    if (!socket_ || socket_->bytesAvailable() == 0)
        waitForData();
    const qint64 got = socket_->read(out, qMin(max, socket_->bytesAvailable()));
    if (got <= 0)
        throwReadFailure();
    return got;
}

QByteArray ServerConnection::ReadFrame()
{
    const qint64 n = ReadFrameLength();
    if (listener_)
        listener_->TransferBegin(n, tag_);
    QByteArray out;
    // Grows with what arrives rather than trusting the length up front.
    out.reserve(static_cast<qsizetype>(qMin<qint64>(n, 16 << 20)));
    while (out.size() < qint64(n)) {
        if (socket_->bytesAvailable() == 0)
            waitForData();
        readAvailableInto(out, n);
        if (listener_) {
            listener_->TransferProgress(out.size(), n, tag_);
            listener_->ProcessEvents();
        }
    }
    if (listener_)
        listener_->TransferEnd(tag_);
    return out;
}

// Hands head and body to the socket a piece at a time (the first piece carries
// the head, so that the length and the archive leave together) and waits until
// everything has left. No progress for ReadTimeout() fails.
void ServerConnection::writeAll(const QByteArray &head, const QByteArray &body)
{
    const qint64 total = head.size() + body.size();
    qint64 queued = qMin<qint64>(kWriteChunk, body.size());
    socket_->write(head + QByteArrayView(body).first(queued));
    QDeadlineTimer deadline(readTimeoutMs_);
    qint64 left = socket_->bytesToWrite();
    for (;;) {
        if (left < kWriteChunk && queued < body.size()) {
            const qint64 n = qMin<qint64>(kWriteChunk, body.size() - queued);
            socket_->write(body.constData() + queued, n);
            queued += n;
            left = socket_->bytesToWrite();
            continue;
        }
        if (left == 0)
            return;
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            const bool closed = isPeerClosed(socket_->error()) ||
                                socket_->error() == QAbstractSocket::UnknownSocketError ||
                                socket_->error() == QAbstractSocket::SocketTimeoutError;
            const QString text = socket_->errorString();
            socket_->abort();
            if (closed)
                throw ConnectionClosedError();
            throw SocketError(text);
        }
        if (deadline.hasExpired()) {
            socket_->abort();
            throw SocketError(QStringLiteral("Vypršel časový limit zápisu (%1 ms).").arg(readTimeoutMs_));
        }
        socket_->waitForBytesWritten(kSliceMs);
        const qint64 now = socket_->bytesToWrite();
        if (now != left) {
            left = now;
            deadline.setRemainingTime(readTimeoutMs_);
            if (listener_ && body.size() > 0)
                listener_->TransferProgress(head.size() + queued - left, total, tag_);
        }
        events();
    }
}

void ServerConnection::WriteRaw(const QByteArray &bytes)
{
    if (!Connected())
        throw ConnectionClosedError();
    writeAll(bytes, QByteArray());
}

void ServerConnection::WriteFrame(const QByteArray &archive)
{
    if (!socket_)
        throw ConnectionClosedError();
    // Notice a close that has already arrived before anything is written.
    if (socket_->state() == QAbstractSocket::ConnectedState && socket_->bytesAvailable() == 0)
        socket_->waitForReadyRead(0);
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        socket_->abort();
        throw ConnectionClosedError();
    }
    if (archive.size() > qint64(0xFFFFFFFFu))
        throw FrameError(
            QStringLiteral("Dokument je příliš velký pro jeden rámec (%1 bajtů).").arg(archive.size()));
    QByteArray head(4, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(archive.size()), head.data());
    if (listener_)
        listener_->TransferBegin(head.size() + archive.size(), tag_);
    writeAll(head, archive);
    if (listener_)
        listener_->TransferEnd(tag_);
}
