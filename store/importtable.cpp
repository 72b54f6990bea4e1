/*
 * Reads an order import held as a Paradox table into a list of goods code and quantity rows,
 * throwing ImportFileError at the first problem so that nothing partial is returned.
 * readImportFile loads the bytes under a size cap and hands them to parseImportTable. That
 * function first validates the raw header and block chain with checkLayout, then opens the same
 * bytes in memory with pxlib and requires pxlib's header and field descriptions to agree with that
 * layout. pxlib allocates through pxMalloc, pxRealloc and pxFree, which track blocks in a
 * thread-local set that AllocationScope installs for one parse. Each non-deleted record is then
 * decoded by the value lambda and checked.
 */
#include "store/importtable.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>
// pxlib's header declares C functions without saying so to C++.
extern "C" {
#include <paradox.h>
}

namespace store
{
namespace
{

// The parts of a Paradox table header this reader relies on (little endian).
constexpr int kRecordSizeAt = 0x00;
constexpr int kHeaderSizeAt = 0x02;
constexpr int kFileTypeAt = 0x04;
constexpr int kMaxTableSizeAt = 0x05; // block size in kB
constexpr int kNumRecordsAt = 0x06;
constexpr int kFileBlocksAt = 0x0C;
constexpr int kFirstBlockAt = 0x0E;
constexpr int kNumFieldsAt = 0x21;
constexpr int kFileVersionAt = 0x39;
// The field descriptions (type and length, a byte each) follow the header:
// at 0x78 in tables of version 4 and later, at 0x58 before.
constexpr int kOldHeaderEnd = 0x58;
constexpr int kNewHeaderEnd = 0x78;
constexpr int kBlockHeaderSize = 6; // next block, previous block, offset of the last record

constexpr int kTypeTable = 0;        // a table with a primary key (.DB)
constexpr int kTypeTableNoIndex = 2; // a table without one (.DB)
constexpr int kMaxFields = 255;

const char *const kGoodsColumn = "KOD_ZBO";
const char *const kQuantityColumn = "POCET";

// Little-endian reads at an offset the caller has already bounded by the file length; the helpers
// themselves do no bounds check.
quint16 u16(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
qint16 s16(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<qint16>(b.constData() + at);
}
quint32 u32(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint8 u8(const QByteArray &b, qint64 at)
{
    return static_cast<quint8>(b.at(at));
}

// damaged is for structural faults, unexpected for a readable table of the wrong shape, and badRow
// for a bad value in one row. Each of them throws, so callers never continue past them; detail
// carries pxlib's last message where one is passed.
[[noreturn]] void damaged(const QString &file, const QString &reason, const QString &detail = {})
{
    throw ImportFileError(
        QStringLiteral("Soubor s importem objednávky %1 je poškozený: %2. Nic nebylo naimportováno.")
            .arg(file, reason),
        detail);
}

[[noreturn]] void unexpected(const QString &file, const QString &reason)
{
    throw ImportFileError(
        QStringLiteral("Soubor s importem objednávky %1 nemá očekávaný tvar: %2. Nic nebylo naimportováno.")
            .arg(file, reason));
}

[[noreturn]] void badRow(const QString &file, int row, const QString &reason)
{
    throw ImportFileError(
        QStringLiteral("Soubor s importem objednávky %1 má chybný řádek %2: %3. Nic nebylo naimportováno.")
            .arg(file)
            .arg(row)
            .arg(reason));
}

struct FieldInfo {
    int type = 0;
    int length = 0;
};

// What the header says, checked against the file's length before anything is
// read by the offsets it gives.
struct Layout {
    int recordSize = 0;
    int headerSize = 0;
    int blockSize = 0;
    quint32 numRecords = 0;
    int fileBlocks = 0;
    int firstBlock = 0;
    QList<FieldInfo> fields;
};

// Checks run in an order that keeps every read inside the file: the 0x58 minimum covers each fixed
// header field, the header size covers the field descriptions, and the needed length covers every
// data block before any block header is read.
Layout checkLayout(const QByteArray &b, const QString &file)
{
    const qint64 length = b.size();
    if (length < kOldHeaderEnd)
        damaged(file, QStringLiteral("je kratší než hlavička tabulky (%1 bajtů)").arg(length));
    Layout l;
    const int fileType = u8(b, kFileTypeAt);
    if (fileType != kTypeTable && fileType != kTypeTableNoIndex)
        damaged(file, QStringLiteral("nejde o tabulku Paradox (typ souboru %1)").arg(fileType));
    const int maxTableSize = u8(b, kMaxTableSizeAt);
    if (maxTableSize < 1 || maxTableSize > 32)
        damaged(file, QStringLiteral("neplatná velikost bloku (%1)").arg(maxTableSize));
    // Example: a size byte of 2 gives 2048-byte blocks, 6 bytes of which are the block header, so
    // a record may be at most 2042 bytes.
    l.blockSize = maxTableSize * 1024;
    l.recordSize = u16(b, kRecordSizeAt);
    l.headerSize = u16(b, kHeaderSizeAt);
    l.numRecords = u32(b, kNumRecordsAt);
    l.fileBlocks = u16(b, kFileBlocksAt);
    l.firstBlock = u16(b, kFirstBlockAt);
    const int numFields = u16(b, kNumFieldsAt);
    if (numFields < 1 || numFields > kMaxFields)
        damaged(file, QStringLiteral("neplatný počet sloupců (%1)").arg(numFields));
    // Field descriptions start at 0x78 when the version byte is 5 or more, otherwise at 0x58, and
    // their two bytes per field must end before headerSize. For example, 3 fields after the 0x78
    // start need a header of at least 126 bytes.
    const int fieldsAt = u8(b, kFileVersionAt) >= 5 ? kNewHeaderEnd : kOldHeaderEnd;
    if (l.headerSize < fieldsAt + 2 * numFields)
        damaged(file, QStringLiteral("neplatná délka hlavičky (%1 bajtů)").arg(l.headerSize));
    if (l.headerSize > length)
        damaged(
            file,
            QStringLiteral("končí uvnitř hlavičky tabulky (%1 z %2 bajtů)").arg(length).arg(l.headerSize));
    int sum = 0;
    for (int i = 0; i < numFields; ++i) {
        FieldInfo f{u8(b, fieldsAt + 2 * i), u8(b, fieldsAt + 2 * i + 1)};
        if (f.length < 1)
            damaged(file, QStringLiteral("sloupec %1 má nulovou délku").arg(i + 1));
        sum += f.length;
        l.fields << f;
    }
    // The record size must equal the sum of the field lengths (fields of 4, 2 and 8 bytes need
    // 14), and one record must fit in a block after its header.
    if (l.recordSize != sum || l.recordSize > l.blockSize - kBlockHeaderSize)
        damaged(file,
                QStringLiteral("délka záznamu (%1) neodpovídá sloupcům (%2)").arg(l.recordSize).arg(sum));
    // Data blocks are numbered from 1 and follow the header back to back, so all fileBlocks of
    // them need headerSize + fileBlocks * blockSize bytes. A 2048-byte header with 3 blocks of
    // 2048 bytes needs 8192.
    const qint64 needed = qint64(l.headerSize) + qint64(l.fileBlocks) * l.blockSize;
    if (length < needed)
        damaged(file, QStringLiteral("soubor končí předčasně (%1 z %2 bajtů)").arg(length).arg(needed));

    // The chain of data blocks from the first one: each block once, each
    // within the file, each holding whole records.
    std::vector<bool> seen(size_t(l.fileBlocks) + 1, false);
    qint64 counted = 0;
    // Block number 0 ends the chain. seen is indexed by block number from 1 to fileBlocks, so a
    // repeated block, which would loop forever, or a number past the last block stops with
    // damaged.
    for (int block = l.firstBlock; block != 0;) {
        if (block > l.fileBlocks || seen[size_t(block)])
            damaged(file, QStringLiteral("řetězec bloků dat je porušený (blok %1)").arg(block));
        seen[size_t(block)] = true;
        const qint64 at = qint64(l.headerSize) + qint64(block - 1) * l.blockSize;
        // Offset 4 of a block header holds the byte offset of its last record, and a negative
        // value marks an empty block that adds nothing. With 14-byte records, an offset of 42
        // passes the multiple-of-14 check and counts 42/14+1 = 4 records.
        const int lastRecordAt = s16(b, at + 4);
        if (lastRecordAt >= 0) {
            if (lastRecordAt % l.recordSize != 0 ||
                lastRecordAt + l.recordSize > l.blockSize - kBlockHeaderSize)
                damaged(file, QStringLiteral("blok dat %1 je porušený").arg(block));
            counted += lastRecordAt / l.recordSize + 1;
        }
        // The first two bytes of the block header give the number of the next block.
        block = u16(b, at);
    }
    // The records counted along the chain must equal the header's count, because the parse below
    // fetches exactly numRecords records by number.
    if (counted != qint64(l.numRecords))
        damaged(file, QStringLiteral("počet řádků v hlavičce (%1) neodpovídá blokům dat (%2)")
                          .arg(l.numRecords)
                          .arg(counted));
    return l;
}

// pxlib's messages, kept for the error text instead of going to stderr.
void collectError(pxdoc_t *, int, const char *msg, void *data)
{
    // data is the QString passed to PX_new3; only the most recent message is kept, so an earlier
    // one is overwritten.
    auto *last = static_cast<QString *>(data);
    if (last && msg)
        *last = QString::fromLocal8Bit(msg).trimmed();
}

// pxlib's memory, through these functions: on some damaged headers its
// clean-up after a failed open frees the same block twice. A block freed
// twice, or never handed out here, is ignored (at worst a small leak on a
// damaged file, never a corrupted heap).
thread_local std::unordered_set<void *> *tAllocations = nullptr;

void *pxMalloc(pxdoc_t *, size_t size, const char *)
{
    // A zero-byte request still gets a distinct one-byte block, so the pointer can be tracked and
    // later freed. Blocks are recorded only while a scope is active.
    void *mem = std::malloc(size ? size : 1);
    if (mem && tAllocations)
        tAllocations->insert(mem);
    return mem;
}

void pxFree(pxdoc_t *, void *mem)
{
    // Only a pointer currently in the set is freed and removed, so a second free of the same
    // block, or a pointer handed out outside the scope, does nothing.
    if (mem && tAllocations && tAllocations->erase(mem) == 1)
        std::free(mem);
}

void *pxRealloc(pxdoc_t *p, void *mem, size_t size, const char *caller)
{
    // A null block behaves as a fresh allocation. On success the set swaps the old pointer for the
    // new one; on failure realloc leaves the old block valid and still tracked.
    if (!mem)
        return pxMalloc(p, size, caller);
    if (!tAllocations || tAllocations->count(mem) == 0)
        return nullptr; // not ours (or already freed): refuse rather than guess
    void *moved = std::realloc(mem, size ? size : 1);
    if (moved) {
        tAllocations->erase(mem);
        tAllocations->insert(moved);
    }
    return moved;
}

// The allocations of one document while it is read.
class AllocationScope
{
public:
    // Saves the thread's current set and installs its own, restoring the outer one on destruction,
    // so scopes nest. Because the pointer is thread-local, parses on separate threads keep
    // separate sets; blocks still in the set at the end are not freed.
    AllocationScope() : m_outer(tAllocations) { tAllocations = &m_blocks; }
    ~AllocationScope() { tAllocations = m_outer; }
    AllocationScope(const AllocationScope &) = delete;
    AllocationScope &operator=(const AllocationScope &) = delete;

private:
    std::unordered_set<void *> m_blocks;
    std::unordered_set<void *> *m_outer;
};

struct DocCloser {
    // Closes and then deletes the document; it takes ownership only after PX_open_fp has
    // succeeded, since a failed open is deleted by hand.
    void operator()(pxdoc_t *doc) const
    {
        PX_close(doc);
        PX_delete(doc);
    }
};
struct FileCloser {
    void operator()(FILE *fp) const { std::fclose(fp); }
};

// Paradox stores a NULL field as all zero bytes, which is how the reader tells a missing value
// from a present one.
bool isNull(const char *data, int length)
{
    for (int i = 0; i < length; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

bool isIntegerType(int type, int length)
{
    // Type and width must match together: a Short column must be 2 bytes, Long and AutoInc 4, and
    // Number 8.
    return ((type == pxfShort && length == 2) || (type == pxfLong && length == 4) ||
            (type == pxfAutoInc && length == 4) || (type == pxfNumber && length == 8));
}

} // namespace

QList<ImportRow> parseImportTable(const QByteArray &bytes, const QString &fileName)
{
    const Layout layout = checkLayout(bytes, fileName);

    static std::once_flag booted;
    // pxlib is booted once per process, on whichever thread parses first.
    std::call_once(booted, [] { PX_boot(); });
    QString pxError;
    std::unique_ptr<FILE, FileCloser> fp(
        fmemopen(const_cast<char *>(bytes.constData()), size_t(bytes.size()), "rb"));
    if (!fp)
        damaged(fileName, QStringLiteral("nelze jej číst"));
    // Declared before the document: it outlives the document's clean-up.
    AllocationScope allocations;
    pxdoc_t *raw = PX_new3(collectError, pxMalloc, pxRealloc, pxFree, &pxError);
    if (!raw)
        throw ImportFileError(QStringLiteral("Nedostatek paměti pro čtení souboru s importem objednávky."));
    // On a failed open the document is deleted before the throw, because the owner that would
    // close it does not exist yet; pxError then holds pxlib's message for the detail.
    if (PX_open_fp(raw, fp.get()) < 0) {
        PX_delete(raw);
        damaged(fileName, QStringLiteral("hlavičku tabulky nelze přečíst"), pxError);
    }
    const std::unique_ptr<pxdoc_t, DocCloser> doc(raw);

    // pxlib's view of the table must be the one checked above.
    if (doc->px_head == nullptr || doc->px_head->px_encryption != 0)
        unexpected(fileName, QStringLiteral("tabulka je zašifrovaná"));
    const int numFields = PX_get_num_fields(doc.get());
    // A table that pxlib reads differently from checkLayout, in field count, record size or record
    // count, is rejected before any record is fetched.
    if (numFields != layout.fields.size() || PX_get_recordsize(doc.get()) != layout.recordSize ||
        PX_get_num_records(doc.get()) != int(layout.numRecords))
        damaged(fileName, QStringLiteral("hlavička tabulky si odporuje"));
    int goods = -1, quantity = -1;
    QList<int> offsets;
    int offset = 0;
    for (int i = 0; i < numFields; ++i) {
        const pxfield_t *f = PX_get_field(doc.get(), i);
        if (!f || f->px_ftype != layout.fields[i].type || f->px_flen != layout.fields[i].length)
            damaged(fileName, QStringLiteral("popis sloupce %1 si odporuje").arg(i + 1));
        const QString name = QString::fromLatin1(f->px_fname ? f->px_fname : "").trimmed().toUpper();
        // Names are compared trimmed and in upper case, so "kod_zbo " matches. When a name appears
        // twice, the first column wins; other columns only add to the offsets.
        if (name == QLatin1String(kGoodsColumn) && goods < 0)
            goods = i;
        else if (name == QLatin1String(kQuantityColumn) && quantity < 0)
            quantity = i;
        // Each offset is the sum of the lengths before it: lengths 4, 2 and 8 give offsets 0, 4
        // and 6.
        offsets << offset;
        offset += f->px_flen;
    }
    // Both required columns must exist and have an integer type of the matching width. This is
    // checked before any record, so a table of the wrong shape fails before its data are read.
    for (const auto &[index, column] :
         {std::pair{goods, kGoodsColumn}, std::pair{quantity, kQuantityColumn}}) {
        if (index < 0)
            unexpected(fileName, QStringLiteral("chybí sloupec %1").arg(QLatin1String(column)));
        if (!isIntegerType(layout.fields[index].type, layout.fields[index].length))
            unexpected(fileName, QStringLiteral("sloupec %1 není celočíselný").arg(QLatin1String(column)));
    }

    // An integer value of a column; false for NULL.
    const auto value = [&](const char *record, int index, int row, int &out) {
        const char *data = record + offsets[index];
        const int type = layout.fields[index].type;
        const int length = layout.fields[index].length;
        const QLatin1String column(index == goods ? kGoodsColumn : kQuantityColumn);
        if (isNull(data, length))
            return false;
        if (type == pxfShort) {
            short v = 0;
            if (PX_get_data_short(doc.get(), const_cast<char *>(data), length, &v) < 0)
                badRow(fileName, row, QStringLiteral("hodnotu sloupce %1 nelze přečíst").arg(column));
            out = v;
        } else if (type == pxfNumber) {
            double v = 0;
            if (PX_get_data_double(doc.get(), const_cast<char *>(data), length, &v) < 0)
                badRow(fileName, row, QStringLiteral("hodnotu sloupce %1 nelze přečíst").arg(column));
            // A Number must be finite, whole and within int: 3.0 gives 3, while 2.5 or 1e12
            // rejects the whole file.
            if (!std::isfinite(v) || v != std::floor(v) || v < std::numeric_limits<int>::min() ||
                v > std::numeric_limits<int>::max())
                badRow(fileName, row,
                       QStringLiteral("hodnota %1 ve sloupci %2 není celé číslo")
                           .arg(v, 0, 'g', 17)
                           .arg(column));
            out = int(v);
        } else {
            long v = 0;
            if (PX_get_data_long(doc.get(), const_cast<char *>(data), length, &v) < 0)
                badRow(fileName, row, QStringLiteral("hodnotu sloupce %1 nelze přečíst").arg(column));
            out = int(v);
        }
        return true;
    };

    QList<ImportRow> rows;
    QByteArray record(layout.recordSize, Qt::Uninitialized);
    // Records are fetched by number from 0 to numRecords-1, and deleted ones are skipped.
    for (int recno = 0; recno < int(layout.numRecords); ++recno) {
        int deleted = 0;
        pxdatablockinfo_t info{};
        if (!PX_get_record2(doc.get(), recno, record.data(), &deleted, &info))
            damaged(fileName, QStringLiteral("řádek %1 nelze přečíst").arg(recno + 1), pxError);
        if (deleted)
            continue;
        // Row numbers in value messages count only the rows kept so far, while a read failure
        // names recno+1, which counts every record including deleted ones.
        const int row = int(rows.size()) + 1;
        ImportRow r;
        if (!value(record.constData(), goods, row, r.kodZbo))
            badRow(fileName, row, QStringLiteral("chybí kód zboží"));
        if (!value(record.constData(), quantity, row, r.pocet))
            badRow(fileName, row, QStringLiteral("chybí počet kusů"));
        // A quantity of 0 or below rejects the whole file, just as a missing value does.
        if (r.pocet < 1)
            badRow(fileName, row, QStringLiteral("počet kusů %1 není kladné číslo").arg(r.pocet));
        rows << r;
    }
    return rows;
}

QList<ImportRow> readImportFile(const QString &path)
{
    // A size above the limit is rejected before reading. Reading at most one byte past the limit
    // then catches a file that grew after its size was taken, without loading more than limit+1
    // bytes, and a read error is reported instead of parsing partial bytes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportFileError(QStringLiteral("Soubor s importem objednávky %1 nelze otevřít: %2")
                                  .arg(path, file.errorString()));
    const qint64 size = file.size();
    if (size > kMaxImportFileBytes)
        throw ImportFileError(QStringLiteral("Soubor s importem objednávky %1 je příliš velký: %2 bajtů "
                                             "(povoleno nejvýše %3). Nic nebylo naimportováno.")
                                  .arg(path)
                                  .arg(size)
                                  .arg(kMaxImportFileBytes));
    const QByteArray bytes = file.read(kMaxImportFileBytes + 1);
    if (bytes.size() > kMaxImportFileBytes)
        throw ImportFileError(QStringLiteral("Soubor s importem objednávky %1 je příliš velký "
                                             "(povoleno nejvýše %2 bajtů). Nic nebylo naimportováno.")
                                  .arg(path)
                                  .arg(kMaxImportFileBytes));
    if (file.error() != QFileDevice::NoError)
        throw ImportFileError(QStringLiteral("Soubor s importem objednávky %1 nelze přečíst: %2")
                                  .arg(path, file.errorString()));
    return parseImportTable(bytes, path);
}

} // namespace store
