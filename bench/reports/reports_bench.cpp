// Times the price list of a large catalogue (default 20000 goods) written as a
// PDF through the report engine (queries, layout, painting), against the floor:
// the same rows of the same query written as plain text lines. Median of 3 runs;
// the peak resident memory after each part.
//
//   reports_bench [--server] [--rows N] [--dir DIR]
//
// Prints one line:  figure <ms> ms <MB> MB  floor <ms> ms <MB> MB  ratio <x>

#include "bench/benchsupport.h"
#include "core/settings.h"
#include "db/upgrade.h"
#include "fb/fb.h"
#include "reports/programreports.h"
#include "reports/reportoutput.h"
#include "store/catalogue.h"
#include "store/transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

namespace
{

QTextStream out(stdout);

// Handles schema-upgrade callbacks without asking anyone: errors are printed with the prefix
// "schema:", and the answer to ignoring them is always no.
class QuietFeedback : public db::UpgradeFeedback
{
public:
    bool askIgnoreError(const QString &) override { return false; }
    void showError(const QString &text) override { out << "schema: " << text << '\n'; }
};

// Runs `run` three times with no untimed preparation, sorts the times and returns the middle one.
double medianMs(const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[1];
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets QGuiApplication start without a display unless the caller
    // already chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Parses --server, --rows and --dir with 20000 rows as the default. On failure it exits with
    // 2.
    const bench::DatabaseBench setup = bench::ParseDatabaseBench(app.arguments(), 20000, "reports_bench",
                                                                 QStringLiteral("reports-bench.fdb"));
    if (!setup.ok)
        return 2;
    const bool server = setup.server;
    const int rows = setup.rows;
    const QString &dir = setup.dir;
    const QString &name = setup.name;

    fb::Database db;
    db.create(name, GetDatabaseCredentials());
    {
        fb::Transaction tr(db);
        QuietFeedback feedback;
        // Any outcome other than Upgraded stops the benchmark with exit code 1 before rows are
        // inserted.
        if (db::UpgradeDatabase(db, tr, feedback).result != db::UpgradeResult::Upgraded) {
            out << "the schema could not be created\n";
            return 1;
        }
        // These lookup rows are the ones each goods row points to: manufacturer 1, price list 'A'
        // and kind 1.
        for (const char *sql : {"insert into vyrobce (kod_vyr, nazev, aktiva) values (1, 'Výrobce', 1)",
                                "insert into cis_cenik (kod_cen, popis) values ('A', 'Ceník A')",
                                "insert into cis_dz (id, popis) values (1, 'Krmivo')",
                                "insert into cis_druh (id, dz1_id) values (1, 1)"})
            tr.executeImmediate(QString::fromUtf8(sql));
        tr.commit();
        // Fills the goods in a single server-side loop. volne is 1 for every row, which is the
        // value both the floor and the report filter on, so all rows qualify.
        fb::Statement fill(
            tr,
            QStringLiteral(
                "execute block (n integer = ?) as declare i integer = 1; begin while (i <= n) do begin "
                "insert into zbozi (kod_zbo, nazev, kod_vyr, volno, cena, kod_dph, kod_dph_actual, kod_cen, "
                "aktiva, kod_csk, volne, druh_id, kod_pri) values (:i, 'Žluťoučký kůň číslo ' || :i, 1, "
                "mod(:i, 3), :i * 0.37, 21, 21, 'A', 1, 'CS', 1, 1, 'K' || :i); i = i + 1; end end"));
        fill.param(0).setInt(rows);
        fill.execute();
        tr.commit();
    }
    out << rows << " goods, " << (server ? "server" : "embedded") << '\n';

    store::Transaction tr(db);
    reports::PriceListRequest request;
    request.goodsQuery = store::goodsListSql(1);
    request.sortLine = store::goodsListInitialSortLine();
    request.volne = 1;
    request.procento = 12;
    request.ruId = 1;
    // The directory named Report next to the executable is passed to PreparePriceList.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/Report");

    // The floor: the same query, its rows as text lines.
    const double floorMs = medianMs([&] {
        QFile text(dir + QStringLiteral("/floor.txt"));
        text.open(QIODevice::WriteOnly);
        QTextStream s(&text);
        // The SQL is the report's own goods query with its sort line appended, bound the same way
        // as request.volne. The floor therefore reads exactly the report's rows.
        fb::Statement q(tr.native(),
                        (request.goodsQuery + QStringList{request.sortLine}).join(QLatin1Char('\n')));
        q.param("volne").setInt(1);
        q.execute();
        while (q.fetch())
            s << q.field("KOD_PRI").toString() << ' ' << q.field("NAZEV").toString() << ' '
              << q.field("CENA").toDouble() << ' ' << q.field("KOD_DPH_ACTUAL").toInt() << ' '
              << q.field("SKLADEM").toInt() << '\n';
        q.close();
        tr.commit();
    });
    // The peak resident size is taken after each part. Since it is a peak, the figure's reading
    // can never be lower than the floor's.
    const double floorMb = bench::ResidentMb();

    int pages = 0;
    const double figureMs = medianMs([&] {
        const reports::PreparedReport report = reports::PreparePriceList(tr, request, folder);
        // Assigned on every run, so the printed page count comes from the last run.
        pages = int(report.pages.size());
        // Each run overwrites cenik.pdf, so the printed size is that of the last run's file.
        reports::ExportReport(report, dir + QStringLiteral("/cenik.pdf"), reports::ExportFormat::Pdf);
    });
    const double figureMb = bench::ResidentMb();
    out << "price list of " << rows << " goods to PDF, " << pages << " pages ("
        << QFileInfo(dir + QStringLiteral("/cenik.pdf")).size() / 1024 << " KB)\n";
    // The ratio is figure time over floor time, e.g. 3000 ms over 500 ms prints 6.0.
    out << "figure " << QString::number(figureMs, 'f', 0) << " ms " << QString::number(figureMb, 'f', 0)
        << " MB  floor " << QString::number(floorMs, 'f', 0) << " ms " << QString::number(floorMb, 'f', 0)
        << " MB  ratio " << QString::number(figureMs / floorMs, 'f', 1) << '\n';
    return 0;
}
