// bench_sync [--goods N] [--photo-share S] [--photo-bytes B] [--server] [--rounds R] [--dir DIR] [--keep DIR]
//
// The catalogue update end to end on loopback, at the program's schema with
// forced writes on:
//
//  (a) first load: the simulator's catalogue of N goods (default 100000, 30%
//      with photos of about 20 KB) received from a serving thread of this
//      process (the frames are built before any clock starts), inflated,
//      read, bound and written by the catalogue pipeline and committed, in a
//      fresh process so that its peak memory is its own; against the
//      apply-only floor in another fresh process: the same rows, already
//      parsed and their photos decoded, written by the same prepared
//      procedures in one transaction and committed.
//  Floor and first load run in the order floor, load, load, floor, --rounds
//  times (default 3), and each figure is the median of its runs (see main()).
//  (b) everyday sync on the database (a) left: 1000 changed cards and the
//      complete stock list (about 75% of the goods), end to end as in (a);
//      then the stock statements alone (clear the marks, one UPDATE per stock
//      state, zero the rest, commit) to show what a stock row costs, and the
//      same with the updates in the blocks of 100 rows the writer sends.
//
// Prints "<figure> ... floor ... ratio ..." lines and peak memory.
#include "bench/benchsupport.h"
#include "core/settings.h"
#include "db/consolefeedback.h"
#include "db/upgrade.h"
#include "documents/aktualizace.h"
#include "fb/fb.h"
#include "protocol/archive.h"
#include "protocol/framestream.h"
#include "store/updates.h"
#include "sync/cataloguepipeline.h"
#include "tools/supplier-sim/data/simdocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

QByteArray frameOf(const QByteArray &archive)
{
    QByteArray head(4, '\0');
    qToBigEndian<quint32>(quint32(archive.size()), head.data());
    return head + archive;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// The everyday reply: the first 1000 cards of the full one with new names and
// prices, and the full stock list with changed quantities.
QByteArray everydayDocument(const QByteArray &full)
{
    const XmlDocumentPtr source = XmlDocument::Parse(full);
    const TXMLAktualizace root = BindRoot<TXMLAktualizace>(source);
    const XmlDocumentPtr doc = NewXmlDocument();
    TXMLAktualizace a = CreateRoot<TXMLAktualizace>(doc);
    a.SetDatum(QStringLiteral("02.12.2026 06:00:00"));
    a.EnsureCiselniky();
    TXMLZboziTyp z = a.EnsureZbozi();
    TXMLKarty karty = z.EnsureKarty();
    pugi::xml_node kartyNode = karty.Node();
    int n = 0;
    for (pugi::xml_node k = root.GetZbozi().GetKarty().Node().child("IKarta"); k && n < 1000;
         k = k.next_sibling("IKarta"), ++n) {
        pugi::xml_node copy = kartyNode.append_copy(k);
        TXMLIKarta card(copy, doc);
        card.SetNAZEV(card.GetNAZEV().left(40) + QStringLiteral(" nový"));
        card.SetCENA(card.GetCENA() + 1.0);
    }
    pugi::xml_node stavy = z.EnsureStavy().Node();
    for (pugi::xml_node s = root.GetZbozi().GetStavy().Node().child("StavZbozi"); s;
         s = s.next_sibling("StavZbozi")) {
        TXMLStavZbozi st(stavy.append_copy(s), doc);
        st.SetVOLNO(st.GetVOLNO() % 5 + 1);
    }
    return doc->ToBytes();
}

int generate(const SimDataOptions &options, const QString &dir)
{
    QElapsedTimer t;
    t.start();
    const XmlDocumentPtr full = SimCatalogueDocument(GenerateSimData(options), std::nullopt, std::nullopt);
    // The simulator's data set names some of its 1500 manufacturers with more
    // than the 40 characters VYROBCE_IU takes (a large catalogue fails at step
    // 5); clipped here, so that the bench measures the rest.
    int clipped = 0;
    for (TXMLIVyrobce v : BindRoot<TXMLAktualizace>(full).GetVyrobci().GetIVyrobce()) {
        if (v.GetNAZEV().size() > 40) {
            v.SetNAZEV(v.GetNAZEV().left(40));
            ++clipped;
        }
    }
    if (clipped > 0)
        std::printf("%d manufacturer names clipped to 40 characters\n", clipped);
    const QByteArray xml = full->ToBytes();
    const QByteArray everyday = everydayDocument(xml);
    const QByteArray zip = ZipSingleEntry(QStringLiteral("aktualizace.xml"), xml);
    const QByteArray zipEveryday = ZipSingleEntry(QStringLiteral("aktualizace.xml"), everyday);
    writeFile(dir + QStringLiteral("/full.xml"), xml);
    writeFile(dir + QStringLiteral("/full.frame"), frameOf(zip));
    writeFile(dir + QStringLiteral("/everyday.frame"), frameOf(zipEveryday));
    std::printf("generated %d goods: %.1f MB of XML, %.1f MB zipped; everyday %.1f MB of XML, %.1f MB zipped "
                "(%.1f s)\n",
                options.goods, xml.size() / 1e6, zip.size() / 1e6, everyday.size() / 1e6,
                zipEveryday.size() / 1e6, t.elapsed() / 1000.0);
    std::fflush(stdout);
    return 0;
}

void createDatabase(fb::Database &database, const QString &name)
{
    database.create(name, GetDatabaseCredentials());
    fb::Transaction tr(database);
    QString none;
    QTextStream in(&none), out(stdout), err(stderr);
    db::ConsoleUpgradeFeedback feedback(in, out, err, db::ConsoleUpgradeFeedback::Answer::StopAtOnce);
    if (db::UpgradeDatabase(database, tr, feedback).result != db::UpgradeResult::Upgraded)
        throw std::runtime_error("the schema did not build");
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// (a, floor): everything parsed and decoded first, then written and committed.
int measureFloor(const QString &dir, const QString &name)
{
    fb::Database database;
    createDatabase(database, name);
    XmlDocumentPtr doc = XmlDocument::Parse(readFile(dir + QStringLiteral("/full.xml")));
    const TXMLAktualizace root = BindRoot<TXMLAktualizace>(doc);
    std::vector<DecodedCardPhoto> photos;
    for (const TXMLIKarta &k : root.GetZbozi().GetKarty().GetIKarta())
        photos.push_back(DecodedCardPhoto::Decode(k));

    QElapsedTimer t;
    t.start();
    fb::Transaction tr(database);
    CatalogueWriter w(tr);
    // The steps in order, as CatalogueWriter::WriteDocument takes them, with
    // the photos decoded already.
    const TXMLCiselnikyTyp c = root.GetCiselniky();
    const TXMLVyrobciTyp v = root.GetVyrobci();
    const TXMLZboziTyp z = root.GetZbozi();
    for (const auto &i : c.GetCis_cenik().GetICis_cenik())
        w.CisCenik(i);
    for (const auto &i : c.GetCis_dz().GetICis_dz())
        w.CisDz(i);
    for (const auto &i : c.GetCis_druh().GetICis_druh())
        w.CisDruh(i);
    for (const auto &i : c.GetCis_objtyp().GetICis_objtyp())
        w.CisObjtyp(i);
    for (const auto &i : v.GetIVyrobce())
        w.Vyrobce(i);
    for (const auto &i : c.GetE_KATEGORIE().GetIE_KATEGORIE())
        w.EKategorie(i);
    for (const auto &i : c.GetE_KAT_STROM().GetIE_KAT_STROM())
        w.EKatStrom(i);
    w.ClearChanged();
    int index = 0;
    for (const auto &i : z.GetKarty().GetIKarta())
        w.Karta(i, photos[size_t(index++)]);
    for (const auto &i : z.GetNahrady().GetINahrada())
        w.Nahrada(i);
    for (const auto &i : z.GetKategorie().GetIKategorie())
        w.Kategorie(i);
    w.ClearStockMarks();
    int stock = 0;
    for (const auto &i : z.GetStavy()) {
        w.Stav(i);
        ++stock;
    }
    w.ZeroUnlistedStock();
    w.SetDates(root.GetDatum());
    tr.commit();
    std::printf("FLOOR %.3f %d %d\n", seconds(t), index, stock);
    database.detach();
    return 0;
}

struct Run {
    double seconds = 0;
    int items = 0;
};

Run throughPipeline(ServerConnection &connection, fb::Database &database)
{
    QElapsedTimer t;
    t.start();
    fb::Transaction tr(database);
    FrameStream frame(connection);
    frame.Open();
    CataloguePipeline pipeline(nullptr);
    CatalogueWriter writer(tr, [&pipeline] { pipeline.StepProgress(); });
    const CataloguePipeline::Result r = pipeline.Run(frame, connection, writer);
    if (r.writeError)
        std::rethrow_exception(r.writeError);
    tr.commit();
    return {seconds(t), r.items};
}

// (a) and (b): through the pipeline from the serving side on `port`.
int measureLoad(int port, const QString &name)
{
    fb::Database database;
    createDatabase(database, name);
    ServerConnection connection;
    connection.SetHost(QStringLiteral("127.0.0.1"));
    connection.SetPort(port);
    connection.Connect();
    const double before = bench::ResidentMb("VmRSS:");
    const Run first = throughPipeline(connection, database);
    std::printf("LOAD %.3f %d %.0f %.0f\n", first.seconds, first.items, bench::ResidentMb(), before);
    std::fflush(stdout);
    const Run everyday = throughPipeline(connection, database);
    std::printf("EVERYDAY %.3f %d\n", everyday.seconds, everyday.items);
    std::fflush(stdout);

    // The stock statements alone, on the stock the everyday sync left.
    fb::Transaction tr(database);
    std::vector<std::pair<int, int>> stock;
    {
        fb::Statement q(tr, QStringLiteral("SELECT KOD_ZBO, VOLNO FROM ZBOZI WHERE ZMENENO_VOLNO = 1"));
        q.execute();
        while (q.fetch())
            stock.emplace_back(q.value(0).toInt(), q.value(1).toInt());
    }
    tr.commit();
    struct Times {
        double clear = 0, updates = 0, zero = 0, total = 0;
    };
    // Clear the marks, the updates (one statement a row, or blocks of 100
    // rows as the writer sends them), zero the rest, commit.
    int round = 0;
    const auto measure = [&](bool blocks) {
        ++round;
        Times r;
        QElapsedTimer t;
        t.start();
        tr.executeImmediate(QStringLiteral("UPDATE ZBOZI SET ZMENENO_VOLNO=0 WHERE ZMENENO_VOLNO=1"));
        r.clear = seconds(t);
        if (!blocks) {
            fb::Statement st(
                tr, QStringLiteral("UPDATE ZBOZI SET VOLNO=:volno, ZMENENO_VOLNO=1 WHERE KOD_ZBO=:kod_zbo"));
            fb::Param volno = st.param("volno");
            fb::Param kod = st.param("kod_zbo");
            for (const auto &[k, v] : stock) {
                volno.setInt((v + round) % 7 + 1);
                kod.setInt(k);
                st.execute();
            }
        } else {
            constexpr int kRows = 100;
            fb::Statement block(tr, store::setStockBlockSql(kRows));
            for (size_t at = 0; at < stock.size(); at += kRows) {
                const int rows = int(std::min<size_t>(kRows, stock.size() - at));
                if (rows != kRows)
                    block.prepare(store::setStockBlockSql(rows));
                for (int i = 0; i < rows; ++i) {
                    block.param(2 * i).setInt((stock[at + size_t(i)].second + round) % 7 + 1);
                    block.param(2 * i + 1).setInt(stock[at + size_t(i)].first);
                }
                block.execute();
            }
        }
        r.updates = seconds(t) - r.clear;
        tr.executeImmediate(QStringLiteral("UPDATE ZBOZI SET VOLNO=0 WHERE ZMENENO_VOLNO=0 and VOLNO!=0"));
        r.zero = seconds(t) - r.clear - r.updates;
        tr.commit();
        r.total = seconds(t);
        return r;
    };
    // One statement a row, blocks, blocks, one statement a row: each figure
    // the mean of an early and a late run.
    const Times p1 = measure(false), b1 = measure(true), b2 = measure(true), p2 = measure(false);
    std::printf("STOCK %d %.3f %.3f %.3f %.3f\n", int(stock.size()), (p1.clear + p2.clear) / 2,
                (p1.updates + p2.updates) / 2, (p1.zero + p2.zero) / 2, (p1.total + p2.total) / 2);
    std::printf("BLOCKS %.3f %.3f\n", (b1.updates + b2.updates) / 2, (b1.total + b2.total) / 2);
    connection.Abort();
    database.detach();
    return 0;
}

// Serves the frames, one after the other, to the first connection.
class Server
{
public:
    explicit Server(std::vector<QByteArray> frames) : frames_(std::move(frames))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (::bind(listener_, reinterpret_cast<sockaddr *>(&addr), length) != 0 ||
            ::listen(listener_, 1) != 0)
            throw std::runtime_error("cannot listen on loopback");
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&addr), &length);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            for (const QByteArray &f : frames_) {
                qsizetype at = 0;
                while (at < f.size()) {
                    const ssize_t n = ::send(fd, f.constData() + at, size_t(f.size() - at), MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    at += n;
                }
            }
            char b[256];
            while (::recv(fd, b, sizeof b, 0) > 0) {
            }
            ::close(fd);
        });
    }
    ~Server()
    {
        thread_.join();
        ::close(listener_);
    }
    int Port() const { return port_; }

private:
    std::vector<QByteArray> frames_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

QStringList runChild(const QStringList &args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    if (child.exitCode() != 0)
        throw std::runtime_error("the measuring process failed");
    QStringList lines;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            lines << QString::fromUtf8(line);
    return lines;
}

QStringList field(const QStringList &lines, const QString &tag)
{
    for (const QString &l : lines)
        if (l.startsWith(tag + QLatin1Char(' ')))
            return l.split(QLatin1Char(' '));
    throw std::runtime_error("no " + tag.toStdString() + " line");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 3 && args[0] == QLatin1String("--floor"))
            return measureFloor(args[1], args[2]);
        if (args.size() == 3 && args[0] == QLatin1String("--load"))
            return measureLoad(args[1].toInt(), args[2]);

        SimDataOptions options;
        options.goods = 100000;
        options.photoShare = 0.3;
        options.photoBytes = 20000;
        bool server = false;
        int rounds = 3;
        QString dir, keep;
        for (int i = 0; i < args.size(); ++i) {
            const QString &a = args[i];
            const bool more = i + 1 < args.size();
            if (a == QLatin1String("--goods") && more)
                options.goods = args[++i].toInt();
            else if (a == QLatin1String("--photo-share") && more)
                options.photoShare = args[++i].toDouble();
            else if (a == QLatin1String("--photo-bytes") && more)
                options.photoBytes = args[++i].toInt();
            else if (a == QLatin1String("--server"))
                server = true;
            else if (a == QLatin1String("--rounds") && more)
                rounds = std::max(1, args[++i].toInt());
            else if (a == QLatin1String("--dir") && more)
                dir = args[++i];
            else if (a == QLatin1String("--keep") && more)
                keep = args[++i];
            else {
                std::fprintf(
                    stderr,
                    "usage: %s [--goods N] [--photo-share S] [--photo-bytes B] [--server] [--rounds R] "
                    "[--dir DIR] [--keep DIR]\n",
                    argv[0]);
                return 2;
            }
        }
        if (options.goods < 1000)
            options.goods = 1000;
        QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/orbelin-sync-bench-XXXXXX"));
        if (dir.isEmpty()) {
            dir = tmp.path();
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::WriteOther | QFileDevice::ExeOther);
        }
        const QString data = keep.isEmpty() ? dir : keep;
        if (!QFile::exists(data + QStringLiteral("/full.frame")))
            generate(options, data);
        const auto dbName = [&](const char *file) {
            const QString path = dir + QLatin1Char('/') + QLatin1String(file);
            QFile::remove(path);
            return server ? QStringLiteral("localhost:") + path : path;
        };

        // Floor, load, load, floor, `rounds` times; each figure is the median
        // of its runs. The disk's speed varies by up to 30% between runs of
        // the same process here, and drifts during a bench: the order takes
        // the drift out, the median the odd slow or fast run.
        const auto floorRun = [&] {
            const QStringList lines = runChild({QStringLiteral("--floor"), data, dbName("floor.fdb")});
            QFile::remove(dir + QStringLiteral("/floor.fdb"));
            return lines;
        };
        const auto loadRun = [&] {
            Server serving({readFile(data + QStringLiteral("/full.frame")),
                            readFile(data + QStringLiteral("/everyday.frame"))});
            const QStringList lines =
                runChild({QStringLiteral("--load"), QString::number(serving.Port()), dbName("load.fdb")});
            QFile::remove(dir + QStringLiteral("/load.fdb"));
            return lines;
        };
        std::vector<QStringList> floors, loads;
        for (int r = 0; r < rounds; ++r) {
            floors.push_back(floorRun());
            loads.push_back(loadRun());
            loads.push_back(loadRun());
            floors.push_back(floorRun());
        }
        // The median of a tag's field over the runs, and the values in the
        // order measured.
        const auto median = [](const std::vector<QStringList> &runs, const QString &tag, int index,
                               QString *all) {
            std::vector<double> v;
            QStringList texts;
            for (const QStringList &lines : runs) {
                v.push_back(field(lines, tag)[index].toDouble());
                texts << QString::number(v.back(), 'f', 2);
            }
            if (all)
                *all = texts.join(QStringLiteral(", "));
            std::sort(v.begin(), v.end());
            const size_t n = v.size();
            return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        };
        QString floorAll, loadAll, everydayAll;
        const double floorS = median(floors, QStringLiteral("FLOOR"), 1, &floorAll);
        const double loadS = median(loads, QStringLiteral("LOAD"), 1, &loadAll);
        const double everydayS = median(loads, QStringLiteral("EVERYDAY"), 1, &everydayAll);
        double peak = 0;
        for (const QStringList &lines : loads)
            peak = std::max(peak, field(lines, QStringLiteral("LOAD"))[3].toDouble());
        const QStringList f = field(floors.front(), QStringLiteral("FLOOR"));
        const QStringList l = field(loads.front(), QStringLiteral("LOAD"));
        const QStringList s = field(loads.front(), QStringLiteral("STOCK"));
        std::printf("first load of %d goods (%s stock states), median of %d runs each:\n", f[2].toInt(),
                    qPrintable(f[3]), 2 * rounds);
        std::printf("first load: %.2f s end to end (%s) ... floor %.2f s apply-only (%s) ... ratio %.3f (goal 1.1)\n",
                    loadS, qPrintable(loadAll), floorS, qPrintable(floorAll), loadS / floorS);
        std::printf("first load peak memory: %.0f MB, the highest of the runs (%.0f MB before the frame) ... goal "
                    "800 MB\n",
                    peak, l[4].toDouble());
        std::printf("everyday sync (1000 cards, %s stock states): %.2f s end to end (%s) ... goal 5 s ... ratio "
                    "%.2f\n",
                    qPrintable(s[1]), everydayS, qPrintable(everydayAll), everydayS / 5.0);
        const int rows = s[1].toInt();
        std::printf(
            "stock statement: %.1f us a row (%d rows: clear marks %.2f s, updates %.2f s, zero the rest "
            "%.2f s, all with commit %.2f s)\n",
            rows > 0 ? s[3].toDouble() * 1e6 / rows : 0.0, rows, s[2].toDouble(), s[3].toDouble(),
            s[4].toDouble(), s[5].toDouble());
        const QStringList b = field(loads.front(), QStringLiteral("BLOCKS"));
        std::printf("stock statement in blocks of 100 rows: %.1f us a row (updates %.2f s, all with commit "
                    "%.2f s)\n",
                    rows > 0 ? b[1].toDouble() * 1e6 / rows : 0.0, b[1].toDouble(), b[2].toDouble());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
