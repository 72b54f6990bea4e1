#pragma once
// A peer on loopback whose bytes the test writes and reads itself, facing a
// ServerConnection of the code under test.

#include "protocol/connection.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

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
