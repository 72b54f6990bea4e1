// The update dates and points panel over the real GET_DATUMY.
#include "overviews/d_datumy.h"
#include "tests/widgets/guidb.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTreeWidget>
#include <gtest/gtest.h>

using testsupport::DbMode;

namespace
{

// Parameterised on DbMode, so each test runs once for every mode in the instantiation at the end,
// here Embedded and Server.
class DatumyTest : public ::testing::TestWithParam<DbMode>
{
protected:
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        // A TestDb is built from "datumy.fdb" in every SetUp for the current mode, and each test
        // reads and changes it through db.
        db = std::make_unique<guitest::TestDb>(GetParam(), QStringLiteral("datumy.fdb"));
    }
    std::unique_ptr<guitest::TestDb> db;
};

TEST_P(DatumyTest, NeverUpdatedTopicsShowNeniAndThePointsRowEnds)
{
    int asked = -1;
    // The icon callback only records the index it is asked for and returns an empty icon; the test
    // then checks that the points row asked for TDDatumy::PointsIcon.
    TDDatumy panel(db->db, 1, [&](int index) {
        asked = index;
        return QIcon();
    });
    panel.Refresh();
    const auto rows = panel.rows();
    ASSERT_EQ(rows.size(), 8); // seven topics and the points
    EXPECT_EQ(rows.first(), qMakePair(QStringLiteral("Sortiment"), QStringLiteral("není")));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rows[i].second, QStringLiteral("není")) << i;
    EXPECT_EQ(rows.last(), qMakePair(QStringLiteral("Zůstatek na bodovém účtě"), QStringLiteral("0")));
    EXPECT_EQ(asked, TDDatumy::PointsIcon);
    // The panel's height is 18 per row plus 16: eight rows give 8 * 18 + 16 = 160.
    EXPECT_EQ(panel.height(), 8 * 18 + 16);
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Informace"));
    EXPECT_EQ(panel.ListView1->columnWidth(0), 180);
}

TEST_P(DatumyTest, UpdatedTopicsShowTheirDateAndThePointsTheirBalance)
{
    db->exec(
        {QStringLiteral("update AKTUALIZACE set DATUM_LOCAL = '14.03.2024 08:05:59' where ID_UR = 1 and"
                        " ID_CIS_AKT = 2"),
         QStringLiteral("update USER_REMOTE set VIP_IN = 120, VIP_OUT = 20, VIP_CHANGE = -1 where ID = 1"),
         // Three topics left: the panel shrinks to them.
         QStringLiteral("delete from CIS_AKT where ID in (3, 4, 5, 6)")});
    // With topics 3 to 6 deleted, three topics remain, and the points row makes four rows.
    TDDatumy panel(db->db, 1);
    panel.Refresh();
    const auto rows = panel.rows();
    ASSERT_EQ(rows.size(), 4);
    // The stored 08:05:59 shows as "08:05": the seconds are dropped.
    EXPECT_EQ(rows[2], qMakePair(QStringLiteral("Ceník"), QStringLiteral("14.03.2024 08:05")));
    // The balance is VIP_IN minus VIP_OUT plus VIP_CHANGE: 120 - 20 - 1 = 99.
    EXPECT_EQ(rows[3].second, QStringLiteral("99"));
    // Four rows give 4 * 18 + 16 = 88.
    EXPECT_EQ(panel.height(), 88);
    // Refresh reads again.
    db->exec({QStringLiteral(
        "update AKTUALIZACE set DATUM_LOCAL = '01.01.2025' where ID_UR = 1 and ID_CIS_AKT = 1")});
    panel.Refresh();
    // A date stored without a time shows as midnight, "00:00", and refreshing keeps four rows.
    EXPECT_EQ(panel.rows().first().second, QStringLiteral("01.01.2025 00:00"));
    EXPECT_EQ(panel.rows().size(), 4);
}

TEST_P(DatumyTest, SitsPassiveInTheWorkAreaAndRefusesToClose)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    TDDatumy *panel = TDDatumy::CreateIn(&area, db->db, 1);
    QApplication::processEvents();
    // CreateIn puts the panel into a subwindow of the area, so its parent widget must be that
    // QMdiSubWindow.
    QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(panel->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->pos(), QPoint(5, 5));
    EXPECT_TRUE(sub->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(panel->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(panel->rows().size(), 8);
    // close() returns false and the area still lists exactly one subwindow.
    EXPECT_FALSE(sub->close());
    EXPECT_EQ(area.subWindowList().size(), 1);
    // The logout removes it with its frame.
    delete sub;
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, DatumyTest, ::testing::Values(DbMode::Embedded, DbMode::Server),
                         [](const auto &p) { return testsupport::ModeName(p.param); });

} // namespace
