// A data frame read as it arrives: real zip bytes over a loopback socket.
#include "protocol/archive.h"
#include "protocol/errors.h"
#include "protocol/framestream.h"
#include "protocol/transport.h"
#include "rawpeer.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace
{
// Little-endian fields for the archive HandZip builds by hand.
QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Raw deflate with negative window bits, so there is no zlib header or trailer, as zip method 8
// stores it. deflateBound makes the buffer large enough for one Z_FINISH call to finish, and the
// output is then cut to total_out.
QByteArray rawDeflate(const QByteArray &data)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// An archive written by hand, as streaming zip writers make it: the sizes in
// a data descriptor after the data (bit 3), or in the header; any size or CRC
// can be made to lie.
struct HandZip {
    QByteArray name = "aktualizace.xml";
    QByteArray content;
    bool deflate = true;
    bool descriptor = true;
    qint64 claimedSize = -1; // the uncompressed size written; -1: the true one
    quint32 crcXor = 0;

    // Writes one local header, the data, an optional descriptor, a central directory of one entry
    // and the end record. With a descriptor (flag bit 3), the local header's CRC and sizes are
    // zero and follow the data instead. The central directory always holds the CRC, the real
    // compressed size and the claimed size.
    QByteArray Build() const
    {
        const QByteArray data = deflate ? rawDeflate(content) : content;
        // crcXor flips CRC bits to make it wrong; 0 keeps the true CRC.
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size()))) ^
            crcXor;
        // The claimed size is written everywhere the uncompressed size appears, so the lie is
        // consistent.
        const quint32 size = quint32(claimedSize >= 0 ? claimedSize : content.size());
        const quint16 flags = descriptor ? 8 : 0;
        const quint16 method = deflate ? 8 : 0;
        QByteArray header = le32(0x04034b50) + le16(20) + le16(flags) + le16(method) + le16(0) + le16(0);
        header +=
            descriptor ? le32(0) + le32(0) + le32(0) : le32(crc) + le32(quint32(data.size())) + le32(size);
        header += le16(quint16(name.size())) + le16(0) + name;
        QByteArray out = header + data;
        if (descriptor)
            out += le32(0x08074b50) + le32(crc) + le32(quint32(data.size())) + le32(size);
        const quint32 central = quint32(out.size());
        QByteArray cd = le32(0x02014b50) + le16(20) + le16(20) + le16(flags) + le16(method) + le16(0) +
                        le16(0) + le32(crc) + le32(quint32(data.size())) + le32(size) +
                        le16(quint16(name.size())) + le16(0) + le16(0) + le16(0) + le16(0) + le32(0) +
                        le32(0) + name;
        out += cd;
        out += le32(0x06054b50) + le16(0) + le16(0) + le16(1) + le16(1) + le32(quint32(cd.size())) +
               le32(central) + le16(0);
        return out;
    }
};

// A text that deflates well but not to nothing, with random photo-like runs.
QByteArray sampleText(int kb)
{
    // A fixed seed of 7 makes the text the same on every run. Records are added until the text
    // passes kb KiB.
    QByteArray text = "<?xml version=\"1.0\"?><Aktualizace>";
    QRandomGenerator random(7);
    while (text.size() < kb * 1024) {
        text += "<IKarta KOD_ZBO=\"" + QByteArray::number(random.bounded(100000)) + "\"><FOTO>";
        QByteArray bytes(300, '\0');
        for (char &c : bytes)
            c = char(random.bounded(256));
        text += bytes.toBase64() + "</FOTO></IKarta>";
    }
    return text + "</Aktualizace>";
}

// Reads the entry in pieces of `piece` bytes.
QByteArray readAllInPieces(FrameStream &frame, int piece)
{
    // Reads until Read returns 0, which marks the end of the entry.
    QByteArray out, buffer(piece, '\0');
    for (;;) {
        const qint64 n = frame.Read(buffer.data(), piece);
        if (n == 0)
            return out;
        out.append(buffer.constData(), qsizetype(n));
    }
}

// Records the expected total from TransferBegin, the last done value, and how many times
// TransferEnd is called.
struct Progress : SessionListener {
    qint64 begin = -1, last = -1;
    int ends = 0;
    void TransferBegin(qint64 expected, int) override { begin = expected; }
    void TransferProgress(qint64 done, qint64, int) override { last = done; }
    void TransferEnd(int) override { ++ends; }
};
} // namespace

TEST(FrameStream, EveryArchiveFormReadsInPiecesAndLeavesTheNextFrame)
{
    const QByteArray text = sampleText(120);
    struct Case {
        const char *what;
        QByteArray archive;
    };
    const Case cases[] = {
        {"deflated by libzip", ZipSingleEntry(QStringLiteral("aktualizace.xml"), text, ZipMethod::Deflate)},
        {"stored by libzip", ZipSingleEntry(QStringLiteral("aktualizace.xml"), text, ZipMethod::Store)},
        {"deflated with a data descriptor", HandZip{"aktualizace.xml", text}.Build()},
        {"stored, sizes in the header", HandZip{"aktualizace.xml", text, false, false}.Build()},
        {"empty entry", ZipSingleEntry(QStringLiteral("aktualizace.xml"), QByteArray())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool empty = QByteArray(c.what) == "empty entry";
        RawPeer p;
        Progress progress;
        p.conn.SetListener(&progress);
        // A message frame follows, so the test can check that the first stream stopped exactly at
        // the end of its frame.
        const QByteArray next = ZipSingleEntry(TIMessage::MessageEntryName(), "<Message/>");
        p.Write(Frame(c.archive) + Frame(next));
        FrameStream frame(p.conn);
        frame.Open();
        EXPECT_EQ(frame.EntryName(), QStringLiteral("aktualizace.xml"));
        EXPECT_FALSE(frame.IsMessage());
        EXPECT_EQ(readAllInPieces(frame, 777), empty ? QByteArray() : text);
        EXPECT_TRUE(frame.AtEnd());
        // The whole archive must be consumed, central directory and end record included. Progress
        // must begin and finish at that same size, with a single end.
        EXPECT_EQ(frame.FrameBytesRead(), c.archive.size());
        EXPECT_EQ(progress.begin, c.archive.size());
        EXPECT_EQ(progress.last, c.archive.size());
        EXPECT_EQ(progress.ends, 1);
        // The connection stands at the next frame.
        FrameStream second(p.conn);
        second.Open();
        EXPECT_TRUE(second.IsMessage());
        EXPECT_EQ(second.ReadAll(), QByteArray("<Message/>"));
    }
}

TEST(FrameStream, MessageInPlaceOfDataIsToldByItsName)
{
    RawPeer p;
    const QByteArray reply = "<?xml version=\"1.0\"?><Message><ID>3</ID><TEXT>Nic</TEXT></Message>";
    // The second name differs from MessageEntryName() only in letter case.
    p.Write(Frame(ZipSingleEntry(TIMessage::MessageEntryName(), reply)) +
            Frame(ZipSingleEntry(QStringLiteral("Message.xml"), reply)));
    FrameStream message(p.conn);
    message.Open();
    EXPECT_TRUE(message.IsMessage());
    EXPECT_EQ(message.ReadAll(), reply);
    FrameStream other(p.conn);
    other.Open();
    EXPECT_FALSE(other.IsMessage()) << "the name decides exactly, letter case too";
}

TEST(FrameStream, BrokenArchivesFailWithFrameError)
{
    const QByteArray text = sampleText(64);
    QByteArray flipped = ZipSingleEntry(QStringLiteral("a.xml"), text);
    // The middle byte of a 64 KiB deflated archive is flipped.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    HandZip badCrc{"a.xml", text};
    badCrc.crcXor = 1;
    // Deflated, with sizes in the header, claiming 10 bytes less than the entry inflates to.
    HandZip shortClaim{"a.xml", text, true, false};
    shortClaim.claimedSize = text.size() - 10;
    // Stored, with sizes in the header, claiming 10 bytes more than the data holds.
    HandZip longClaim{"a.xml", text, false, false};
    longClaim.claimedSize = text.size() + 10;
    QByteArray noDirectory = ZipSingleEntry(QStringLiteral("a.xml"), text);
    // Everything from the last central directory signature to the end is overwritten with x.
    const qsizetype directory = noDirectory.lastIndexOf("PK\x01\x02");
    noDirectory = noDirectory.left(directory) + QByteArray(noDirectory.size() - directory, 'x');
    QByteArray method = ZipSingleEntry(QStringLiteral("a.xml"), text);
    method[8] = 12; // bzip2
    QByteArray encrypted = ZipSingleEntry(QStringLiteral("a.xml"), text);
    // Sets flag bit 0, which marks the entry as encrypted.
    encrypted[6] = char(encrypted[6] | 1);
    struct Case {
        const char *what;
        QByteArray archive;
    };
    const Case cases[] = {
        {"not a zip archive", QByteArray(100, 'x')},
        {"a byte of the compressed data changed", flipped},
        {"wrong CRC", badCrc.Build()},
        {"inflates past its header's size", shortClaim.Build()},
        {"stored data shorter than the sizes claim", longClaim.Build()},
        {"no central directory after the entry", noDirectory},
        {"unsupported method", method},
        {"encrypted", encrypted},
        {"too short for a header", QByteArray("PK\x03\x04")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RawPeer p;
        p.Write(Frame(c.archive));
        FrameStream frame(p.conn);
        // The error may come from Open or from a later read; either counts.
        EXPECT_THROW(
            {
                frame.Open();
                readAllInPieces(frame, 4096);
            },
            FrameError);
    }
}

TEST(FrameStream, EntryOverTheBoundIsRefused)
{
    const QByteArray text = sampleText(64);
    const QByteArray byHeader = ZipSingleEntry(QStringLiteral("a.xml"), text);
    const QByteArray byDescriptor = HandZip{"a.xml", text}.Build();
    // One archive has its sizes in the header and so known up front. The other has them only in
    // the descriptor after the data, so the bound must also hold while streaming.
    for (const QByteArray &archive : {byHeader, byDescriptor}) {
        RawPeer p;
        p.conn.Limits().maxEntryBytes = 10000;
        p.Write(Frame(archive));
        FrameStream frame(p.conn);
        qint64 read = 0;
        try {
            frame.Open();
            read = readAllInPieces(frame, 4096).size();
            ADD_FAILURE() << "an entry of " << text.size() << " bytes passed a bound of 10000";
        } catch (const FrameError &e) {
            // Either of the two error texts is accepted.
            EXPECT_TRUE(e.message().contains(QStringLiteral("příliš velký")) ||
                        e.message().contains(QStringLiteral("delší")))
                << e.message().toStdString();
        }
        // read stays 0 when Open or the reads throw, so this limits only what a read that wrongly
        // succeeded returned.
        EXPECT_LE(read, 10000);
    }
}

TEST(FrameStream, CutFrameIsTheSocketError)
{
    const QByteArray archive = ZipSingleEntry(QStringLiteral("a.xml"), sampleText(200));
    // Cut in the header, in the data and just before the end record.
    for (const qsizetype keep : {qsizetype(10), archive.size() / 2, archive.size() - 5}) {
        SCOPED_TRACE(keep);
        RawPeer p;
        p.Write(Frame(archive).left(4 + keep));
        p.Close();
        FrameStream frame(p.conn);
        EXPECT_THROW(
            {
                frame.Open();
                readAllInPieces(frame, 4096);
            },
            SocketError);
    }
}
