// Frames on the wire, byte for byte, over a real loopback socket.
#include "protocol/archive.h"
#include "protocol/errors.h"
#include "protocol/transport.h"
#include "rawpeer.h"

#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zip.h>

namespace
{
// An archive made by libzip directly, with any number of entries.
QByteArray zipOf(const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    // Builds an archive in a memory source. zip_source_keep keeps that source alive through
    // zip_close, which writes the finished archive into it; its bytes are then read back whole. An
    // empty list gives an archive with no entries.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t *za = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_source_keep(target);
    for (const auto &e : entries) {
        // The buffer source points at the QByteArray data without copying it. The entries must
        // therefore outlive zip_close, which they do, because entries stays alive for the whole
        // call.
        zip_source_t *s = zip_source_buffer(za, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        zip_file_add(za, e.first.constData(), s, ZIP_FL_ENC_UTF_8);
    }
    zip_close(za);
    zip_stat_t st;
    zip_source_stat(target, &st);
    zip_source_open(target);
    QByteArray out(qsizetype(st.size), '\0');
    zip_source_read(target, out.data(), st.size);
    zip_source_close(target);
    zip_source_free(target);
    return out;
}

// A minimal reply with TEXT OK, used wherever a well-formed message frame is needed.
const QByteArray kReply = "<?xml version=\"1.0\"?><Message><ID>0</ID><TEXT>OK</TEXT></Message>";

// Reads the little-endian 16-bit field at byte offset at.
quint16 le16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
} // namespace

TEST(Frame, MessageGoesOutAsLengthAndOneDeflatedEntry)
{
    RawPeer p;
    TIMessage m(100, {QStringLiteral("login=jan")}, QStringLiteral("Login"));
    m.Send(p.conn);
    // Sending a TIMessage leaves the connection's Tag at 1. A TISendXML leaves it at 0, as
    // DocumentEntryNames checks.
    EXPECT_EQ(p.conn.Tag(), 1);
    // A frame is a 4-byte big-endian length followed by exactly that many archive bytes.
    const QByteArray head = p.Read(4);
    const quint32 n = qFromBigEndian<quint32>(head.constData());
    const QByteArray archive = p.Read(n);
    ASSERT_EQ(archive.size(), qsizetype(n));
    // The archive is the whole rest: local header, data, central directory, end record.
    EXPECT_TRUE(archive.startsWith("PK\x03\x04"));
    // The end record without a comment is 22 bytes long, so its signature starts 22 bytes before
    // the end.
    EXPECT_EQ(archive.mid(archive.size() - 22, 4), QByteArray("PK\x05\x06"));
    // In the local header, offset 8 holds the method (8 is deflate) and offset 6 holds the flags,
    // whose bit 0 marks encryption.
    EXPECT_EQ(le16(archive, 8), 8) << "deflate";
    EXPECT_EQ(le16(archive, 6) & 1, 0) << "not encrypted";
    const ZipEntry e = UnzipFirstEntry(archive, 1 << 20);
    EXPECT_EQ(e.name, QStringLiteral("message.xml"));
    // The entry holds exactly the serialised message document.
    EXPECT_EQ(e.data, m.Message()->OwnerDocument()->ToBytes());
}

TEST(Frame, LengthSixteenIsFollowedByExactlySixteenBytes)
{
    RawPeer p;
    // A frame of 16 bytes (no archive can be that short, so it fails to open)
    // and right after it a good frame: the receiver took exactly 16 bytes.
    p.Write(QByteArray("\x00\x00\x00\x10", 4) + QByteArray(16, 'x') +
            Frame(ZipSingleEntry(QStringLiteral("message.xml"), kReply)));
    TIMessage first;
    EXPECT_THROW(first.Receive(p.conn), FrameError);
    TIMessage second;
    second.Receive(p.conn);
    EXPECT_TRUE(second.IsMessage());
    EXPECT_EQ(second.Message()->GetTEXT(), QStringLiteral("OK"));
}

TEST(Frame, TwoFramesBackToBack)
{
    RawPeer p;
    // A TIMessage and a TIXML read the two frames in turn. The TIXML returns the parsed document
    // and remembers its entry name.
    p.Write(Frame(ZipSingleEntry(QStringLiteral("message.xml"), kReply)) +
            Frame(ZipSingleEntry(QStringLiteral("aktualizace.xml"), "<Aktualizace/>")));
    TIMessage reply;
    reply.Receive(p.conn);
    TIXML data;
    const XmlDocumentPtr doc = data.Receive(p.conn);
    EXPECT_TRUE(reply.IsMessage());
    EXPECT_FALSE(data.IsMessage());
    EXPECT_EQ(data.ReceivedEntryName(), QStringLiteral("aktualizace.xml"));
    EXPECT_STREQ(doc->Root().name(), "Aktualizace");
}

TEST(Frame, EntryNameDecidesIsMessageExactly)
{
    RawPeer p;
    // Four frames: an upper-case name, message.xml as the first of two entries, message.xml as the
    // second, and a stored message. IsMessage follows only the first entry's name, matched with
    // letter case. The compression method does not change it.
    const QByteArray frames = Frame(ZipSingleEntry(QStringLiteral("MESSAGE.XML"), kReply)) +
                              Frame(zipOf({{"message.xml", kReply}, {"other.xml", "<Other/>"}})) +
                              Frame(zipOf({{"data.xml", "<Data/>"}, {"message.xml", kReply}})) +
                              Frame(ZipSingleEntry(QStringLiteral("message.xml"), kReply, ZipMethod::Store));
    p.Write(frames);
    TIXML upper, firstIsMessage, firstIsData, stored;
    upper.Receive(p.conn);
    EXPECT_FALSE(upper.IsMessage());
    EXPECT_STREQ(firstIsMessage.Receive(p.conn)->Root().name(), "Message");
    EXPECT_TRUE(firstIsMessage.IsMessage());
    EXPECT_STREQ(firstIsData.Receive(p.conn)->Root().name(), "Data");
    EXPECT_FALSE(firstIsData.IsMessage());
    stored.Receive(p.conn);
    EXPECT_TRUE(stored.IsMessage());
}

TEST(Frame, DocumentEntryNames)
{
    struct Case {
        QString fileName;
        QString entry;
    };
    // The entry name comes from the document's file name. An empty name gives file.xml;
    // surrounding spaces and any directory part are dropped.
    const Case cases[] = {
        {QString(), QStringLiteral("file.xml")},
        {QStringLiteral("obj.xml"), QStringLiteral("obj.xml")},
        {QStringLiteral("  obj.xml "), QStringLiteral("obj.xml")},
        {QStringLiteral("../x/obj.xml"), QStringLiteral("obj.xml")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        RawPeer p;
        XmlDocumentPtr doc = ParseXmlDocument("<Order/>");
        doc->SetFileName(c.fileName);
        TISendXML send(doc);
        send.Send(p.conn);
        EXPECT_EQ(p.conn.Tag(), 0);
        const ZipEntry e = UnzipFirstEntry(p.ReadFrame(), 1 << 20);
        EXPECT_EQ(e.name, c.entry);
        // The serialised document starts with its XML declaration.
        EXPECT_EQ(e.data, QByteArray("<?xml version=\"1.0\"?><Order/>"));
    }
}

TEST(Frame, BrokenArchivesFailClearly)
{
    const QByteArray good = ZipSingleEntry(QStringLiteral("message.xml"), kReply);
    const struct {
        const char *name;
        QByteArray archive;
        // The bound is the largest entry size UnzipFirstEntry accepts.
        qint64 bound;
    } cases[] = {
        {"empty archive", zipOf({}), 1 << 20},
        {"truncated", good.left(good.size() - 5), 1 << 20},
        {"garbage", QByteArray(100, 'x'), 1 << 20},
        {"entry over the bound", zipOf({{"message.xml", QByteArray(10000, 'a')}}), 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(UnzipFirstEntry(c.archive, c.bound), FrameError);
    }
    EXPECT_NO_THROW(UnzipFirstEntry(good, 1 << 20));
}

TEST(Frame, EntryThatInflatesPastItsHeaderIsRefused)
{
    // Both headers claim 100 bytes while the deflated data holds 100000.
    QByteArray archive = ZipSingleEntry(QStringLiteral("message.xml"), QByteArray(100000, 'a'));
    // The local header and the central directory both store the uncompressed size 100000; both are
    // rewritten to 100. The assertion that exactly two fields changed guards against another field
    // happening to equal 100000.
    const quint32 real = 100000;
    int patched = 0;
    for (qsizetype i = 0; i + 4 <= archive.size(); ++i) {
        if (qFromLittleEndian<quint32>(archive.constData() + i) == real) {
            qToLittleEndian<quint32>(100, archive.data() + i);
            ++patched;
        }
    }
    ASSERT_EQ(patched, 2);
    // The bound of 1000 exceeds the claimed 100, so the refusal must come from inflating past the
    // header's size, not from the bound.
    EXPECT_THROW(UnzipFirstEntry(archive, 1000), FrameError);
}

TEST(Frame, LengthOverTheBoundIsRefusedBeforeReadingTheArchive)
{
    RawPeer p;
    // A bound of 1000 and a length of 1001, one over it. The error text must quote the length.
    p.conn.Limits().maxFrameBytes = 1000;
    p.Write(BigEndian32(1001) + QByteArray(1001, 'x'));
    TIMessage m;
    try {
        m.Receive(p.conn);
        FAIL() << "no error";
    } catch (const FrameError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("1001"))) << e.what();
    }
    // The default bound refuses an absurd length at once.
    RawPeer q;
    // Only the length is sent. The refusal must come from the length alone, without waiting for
    // data that never comes.
    q.Write(QByteArray("\xFF\xFF\xFF\xF0", 4));
    EXPECT_THROW(m.Receive(q.conn), FrameError);
}

TEST(Frame, PeerClosingWhileWeWaitForTheArchiveIsTheSocketError)
{
    RawPeer p;
    // 500 bytes are announced, 100 are sent, then the peer closes.
    p.Write(BigEndian32(500) + QByteArray(100, 'x'));
    p.Close();
    TIMessage m;
    try {
        m.Receive(p.conn);
        FAIL() << "no error";
    } catch (const ConnectionClosedError &) {
        FAIL() << "the write error text is for writes only";
    } catch (const SocketError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST(Frame, PeerGoneBeforeWeWriteIsConnectionClosed)
{
    RawPeer p;
    p.Close();
    // Deleting the peer's socket leaves no one to read, so later writes are answered with a reset.
    delete p.peer;
    p.peer = nullptr;
    TIMessage m(-1, QStringLiteral("Exit"));
    try {
        // The first write may still reach the kernel; the peer's reset makes a
        // later one fail.
        for (int i = 0; i < 50; ++i) {
            // At most 50 sends, 10 ms apart.
            m.Send(p.conn);
            QThread::msleep(10);
        }
        FAIL() << "no error";
    } catch (const ConnectionClosedError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Spojení bylo přerušeno."));
    }
    // After the failed write, the connection reports itself as not connected.
    EXPECT_FALSE(p.conn.Connected());
}

TEST(Greeting, LineEndsAtLfAndDropsCr)
{
    RawPeer p;
    // The third line is "ID" plus 16384 characters, 16386 in all.
    p.Write("Server ready\r\nnext line\n" + QByteArray("ID") + QByteArray(16384, 'x') + '\n');
    EXPECT_EQ(p.conn.ReadLn(), QStringLiteral("Server ready"));
    EXPECT_EQ(p.conn.ReadLn(), QStringLiteral("next line"));
    // 16386 characters: too long.
    EXPECT_THROW(p.conn.ReadLn(), FrameError);
}

TEST(Greeting, LimitIsInclusive)
{
    RawPeer p;
    // Exactly 16384 characters followed by CRLF is accepted, so the limit itself is allowed.
    p.Write(QByteArray(16384, 'g') + "\r\n" + "Vítejte\n");
    EXPECT_EQ(p.conn.ReadLn().size(), 16384);
    EXPECT_EQ(p.conn.ReadLn(), QStringLiteral("Vítejte"));
}

TEST(Greeting, LineWithoutEndThatExceedsTheLimitFailsWithoutWaiting)
{
    RawPeer p;
    // 20000 bytes with no LF. ReadLn must throw once the limit is passed, rather than wait for a
    // line end or the timeout.
    p.Write(QByteArray(20000, 'g'));
    EXPECT_THROW(p.conn.ReadLn(), FrameError);
}

TEST(Greeting, Windows1250Bytes)
{
    RawPeer p;
    // Byte 0xF8 is ř in windows-1250.
    p.Write(QByteArray("P\xf8ipraven\n"));
    EXPECT_EQ(p.conn.ReadLn(), QStringLiteral("Připraven"));
}

namespace
{
// The client has part of what it needs in its buffer and the rest is still on
// its way: the reader must wait for the rest rather than spin on what it has.
struct SplitCase {
    const char *name;
    QByteArray bytes;
    qsizetype cut; // the first piece; the rest follows once the client holds it
    bool line;     // greeting lines, else one message frame
};

// Lets gtest name the case in failure output.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

const QByteArray kLines = "Server ready\r\nnext\n";
const QByteArray kMessageFrame = Frame(ZipSingleEntry(QStringLiteral("message.xml"), kReply));

// "Server ready" is 12 characters, so a cut at 12 falls before CR, 13 between CR and LF, and 14
// after the first line. In the frame, 2 falls inside the 4-byte length and 4 right after it.
const SplitCase kSplits[] = {
    {"inside the text", kLines, 4, true},
    {"before CR", kLines, 12, true},
    {"between CR and LF", kLines, 13, true},
    {"before a bare LF", "Server ready\nnext\n", 12, true},
    {"after the first line", kLines, 14, true},
    {"inside the length", kMessageFrame, 2, false},
    {"between length and archive", kMessageFrame, 4, false},
    {"inside the archive", kMessageFrame, 40, false},
    {"before the last byte", kMessageFrame, kMessageFrame.size() - 1, false},
};

class SplitRead : public ::testing::TestWithParam<SplitCase>
{
};
} // namespace

TEST_P(SplitRead, TheRestIsWaitedFor)
{
    const SplitCase &c = GetParam();
    RawPeer p;
    // A 10 s timeout, so a reader that waits properly gets the second piece in time.
    p.conn.SetReadTimeout(10000);
    p.Write(c.bytes.left(c.cut));
    QTcpSocket *client = p.conn.Socket();
    // Waits until the whole first piece is in the client's buffer. Only then is the rest sent, so
    // every read starts with a partial buffer.
    while (client->bytesAvailable() < c.cut && client->waitForReadyRead(5000)) {
    }
    ASSERT_EQ(client->bytesAvailable(), c.cut) << "the first piece is in the client's buffer";
    p.Write(c.bytes.mid(c.cut));
    if (c.line) {
        EXPECT_EQ(p.conn.ReadLn(), QStringLiteral("Server ready"));
        EXPECT_EQ(p.conn.ReadLn(), QStringLiteral("next"));
    } else {
        TIMessage m;
        m.Receive(p.conn);
        EXPECT_EQ(m.Message()->GetTEXT(), QStringLiteral("OK"));
    }
}

// Names the cases split0, split1 and so on by their index.
INSTANTIATE_TEST_SUITE_P(Points, SplitRead, ::testing::ValuesIn(kSplits),
                         [](const auto &p) { return "split" + std::to_string(p.index); });

// A slow server: every byte of the greeting and of every kind of frame comes
// as a segment of its own, from a peer that goes on sending while we read.
TEST(Trickle, EveryKindOfFrameArrivesByteByByte)
{
    const QByteArray greeting = "Supplier ready\r\n";
    const QByteArray data =
        Frame(ZipSingleEntry(QStringLiteral("aktualizace.xml"), "<Aktualizace Datum=\"01.02.2026\"/>"));
    const QByteArray stored = Frame(ZipSingleEntry(QStringLiteral("message.xml"), kReply, ZipMethod::Store));
    ThreadPeer peer(ThreadPeer::Trickle(greeting + kMessageFrame + data + stored, 200));
    // The client connects to the peer's port and reads the greeting and three frames in order,
    // each arriving in pieces.
    ServerConnection conn;
    conn.SetHost(QStringLiteral("127.0.0.1"));
    conn.SetPort(peer.Port());
    conn.SetReadTimeout(10000);
    conn.Connect();
    EXPECT_EQ(conn.ReadLn(), QStringLiteral("Supplier ready"));
    TIMessage reply;
    reply.Receive(conn);
    EXPECT_EQ(reply.Message()->GetTEXT(), QStringLiteral("OK"));
    TIXML document;
    EXPECT_STREQ(document.Receive(conn)->Root().name(), "Aktualizace");
    EXPECT_EQ(document.ReceivedEntryName(), QStringLiteral("aktualizace.xml"));
    TIMessage storedReply;
    storedReply.Receive(conn);
    EXPECT_TRUE(storedReply.IsMessage());
    EXPECT_EQ(storedReply.Message()->GetTEXT(), QStringLiteral("OK"));
    conn.Abort();
}
