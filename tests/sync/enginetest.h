/*
 * Builds the shared fixture for update-engine tests. SetUp starts the simulator after the base
 * schema setup, and startSim writes the simulator's port into account row 1. Tests fill akce
 * through queue or queueOrder and then call run(). run() gives a SyncEngine that queue, a fresh
 * Recorder as listener and the optional editor hooks. It then commits the test's transaction, so
 * fingerprints and queries after the run see what the engine wrote. requests() and world() let
 * tests compare the run with what the simulator received and what it serves.
 */
#pragma once
// The update engine against the supplier simulator on loopback and a real
// database in the test's mode: a fresh copy of the schema whose default account
// (1) logs in as "eva" at the simulator, a listener that records what the run
// shows, and the simulator's data set generated once more for the expectations.

#include "documents/aktualizace.h"
#include "sync/engine.h"
#include "tests/db/dbtestsupport.h"
#include "tools/supplier-sim/data/simdata.h"
#include "tools/supplier-sim/data/simdocuments.h"
#include "tools/supplier-sim/simulator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace enginetest
{

// Used both in baseConfig and in each run's environment, so the client and the simulator always
// get the same token value.
inline const QByteArray kToken = "ORBELIN-SYNC-01";

// One WriteLog call, kept with its colour and weight so that lines() can filter the log by colour.
struct LogLine {
    QString text;
    LogColor color;
    bool bold;
};

// Stores every listener callback in public fields and shows nothing. run() replaces the whole
// object before each run, so every field starts empty except onStarted.
class Recorder : public SyncListener
{
public:
    QList<LogLine> log;
    // Each list is appended in call order, so a test can compare it whole. For example, errors is
    // checked to equal the single r.error.
    QStringList labels, errors, infos, started, opened;
    int removed = 0, datesChanged = 0, refreshes = 0;
    QList<FirstRunState> states;
    int progressMax = 0, progress = 0;
    // Optional hook, called after each ActionStarted caption is recorded, so a test can act in the
    // middle of a run. run() carries it into the fresh Recorder.
    std::function<void(const QString &)> onStarted;

    void ClearLog() override { log.clear(); }
    void WriteLog(const QString &text, LogColor color, bool bold) override
    {
        log.append({text, color, bold});
    }
    void SetLabelAkce(const QString &text) override { labels << text; }
    void SetProgressMax(int maximum) override { progressMax = maximum; }
    // Only the position is kept. The second argument is ignored.
    void StepProgress(int position, int) override { progress = position; }
    void ActionRemoved(int index) override
    {
        // The test fails if the engine removes any action other than the head of the queue.
        EXPECT_EQ(index, 0);
        ++removed;
    }
    void ActionStarted(const QString &caption) override
    {
        started << caption;
        if (onStarted)
            onStarted(caption);
    }
    void Information(const QString &text) override { infos << text; }
    void ErrorBox(const QString &text) override { errors << text; }
    void UpdateDatesChanged() override { ++datesChanged; }
    void RefreshCatalogueWindows() override { ++refreshes; }
    void FirstRunStateChanged(FirstRunState state) override { states << state; }
    void OpenFile(const QString &path) override { opened << path; }

    // Returns the texts of the log lines written in one colour, in order. The list is empty when
    // no line has that colour.
    QStringList lines(LogColor color) const
    {
        QStringList out;
        for (const LogLine &l : log)
            if (l.color == color)
                out << l.text;
        return out;
    }
};

// The order editor as the handlers call it (a window we do not have here).
class EditorRecorder : public OrderEditorHooks
{
public:
    // Defaults to an open editor that is not waiting for a reply. Tests change these fields to
    // steer the handlers' branches.
    bool open = true;
    bool waiting = false;
    // Names of the hook calls in the order they arrived, so a test can check which ones a handler
    // made.
    QStringList calls;
    bool IsOpen() override { return open; }
    bool WaitingForReply() override { return waiting; }
    void CloseOpenObj() override { calls << QStringLiteral("CloseOpenObj"); }
    void BringToFront() override { calls << QStringLiteral("BringToFront"); }
    void MoveBackordersAndSave() override { calls << QStringLiteral("MoveBackordersAndSave"); }
};

class EngineTest : public dbtest::SchemaTest
{
protected:
    void SetUp() override
    {
        dbtest::SchemaTest::SetUp();
        // When the base fixture skipped or failed, no simulator is started.
        if (IsSkipped() || HasFatalFailure())
            return;
        startSim(baseConfig());
    }
    void TearDown() override
    {
        // The simulator is destroyed before the base fixture's teardown runs.
        sim.reset();
        dbtest::SchemaTest::TearDown();
    }

    static QJsonObject dataJson()
    {
        // Asks for 120 goods with a photo share of 0.2. world() generates its data from this same
        // object, so the expected data and the served data come from one set of options.
        return QJsonObject{{QStringLiteral("goods"), 120}, {QStringLiteral("photoShare"), 0.2}};
    }

    SimConfig baseConfig() const
    {
        SimConfig c;
        c.token = kToken;
        SimAccount eva;
        eva.id = 1;
        eva.login = QStringLiteral("eva");
        eva.password = QStringLiteral("heslo");
        eva.userName = QStringLiteral("Eva Malá");
        eva.json = QJsonObject{{QStringLiteral("nazev"), QStringLiteral("Lékárna Na Rohu")}};
        c.accounts << eva;
        // The data options sit under "data". offerProgram adds its program entry next to them.
        c.json = QJsonObject{{QStringLiteral("data"), dataJson()}};
        return c;
    }

    void startSim(SimConfig config)
    {
        // The previous simulator is destroyed before the new one is made, so at most one is alive
        // at a time.
        sim.reset();
        sim = std::make_unique<SupplierSimulator>(std::move(config));
        sim->Start();
        // Port() is read after Start() and written into account row 1 together with the login.
        // This way every restart of the simulator re-targets the client.
        exec({QStringLiteral("update USER_REMOTE set LOGIN='eva', HESLO='heslo', REMOTE_SERVER='127.0.0.1', "
                             "REMOTE_PORT=%1 where ID=1")
                  .arg(sim->Port())});
    }

    // The simulator's data set, as its data kinds serve it.
    static const SimDataSet &world()
    {
        // A function-local static: it is generated once on the first call and reused by every
        // later test in the process.
        static const SimDataSet data = GenerateSimData(SimDataOptions::FromJson(dataJson()));
        return data;
    }

    // Adds each kind with its request parameters, where every topic's value is the text null, and
    // with its caption. A kind with no TEXT gets a caption like "kind 12". An unknown kind fails
    // the test and returns at once, so the kinds after it are not queued.
    void queue(std::initializer_list<int> kinds)
    {
        for (int kind : kinds) {
            const rmesg *k = FindActionKind(kind);
            ASSERT_TRUE(k) << kind;
            akce.Add(kind, KindRequestParams(*k, [](UpdateTopic) { return QStringLiteral("null"); }),
                     k->TEXT ? RmesgText(*k) : QStringLiteral("kind %1").arg(kind));
        }
    }
    // Queues an order action for the given order id, with no topic callback. The order id is
    // passed both to the request parameters and to the caption.
    void queueOrder(int kind, int orderId)
    {
        akce.Add(kind, KindRequestParams(*FindActionKind(kind), {}, orderId),
                 RmesgText(*FindActionKind(kind), orderId));
    }

    SyncRunResult run(FirstRunState state = FirstRunState::None)
    {
        // The hook is copied out so it survives the Recorder reset.
        const auto hook = rec.onStarted;
        rec = Recorder();
        rec.onStarted = hook;
        SyncEnvironment env;
        env.databaseName = name;
        env.ruId = 1;
        env.firstAktState = state;
        env.token = kToken;
        env.readTimeoutMs = 20000;
        SyncEngine engine(env, akce, &rec, editor);
        SyncRunResult r = engine.Run();
        // Kept so that tests can check the first-run state the engine ended with.
        lastState = engine.FirstAktState();
        // The test's own transaction sees what the engine committed.
        if (tr->isActive())
            tr->commit();
        return r;
    }

    // The requests the client sent in the last session, as the server logged them.
    QStringList requests()
    {
        // Waits up to 10 s for every session counted so far to end, so the transcript read next is
        // complete.
        EXPECT_TRUE(sim->WaitForEndedSessions(sim->SessionCount(), 10000));
        // Keeps only client request lines. mid(15) skips the 14 characters of "C: message.xml"
        // plus the one character after them.
        QStringList out;
        for (const QString &line : sim->LastTranscript())
            if (line.startsWith(QLatin1String("C: message.xml")))
                out << line.mid(15);
        return out;
    }

    QString text(const QString &sql)
    {
        const QVariant v = scalar(sql);
        // An invalid result is shown as <null>, so a fingerprint can tell it apart from an empty
        // text.
        return v.isValid() ? v.toString() : QStringLiteral("<null>");
    }

    std::unique_ptr<SupplierSimulator> sim;
    TAkce akce;
    Recorder rec;
    // Not owned. It stays null unless a test sets it, and is passed as is to each engine.
    EditorRecorder *editor = nullptr;
    FirstRunState lastState = FirstRunState::None;
};

} // namespace enginetest
