#pragma once
// One received frame read as it arrives: the 4-byte length, then the zip
// archive's first local header (the entry's name), then the entry's content
// inflated a piece at a time. Neither the whole archive nor the whole inflated
// text is ever held: a catalogue of several hundred MB passes through a few
// buffers of 64 KB.
//
// The entry must be stored or deflated, not encrypted; a deflated entry may
// carry its sizes in a data descriptor after the data. At its end the CRC-32
// and both sizes are checked against the header (or the descriptor), and the
// rest of the frame (the central directory and the end record) is read and
// dropped, so that the connection stands at the next frame. The bounds of
// TransportLimits hold as for ReadFrame: the frame's length before anything is
// read, the inflated size by the header and while inflating.
//
// Byte progress goes to the connection's listener (TransferBegin, Progress,
// End with the connection's tag), as ReadFrame reports it.

#include "protocol/connection.h"

#include <QByteArray>
#include <QString>
#include <memory>

class FrameStream
{
public:
    explicit FrameStream(ServerConnection &connection);
    ~FrameStream();
    FrameStream(const FrameStream &) = delete;
    FrameStream &operator=(const FrameStream &) = delete;

    // Reads the frame's length and the entry's local header. Throws
    // FrameError for a frame over the bound, a damaged header, an encrypted
    // entry or an unsupported method; SocketError when the connection breaks.
    void Open();
    const QString &EntryName() const { return entryName_; }
    // The entry name equals "message.xml" (exact, case-sensitive).
    bool IsMessage() const;

    // Up to max bytes of the inflated entry; 0 at its end, after the checks
    // and after the rest of the frame has been read.
    qint64 Read(char *out, qint64 max);
    // The whole entry (for messages, which are small); bounded by
    // maxEntryBytes like everything read here.
    QByteArray ReadAll();
    // Reads the rest of the frame without inflating it (after a failure on
    // the reading side, to keep the connection at a frame boundary).
    void Discard();

    // The archive's length N and how much of it has arrived.
    qint64 FrameBytes() const { return frameBytes_; }
    qint64 FrameBytesRead() const { return frameRead_; }
    // The entry's size as the local header gives it; -1 when it is in a data
    // descriptor.
    qint64 DeclaredSize() const { return declaredSize_; }
    bool AtEnd() const { return finished_; }

private:
    struct Inflater;
    qint64 fill(qint64 max);
    void need(qsizetype n);
    void finish();
    void readDescriptor();
    void progress();
    [[noreturn]] void damaged(const QString &why) const;

    ServerConnection &connection_;
    std::unique_ptr<Inflater> z_;
    QByteArray in_; // compressed bytes that arrived and are not used yet
    qsizetype inPos_ = 0;
    qint64 frameBytes_ = 0;
    qint64 frameRead_ = 0;
    qint64 reported_ = 0;
    QString entryName_;
    int method_ = 0;
    bool descriptor_ = false;
    bool zip64_ = false;
    quint32 crcExpected_ = 0;
    quint32 crc_ = 0;
    qint64 compressedSize_ = -1; // from the header; -1 when in a descriptor
    qint64 declaredSize_ = -1;
    qint64 compressedUsed_ = 0;
    qint64 produced_ = 0;
    bool opened_ = false;
    bool dataDone_ = false;
    bool finished_ = false;
};
