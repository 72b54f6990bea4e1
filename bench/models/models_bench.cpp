// Times locating in a list of N rows (default 100000) through the grid model,
// median of 5 runs, each from a freshly opened list (the first batch read):
//   - locate by key near the end;
//   - incremental search for a text near the end;
//   - reopen keeping a row near the end (the row made current beforehand);
//   - incremental search in the list ordered by name (PXW_CSY, no index).
// Each is timed the old way (rows read in order up to the one found) and the
// new way (the row's place asked from the server, the rows before it jumped
// over). The floor, measured in the same run, is what no way of locating can
// avoid: opening the list plus one pass of the server over its rows
// (select count(*) from the query); the new way's figure is compared with it.
//
//   models_bench [--server] [--rows N] [--dir DIR]
//
// --server goes through the server on localhost; DIR must then be writable by
// the server.

#include "bench/benchsupport.h"
#include "core/settings.h"
#include "fb/fb.h"
#include "models/querymodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

namespace
{

QTextStream out(stdout);

// Median of 5 runs of run(), prepare() untimed before each.
double Median(const std::function<void()> &prepare, const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        prepare();
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[2];
}

QString Ms(double ms)
{
    return QString(QString::number(ms, 'f', 1) + QStringLiteral(" ms")).rightJustified(12);
}

void Row(const char *what, double before, double after, double floor)
{
    out << QString::fromLatin1(what).leftJustified(44) << Ms(before) << Ms(after) << Ms(floor)
        << QString::number(after / floor, 'f', 2).rightJustified(13)
        << QString::number(before / after, 'f', 1).rightJustified(14) << '\n';
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bench::DatabaseBench setup = bench::ParseDatabaseBench(app.arguments(), 100000, "models_bench",
                                                                 QStringLiteral("models-bench.fdb"));
    if (!setup.ok)
        return 2;
    const bool server = setup.server;
    const int rows = setup.rows;
    const QString &name = setup.name;

    try {
        fb::Database db;
        db.create(name, GetDatabaseCredentials());
        {
            fb::Transaction tr(db);
            tr.executeImmediate(
                QStringLiteral("create table LIST (ID integer not null primary key,"
                               " NAZEV varchar(54) collate PXW_CSY, CENA double precision, SKLADEM smallint,"
                               " ZMENENO timestamp)"));
            tr.commit();
            fb::Statement fill(
                tr, QStringLiteral("execute block (n integer = ?) as declare i integer = 1; begin"
                                   " while (i <= n) do begin insert into LIST values (:i,"
                                   " 'Položka číslo ' || :i, :i * 0.25, mod(:i, 2), '01.02.2009 10:00:00');"
                                   " i = i + 1; end end"));
            fill.param(0).setInt(rows);
            fill.execute();
            tr.commit();
        }
        out << rows << " rows, " << (server ? "server" : "embedded") << "; median of 5 runs\n";
        out << QString().leftJustified(44) << QStringLiteral("before").rightJustified(12)
            << QStringLiteral("after").rightJustified(12) << QStringLiteral("floor").rightJustified(12)
            << QStringLiteral("after/floor").rightJustified(13)
            << QStringLiteral("before/after").rightJustified(14) << '\n';

        fb::Transaction tr(db);
        const QString select = QStringLiteral("select ID, NAZEV, CENA, SKLADEM, ZMENENO from LIST");
        const QString near = QStringLiteral("Položka číslo %1").arg(rows - 5);
        const auto floorOf = [&](QueryModel &model) {
            return Median([] {},
                          [&] {
                              model.open();
                              fb::Statement count(tr, QStringLiteral("select count(*) from (") + select +
                                                          QStringLiteral(")"));
                              count.execute();
                              count.fetch();
                          });
        };
        const auto both = [&](QueryModel &model, const std::function<void()> &prepare,
                              const std::function<void()> &run) {
            model.setKeyedLocate(false);
            const double before = Median(prepare, run);
            model.setKeyedLocate(true);
            const double after = Median(prepare, run);
            return std::make_pair(before, after);
        };

        QueryModel model(tr);
        model.setSql(QStringList{select, QStringLiteral(" order by ID")});
        model.setKeyField(QStringLiteral("ID"));
        const double floor = floorOf(model);
        auto [b1, a1] = both(
            model, [] {},
            [&] {
                model.open();
                model.locate(QStringLiteral("ID"), rows - 5);
            });
        Row("locate by key near the end", b1, a1, floor);
        auto [b2, a2] = both(
            model, [] {},
            [&] {
                model.open();
                model.locatePrefix(QStringLiteral("NAZEV"), near);
            });
        Row("incremental search near the end", b2, a2, floor);
        auto [b3, a3] = both(
            model,
            [&] {
                model.open();
                model.locate(QStringLiteral("ID"), rows - 5);
            },
            [&] { model.reopen(); });
        Row("reopen keeping a row near the end", b3, a3, floor);

        QueryModel byName(tr);
        byName.setSql(QStringList{select, QStringLiteral(" order by NAZEV")});
        const double floorByName = floorOf(byName);
        auto [b4, a4] = both(
            byName, [] {},
            [&] {
                byName.open();
                byName.locatePrefix(QStringLiteral("NAZEV"), near);
            });
        Row("incremental search, ordered by name", b4, a4, floorByName);
        out << "floor: opening the list and one pass of the server over its rows\n";
        model.close();
        byName.close();
        tr.commit();
        db.detach();
    } catch (const fb::Error &e) {
        QTextStream(stderr) << "models_bench: " << e.message() << '\n';
        return 1;
    }
    QFile::remove(setup.file);
    return 0;
}
