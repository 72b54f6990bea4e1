// The order import table: Paradox tables written here with pxlib's own writer
// (valid ones and damaged copies of them), read by the import reader; and the
// import into orders of a real database, embedded and through the server.

#include "core/identity.h"
#include "store/importtable.h"
#include "store/login.h"
#include "store/orderimport.h"
#include "store/transaction.h"
#include "tests/db/dbtestsupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <tuple>
#include <vector>
// pxlib's header declares C functions without saying so to C++.
extern "C" {
#include <paradox.h>
}

namespace
{

using store::ImportFileError;
using store::ImportRow;
using Value = std::optional<double>;

// A column for writeTable: its name, its pxlib field type and its byte length.
struct Column {
    const char *name;
    char type;
    int length;
};

// The minimal valid layout: goods code and quantity as 4-byte Long columns, 8 bytes per record.
const std::vector<Column> kPlain = {{"KOD_ZBO", pxfLong, 4}, {"POCET", pxfLong, 4}};

// Writes a Paradox table with pxlib: one value per column and row (no value:
// NULL; texts of Alpha columns are the number written out).
void writeTable(const QString &path, const std::vector<Column> &columns,
                const std::vector<std::vector<Value>> &rows)
{
    // The old file is removed first, so each call writes a fresh table even when a test reuses the
    // path, as the loops below do.
    QFile::remove(path);
    // pxlib is booted once per process; later calls reuse it.
    static bool booted = false;
    if (!booted) {
        PX_boot();
        booted = true;
    }
    pxdoc_t *doc = PX_new();
    ASSERT_NE(doc, nullptr);
    // pxlib owns the descriptions from here and frees them with the document.
    auto *fields = static_cast<pxfield_t *>(std::malloc(sizeof(pxfield_t) * columns.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
        fields[i].px_fname = PX_strdup(doc, columns[i].name);
        fields[i].px_ftype = columns[i].type;
        fields[i].px_flen = columns[i].length;
        fields[i].px_fdc = 0;
    }
    ASSERT_EQ(PX_create_file(doc, fields, int(columns.size()), path.toLocal8Bit().constData(),
                             pxfFileTypNonIndexDB),
              0);
    // Holds the Alpha texts of the current row. Reserving one slot per column means no push_back
    // reallocates, so the str.val pointers into earlier strings stay valid until the row is
    // inserted.
    std::vector<std::string> texts;
    for (const auto &row : rows) {
        // Sized once per row so the addresses collected in pointers stay valid.
        std::vector<pxval_t> values(columns.size());
        std::vector<pxval_t *> pointers;
        texts.clear();
        texts.reserve(columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            pxval_t &v = values[i];
            // Zeroed so the parts of the value that a NULL or a number leaves unset are defined.
            std::memset(&v, 0, sizeof v);
            v.type = columns[i].type;
            // An empty optional becomes a NULL field.
            v.isnull = !row[i].has_value();
            if (row[i]) {
                if (columns[i].type == pxfNumber || columns[i].type == pxfCurrency)
                    v.value.dval = *row[i];
                else if (columns[i].type == pxfAlpha) {
                    // Alpha columns get the value written out as a whole number, so 7.0 becomes
                    // the text 7.
                    texts.push_back(std::to_string(long(*row[i])));
                    v.value.str.val = texts.back().data();
                    v.value.str.len = int(texts.back().size());
                } else
                    v.value.lval = long(*row[i]);
            }
            pointers.push_back(&v);
        }
        // A negative result from the insert fails the test.
        ASSERT_GE(PX_insert_record(doc, pointers.data()), 0);
    }
    PX_close(doc);
    PX_delete(doc);
}

// Returns the file's bytes, or an empty array when the file cannot be opened.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites the file with exactly these bytes; a short write fails the test.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A valid table of `n` rows (goods 100 + i, quantity i + 1): with n = 600
// three data blocks of 2 kB.
QByteArray validTable(int n)
{
    // The scratch file only serves to get pxlib's bytes. Tests then edit the returned copy in
    // memory.
    const QString path = testsupport::ScratchFile(QStringLiteral("valid.db"));
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({100.0 + i, i + 1.0});
    writeTable(path, kPlain, rows);
    return fileBytes(path);
}

// Writes a 16-bit little-endian value at a byte offset; used to rewrite header and block fields.
void put16(QByteArray &b, int at, int v)
{
    qToLittleEndian<quint16>(quint16(v), b.data() + at);
}

QList<ImportRow> parse(const QByteArray &bytes)
{
    // The name given here is the one the error texts quote, as the prefix checked in the damage
    // test shows.
    return store::parseImportTable(bytes, QStringLiteral("export.db"));
}

TEST(ImportTable, ReadsTheRowsInTheTablesOrderAcrossBlocksWhateverTheIntegerTypes)
{
    // A 2 kB block holds 255 of the 8-byte records, as many[255] being the second block's first
    // row shows. Rows 0-254 lie in block 1, 255-509 in block 2 and 510-599 in block 3.
    const QList<ImportRow> many = parse(validTable(600));
    ASSERT_EQ(many.size(), 600);
    EXPECT_EQ(many.first(), (ImportRow{100, 1}));
    EXPECT_EQ(many[255], (ImportRow{355, 256})); // the first row of the second block
    EXPECT_EQ(many.last(), (ImportRow{699, 600}));

    // The rows follow the chain of blocks, not their places in the file: the
    // first two blocks swapped, the chain starting at the second place.
    QByteArray swapped = validTable(600);
    // Block n sits at byte 2048 * n, so block 1 is at 2048 and block 2 at 4096. Their contents are
    // swapped here.
    const QByteArray first = swapped.mid(2048, 2048);
    swapped.replace(2048, 2048, swapped.mid(4096, 2048));
    swapped.replace(4096, 2048, first);
    // The links are then rewritten so the chain reads place 2, place 1, place 3, which brings back
    // the original row order.
    put16(swapped, 0x0E, 2); // first block
    put16(swapped, 4096, 1); // rows 1-255 go on at the first place
    put16(swapped, 2048, 3); // rows 256-510, then the third place
    put16(swapped, 2048 + 2, 2);
    put16(swapped, 3 * 2048 + 2, 1);
    EXPECT_EQ(parse(swapped), many);

    // Columns found by name (any case, any order, others ignored); Short,
    // AutoInc and whole Number values are integers; a quantity above what the
    // editor lets a user type is read as it is.
    const QString path = testsupport::ScratchFile(QStringLiteral("types.db"));
    // Only the pocet and kod_zbo columns matter. Each result row is goods code then quantity, so
    // the first row becomes {7, 20000000}.
    writeTable(path,
               {{"Nazev", pxfAlpha, 20},
                {"pocet", pxfNumber, 8},
                {"Cena", pxfCurrency, 8},
                {"kod_zbo", pxfShort, 2}},
               {{1.0, 20000000.0, 9.5, 7.0}, {2.0, 3.0, 1.0, -5.0}});
    EXPECT_EQ(store::readImportFile(path), (QList<ImportRow>{{7, 20000000}, {-5, 3}}));
    // An AutoInc code with a Short quantity is read the same way.
    writeTable(path, {{"KOD_ZBO", pxfAutoInc, 4}, {"POCET", pxfShort, 2}}, {{31.0, 2.0}});
    EXPECT_EQ(store::readImportFile(path), (QList<ImportRow>{{31, 2}}));

    // A table without rows reads as an empty list, not as an error.
    writeTable(path, kPlain, {});
    EXPECT_TRUE(store::readImportFile(path).isEmpty());
}

TEST(ImportTable, UnexpectedColumnsAndBadValuesAreRefusedWithTheRowNamed)
{
    struct Case {
        const char *what;
        std::vector<Column> columns;
        std::vector<std::vector<Value>> rows;
        const char *message; // a part of the error text
    };
    // Row numbers in the messages count from 1, so the zero quantity is in row 3. 5e12 is beyond
    // the 32-bit range of about 2.1e9, so it is refused as a goods code even though it is whole.
    const std::vector<Case> cases = {
        {"no quantity column",
         {{"KOD_ZBO", pxfLong, 4}, {"MNOZSTVI", pxfLong, 4}},
         {{1.0, 1.0}},
         "nemá očekávaný tvar: chybí sloupec POCET"},
        {"goods code as text",
         {{"KOD_ZBO", pxfAlpha, 10}, {"POCET", pxfLong, 4}},
         {{1.0, 1.0}},
         "sloupec KOD_ZBO není celočíselný"},
        {"quantity as money",
         {{"KOD_ZBO", pxfLong, 4}, {"POCET", pxfCurrency, 8}},
         {{1.0, 1.0}},
         "sloupec POCET není celočíselný"},
        {"quantity as a date",
         {{"KOD_ZBO", pxfLong, 4}, {"POCET", pxfDate, 4}},
         {{1.0, 1.0}},
         "sloupec POCET není celočíselný"},
        {"no goods code", kPlain, {{1.0, 1.0}, {Value(), 2.0}}, "chybný řádek 2: chybí kód zboží"},
        {"no quantity", kPlain, {{1.0, Value()}}, "chybný řádek 1: chybí počet kusů"},
        {"zero quantity",
         kPlain,
         {{1.0, 1.0}, {2.0, 2.0}, {3.0, 0.0}},
         "chybný řádek 3: počet kusů 0 není kladné"},
        {"negative quantity", kPlain, {{1.0, -4.0}}, "počet kusů -4 není kladné číslo"},
        {"fraction",
         {{"KOD_ZBO", pxfLong, 4}, {"POCET", pxfNumber, 8}},
         {{1.0, 2.5}},
         "hodnota 2.5 ve sloupci POCET není celé číslo"},
        {"beyond an integer",
         {{"KOD_ZBO", pxfNumber, 8}, {"POCET", pxfLong, 4}},
         {{5e12, 1.0}},
         "ve sloupci KOD_ZBO není celé číslo"},
    };
    // One scratch path serves every case; writeTable replaces the file each time.
    const QString path = testsupport::ScratchFile(QStringLiteral("unexpected.db"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeTable(path, c.columns, c.rows);
        // Every case must throw. Reaching the next line means the table was accepted.
        try {
            store::readImportFile(path);
            ADD_FAILURE() << "read";
        } catch (const ImportFileError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.what();
            // Every refusal ends with the same closing sentence.
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("Nic nebylo naimportováno."))) << e.what();
        }
    }
}

TEST(ImportTable, DamagedAndTruncatedFilesGiveAClearErrorAndNeverARow)
{
    // 600 rows fill three 255-row blocks, so the file is 2048 + 3 * 2048 = 8192 bytes, the total
    // that the truncation messages quote.
    const QByteArray good = validTable(600); // header 2 kB, three blocks of 2 kB
    ASSERT_EQ(good.size(), 4 * 2048);
    // Returns a copy of the good table with one change applied, so each case damages exactly one
    // place.
    const auto edited = [&](auto change) {
        QByteArray b = good;
        change(b);
        return b;
    };
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *message;
    };
    // Two Long columns need 8 bytes per record, so a header claiming 9 is refused. 600 is 0x258,
    // so writing 0x59 into that byte claims 601 rows. A chain starting at block 9 points past the
    // three blocks. Block 1 naming itself, or block 3 pointing back to 1, would loop.
    const std::vector<Case> cases = {
        {"empty file", QByteArray(), "je kratší než hlavička tabulky (0 bajtů)"},
        {"a few bytes", good.left(10), "je kratší než hlavička"},
        {"inside the header", good.left(100), "končí uvnitř hlavičky tabulky (100 z 2048 bajtů)"},
        {"header only", good.left(2048), "soubor končí předčasně (2048 z 8192 bajtů)"},
        {"inside a block", good.left(5000), "soubor končí předčasně (5000 z 8192 bajtů)"},
        {"last byte missing", good.left(good.size() - 1), "soubor končí předčasně"},
        {"text file", QByteArray("KOD_ZBO;POCET\n10;3\n").repeated(20), "nejde o tabulku Paradox"},
        {"primary index", edited([](QByteArray &b) { b[4] = 1; }), "nejde o tabulku Paradox (typ souboru 1)"},
        {"block size 0", edited([](QByteArray &b) { b[5] = 0; }), "neplatná velikost bloku (0)"},
        {"no columns", edited([](QByteArray &b) { put16(b, 0x21, 0); }), "neplatný počet sloupců (0)"},
        {"too many columns", edited([](QByteArray &b) { put16(b, 0x21, 1000); }), "neplatný počet sloupců"},
        {"header past the end", edited([](QByteArray &b) { put16(b, 2, 0xF000); }), "končí uvnitř hlavičky"},
        {"header too short", edited([](QByteArray &b) { put16(b, 2, 0x10); }), "neplatná délka hlavičky"},
        {"record size", edited([](QByteArray &b) { put16(b, 0, 9); }),
         "délka záznamu (9) neodpovídá sloupcům (8)"},
        {"column length", edited([](QByteArray &b) { b[0x79] = 0; }), "sloupec 1 má nulovou délku"},
        {"more records", edited([](QByteArray &b) { b[6] = char(0x59); }), "počet řádků v hlavičce (601)"},
        {"more blocks", edited([](QByteArray &b) { put16(b, 0x0C, 4); }), "soubor končí předčasně"},
        {"first block beyond", edited([](QByteArray &b) { put16(b, 0x0E, 9); }),
         "řetězec bloků dat je porušený (blok 9)"},
        {"no first block", edited([](QByteArray &b) { put16(b, 0x0E, 0); }), "neodpovídá blokům dat (0)"},
        {"block to itself", edited([](QByteArray &b) { put16(b, 2048, 1); }),
         "řetězec bloků dat je porušený (blok 1)"},
        {"chain in a circle", edited([](QByteArray &b) { put16(b, 3 * 2048, 1); }),
         "řetězec bloků dat je porušený"},
        {"records past the block", edited([](QByteArray &b) { put16(b, 2048 + 4, 2040); }),
         "blok dat 1 je porušený"},
        // pxlib refuses to open it and then frees a block twice while
        // cleaning up: its memory goes through the reader's own functions.
        {"encrypted", edited([](QByteArray &b) { b[0x25] = 0x48; }), "hlavičku tabulky nelze přečíst"},
        {"half a record", edited([](QByteArray &b) { put16(b, 2048 + 4, 12); }), "blok dat 1 je porušený"},
    };
    // Any accepted result fails the case. Every refusal must name export.db in the common prefix
    // and carry the case's detail.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const QList<ImportRow> rows = parse(c.bytes);
            ADD_FAILURE() << "read " << rows.size() << " rows";
        } catch (const ImportFileError &e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Soubor s importem objednávky export.db je poškozený: ")))
                << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.what();
        }
    }
}

// Random damage to a valid table, the header and the blocks alike: every
// result is either rows or ImportFileError (under the sanitizers of a fuzz
// build too); a seed fixes the run.
TEST(ImportTable, RandomDamageNeverCrashes)
{
    // 300 rows give two blocks, at 2048 and 4096, and zone 1 below aims at them.
    const QByteArray good = validTable(300);
    // The fixed seed makes every run damage the same bytes.
    std::mt19937 random(20261216);
    int refused = 0, read = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray b = good;
        // Each round changes one to four bytes.
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Mostly the header and the block headers, where the layout is.
            const int zone = int(random() % 3);
            // Zone 0 hits the first 256 header bytes, zone 1 the first six bytes of block 1 or 2,
            // and zone 2 any byte.
            const int at = zone == 0   ? int(random() % 0x100)
                           : zone == 1 ? 2048 * (1 + int(random() % 2)) + int(random() % 6)
                                       : int(random() % b.size());
            b[at] = char(random());
        }
        // About one round in five also cuts the file short at a random length.
        if (random() % 5 == 0)
            b.truncate(int(random() % b.size()));
        try {
            const QList<ImportRow> rows = parse(b);
            // Damage may be accepted, but it must never yield more rows than were written.
            EXPECT_LE(rows.size(), 300);
            ++read;
        } catch (const ImportFileError &) {
            ++refused;
        }
    }
    // Both outcomes must occur: some damage is refused and some files still read.
    EXPECT_GT(refused, 0);
    EXPECT_GT(read, 0);
}

TEST(ImportTable, TheFileIsThePublishedExportPath)
{
    const QString folder = testsupport::ScratchFile(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The import file's folder follows the program file, so this override fixes where export.db is
    // looked for.
    SetProgramFileOverride(folder + QStringLiteral("/orbelin-desk"));
    // The guard clears the override however the test ends, including an early return from an
    // ASSERT.
    const auto restore = qScopeGuard([] { SetProgramFileOverride(QString()); });
    EXPECT_EQ(store::importFilePath(), GetExportPath());
    EXPECT_EQ(store::importFilePath(), folder + QStringLiteral("/export.db"));
    EXPECT_FALSE(store::importFileExists());
    // A folder at the export path does not count as an import file.
    ASSERT_TRUE(QDir().mkpath(store::importFilePath())); // a folder of that name is no file
    EXPECT_FALSE(store::importFileExists());
    ASSERT_TRUE(QDir().rmdir(store::importFilePath()));
    // An empty but valid table makes the file exist.
    writeTable(store::importFilePath(), kPlain, {});
    EXPECT_TRUE(store::importFileExists());

    try {
        // A missing file is refused with its full path in the message.
        store::readImportFile(folder + QStringLiteral("/missing.db"));
        ADD_FAILURE() << "read";
    } catch (const ImportFileError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Soubor s importem objednávky ") + folder +
                                           QStringLiteral("/missing.db nelze otevřít")))
            << e.what();
    }
}

// ---------------------------------------------------------------------------
// The import into orders.

class OrderImport : public dbtest::SchemaTest
{
protected:
    // The base class prepares the schema. If it skipped the test or failed fatally, nothing below
    // runs.
    void SetUp() override
    {
        dbtest::SchemaTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // 10 and 11 orderable; 12 inactive; 13 below the account's level
        // (VOLNE 0 < OP 1); 99 unknown.
        for (const auto &[kod, aktiva, volne] : {std::tuple{10, 1, 1}, {11, 1, 2}, {12, 0, 1}, {13, 1, 0}})
            exec({QStringLiteral(
                      "insert into zbozi (kod_zbo, nazev, kod_vyr, volno, cena, kod_dph, kod_cen, aktiva, "
                      "kod_csk, volne) values (%1, 'Zboží %1', 1, 5, %2, 21, 'A', %3, 'CS', %4)")
                      .arg(kod)
                      .arg(kod * 10)
                      .arg(aktiva)
                      .arg(volne)});
        // The logged-in account is remote user 1 at level 1. Goods are assigned only when their
        // VOLNE is at least OP, as goods 13 (VOLNE 0) shows here.
        user.Logged = true;
        user.RU_ID = 1;
        user.OP = 1;
        // A scratch export.db that each test fills through writeRows.
        file = testsupport::ScratchFile(QStringLiteral("export.db"));
        // The import runs on this transaction of its own, apart from tr, which the checking
        // helpers use.
        procedures = std::make_unique<store::Transaction>(database);
    }
    void TearDown() override
    {
        // Released before the base class's TearDown.
        procedures.reset();
        dbtest::SchemaTest::TearDown();
    }

    // Writes (goods, quantity) pairs into the two-column table, replacing any earlier file.
    void writeRows(const std::vector<std::pair<int, int>> &rows)
    {
        std::vector<std::vector<Value>> values;
        for (const auto &[kod, pocet] : rows)
            values.push_back({double(kod), double(pocet)});
        writeTable(file, kPlain, values);
    }
    // Imports the scratch file into the given order. 0 means no order is open, so the first usable
    // row creates one.
    store::ImportResult import(int orderId = 0)
    {
        return store::importOrderFile(*procedures, file, orderId, user);
    }
    // Counts every order in the database; used to show that nothing was added.
    int orders() { return count(QStringLiteral("select count(*) from objednavka")); }
    // The order's lines as goods -> quantity.
    std::map<int, int> lines(int order)
    {
        // Quantities are keyed by goods code, so a repeated code would overwrite. The checks
        // therefore also prove that a repeated code became a single line.
        std::map<int, int> out;
        fb::Statement q(*tr,
                        QStringLiteral("select kod_zbo, pocet from obj_zbo where obj_id = %1").arg(order));
        q.execute();
        while (q.fetch())
            out[q.field("KOD_ZBO").toInt()] = q.field("POCET").toInt();
        q.close();
        // The commit ends the read, so each call reads anew.
        tr->commit();
        return out;
    }
    int openOrder()
    {
        // Opens an order through the database's procedure for remote user 1, with NEEVIDOVAT 0.
        fb::StoredProc sp(*tr, QStringLiteral("OBJEDNAVKA_I"));
        sp.param("POZN").setNull();
        sp.param("USER_REMOTE_ID").setInt(1);
        sp.param("NEEVIDOVAT").setInt(0);
        sp.execute();
        const int id = sp.field("ID").toInt();
        // Committed so that the import's own transaction can see the order.
        tr->commit();
        return id;
    }

    TLoginUserInfo user;
    QString file;
    std::unique_ptr<store::Transaction> procedures;
};

TEST_P(OrderImport, WithNoOrderOpenTheFirstRowCreatesTheOrderAndTheFileGoes)
{
    // The account's NEEVIDOVAT flag is carried into the created order, which is checked below.
    user.NEEVIDOVAT = true;
    // There are three rows with goods 10 twice. added counts rows (3), while the order gets one
    // line of 10 with 3 + 4 = 7.
    writeRows({{10, 3}, {11, 20000000}, {10, 4}});
    const store::ImportResult r = import();
    EXPECT_EQ(r.kind, store::ImportResult::Kind::Information);
    EXPECT_EQ(r.message, QStringLiteral("Imoprt objednávky proběhl úspěšně."));
    EXPECT_TRUE(r.orderCreated);
    EXPECT_EQ(r.added, 3);
    EXPECT_EQ(r.unassigned, 0);
    // lastGoods is the code of the last row, 10.
    EXPECT_EQ(r.lastGoods, 10);
    EXPECT_TRUE(r.fileDeleted);
    EXPECT_FALSE(QFile::exists(file));
    // After success neither the file nor its .importing name remains.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".importing")));
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(lines(r.orderId), (std::map<int, int>{{10, 7}, {11, 20000000}})); // a repeated code adds up
    EXPECT_EQ(
        scalar(QStringLiteral("select neevidovat from objednavka where id = %1").arg(r.orderId)).toInt(), 1);
    EXPECT_EQ(
        scalar(QStringLiteral("select user_remote_id from objednavka where id = %1").arg(r.orderId)).toInt(),
        1);
    // The import's transaction is finished, not left open.
    EXPECT_FALSE(procedures->isActive());

    // Nothing twice: the file is gone, the command has nothing to read.
    EXPECT_FALSE(store::importFileExists(file));
    // A second import finds no file and throws. The order keeps 7 of goods 10.
    EXPECT_THROW(import(r.orderId), ImportFileError);
    EXPECT_EQ(lines(r.orderId).at(10), 7);
}

TEST_P(OrderImport, RowsGoIntoTheOpenOrderAndUnassignedRowsAreReported)
{
    // The order exists beforehand, so rows go into it and orderCreated stays false.
    const int order = openOrder();
    // Of five rows, 12 is inactive, 13 has VOLNE 0 below OP 1 and 99 is unknown. That gives 3
    // unassigned and 2 added, and the result is an error even though the file is consumed.
    writeRows({{10, 1}, {12, 2}, {13, 3}, {99, 4}, {11, 5}});
    const store::ImportResult r = import(order);
    EXPECT_EQ(r.kind, store::ImportResult::Kind::Error);
    EXPECT_EQ(r.message, QStringLiteral("Nebyly naimportovány všechny položky z důvodu nepřiřazení kódů!"));
    EXPECT_EQ(r.orderId, order);
    EXPECT_FALSE(r.orderCreated);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.unassigned, 3);
    // The last added row is goods 11.
    EXPECT_EQ(r.lastGoods, 11);
    EXPECT_TRUE(r.fileDeleted);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(orders(), 1);
    EXPECT_EQ(lines(order), (std::map<int, int>{{10, 1}, {11, 5}}));
}

TEST_P(OrderImport, TheAccountsLevelDecidesWhatIsUnassigned)
{
    // OP 2: goods 10 (VOLNE 1) is hidden from the account, 11 (VOLNE 2) not.
    user.OP = 2;
    // With OP 2, goods 10 (VOLNE 1) is unassigned and goods 11 (VOLNE 2) goes into a new order.
    writeRows({{10, 1}, {11, 1}});
    const store::ImportResult r = import();
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.unassigned, 1);
    EXPECT_EQ(lines(r.orderId), (std::map<int, int>{{11, 1}}));
}

TEST_P(OrderImport, NoUsableRowOrNoRowAtAllCreatesNothingAndTheFileGoes)
{
    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> rows;
        store::ImportResult::Kind kind;
        QString message;
        int unassigned;
    };
    // Without a usable row no order is created (orderId 0) and the file still goes. Only a file
    // with no rows gives an information result.
    const std::vector<Case> cases = {
        {"all unassigned",
         {{12, 1}, {99, 1}, {13, 1}},
         store::ImportResult::Kind::Error,
         QStringLiteral("Nebyly naimportovány všechny položky z důvodu nepřiřazení kódů!"),
         3},
        {"no rows",
         {},
         store::ImportResult::Kind::Information,
         QStringLiteral("V importovaném souboru nejsou žádné položky!"),
         0},
    };
    // The same path is reused: each case writes a new file after the previous one was deleted.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeRows(c.rows);
        const store::ImportResult r = import();
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.unassigned, c.unassigned);
        EXPECT_EQ(r.added, 0);
        EXPECT_EQ(r.orderId, 0);
        EXPECT_FALSE(r.orderCreated);
        EXPECT_TRUE(r.fileDeleted);
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(orders(), 0);
        EXPECT_FALSE(procedures->isActive());
    }
}

// A failure anywhere adds nothing (not even the order the first row made) and
// leaves the file as it was, to be imported again once the cause is gone.
TEST_P(OrderImport, AFailedImportAddsNothingAndKeepsTheFile)
{
    // An order marked finished, plus a trigger that refuses any line of goods 11 with the test's
    // exception text.
    const int finished = openOrder();
    exec({QStringLiteral("update objednavka set dokonceno = 1 where id = %1").arg(finished),
          QStringLiteral("create exception e_test_import 'Zboží 11 nelze objednat.'"),
          QStringLiteral("create trigger t_test_import for obj_zbo before insert as begin "
                         "if (new.kod_zbo = 11) then exception e_test_import; end")});
    // The order count before the cases; every failed import must leave it unchanged.
    const int before = orders();

    struct Case {
        const char *what;
        std::function<void()> write;
        int orderId;
        const char *message;
    };
    // The truncated file keeps 3000 of its 4096 bytes (header plus one block), so it ends inside
    // the block. Goods 11 is refused after goods 10 already went into the new order. A non-empty
    // folder under the .importing name makes taking the file away fail.
    const std::vector<Case> cases = {
        {"truncated file",
         [&] {
             writeRows({{10, 1}, {10, 2}});
             writeBytes(file, fileBytes(file).left(3000));
         },
         0, "je poškozený: soubor končí předčasně"},
        {"bad value after good rows",
         [&] {
             writeRows({{10, 1}, {10, 2}, {10, 0}});
         },
         0, "chybný řádek 3"},
        {"the database refuses a row of a new order",
         [&] {
             writeRows({{10, 1}, {11, 2}});
         },
         0, "Zboží 11 nelze objednat."},
        {"the order is finished",
         [&] {
             writeRows({{10, 1}});
         },
         finished, "je dokončena a nelze ji měnit."},
        {"the file cannot be taken away",
         [&] {
             writeRows({{10, 1}});
             QDir().mkpath(file + QStringLiteral(".importing/x"));
         },
         0, "nelze smazat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        // Snapshot taken after writing, to show that the import leaves the file byte for byte.
        const QByteArray bytes = fileBytes(file);
        try {
            import(c.orderId);
            ADD_FAILURE() << "imported";
        } catch (const AppError &e) {
            // AppError is caught, which here also takes the file's ImportFileError.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.what();
        }
        EXPECT_EQ(fileBytes(file), bytes);
        EXPECT_EQ(orders(), before);
        // No order line remains, not even goods 10 from the refused new order.
        EXPECT_EQ(count(QStringLiteral("select count(*) from obj_zbo")), 0);
        EXPECT_FALSE(procedures->isActive());
        // The blocking folder is removed so it does not affect the next case.
        QDir(file + QStringLiteral(".importing")).removeRecursively();
    }

    // The cause gone, the same file goes in once.
    exec({QStringLiteral("drop trigger t_test_import")});
    // With the trigger dropped, the same two rows go into a new order.
    writeRows({{10, 1}, {11, 2}});
    const store::ImportResult r = import();
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(lines(r.orderId), (std::map<int, int>{{10, 1}, {11, 2}}));
}

// Runs every OrderImport test against the embedded database and through the server.
ORBELIN_INSTANTIATE_BOTH_MODES(OrderImport);

} // namespace
