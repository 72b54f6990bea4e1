// Times the grid foundation on a list of N rows (default 100000), median of 5 runs:
//   - open: the query executed and the first batch read (what a window waits for);
//   - open in a shown grid: the same with a DataGrid painting it;
//   - read all rows (fetchMore to the end);
//   - reopen on the last row (the key is found again by reading to it);
//   - incremental search for a text near the end;
//   - all rows as text lines (the clipboard helper).
//
//   widgets_bench [--server] [--rows N] [--dir DIR]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise. --server
// goes through the server on localhost; DIR must then be writable by the server.

#include "bench/benchsupport.h"
#include "core/settings.h"
#include "fb/fb.h"
#include "models/querymodel.h"
#include "widgets/datagrid.h"
#include "widgets/gridtools.h"

#include <QApplication>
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

void measure(const char *what, const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    out << QString::fromLatin1(what).leftJustified(40) << QString::number(ms[2], 'f', 1).rightJustified(10)
        << " ms\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bench::DatabaseBench setup = bench::ParseDatabaseBench(app.arguments(), 100000, "widgets_bench",
                                                                 QStringLiteral("widgets-bench.fdb"));
    if (!setup.ok)
        return 2;
    const bool server = setup.server;
    const int rows = setup.rows;
    const QString &name = setup.name;
    DatabaseCredentials credentials = GetDatabaseCredentials();

    fb::Database db;
    db.create(name, credentials);
    {
        fb::Transaction tr(db);
        tr.executeImmediate(
            QStringLiteral("create table LIST (ID integer not null primary key, NAZEV varchar(54),"
                           " CENA double precision, SKLADEM smallint, ZMENENO timestamp)"));
        tr.commit();
        fb::Statement fill(
            tr,
            QStringLiteral("execute block (n integer = ?) as declare i integer = 1; begin while (i <= n) do"
                           " begin insert into LIST values (:i, 'Položka číslo ' || :i, :i * 0.25,"
                           " mod(:i, 2), '01.02.2009 10:00:00'); i = i + 1; end end"));
        fill.param(0).setInt(rows);
        fill.execute();
        tr.commit();
    }
    out << rows << " rows, " << (server ? "server" : "embedded") << '\n';

    fb::Transaction tr(db);
    QueryModel model(tr);
    model.setSql(QStringList{QStringLiteral("select ID, NAZEV, CENA, SKLADEM, ZMENENO from LIST"),
                             QStringLiteral(" order by ID")});
    model.setKeyField(QStringLiteral("ID"));
    model.setCellStyleHook([](const QueryModel &m, int row, int, bool, CellStyle &s) {
        if (m.value(row, QStringLiteral("SKLADEM")).toInt() == 1)
            s.background = ColorFromBgr(14745310);
    });

    measure("open (first batch)", [&] { model.open(); });
    {
        DataGrid grid(QStringLiteral("DBGrid1"));
        grid.setDataModel(&model);
        grid.setColumnFields({QStringLiteral("NAZEV"), QStringLiteral("CENA"), QStringLiteral("ID")});
        grid.resize(800, 600);
        grid.show();
        measure("open in a shown grid (and paint)", [&] {
            model.open();
            grid.viewport()->repaint();
        });
    }
    measure("read all rows", [&] {
        model.open();
        model.fetchAll();
    });
    model.open();
    model.last();
    measure("reopen on the last row", [&] { model.reopen(); });
    const QString near = QStringLiteral("Položka číslo %1").arg(rows - 5);
    measure("incremental search near the end", [&] {
        model.open();
        model.locatePrefix(QStringLiteral("NAZEV"), near);
    });
    QStringList lines;
    measure("all rows as text lines", [&] {
        model.setCurrentRow(0);
        DataSetToStrings(&model, {}, QString(), -1, lines, HeaderLabels);
    });
    model.close();
    tr.commit();
    db.detach();
    QFile::remove(setup.file);
    return 0;
}
