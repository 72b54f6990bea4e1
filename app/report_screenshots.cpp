// Takes the screenshots of the print preview: the price list and an order, each
// in its preview child window of an MDI area, on a database made for the purpose.
//
//   orbelin-report-screenshots OUT_FOLDER
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "core/settings.h"
#include "db/upgrade.h"
#include "fb/fb.h"
#include "preview/f_preview.h"
#include "store/catalogue.h"
#include "store/transaction.h"
#include "store/updates.h"
#include "widgets/mdi.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace
{
// Answers every question about ignoring an upgrade error with no, and prints each error text to
// stderr, since nobody watches the run.
class QuietFeedback : public db::UpgradeFeedback
{
public:
    bool askIgnoreError(const QString &) override { return false; }
    void showError(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

// Runs the event loop for the given milliseconds so that layout, painting and the preview's own
// timers finish before a grab or the next step.
void settle(int ms = 400)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: orbelin-report-screenshots OUT_FOLDER\n");
        return 2;
    }
    const QString outDir = app.arguments().at(1);
    QDir().mkpath(outDir);
    // The database file lives in a temporary folder that is removed when the program ends.
    QTemporaryDir tmp;
    fb::Database db;
    db.create(tmp.path() + QStringLiteral("/shots.fdb"), GetDatabaseCredentials());
    {
        fb::Transaction tr(db);
        QuietFeedback feedback;
        // The schema is built by upgrading the empty database; any result other than Upgraded ends
        // the program with code 1.
        if (db::UpgradeDatabase(db, tr, feedback).result != db::UpgradeResult::Upgraded)
            return 1;
        const QStringList names = {
            QStringLiteral("Brit Care Adult Salmon 3kg"), QStringLiteral("Calibra Dog Premium 15kg"),
            QStringLiteral("Calibra Cat Kitten 2kg"),     QStringLiteral("Kočičí stelivo bentonit 10l"),
            QStringLiteral("Krmivo pro andulky 1kg"),     QStringLiteral("Obojek kožený 45cm"),
            QStringLiteral("Pamlsky pro psy – kuřecí"),   QStringLiteral("Žluťoučký míček pro koně")};
        QStringList sql = {
            QStringLiteral("insert into vyrobce (kod_vyr, nazev, aktiva) values (1, 'Výrobce', 1)"),
            QStringLiteral("insert into cis_cenik (kod_cen, popis) values ('A', 'Ceník A')"),
            QStringLiteral("insert into cis_dz (id, popis) values (1, 'Krmivo')"),
            QStringLiteral("insert into cis_druh (id, dz1_id) values (1, 1)")};
        // 64 goods reuse the eight names in turn. From the ninth good on, a suffix " (i / 8)" is
        // added. Example: i = 9 gives code 1 + 9 = 10, the second name with " (1)", volno 0, price
        // 39.9 + 9 × 17.35 = 196.05 and 21 for both DPH columns.
        for (int i = 0; i < 64; ++i)
            sql << QStringLiteral(
                       "insert into zbozi (kod_zbo, nazev, kod_vyr, volno, cena, kod_dph, kod_dph_actual, "
                       "kod_cen, aktiva, kod_csk, volne, druh_id, kod_pri) values (%1, '%2', 1, %3, %4, %5, "
                       "%5, "
                       "'A', 1, 'CS', 1, 1, 'K%1')")
                       .arg(i + 1)
                       .arg(names.at(i % names.size()) +
                            (i >= names.size() ? QStringLiteral(" (%1)").arg(i / names.size()) : QString()))
                       .arg(i % 3)
                       .arg(39.9 + i * 17.35)
                       .arg(i % 4 == 0 ? 12 : 21);
        sql << store::topicDatesSql(UpdateTopic::Catalogue, 1, QStringLiteral("14.03.2026 08:30:00"))
            << QStringLiteral(
                   "insert into objednavka (id, user_remote_id, el_n, pozn, dtm) values (42, 1, 4711, "
                   "'Doručit do pátku', '12.03.2026 10:15:00')");
        // Order 42 gets six lines: line i takes good i, count 2 × i, and the same price that good
        // i has in the catalogue.
        for (int i = 1; i <= 6; ++i)
            sql << QStringLiteral("insert into obj_zbo (id, obj_id, kod_zbo, pocet, cena, evidovat) values "
                                  "(%1, 42, %1, %2, %3, 1)")
                       .arg(i)
                       .arg(i * 2)
                       .arg(39.9 + (i - 1) * 17.35);
        sql << QStringLiteral(
                   "insert into obj_zbo_reply (id, obj_zbo_id, sarze, expirace, pocet, dluh, rabat) values "
                   "(1, 1, 'S1', '01.01.2028', 2, 0, 0)")
            << QStringLiteral(
                   "insert into obj_zbo_reply (id, obj_zbo_id, sarze, expirace, pocet, dluh, rabat) values "
                   "(2, 2, 'S2', null, 4, 1, 0)")
            << QStringLiteral(
                   "insert into obj_zbo_reply (id, obj_zbo_id, sarze, expirace, pocet, dluh, rabat) values "
                   "(3, 3, 'S3', '01.01.2028', 1, 0, 1)");
        // All inserts run in one transaction and are committed together.
        for (const QString &s : sql)
            tr.executeImmediate(s);
        tr.commit();
    }
    // The reports are read through a new transaction, after the data has been committed.
    store::Transaction tr(db);
    QMainWindow main;
    auto *area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1100, 820);
    main.show();

    reports::PriceListRequest request;
    request.goodsQuery = store::goodsListSql(1);
    request.sortLine = store::goodsListInitialSortLine();
    request.procento = 15;
    request.ruId = 1;
    // The report templates are read from the Report folder beside the executable.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/Report");
    int failures = 0;
    // Each shot maximises the preview in its MDI child, waits, zooms in once, waits again, then
    // grabs the whole main window into the file. A failed save is counted. The child is closed
    // before the next shot.
    const auto shoot = [&](reports::PreparedReport report, const QString &file) {
        TFReportPreview *w = ShowReportPreview(area, std::move(report));
        MdiSubWindowOf(w)->showMaximized();
        settle();
        w->ActionZoomIn->trigger();
        settle();
        if (!main.grab().save(outDir + QLatin1Char('/') + file))
            ++failures;
        MdiSubWindowOf(w)->close();
        settle(100);
    };
    shoot(reports::PreparePriceList(tr, request, folder), QStringLiteral("preview-price-list.png"));
    shoot(reports::PrepareOrder(tr, 42, 1, 30, folder), QStringLiteral("preview-order.png"));
    // The exit code is the number of screenshots that could not be saved, so 0 means both were
    // written.
    return failures;
}
