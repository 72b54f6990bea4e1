// bench_documents_catalogue [--goods N] [--photo-share S] [--photo-bytes B] [--keep FILE]
//
// Generates the catalogue reply of N goods (default 100000, 30% with photos of
// about 20 KB) with the simulator's data set, zips it as a frame carries it, and
// then measures, in a fresh process so that the peak memory is the reader's own:
// unzip + parse in place + bind every card and read its fields + strict base64
// decode of every photo. Prints seconds per step and the peak resident memory.
#include "bench/benchsupport.h"
#include "documents/aktualizace.h"
#include "protocol/archive.h"
#include "tools/supplier-sim/data/simdocuments.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace
{

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// CPU seconds of this process: on a shared, busy machine the wall clock says
// more about the neighbours than about the code.
double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

int generate(const SimDataOptions &options, const QString &file)
{
    const auto start = std::chrono::steady_clock::now();
    QByteArray xml = SimCatalogueDocument(GenerateSimData(options), std::nullopt, std::nullopt)->ToBytes();
    std::printf("generated %d goods: %.1f MB of XML in %.2f s\n", options.goods, xml.size() / 1e6,
                seconds(start));
    const auto zipStart = std::chrono::steady_clock::now();
    const QByteArray zip = ZipSingleEntry(QStringLiteral("aktualizace.xml"), xml);
    std::printf("zipped: %.1f MB in %.2f s\n", zip.size() / 1e6, seconds(zipStart));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(zip) != zip.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}

int measure(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
        return 1;
    }
    QByteArray zip = in.readAll();
    const double before = bench::ResidentMb();

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    ZipEntry entry = UnzipFirstEntry(zip, qint64(4) << 30);
    zip = QByteArray(); // the frame is gone once its entry is out
    const double unzipped = seconds(start);
    const double unzippedCpu = cpuSeconds() - cpuStart;
    const qsizetype xmlBytes = entry.data.size();

    auto step = std::chrono::steady_clock::now();
    double cpuStep = cpuSeconds();
    const XmlDocumentPtr doc = XmlDocument::Parse(std::move(entry.data));
    const double parsed = seconds(step);
    const double parsedCpu = cpuSeconds() - cpuStep;
    const double afterParse = bench::ResidentMb("VmRSS:");
    cpuStep = cpuSeconds();

    step = std::chrono::steady_clock::now();
    const TXMLAktualizace root = BindRoot<TXMLAktualizace>(doc);
    int cards = 0, photos = 0;
    qint64 photoBytes = 0, checksum = 0;
    double fieldsTime = 0, photoTime = 0;
    for (TXMLIKarta k : root.GetZbozi().GetKarty().GetIKarta()) {
        const auto fields = std::chrono::steady_clock::now();
        // What the catalogue reader passes to ZBOZI_IU.
        checksum += k.GetKOD_ZBO() + k.GetNAZEV().size() + k.GetNAZEV_DOPL().size() + k.GetKOD_VYR() +
                    k.GetKOD_OBJTYP().size() + k.GetKOD_DRU() + k.GetKOD_CEN().size() +
                    k.GetKOD_CSK().size() + k.GetBALENI1() + k.GetAKTIV() + k.GetVOLNE() + k.GetVOLNO() +
                    qint64(k.GetCENA()) + k.GetDPH() + k.GetKOD_PRI().size();
        const auto decode = std::chrono::steady_clock::now();
        fieldsTime += std::chrono::duration<double>(decode - fields).count();
        if (const auto photo = CardPhoto(k)) {
            ++photos;
            photoBytes += photo->size();
            checksum += quint8(photo->at(photo->size() / 2));
        }
        photoTime += seconds(decode);
        ++cards;
    }
    int stock = 0;
    for (TXMLStavZbozi s : root.GetZbozi().GetStavy())
        stock += s.GetVOLNO() > 0;
    const double bound = seconds(step);
    const double boundCpu = cpuSeconds() - cpuStep;
    const double total = seconds(start);
    const double totalCpu = cpuSeconds() - cpuStart;

    std::printf("document: %.1f MB of XML, %d cards, %d photos (%.1f MB decoded), %d stock states\n",
                xmlBytes / 1e6, cards, photos, photoBytes / 1e6, stock);
    std::printf(
        "unzip %.2f s, parse %.2f s, bind + read fields %.2f s, base64 decode %.2f s (bind pass %.2f s)\n",
        unzipped, parsed, fieldsTime, photoTime, bound);
    std::printf("cpu: unzip %.2f s, parse %.2f s, bind + read + decode %.2f s, total %.2f s\n", unzippedCpu,
                parsedCpu, boundCpu, totalCpu);
    std::printf("total %.2f s; peak memory %.0f MB (%.0f MB before, document %.0f MB, %.0f MB resident once "
                "parsed); checksum %lld\n",
                total, bench::ResidentMb(), before, xmlBytes / 1e6, afterParse,
                static_cast<long long>(checksum));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    SimDataOptions options;
    options.goods = 100000;
    options.photoShare = 0.3;
    options.photoBytes = 20000;
    QString keep;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--measure"))
            return measure(args.at(i + 1));
        if (a == QLatin1String("--goods"))
            options.goods = args.at(i + 1).toInt();
        else if (a == QLatin1String("--photo-share"))
            options.photoShare = args.at(i + 1).toDouble();
        else if (a == QLatin1String("--photo-bytes"))
            options.photoBytes = args.at(i + 1).toInt();
        else if (a == QLatin1String("--keep"))
            keep = args.at(i + 1);
        else
            keep = QStringLiteral("?");
    }
    if (args.size() % 2 != 0 || keep == QLatin1String("?") || options.goods < 100) {
        std::fprintf(stderr, "usage: %s [--goods N] [--photo-share S] [--photo-bytes B] [--keep FILE]\n",
                     argv[0]);
        return 2;
    }
    QTemporaryDir dir;
    const QString file = keep.isEmpty() ? dir.filePath(QStringLiteral("aktualizace.zip")) : keep;
    if (!QFile::exists(file) && generate(options, file) != 0)
        return 1;
    // A fresh process: its peak memory is the reader's alone.
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedChannels);
    reader.start(app.applicationFilePath(), {QStringLiteral("--measure"), file});
    reader.waitForFinished(-1);
    return reader.exitCode();
}
