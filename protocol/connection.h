#pragma once
// The TCP connection to the supplier's server (and, in the simulator, from the
// client): blocking calls that let the listener process events while they wait.
//
// Settings: read time-out 600000 ms (no data for that long fails the read), a
// text line longer than 16384 characters is an error, default port 8000. Frames
// longer than Limits().maxFrameBytes are refused after their 4-byte length has
// been read and before any memory is taken for them.

#include "protocol/listener.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QTcpSocket;

struct TransportLimits {
    // Bound of the archive length N of one frame: a whole catalogue with photos
    // fits (about 630 MB zipped for 100000 goods).
    qint64 maxFrameBytes = qint64(1) << 30;
    // Bound of the inflated entry of one frame.
    qint64 maxEntryBytes = qint64(2) << 30;
};

class ServerConnection
{
public:
    static constexpr int kDefaultPort = 8000;
    static constexpr int kReadTimeoutMs = 600000;
    static constexpr int kMaxLineLength = 16384;
    static constexpr int kConnectTimeoutMs = 30000;

    explicit ServerConnection(SessionListener *listener = nullptr);
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    void SetListener(SessionListener *listener) { listener_ = listener; }
    SessionListener *Listener() const { return listener_; }

    QString Host() const { return host_; }
    void SetHost(const QString &host) { host_ = host; }
    int Port() const { return port_; }
    void SetPort(int port) { port_ = port; }
    int ReadTimeout() const { return readTimeoutMs_; }
    void SetReadTimeout(int ms) { readTimeoutMs_ = ms; }
    int ConnectTimeout() const { return connectTimeoutMs_; }
    void SetConnectTimeout(int ms) { connectTimeoutMs_ = ms; }
    TransportLimits &Limits() { return limits_; }
    const TransportLimits &Limits() const { return limits_; }

    // 1 while a message is sent or received, 0 for data documents.
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // Connects to Host():Port(). Throws SocketError with the socket's text.
    void Connect();
    // Takes over an accepted socket (the simulator's side).
    void Adopt(qintptr socketDescriptor);
    bool Connected() const;
    // Sends what is still buffered and closes; Abort() drops it.
    void Disconnect();
    void Abort();

    // One line ending with LF; a CR before the LF is dropped. Bytes that are not
    // valid UTF-8 are read as windows-1250. A line that arrives in pieces is
    // waited for; no new byte for ReadTimeout() throws ReadTimeoutError, as
    // every reader here does.
    QString ReadLn(int maxLength = kMaxLineLength);
    // Exactly n bytes.
    QByteArray ReadBytes(qint64 n);
    // Writes at once (the token, the greeting). Throws like WriteFrame.
    void WriteRaw(const QByteArray &bytes);

    // Writes the 4-byte big-endian length and the archive in one flush. The peer
    // having closed the connection throws ConnectionClosedError ("Spojení bylo
    // přerušeno."); other failures throw SocketError. After a failure the
    // connection is closed: a half-written frame leaves nothing to talk on.
    void WriteFrame(const QByteArray &archive);
    // Reads one frame and returns its archive bytes. A length over the bound
    // throws FrameError before the archive is read.
    QByteArray ReadFrame();
    // The 4-byte length of the next frame, checked against the bound (as
    // ReadFrame does); the archive is left for ReadSome.
    qint64 ReadFrameLength();
    // Between 1 and max bytes: what has arrived, waiting (as every reader here
    // does) only while nothing has.
    qint64 ReadSome(char *out, qint64 max);

    QTcpSocket *Socket() const { return socket_.get(); }

private:
    void waitForData(qint64 buffered = 0);
    void readAvailableInto(QByteArray &out, qint64 n);
    void writeAll(const QByteArray &head, const QByteArray &body);
    [[noreturn]] void throwReadFailure();
    void status(const QString &text);
    void events();

    SessionListener *listener_;
    std::unique_ptr<QTcpSocket> socket_;
    QString host_;
    int port_ = kDefaultPort;
    int readTimeoutMs_ = kReadTimeoutMs;
    int connectTimeoutMs_ = kConnectTimeoutMs;
    int tag_ = 0;
    TransportLimits limits_;
};
