// The preview as a child window: several at once, find and page navigation,
// exports that fail with a box, print calls that fail with a box and no window.

#include "preview/f_preview.h"
#include "store/catalogue.h"
#include "store/transaction.h"
#include "sync/session.h"
#include "tests/widgets/guidb.h"
#include "tests/widgets/guitest.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace
{

class Preview : public ::testing::TestWithParam<testsupport::DbMode>
{
protected:
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        db = std::make_unique<guitest::TestDb>(GetParam());
        QStringList sql = {QStringLiteral("insert into vyrobce (kod_vyr, nazev, aktiva) values (1, 'V', 1)"),
                           QStringLiteral("insert into cis_cenik (kod_cen, popis) values ('A', 'A')"),
                           QStringLiteral("insert into cis_dz (id, popis) values (1, 'K')"),
                           QStringLiteral("insert into cis_druh (id, dz1_id) values (1, 1)")};
        // The 150 goods rows give the price list more than two pages, which the navigation test
        // asserts. Only row 120 carries the name the find test searches for, and the test expects
        // that hit past the first page.
        for (int i = 1; i <= 150; ++i)
            sql << QStringLiteral(
                       "insert into zbozi (kod_zbo, nazev, kod_vyr, volno, cena, kod_dph, kod_dph_actual, "
                       "kod_cen, aktiva, kod_csk, volne, druh_id, kod_pri) values (%1, '%2', 1, 1, %1, 21, "
                       "21, "
                       "'A', 1, 'CS', 1, 1, 'K%1')")
                       .arg(i)
                       .arg(i == 120 ? QStringLiteral("Hledaný kůň") : QStringLiteral("Zboží %1").arg(i));
        db->exec(sql);
    }
    // Prepares the price list anew on each call, inside its own transaction over the test
    // database, using the report templates from the source tree.
    reports::PreparedReport priceList()
    {
        store::Transaction tr(db->db);
        return reports::PreparePriceList(tr, request(), testsupport::SourceDir() + QStringLiteral("/Report"));
    }
    // The request lists goods through the shared goods query, sorted by KOD_ZBO, for ruId 1.
    // PrintCallsShowTheirErrorsAndOpenNothing reuses it without any database.
    static reports::PriceListRequest request()
    {
        reports::PriceListRequest r;
        r.goodsQuery = store::goodsListSql(1);
        r.sortLine = store::goodsListSortLine(QStringLiteral("KOD_ZBO"), false);
        r.ruId = 1;
        return r;
    }
    std::unique_ptr<guitest::TestDb> db;
};

TEST_P(Preview, ChildWindowsFindAndNavigate)
{
    // Collects every message box raised while the test runs. They are read back through texts()
    // and, with their kinds, through messages.
    guitest::RecordingMessages messages;
    QMdiArea area;
    area.resize(1000, 800);
    area.show();
    // Each call adds its own child window to the area, so two calls must give two distinct
    // previews and two subwindows.
    TFReportPreview *first = ShowReportPreview(&area, priceList());
    TFReportPreview *second = ShowReportPreview(&area, priceList());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(area.subWindowList().size(), 2);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Ceník"));
    ASSERT_GT(first->pageCount(), 2);

    // The query differs from the stored name in letter case, so the search must ignore case. The
    // page it stops on must contain the name.
    EXPECT_TRUE(first->findNext(QStringLiteral("hledaný KŮŇ")));
    const int page = first->currentPage();
    EXPECT_TRUE(reports::PageContains(first->report(), page, QStringLiteral("Hledaný kůň")));
    EXPECT_GT(page, 0);
    // A failed search returns false and leaves a box quoting the text that was searched for.
    EXPECT_FALSE(first->findNext(QStringLiteral("nikde není")));
    EXPECT_EQ(messages.texts().last(), QStringLiteral("Text „nikde není“ nebyl nalezen."));
    // Navigation runs in steps: First goes to page 0, Next to page 1, and Last to pageCount() - 1.
    first->ActionFirst->trigger();
    EXPECT_EQ(first->currentPage(), 0);
    first->ActionNext->trigger();
    EXPECT_EQ(first->currentPage(), 1);
    first->ActionLast->trigger();
    EXPECT_EQ(first->currentPage(), first->pageCount() - 1);
    // Zoom and fit are only triggered here; the test checks nothing about their effect.
    first->ActionZoomIn->trigger();
    first->ActionFit->trigger();

    // Save, then load the saved report into the other window.
    const QString saved = testsupport::ScratchFile(QStringLiteral("cenik.orr"));
    EXPECT_TRUE(first->exportTo(saved));
    EXPECT_TRUE(second->loadFrom(saved));
    EXPECT_EQ(second->pageCount(), first->pageCount());
    // A file that cannot be written or read: an error box, the window stays.
    const int boxes = int(messages.messages.size());
    // The target sits under the saved file, which is a file and not a directory, so the export
    // cannot be written.
    EXPECT_FALSE(first->exportTo(saved + QStringLiteral("/x.pdf")));
    // This is the report template, not a saved report, and the test expects loading it to fail.
    EXPECT_FALSE(second->loadFrom(testsupport::SourceDir() + QStringLiteral("/Report/Cenik.xml")));
    ASSERT_EQ(messages.messages.size(), boxes + 2);
    EXPECT_EQ(messages.messages.at(boxes).kind, MessageKind::Error);
    // After the failed load, the second window still holds the report it loaded earlier.
    EXPECT_EQ(second->pageCount(), first->pageCount());

    first->ActionClose->trigger();
    // Lets the close take effect before the subwindows are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(area.subWindowList().size(), 1);
}

TEST_P(Preview, PrintCallsShowTheirErrorsAndOpenNothing)
{
    guitest::RecordingMessages messages;
    QMdiArea area;
    Session session; // not even connected: the templates are read first
    session.UserInfo.RU_ID = 1;
    // No template beside the test program: the error box names the missing file.
    EXPECT_EQ(PrintPriceList(&area, session, request()), nullptr);
    EXPECT_EQ(PrintOrder(&area, session, 5), nullptr);
    EXPECT_EQ(area.subWindowList().size(), 0);
    // Exactly one box per call, in call order.
    ASSERT_EQ(messages.messages.size(), 2);
    EXPECT_TRUE(messages.texts().at(0).contains(QStringLiteral("Cenik.xml neexistuje")))
        << messages.texts().at(0).toStdString();
    EXPECT_TRUE(messages.texts().at(1).contains(QStringLiteral("Objednavka.xml neexistuje")));
}

// Runs every Preview test once for each database mode.
ORBELIN_INSTANTIATE_BOTH_MODES(Preview);

} // namespace
