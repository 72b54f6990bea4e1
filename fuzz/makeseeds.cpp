// fuzz-seeds FOLDER: writes the seed corpora of the document fuzz targets from
// the documents the supplier simulator sends. Every request kind the simulator
// answers with a data document is asked (the incremental ones once for
// everything and once since a date, orders sent and confirmed), and each
// document goes to FOLDER/<target>/ by its root, cut to at most three of each
// repeated element so that the seeds stay small.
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

namespace
{

// The fuzz target that reads each root the server sends.
const std::map<std::string, const char *> kTargets = {
    {"Aktualizace", "update"},  {"UserInfo", "update"},   {"Statistiky", "update"}, {"Faktury", "update"},
    {"Rabaty", "update"},       {"Rabats", "update"},     {"ClientPrg", "update"},  {"Cenik", "pricelist"},
    {"RemoteSql", "remotesql"}, {"OrderReply", "orders"}, {"OrderInfo", "orders"},  {"EvidPol", "orders"},
};

void cut(pugi::xml_node node)
{
    std::map<std::string, int> seen;
    for (pugi::xml_node child = node.first_child(); child;) {
        pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_element) {
            if (++seen[child.name()] > 3)
                node.remove_child(child);
            else
                cut(child);
        }
        child = next;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
    const auto save = [&](int id, const char *variant, const SimReply &reply) {
        if (reply.id != 0 || !reply.data)
            return;
        const std::string root = reply.data->Root().name();
        const auto target = kTargets.find(root);
        if (target == kTargets.end()) {
            std::fprintf(stderr, "fuzz-seeds: no target reads the root %s (request %d)\n", root.c_str(), id);
            return;
        }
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
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "fuzz-seeds: cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
        ++written;
    };
    const auto ask = [&](int id, const QStringList &lines, const XmlDocumentPtr &document = {}) {
        TIMessage message(id, lines, QStringLiteral("seed"));
        return handlers.value(id).handle(SimRequest{message.Message(), document, account, context});
    };

    // An order of three goods, the second more than the stock holds, then its
    // confirmation.
    const SimDataSet &world = SimWorldData(context);
    OrderDocument order = NewOrderDocument(0, QStringLiteral("Poznámka k objednávce"));
    for (int i = 0; i < 3; ++i) {
        TXMLIPolozka item = order.order.GetIPolozka().Append();
        item.SetKOD_ZBO(world.goods[size_t(i)].kod);
        item.SetPOCET(i == 1 ? 100000 : i + 1);
        item.SetEVIDOVAT(1);
    }
    const SimReply reply = ask(50, {}, order.document);
    save(50, "", reply);
    if (reply.data)
        save(51, "",
             ask(51, {},
                 NewOrderInfoDocument(BindRoot<TXMLOrderReplyTyp>(reply.data).GetEL_N(),
                                      QStringLiteral("Potvrzeno"))
                     .document));

    for (auto h = handlers.cbegin(); h != handlers.cend(); ++h) {
        const int id = h.key();
        if (h->takes != SimTakes::MessageOnly)
            continue;
        save(id, "",
             ask(id, {QStringLiteral("datum=null"), QStringLiteral("datum_kat=null"),
                      QStringLiteral("version=1")}));
        save(id, "-since",
             ask(id, {QStringLiteral("datum='01.11.2026'"), QStringLiteral("datum_kat='01.11.2026 12:00:00'"),
                      QStringLiteral("version=1")}));
    }
    std::printf("fuzz-seeds: %d documents written to %s\n", written, argv[1]);
    return written > 0 ? 0 : 1;
}
