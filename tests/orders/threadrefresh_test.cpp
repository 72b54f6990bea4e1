// The detail refresher against a real database: a master list of 50 rows and
// a detail list of each row's lines. Waits are on conditions (qWaitFor), never
// fixed sleeps.
#include "tests/support/testsupport.h"

#include "fb/fb.h"
#include "models/querymodel.h"
#include "models/threadrefreshquery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using testsupport::DbMode;

namespace
{

constexpr int kRows = 50;

class RefreshDb
{
public:
    explicit RefreshDb(DbMode mode)
    {
        db.create(testsupport::DbName(mode, testsupport::ScratchFile(QStringLiteral("refresh.fdb"))),
                  testsupport::Credentials(mode));
        exec(QStringLiteral("create table M (ID integer, NAZEV varchar(20), SKUPINA integer)"));
        exec(QStringLiteral(
            "create table D (ID integer not null primary key, M_ID integer, TEXT varchar(20))"));
        // Master rows 1..50 in group 1, one row with a null key in group 2;
        // each master row has two detail lines.
        exec(QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin"
                            " insert into M (ID, NAZEV, SKUPINA) values (:i, 'Řádek ' || :i, 1);"
                            " insert into D (ID, M_ID, TEXT) values (:i * 10 + 1, :i, 'a' || :i);"
                            " insert into D (ID, M_ID, TEXT) values (:i * 10 + 2, :i, 'b' || :i);"
                            " i = i + 1; end end")
                 .arg(kRows));
        exec(QStringLiteral("insert into M (ID, NAZEV, SKUPINA) values (null, 'bez klíče', 2)"));
    }
    void exec(const QString &sql)
    {
        fb::Transaction tr(db);
        fb::TransactionGuard guard(tr);
        {
            fb::Statement st(tr, sql);
            st.execute();
        }
        guard.commit();
    }
    fb::Database db;
};

// What a window owns: its transaction, the master and detail models and the
// refresher, all destroyed with the owner.
struct Owner : QObject {
    Owner(fb::Database &db, int group, int details = 1)
    {
        tr = std::make_unique<fb::Transaction>(db);
        tr->start();
        master = new QueryModel(*tr, this);
        master->setSql(QStringLiteral("select ID, NAZEV from M where SKUPINA = :grp order by ID"));
        master->setParam(QStringLiteral("grp"), group);
        master->setKeyField(QStringLiteral("ID"));
        master->open();
        for (int i = 0; i < details; ++i) {
            auto *d = new QueryModel(*tr, this);
            d->setSql(QStringLiteral("select ID, TEXT from D where M_ID = :ID_OBJ order by ID"));
            d->setKeyField(QStringLiteral("ID"));
            detail.append(d);
        }
    }
    ~Owner() override
    {
        delete refresher; // the window stops its refresher before its datasets go
        qDeleteAll(detail);
        delete master;
    }
    void start()
    {
        refresher = new ThreadRefreshQuery(detail, QStringLiteral("ID_OBJ"), QStringLiteral("ID"), master);
        connect(master, &DatasetModel::currentRowChanged, refresher, &ThreadRefreshQuery::Wake);
    }

    std::unique_ptr<fb::Transaction> tr;
    QueryModel *master = nullptr;
    QList<QueryModel *> detail;
    QPointer<ThreadRefreshQuery> refresher;
};

QStringList DetailTexts(const QueryModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.value(r, QStringLiteral("TEXT")).toString();
    return out;
}

bool ShowsRow(const QueryModel &m, int key)
{
    return m.isOpen() && m.param(QStringLiteral("ID_OBJ")).toInt() == key &&
           DetailTexts(m) == QStringList{QStringLiteral("a%1").arg(key), QStringLiteral("b%1").arg(key)};
}

// Threads of this process named as the refresher names its own.
int RefresherThreads()
{
    int n = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(t + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "orb-refresher")
            ++n;
    }
    return n;
}

class ThreadRefreshTest : public ::testing::TestWithParam<DbMode>
{
protected:
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        db = std::make_unique<RefreshDb>(GetParam());
    }
    std::unique_ptr<RefreshDb> db;
};

TEST_P(ThreadRefreshTest, QuickMovesEndOnTheLastRowsDetail)
{
    Owner w(db->db, 1);
    w.start();
    QueryModel &detail = *w.detail[0];
    // The detail is opened the first time by the refresher itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsRow(detail, 1); }, 20000));

    // 50 moves before the event loop runs: one reopen, for the last row.
    QSignalSpy refreshed(w.refresher.data(), &ThreadRefreshQuery::DetailRefreshed);
    w.master->fetchAll();
    for (int r = 0; r < kRows; ++r)
        w.master->setCurrentRow(r);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsRow(detail, kRows); }, 20000));
    EXPECT_EQ(refreshed.count(), 1);

    // Moves back with the event loop running between some of them: the
    // detail ends on the last row moved to, whatever reopened in between.
    for (int r = kRows - 1; r >= 0; --r) {
        w.master->setCurrentRow(r);
        if (r % 7 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsRow(detail, 1); }, 20000));
    EXPECT_LT(refreshed.count(), kRows);
}

// A probe detail after the one watched, its parameter out of date on
// purpose: its reopen proves that a step looked at the watched detail first
// and let it be.
TEST_P(ThreadRefreshTest, NullKeyAgainstNullParameterCausesNoReopen)
{
    struct Case {
        const char *name;
        int group; // 2: one row whose key is null; 3: no rows
    };
    for (const Case &c : {Case{"master row with a null key", 2}, Case{"empty master", 3}}) {
        SCOPED_TRACE(c.name);
        Owner w(db->db, c.group, 2);
        QueryModel &watched = *w.detail[0];
        QueryModel &probe = *w.detail[1];
        probe.setParam(QStringLiteral("ID_OBJ"), 1);
        QSignalSpy watchedOpened(&watched, &DatasetModel::opened);
        w.start();
        QSignalSpy refreshed(w.refresher.data(), &ThreadRefreshQuery::DetailRefreshed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return probe.isOpen(); }, 20000));
        EXPECT_EQ(refreshed.count(), 1);
        EXPECT_EQ(refreshed.value(0).value(0).value<QueryModel *>(), &probe);
        EXPECT_TRUE(probe.param(QStringLiteral("ID_OBJ")).isNull());
        EXPECT_EQ(probe.rowCount(), 0);
        EXPECT_EQ(watchedOpened.count(), 0);
        EXPECT_FALSE(watched.isOpen());
    }
}

TEST_P(ThreadRefreshTest, SameMasterRowAfterReopenCausesNoReopenButRefreshNowDoes)
{
    Owner w(db->db, 1, 2);
    QueryModel &watched = *w.detail[0];
    QueryModel &probe = *w.detail[1];
    w.master->setCurrentRow(2);
    w.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsRow(watched, 3) && ShowsRow(probe, 3); }, 20000));

    QSignalSpy watchedOpened(&watched, &DatasetModel::opened);
    probe.setParam(QStringLiteral("ID_OBJ"), 4);
    w.master->reopen();
    ASSERT_EQ(w.master->currentValue(QStringLiteral("ID")).toInt(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsRow(probe, 3); }, 20000));
    EXPECT_EQ(watchedOpened.count(), 0);

    // Refresh now reopens every detail without comparing, keeping its row.
    watched.setCurrentRow(1);
    db->exec(QStringLiteral("update D set TEXT = 'změna' where ID = 31"));
    w.refresher->RefreshNow();
    EXPECT_EQ(watchedOpened.count(), 1);
    EXPECT_EQ(DetailTexts(watched), (QStringList{QStringLiteral("změna"), QStringLiteral("b3")}));
    EXPECT_EQ(watched.currentRow(), 1);
}

TEST_P(ThreadRefreshTest, DestroyingTheOwnerWhileTheRefresherSleepsEndsItsThread)
{
    const int before = RefresherThreads();
    {
        auto w = std::make_unique<Owner>(db->db, 1);
        w->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsRow(*w->detail[0], 1); }, 20000));
        EXPECT_EQ(RefresherThreads(), before + 1);
        w.reset(); // the refresher sleeps: nothing changed since its last step
    }
    // Ended, not just told to: the thread is gone when the destructor returns.
    EXPECT_EQ(RefresherThreads(), before);
    // Steps posted but not yet run do nothing after the owner is gone.
    QCoreApplication::processEvents();
}

TEST_P(ThreadRefreshTest, NoStepRunsAfterStop)
{
    Owner w(db->db, 1);
    QSignalSpy opened(w.detail[0], &DatasetModel::opened);
    w.start();
    // Stopped before the event loop ran the first step, which may already be
    // posted: it must not open the detail.
    w.refresher->Stop();
    w.master->setCurrentRow(5);
    w.refresher->Wake();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(opened.count(), 0);
    EXPECT_FALSE(w.detail[0]->isOpen());
    // RefreshNow after Stop is a no-op as well.
    w.refresher->RefreshNow();
    EXPECT_FALSE(w.detail[0]->isOpen());
}

ORBELIN_INSTANTIATE_BOTH_MODES(ThreadRefreshTest);

} // namespace
