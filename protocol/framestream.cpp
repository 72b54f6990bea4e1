/*
 * Reads the single entry of a zip archive that arrives as one length-prefixed frame, inflating it
 * straight from the socket rather than holding the frame in memory. Open takes the frame length
 * from ServerConnection, parses the local header and prepares raw inflate; Read hands out stored
 * or inflated bytes, counting size and CRC, and at the end of the data calls finish, which checks
 * them and what follows, then Discard drains the frame. fill, need, Open, Read and readDescriptor
 * share the buffer in_ and its position inPos_, while frameRead_ counts frame bytes taken from the
 * socket. Open comes first; Discard may end the frame early.
 */
#include "protocol/framestream.h"

#include "protocol/errors.h"
#include "protocol/transport.h"

#include <QStringDecoder>
#include <QtEndian>
#include <cstring>
#include <limits>
#include <zlib.h>

namespace
{
// Compressed bytes are taken from the socket in pieces of this size.
constexpr qint64 kChunk = 64 * 1024;
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kDescriptor = 0x08074b50;
constexpr int kLocalHeaderSize = 30;
constexpr quint16 kFlagEncrypted = 0x0001;
constexpr quint16 kFlagDescriptor = 0x0008;
constexpr quint16 kFlagUtf8 = 0x0800;
constexpr quint16 kZip64Extra = 0x0001;

quint16 le16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}
quint64 le64(const char *p)
{
    return qFromLittleEndian<quint64>(p);
}
} // namespace

struct FrameStream::Inflater {
    z_stream z{};
    bool live = false;
    Inflater()
    {
        // Negative window bits make zlib read raw deflate data with no zlib header, the form in
        // which a zip entry stores it.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            throw FrameError(QStringLiteral("Nelze rozbalit archiv: nedostatek paměti."));
        live = true;
    }
    ~Inflater()
    {
        if (live)
            inflateEnd(&z);
    }
};

FrameStream::FrameStream(ServerConnection &connection) : connection_(connection)
{
}

FrameStream::~FrameStream() = default;

bool FrameStream::IsMessage() const
{
    return entryName_ == TIMessage::MessageEntryName();
}

void FrameStream::damaged(const QString &why) const
{
    throw FrameError(QStringLiteral("Poškozený archiv: %1.").arg(why));
}

void FrameStream::progress()
{
    SessionListener *listener = connection_.Listener();
    if (!listener)
        return;
    // Progress counts frame bytes taken from the socket, that is compressed bytes, not the
    // inflated output.
    listener->TransferProgress(frameRead_, frameBytes_, connection_.Tag());
    listener->ProcessEvents();
}

// Appends up to max more bytes of the frame to in_ (at least one); the frame's
// end is an error here: whoever asks expects more.
qint64 FrameStream::fill(qint64 max)
{
    // Callers fill only when they need more, so a frame with nothing left means the entry is cut
    // short.
    const qint64 left = frameBytes_ - frameRead_;
    if (left <= 0)
        damaged(QStringLiteral("archiv končí uprostřed souboru"));
    // The consumed prefix is dropped only when everything was read or it reaches kChunk, so the
    // buffer stays small without shifting bytes on every fill.
    if (inPos_ > 0 && inPos_ == in_.size()) {
        in_.clear();
        inPos_ = 0;
    } else if (inPos_ >= kChunk) {
        in_.remove(0, inPos_);
        inPos_ = 0;
    }
    // Capping by what is left of the frame keeps the next frame's length prefix in the socket.
    const qint64 want = qMin(left, max);
    const qsizetype at = in_.size();
    in_.resize(at + want);
    const qint64 got = connection_.ReadSome(in_.data() + at, want);
    in_.resize(at + got);
    frameRead_ += got;
    progress();
    return got;
}

void FrameStream::need(qsizetype n)
{
    // Each fill asks for at least kChunk; any pointer into in_ must be taken again after this,
    // since the buffer may move.
    while (in_.size() - inPos_ < n)
        fill(qMax<qint64>(kChunk, n - (in_.size() - inPos_)));
}

void FrameStream::Open()
{
    frameBytes_ = connection_.ReadFrameLength();
    opened_ = true;
    if (SessionListener *listener = connection_.Listener())
        listener->TransferBegin(frameBytes_, connection_.Tag());
    if (frameBytes_ < kLocalHeaderSize)
        throw FrameError(QStringLiteral("Nelze otevřít archiv: Not a zip archive"));
    need(kLocalHeaderSize);
    const char *h = in_.constData() + inPos_;
    if (le32(h) != kLocalHeader)
        throw FrameError(QStringLiteral("Nelze otevřít archiv: Not a zip archive"));
    // Fields at their fixed offsets in the local header; saturated sizes are replaced from the
    // zip64 field below.
    const quint16 flags = le16(h + 6);
    method_ = le16(h + 8);
    crcExpected_ = le32(h + 14);
    quint64 compressed = le32(h + 18);
    quint64 size = le32(h + 22);
    const int nameLength = le16(h + 26);
    const int extraLength = le16(h + 28);
    need(kLocalHeaderSize + nameLength + extraLength);
    h = in_.constData() + inPos_;
    const QByteArray name(h + kLocalHeaderSize, nameLength);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    entryName_ = utf8.decode(name);
    // Latin-1 only when the name is not valid UTF-8 and the header does not flag it as UTF-8; with
    // the flag, the lossy UTF-8 decode stands.
    if (utf8.hasError() && !(flags & kFlagUtf8))
        entryName_ = QString::fromLatin1(name);
    // Sizes of 0xFFFFFFFF stand in the zip64 extra field, in this order.
    const char *extra = h + kLocalHeaderSize + nameLength;
    for (int at = 0; at + 4 <= extraLength;) {
        const quint16 id = le16(extra + at);
        const int length = le16(extra + at + 2);
        if (at + 4 + length > extraLength)
            break;
        if (id == kZip64Extra) {
            zip64_ = true;
            int v = at + 4;
            // Each value is present only if its header field is saturated, so a saturated
            // compressed size alone reads its 8 bytes at v = at + 4.
            if (size == 0xFFFFFFFFu && v + 8 <= at + 4 + length) {
                size = le64(extra + v);
                v += 8;
            }
            if (compressed == 0xFFFFFFFFu && v + 8 <= at + 4 + length)
                compressed = le64(extra + v);
        }
        at += 4 + length;
    }
    inPos_ += kLocalHeaderSize + nameLength + extraLength;

    if (flags & kFlagEncrypted)
        throw FrameError(QStringLiteral("Soubor %1 v archivu je zašifrovaný.").arg(entryName_));
    if (method_ != 0 && method_ != Z_DEFLATED)
        throw FrameError(QStringLiteral("Soubor %1 v archivu je komprimován nepodporovanou metodou %2.")
                             .arg(entryName_)
                             .arg(method_));
    // With a descriptor the header sizes are not taken; they come from readDescriptor once the
    // data has ended.
    descriptor_ = flags & kFlagDescriptor;
    // Stored data has no end marker of its own, so without a size its end cannot be found.
    if (descriptor_ && method_ == 0)
        throw FrameError(
            QStringLiteral("Archiv neuvádí velikost nekomprimovaného souboru %1.").arg(entryName_));
    if (!descriptor_) {
        compressedSize_ = qint64(compressed);
        declaredSize_ = qint64(size);
        const qint64 maxEntry = connection_.Limits().maxEntryBytes;
        if (size > quint64(maxEntry))
            throw FrameError(
                QStringLiteral("Soubor %1 v archivu je příliš velký: %2 bajtů (povoleno nejvýše %3).")
                    .arg(entryName_)
                    .arg(size)
                    .arg(maxEntry));
        // Frame bytes used by the header: those taken from the socket minus those still unread.
        // Example: 65536 read and 65490 unread give 46, so the data may be at most frameBytes_ -
        // 46 bytes.
        const qint64 headerBytes = frameRead_ - (in_.size() - inPos_);
        if (compressed > quint64(frameBytes_ - headerBytes))
            damaged(QStringLiteral("soubor %1 je delší než archiv").arg(entryName_));
        if (method_ == 0 && compressed != size)
            damaged(QStringLiteral("velikosti souboru %1 nesouhlasí").arg(entryName_));
    }
    if (method_ == Z_DEFLATED)
        z_ = std::make_unique<Inflater>();
}

qint64 FrameStream::Read(char *out, qint64 max)
{
    if (finished_ || max <= 0)
        return 0;
    const qint64 maxEntry = connection_.Limits().maxEntryBytes;
    // Without a known size the entry is bounded by maxEntryBytes. Example: declared 1000 with 990
    // produced gives room of at most 11, so a 1001st byte is caught.
    const qint64 limit = declaredSize_ >= 0 ? declaredSize_ : maxEntry;
    // One byte beyond the limit tells an entry that is too long.
    const qint64 room = qMin(max, limit - produced_ + 1);
    qint64 n = 0;
    // Inflate can take input without giving output, so the loop goes on until bytes come out or
    // the data ends.
    while (!dataDone_ && n == 0) {
        const qint64 leftCompressed =
            compressedSize_ >= 0 ? compressedSize_ - compressedUsed_ : std::numeric_limits<qint64>::max();
        // For stored data, reaching the compressed size is the normal end; deflate data must have
        // ended with Z_STREAM_END before this.
        if (leftCompressed == 0) {
            if (method_ != 0)
                damaged(QStringLiteral("data souboru %1 končí předčasně").arg(entryName_));
            dataDone_ = true;
            break;
        }
        if (in_.size() == inPos_)
            fill(qMin(kChunk, leftCompressed));
        // When the compressed size is known, bytes past it are neither copied nor fed to inflate.
        const qint64 avail = qMin<qint64>(in_.size() - inPos_, leftCompressed);
        if (method_ == 0) {
            n = qMin(avail, room);
            std::memcpy(out, in_.constData() + inPos_, size_t(n));
            inPos_ += n;
            compressedUsed_ += n;
            break;
        }
        z_stream &z = z_->z;
        z.next_in = reinterpret_cast<Bytef *>(in_.data() + inPos_);
        z.avail_in = uInt(qMin<qint64>(avail, 1 << 30));
        z.next_out = reinterpret_cast<Bytef *>(out);
        z.avail_out = uInt(qMin<qint64>(room, 1 << 30));
        const int r = inflate(&z, Z_NO_FLUSH);
        const qint64 used = qint64(reinterpret_cast<char *>(z.next_in) - (in_.data() + inPos_));
        inPos_ += used;
        compressedUsed_ += used;
        n = qint64(reinterpret_cast<char *>(z.next_out) - out);
        if (r == Z_STREAM_END) {
            dataDone_ = true;
        } else if (r == Z_DATA_ERROR || r == Z_NEED_DICT || r == Z_MEM_ERROR) {
            throw FrameError(QStringLiteral("Nelze rozbalit soubor %1: %2")
                                 .arg(entryName_, QString::fromUtf8(z.msg ? z.msg : "chybná data")));
        }
    }
    if (n > 0) {
        crc_ = quint32(crc32_z(crc_, reinterpret_cast<const Bytef *>(out), size_t(n)));
        produced_ += n;
        if (produced_ > limit) {
            if (declaredSize_ >= 0)
                throw FrameError(
                    QStringLiteral("Soubor %1 v archivu je delší, než uvádí jeho hlavička.").arg(entryName_));
            throw FrameError(
                QStringLiteral("Soubor %1 v archivu je příliš velký (povoleno nejvýše %2 bajtů).")
                    .arg(entryName_)
                    .arg(maxEntry));
        }
        return n;
    }
    // No more data: finish checks the entry and drains the frame; later calls return 0 through
    // finished_.
    finish();
    return 0;
}

void FrameStream::readDescriptor()
{
    // An optional signature, the CRC, then both sizes: 4 bytes each, or 8
    // with zip64.
    const int sizeBytes = zip64_ ? 8 : 4;
    need(4);
    if (le32(in_.constData() + inPos_) == kDescriptor)
        inPos_ += 4;
    need(4 + 2 * sizeBytes);
    const char *d = in_.constData() + inPos_;
    crcExpected_ = le32(d);
    compressedSize_ = zip64_ ? qint64(le64(d + 4)) : qint64(le32(d + 4));
    // zip64 layout: CRC at 0, compressed size at 4, size at 12; otherwise at 0, 4 and 8.
    declaredSize_ = zip64_ ? qint64(le64(d + 12)) : qint64(le32(d + 8));
    inPos_ += 4 + 2 * sizeBytes;
}

void FrameStream::finish()
{
    if (descriptor_)
        readDescriptor();
    if (produced_ != declaredSize_)
        throw FrameError(
            QStringLiteral("Soubor %1 v archivu je kratší, než uvádí jeho hlavička.").arg(entryName_));
    if (compressedUsed_ != compressedSize_)
        damaged(QStringLiteral("komprimovaná velikost souboru %1 nesouhlasí").arg(entryName_));
    if (crc_ != crcExpected_)
        damaged(QStringLiteral("kontrolní součet souboru %1 nesouhlasí").arg(entryName_));
    // What follows the entry: the central directory (or a further entry,
    // which nobody reads) and the end record.
    const qint64 rest = (in_.size() - inPos_) + (frameBytes_ - frameRead_);
    if (rest < 22)
        damaged(QStringLiteral("chybí centrální adresář"));
    need(4);
    const quint32 next = le32(in_.constData() + inPos_);
    if (next != 0x02014b50 && next != kLocalHeader)
        damaged(QStringLiteral("za souborem %1 nenásleduje centrální adresář").arg(entryName_));
    Discard();
}

void FrameStream::Discard()
{
    if (finished_)
        return;
    // Nothing was read and no TransferBegin was sent, so no TransferEnd is sent either.
    if (!opened_) {
        finished_ = true;
        return;
    }
    in_.clear();
    inPos_ = 0;
    // Reading to the frame's end leaves the socket at the next frame's length prefix; the bytes
    // are dropped chunk by chunk.
    while (frameRead_ < frameBytes_) {
        fill(kChunk);
        in_.clear();
        inPos_ = 0;
    }
    finished_ = true;
    if (SessionListener *listener = connection_.Listener())
        listener->TransferEnd(connection_.Tag());
}

QByteArray FrameStream::ReadAll()
{
    QByteArray out;
    const qint64 expected = declaredSize_ >= 0 ? declaredSize_ : 0;
    out.reserve(qsizetype(qMin<qint64>(expected, 16 << 20)));
    for (;;) {
        const qsizetype at = out.size();
        out.resize(at + kChunk);
        const qint64 n = Read(out.data() + at, kChunk);
        out.resize(at + n);
        if (n == 0)
            return out;
    }
}
