// fuzz-seeds FOLDER: writes the seed corpora of the document fuzz targets from
// the documents the supplier simulator sends. Every request kind the simulator
// answers with a data document is asked (the incremental ones once for
// everything and once since a date, orders sent and confirmed), and each
// document goes to FOLDER/<target>/ by its root, cut to at most three of each
// repeated element so that the seeds stay small. The order import tables of
// FOLDER/importtable/ are written with pxlib: a few rows, rows over two data
// blocks, the integer column types the reader takes, no rows.
//
//   build/bin/fuzz-seeds fuzz/corpus
#include "documents/objednavka.h"
#include "protocol/transport.h"
#include "tools/supplier-sim/data/simworld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>
// pxlib's header declares C functions without saying so to C++.
extern "C" {
#include <paradox.h>
}

namespace
{

// The fuzz target that reads each root the server sends.
const std::map<std::string, const char *> kTargets = {
    {"Aktualizace", "update"},  {"UserInfo", "update"},   {"Statistiky", "update"}, {"Faktury", "update"},
    {"Rabaty", "update"},       {"Rabats", "update"},     {"ClientPrg", "update"},  {"Cenik", "pricelist"},
    {"RemoteSql", "remotesql"}, {"OrderReply", "orders"}, {"OrderInfo", "orders"},  {"EvidPol", "orders"},
};

// Keeps at most three children of each element name under every element, recursing only into the
// kept ones. With children a, a, a, a, b, the fourth a is removed and b is kept.
void cut(pugi::xml_node node)
{
    std::map<std::string, int> seen;
    for (pugi::xml_node child = node.first_child(); child;) {
        // The next sibling is taken before a possible remove_child, since the removed node can no
        // longer be followed.
        pugi::xml_node next = child.next_sibling();
        // Only element nodes are counted; text and other nodes stay untouched.
        if (child.type() == pugi::node_element) {
            if (++seen[child.name()] > 3)
                node.remove_child(child);
            else
                cut(child);
        }
        child = next;
    }
}

// One Paradox column: its name, its pxlib field type and its length in bytes.
struct SeedColumn {
    const char *name;
    char type;
    int length;
};

// One Paradox table; every value of a row as a number (Alpha: written out).
bool writeImportTable(const QString &path, const std::vector<SeedColumn> &columns,
                      const std::vector<std::vector<double>> &rows)
{
    // Any earlier file is removed first, so a rerun writes a fresh table.
    QFile::remove(path);
    pxdoc_t *doc = PX_new();
    if (!doc)
        return false;
    auto *fields = static_cast<pxfield_t *>(std::malloc(sizeof(pxfield_t) * columns.size()));
    for (size_t i = 0; i < columns.size(); ++i)
        fields[i] = pxfield_t{PX_strdup(doc, columns[i].name), columns[i].type, columns[i].length, 0};
    bool ok = PX_create_file(doc, fields, int(columns.size()), path.toLocal8Bit().constData(),
                             pxfFileTypNonIndexDB) == 0;
    for (const auto &row : rows) {
        if (!ok)
            break;
        // Values, pointers and texts are rebuilt for each row. texts keeps each Alpha string alive
        // until PX_insert_record has read it through str.val.
        std::vector<pxval_t> values(columns.size());
        std::vector<pxval_t *> pointers;
        std::vector<std::string> texts(columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            pxval_t &v = values[i];
            v = pxval_t{};
            v.type = columns[i].type;
            if (columns[i].type == pxfNumber) {
                v.value.dval = row[i];
            } else if (columns[i].type == pxfAlpha) {
                // An Alpha value is the row's number written out as an integer, so 1.0 becomes "1"
                // with len 1.
                texts[i] = std::to_string(long(row[i]));
                v.value.str.val = texts[i].data();
                v.value.str.len = int(texts[i].size());
            } else {
                // Every other type, here pxfLong and pxfShort, takes the value as an integer.
                v.value.lval = long(row[i]);
            }
            pointers.push_back(&v);
        }
        // A negative result marks a failed insert; the remaining rows are then skipped, but the
        // document is still closed and deleted.
        ok = PX_insert_record(doc, pointers.data()) >= 0;
    }
    PX_close(doc);
    PX_delete(doc);
    return ok;
}

int writeImportTables(const QDir &out)
{
    // PX_boot and PX_shutdown bracket all four tables.
    PX_boot();
    out.mkpath(QStringLiteral("importtable"));
    const auto path = [&](const char *name) {
        // path("") gives the importtable folder itself, which the error message uses.
        return out.filePath(QStringLiteral("importtable/") + QLatin1String(name));
    };
    const std::vector<SeedColumn> plain = {{"KOD_ZBO", pxfLong, 4}, {"POCET", pxfLong, 4}};
    std::vector<std::vector<double>> many;
    // 300 rows with codes 100 to 399 and counts cycling from 1 to 7.
    for (int i = 0; i < 300; ++i)
        many.push_back({100.0 + i, 1.0 + i % 7});
    // The && chain stops at the first table that fails, so a later table is never written over a
    // failed one.
    const bool ok =
        writeImportTable(path("rows-3.db"), plain, {{10, 3}, {11, 20000000}, {10, 4}}) &&
        writeImportTable(path("blocks-2.db"), plain, many) &&
        writeImportTable(path("types.db"),
                         {{"NAZEV", pxfAlpha, 12}, {"POCET", pxfNumber, 8}, {"KOD_ZBO", pxfShort, 2}},
                         {{1, 2, 7}, {2, 5, 8}}) &&
        writeImportTable(path("empty.db"), plain, {});
    PX_shutdown();
    if (!ok) {
        std::fprintf(stderr, "fuzz-seeds: cannot write the import tables in %s\n", qPrintable(path("")));
        std::exit(1);
    }
    // The count of tables written, added to main's document count; any failure has already exited.
    return 4;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A wrong argument count exits with 2, apart from the exit code 1 used for write failures.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));

    SimConfig config;
    SimAccount account;
    account.id = 1;
    account.login = QStringLiteral("eva");
    account.password = QStringLiteral("heslo");
    account.userName = QStringLiteral("Lékárna U Zlatého hada");
    config.accounts << account;
    config.scripts << SimScript{1, QStringLiteral("Nový index"),
                                QStringLiteral("CREATE INDEX IX_ZBOZI_NAZEV ON ZBOZI (NAZEV);")}
                   << SimScript{2, QStringLiteral("Úprava <ceníku> & cen"),
                                QStringLiteral("UPDATE CENY SET CENA = 0 WHERE KOD_ZBO = 1;\n"
                                               "DELETE FROM X WHERE A < 1 AND B > 2; -- ]]>")};
    config.json = QJsonDocument::fromJson(R"({"data": {"goods": 100, "photoShare": 0.5, "photoBytes": 120,
        "program": {"version": 1010000, "verze": "1.1.0.0", "fileName": "setup.exe", "bytes": 64}}})")
                      .object();
    SimContext context(config);
    const QMap<int, SimHandlerEntry> handlers = RegisteredSimHandlers();

    int written = 0;
    QSet<QByteArray> seen;
    // Skips a reply that has a nonzero id or carries no document. Each other reply is cut,
    // deduplicated by its bytes and written, for example a root "Cenik" with variant "-since" goes
    // to pricelist/cenik-<id>-since.xml.
    const auto save = [&](int id, const char *variant, const SimReply &reply) {
        if (reply.id != 0 || !reply.data)
            return;
        const std::string root = reply.data->Root().name();
        const auto target = kTargets.find(root);
        if (target == kTargets.end()) {
            std::fprintf(stderr, "fuzz-seeds: no target reads the root %s (request %d)\n", root.c_str(), id);
            return;
        }
        // Cutting happens before serializing, so the duplicate check compares the cut forms.
        cut(reply.data->Root());
        const QByteArray bytes = reply.data->ToBytes();
        if (seen.contains(bytes))
            return; // a kind that does not depend on the date
        seen.insert(bytes);
        const QString folder = QString::fromLatin1(target->second);
        out.mkpath(folder);
        QFile file(out.filePath(folder + QStringLiteral("/%1-%2%3.xml")
                                             .arg(QString::fromStdString(root).toLower())
                                             .arg(id)
                                             .arg(QString::fromLatin1(variant))));
        // A failed open or a short write ends the whole run with exit code 1.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "fuzz-seeds: cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
        ++written;
    };
    // Each request becomes a TIMessage with the given lines, passed with an optional document, the
    // single account and the shared context to the handler registered for that id.
    const auto ask = [&](int id, const QStringList &lines, const XmlDocumentPtr &document = {}) {
        TIMessage message(id, lines, QStringLiteral("seed"));
        return handlers.value(id).handle(SimRequest{message.Message(), document, account, context});
    };

    // An order of three goods, the second more than the stock holds, then its
    // confirmation.
    const SimDataSet &world = SimWorldData(context);
    // Goods codes come from the first three items of the simulated world; the counts are 1, 100000
    // and 3.
    OrderDocument order = NewOrderDocument(0, QStringLiteral("Poznámka k objednávce"));
    for (int i = 0; i < 3; ++i) {
        TXMLIPolozka item = order.order.GetIPolozka().Append();
        item.SetKOD_ZBO(world.goods[size_t(i)].kod);
        item.SetPOCET(i == 1 ? 100000 : i + 1);
        item.SetEVIDOVAT(1);
    }
    const SimReply reply = ask(50, {}, order.document);
    save(50, "", reply);
    // The follow-up needs the reply's EL_N, so it is asked only when the reply of 50 carried a
    // document.
    if (reply.data)
        save(51, "",
             ask(51, {},
                 NewOrderInfoDocument(BindRoot<TXMLOrderReplyTyp>(reply.data).GetEL_N(),
                                      QStringLiteral("Potvrzeno"))
                     .document));

    for (auto h = handlers.cbegin(); h != handlers.cend(); ++h) {
        const int id = h.key();
        // Only handlers that take a bare message are asked here; 50 and 51 above are sent with a
        // document.
        if (h->takes != SimTakes::MessageOnly)
            continue;
        // Each kind is asked twice: with null dates as a full request, and with set dates as the
        // "-since" variant.
        save(id, "",
             ask(id, {QStringLiteral("datum=null"), QStringLiteral("datum_kat=null"),
                      QStringLiteral("version=1")}));
        save(id, "-since",
             ask(id, {QStringLiteral("datum='01.11.2026'"), QStringLiteral("datum_kat='01.11.2026 12:00:00'"),
                      QStringLiteral("version=1")}));
    }
    written += writeImportTables(out);
    std::printf("fuzz-seeds: %d documents written to %s\n", written, argv[1]);
    return written > 0 ? 0 : 1;
}
