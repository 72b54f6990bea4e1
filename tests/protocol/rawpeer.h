#pragma once
// A peer on loopback whose bytes the test writes and reads itself, facing a
// ServerConnection of the code under test.

#include "protocol/connection.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

struct RawPeer {
    QTcpServer server;
    QTcpSocket *peer = nullptr; // owned by server
    ServerConnection conn;

    RawPeer()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        conn.SetHost(QStringLiteral("127.0.0.1"));
        conn.SetPort(server.serverPort());
        conn.Connect();
        if (!server.hasPendingConnections())
            server.waitForNewConnection(5000);
        peer = server.nextPendingConnection();
        EXPECT_NE(peer, nullptr);
    }

    void Write(const QByteArray &bytes)
    {
        peer->write(bytes);
        while (peer->bytesToWrite() > 0)
            if (!peer->waitForBytesWritten(5000))
                break;
    }

    QByteArray Read(qint64 n)
    {
        QByteArray out;
        while (out.size() < n) {
            if (peer->bytesAvailable() == 0 && !peer->waitForReadyRead(5000))
                break;
            out += peer->read(n - out.size());
        }
        return out;
    }

    QByteArray ReadFrame()
    {
        const QByteArray head = Read(4);
        if (head.size() != 4)
            return {};
        const quint32 n = (quint32(quint8(head[0])) << 24) | (quint32(quint8(head[1])) << 16) |
                          (quint32(quint8(head[2])) << 8) | quint32(quint8(head[3]));
        return Read(n);
    }

    void Close()
    {
        peer->disconnectFromHost();
        if (peer->state() != QAbstractSocket::UnconnectedState)
            peer->waitForDisconnected(2000);
    }
};

inline QByteArray BigEndian32(quint32 n)
{
    QByteArray b(4, '\0');
    b[0] = char(n >> 24);
    b[1] = char(n >> 16);
    b[2] = char(n >> 8);
    b[3] = char(n);
    return b;
}

inline QByteArray Frame(const QByteArray &archive)
{
    return BigEndian32(quint32(archive.size())) + archive;
}

// A peer on loopback in a thread of its own, so that it goes on sending while
// the code under test blocks in a read: it accepts one connection, sends each
// piece after its pause (every piece as a segment of its own), then takes what
// the client sends until the client closes. Plain sockets: nothing of it lives
// in the test's Qt thread.
class ThreadPeer
{
public:
    struct Piece {
        QByteArray bytes;
        int pauseUs = 0; // before the piece is sent
    };

    // closeAfterScript: the peer closes as soon as it has sent everything (a
    // frame cut short), instead of waiting for the client to close.
    explicit ThreadPeer(std::vector<Piece> script, bool closeAfterScript = false)
        : closeAfterScript_(closeAfterScript)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr *>(&addr), length), 0);
        EXPECT_EQ(::listen(listener_, 1), 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&addr), &length);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this, script = std::move(script)] { serve(script); });
    }
    ~ThreadPeer()
    {
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }
    ThreadPeer(const ThreadPeer &) = delete;
    ThreadPeer &operator=(const ThreadPeer &) = delete;

    quint16 Port() const { return port_; }

    // A many-byte text sent one byte at a time, `pauseUs` apart.
    static std::vector<Piece> Trickle(const QByteArray &bytes, int pauseUs)
    {
        std::vector<Piece> pieces;
        for (char c : bytes)
            pieces.push_back({QByteArray(1, c), pauseUs});
        return pieces;
    }

    // What the client sent, once it has closed (or after ten seconds).
    QByteArray Received()
    {
        if (thread_.joinable())
            thread_.join();
        return received_;
    }

private:
    static bool ready(int fd, short events, int timeoutMs)
    {
        pollfd p{fd, events, 0};
        return ::poll(&p, 1, timeoutMs) > 0;
    }

    void serve(const std::vector<Piece> &script)
    {
        if (!ready(listener_, POLLIN, 10000))
            return;
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0)
            return;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        for (const Piece &piece : script) {
            if (piece.pauseUs > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(piece.pauseUs));
            if (::send(fd, piece.bytes.constData(), size_t(piece.bytes.size()), MSG_NOSIGNAL) !=
                piece.bytes.size())
                break;
        }
        if (closeAfterScript_) {
            ::close(fd);
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        char buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            if (!ready(fd, POLLIN, 100))
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            received_.append(buffer, qsizetype(n));
        }
        ::close(fd);
    }

    int listener_ = -1;
    bool closeAfterScript_ = false;
    quint16 port_ = 0;
    std::thread thread_;
    QByteArray received_;
};
