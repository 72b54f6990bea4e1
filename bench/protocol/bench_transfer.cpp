// bench_protocol_transfer [--mb N] [--runs R]
//
// The simulator (in this process, on loopback) answers one request with a data
// document of about N MB (default 200) of photo-like base64 text; the client
// side receives it with RequestData. Prints the seconds per run, the rate over
// the document's XML size and the peak resident memory of the process.
#include "bench/benchsupport.h"
#include "protocol/session.h"
#include "tools/supplier-sim/simulator.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <chrono>
#include <cstdio>

namespace
{
// Many elements of about 27 KB of base64 each, as goods photos travel.
XmlDocumentPtr bigDocument(qint64 bytes)
{
    XmlDocumentPtr doc = NewXmlDocument();
    pugi::xml_node root = doc->Dom().append_child("Aktualizace");
    QByteArray raw(20000, Qt::Uninitialized);
    QRandomGenerator rng(42);
    qint64 done = 0;
    int n = 0;
    while (done < bytes) {
        rng.fillRange(reinterpret_cast<quint32 *>(raw.data()), raw.size() / 4);
        const QByteArray text = raw.toBase64();
        pugi::xml_node card = root.append_child("Karta");
        card.append_attribute("KOD_ZBO").set_value(++n);
        card.append_child("FOTO").text().set(text.constData());
        done += text.size() + 40;
    }
    return doc;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int mb = 200, runs = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--mb"))
            mb = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
    }
    const XmlDocumentPtr doc = bigDocument(qint64(mb) << 20);
    const qint64 xmlBytes = doc->ToBytes().size();
    std::printf("document: %.1f MB of XML\n", xmlBytes / 1e6);

    SimConfig config;
    config.token = "ORBELIN-BENCH-1";
    SimAccount a;
    a.login = QStringLiteral("bench");
    a.password = QStringLiteral("bench");
    config.accounts << a;
    SupplierSimulator sim(config);
    sim.SetHandler({10, SimTakes::MessageOnly,
                    [doc](const SimRequest &) { return SimReply::Data(QStringLiteral("OK"), doc); }});
    sim.Start();

    ServerSession session;
    session.SetToken(config.token);
    session.SetAccount({a.login, a.password, QStringLiteral("127.0.0.1"), sim.Port()});
    session.OpenSession();
    for (int r = 0; r < runs; ++r) {
        TIMessage request(10, QStringLiteral("Akt. sortimentu"));
        const auto start = std::chrono::steady_clock::now();
        const TRetStdXMLRec result = session.RequestData(request);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("run %d: %.2f s, %.0f MB/s of XML, %zu cards\n", r + 1, s, xmlBytes / 1e6 / s,
                    size_t(std::distance(result.document->Root().begin(), result.document->Root().end())));
    }
    session.CloseSession();
    sim.Stop();
    std::printf("peak resident memory: %.0f MB (the sender's document and archive included)\n",
                bench::ResidentMb());
    return 0;
}
