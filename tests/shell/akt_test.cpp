// The update window on a real database: its texts and formats, the rows and
// their deletion, and runs against the supplier simulator on loopback (a run
// held in the middle, a refused login, the first run up to the filled dates
// panel).
#include "overviews/d_datumy.h"
#include "shell/f_akt.h"
#include "shelltest.h"
#include "tools/supplier-sim/simulator.h"
#include "widgets/mdi.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using shelltest::ShellDb;

namespace
{

// The same token goes into the simulator's config and into the settings file in UpdateRun::SetUp,
// so the client and the simulator both carry it.
const QByteArray kToken = "ORBELIN-SHELL-1";
// Used both for the simulator's account and for the database row that pointAtSimulator writes, so
// the login matches.
const QString kRemoteLogin = QStringLiteral("obchod");
const QString kRemotePassword = QStringLiteral("Heslo dodavatele");

// Lets the events of the window's thread run until cond holds (false when it
// does not within the limit).
bool waitFor(const std::function<bool()> &cond, int limitMs = 120000)
{
    // The limit is checked only between polls, so a slow cond can run past it; a cond that already
    // holds returns true without processing any events.
    QElapsedTimer timer;
    timer.start();
    while (!cond()) {
        if (timer.elapsed() > limitMs)
            return false;
        // Processes events for at most 20 ms per pass, so queued updates from other threads reach
        // the widgets between checks of cond.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Closed windows go with their deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

QStringList labelTexts(QWidget *w)
{
    QStringList out;
    // findChildren searches recursively, so labels inside nested frames are included.
    for (QLabel *l : w->findChildren<QLabel *>())
        out << l->text();
    return out;
}

QStringList logLines(const TFAkt &akt)
{
    // Blank lines are dropped, so the list holds one entry per written log line.
    return akt.MemoLog->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class UpdateWindow : public ShellDb
{
protected:
    // Logged in as "jan", with the update window open on the queue.
    TFAkt *openLoggedIn()
    {
        // The database is ready, the form is shown, and the user logs in; then the Transfer
        // command opens the update window. The returned form may be null, so callers assert on it.
        startReady();
        form->show();
        login(QStringLiteral("jan"), QStringLiteral("tajne"));
        EXPECT_TRUE(form->session().UserInfo.Logged);
        form->ExecuteCommand(QStringLiteral("Transfer"));
        return form->AktForm();
    }
};

TEST_P(UpdateWindow, TextsNamesAndFormats)
{
    openLoggedIn();
    // Queues the full set of actions; the window then shows seven rows.
    form->ExecuteCommand(QStringLiteral("ActionAktAll"));
    TFAkt *akt = form->AktForm();
    ASSERT_NE(akt, nullptr);
    EXPECT_EQ(akt->objectName(), QStringLiteral("TFAkt"));
    EXPECT_EQ(akt->windowTitle(), QStringLiteral("Komunikace"));
    EXPECT_EQ(akt->property("helpContext").toInt(), 311);
    ASSERT_NE(MdiSubWindowOf(akt), nullptr);
    EXPECT_TRUE(MdiSubWindowOf(akt)->isMaximized()) << "it opens maximised";
    const QStringList labels = labelTexts(akt);
    for (const char *text : {"Fronta událostí", "Průběh:", "Přenos", "Zpracování", " Logovací/info okno"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;

    EXPECT_EQ(akt->ActionRun->text(), QStringLiteral("Spuštění komunikace"));
    EXPECT_EQ(akt->ToolButtonRun->defaultAction(), akt->ActionRun);
    EXPECT_EQ(akt->SpeedButton1->defaultAction(), akt->ActionRun);
    EXPECT_TRUE(akt->ActionRun->isEnabled());
    EXPECT_EQ(akt->ActionDelAkce->text(), QStringLiteral("Smazat akci"));
    EXPECT_TRUE(akt->PopupMenuAkce->actions().contains(akt->ActionDelAkce));
    // Disabled because nothing in the list is current yet.
    EXPECT_FALSE(akt->ActionDelAkce->isEnabled()) << "no row selected";

    // One row per queued action, icons by kind.
    ASSERT_EQ(akt->ListViewAkce->topLevelItemCount(), 7);
    EXPECT_EQ(akt->ListViewAkce->headerItem()->text(0), QStringLiteral("Akce"));
    EXPECT_EQ(akt->ListViewAkce->topLevelItem(0)->text(0), QStringLiteral("Akt. sortimentu"));
    EXPECT_FALSE(akt->ListViewAkce->topLevelItem(0)->icon(0).isNull());

    // The status bar: three panels 180, 200 and (at least) 50 wide.
    const int widths[3] = {180, 200, 50};
    for (int i = 0; i < 3; ++i) {
        // Panels are found by the object names StatusPanel0 to StatusPanel2, matching the widths
        // by index.
        auto *panel = akt->StatusBar1->findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(i));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->minimumWidth(), widths[i]);
    }

    // The log: dark grey, white Courier New 12 px, read-only.
    EXPECT_TRUE(akt->MemoLog->isReadOnly());
    EXPECT_EQ(akt->MemoLog->palette().color(QPalette::Base), QColor(55, 55, 55));
    EXPECT_EQ(akt->MemoLog->palette().color(QPalette::Text), QColor(255, 255, 255));
    EXPECT_EQ(akt->MemoLog->font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(akt->MemoLog->font().pixelSize(), 12);

    // The third argument makes the first line bold, which the char format check below relies on.
    akt->WriteLog(QStringLiteral("Welcome Jan Novák"), LogColor::White, true);
    akt->WriteLog(QStringLiteral("Nové ceny: http://www.example.cz/ceny.html."), LogColor::Orange);
    const QStringList lines = logLines(*akt);
    ASSERT_EQ(lines.size(), 2);
    // "[dd.mm.yy HH:MM:SS] text", the time of the line.
    const QRegularExpressionMatch stamp =
        QRegularExpression(QStringLiteral(R"(^\[(\d\d\.\d\d\.\d\d \d\d:\d\d:\d\d)\] Welcome Jan Novák$)"))
            .match(lines[0]);
    ASSERT_TRUE(stamp.hasMatch()) << lines[0].toStdString();
    QDateTime when = QDateTime::fromString(stamp.captured(1), QStringLiteral("dd.MM.yy HH:mm:ss"));
    // A two-digit year parses into an early century; this adds whole centuries so that the year
    // lands within 50 of the current year. For example, a parsed year 100 below the current one
    // gives (100 + 50) / 100 = 1 century added.
    when = when.addYears(100 * ((QDate::currentDate().year() - when.date().year() + 50) / 100));
    // Allows two minutes between the stamp and now.
    EXPECT_LE(qAbs(when.secsTo(QDateTime::currentDateTime())), 120) << stamp.captured(1).toStdString();
    QTextBlock first = akt->MemoLog->document()->firstBlock();
    // The first fragment of the first block carries the format of the whole welcome text.
    const QTextCharFormat welcome = first.begin().fragment().charFormat();
    EXPECT_EQ(welcome.foreground().color(), QColor(255, 255, 255));
    EXPECT_EQ(welcome.fontWeight(), QFont::Bold);
    // The address is a link (without the full stop after it), orange like its line.
    QStringList hrefs;
    QColor linkColour;
    // Only the second block, the orange line, is scanned for anchors; if several links appeared,
    // linkColour would keep the last one.
    for (auto it = first.next().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.isAnchor()) {
            hrefs << f.anchorHref();
            linkColour = f.foreground().color();
        }
    }
    EXPECT_EQ(hrefs, QStringList{QStringLiteral("http://www.example.cz/ceny.html")});
    EXPECT_EQ(linkColour, QColor(0xFF, 0x80, 0x40));
}

TEST_P(UpdateWindow, GaugesAndTheirLabelsFromTheWorker)
{
    TFAkt *akt = openLoggedIn();
    ASSERT_NE(akt, nullptr);
    SyncListener &listener = akt->Listener();
    // Delivers the updates the listener posted, so the widgets are checked after they were
    // applied.
    auto shown = [] { QCoreApplication::processEvents(); };

    // 1023 bytes are not a whole kilobyte: "0/0 kB".
    listener.TransferBegin(1023, 0);
    listener.TransferProgress(1023, 1023, 0);
    shown();
    EXPECT_EQ(akt->LabelKB->text(), QStringLiteral("0/0 kB"));
    EXPECT_EQ(akt->Gauge1->maximum(), 1023);
    EXPECT_EQ(akt->Gauge1->value(), 1023);
    // While a message frame travels (tag 1) the byte progress stays.
    listener.TransferProgress(300, 5000, 1);
    shown();
    EXPECT_EQ(akt->LabelKB->text(), QStringLiteral("0/0 kB"));
    EXPECT_EQ(akt->Gauge1->value(), 1023);
    listener.TransferBegin(4096, 0);
    // 3071 and 4096 bytes divided into whole kilobytes give 2 and 4, so the label reads "2/4 kB".
    listener.TransferProgress(3071, 4096, 0);
    shown();
    EXPECT_EQ(akt->LabelKB->text(), QStringLiteral("2/4 kB"));

    // A hundred thousand steps from another thread reach the window as a
    // handful of updates, ending at the last step.
    int calls = 0;
    // Counts the queued calls delivered to the window as MetaCall events; returning false lets
    // each one through unchanged.
    struct CountCalls : QObject {
        int &n;
        explicit CountCalls(int &count) : n(count) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::MetaCall)
                ++n;
            return false;
        }
    } counter(calls);
    akt->installEventFilter(&counter);
    // The steps come from a separate thread, so every update must cross into the window's thread
    // through the event queue.
    std::thread worker([&listener] {
        listener.SetProgressMax(100000);
        for (int i = 1; i <= 100000; ++i)
            listener.StepProgress(i, 100000);
    });
    // Joined before events are processed, so every posted update is pending when shown runs once.
    worker.join();
    shown();
    akt->removeEventFilter(&counter);
    EXPECT_EQ(akt->LabelPocet->text(), QStringLiteral("100000/100000"));
    EXPECT_EQ(akt->Gauge2->maximum(), 100000);
    EXPECT_EQ(akt->Gauge2->value(), 100000);
    // At most two calls reach the window for a hundred thousand steps.
    EXPECT_LE(calls, 2) << "the steps are coalesced, not queued one by one";

    listener.ResetProgress();
    shown();
    EXPECT_EQ(akt->LabelPocet->text(), QStringLiteral("0/0"));
    EXPECT_EQ(akt->Gauge2->value(), 0);
    listener.SocketStatus(QStringLiteral("Připojeno."));
    listener.SetLabelAkce(QStringLiteral("Načtení uživatelských dat..."));
    shown();
    // Panel index 1 is the second, 200-wide status panel.
    EXPECT_EQ(akt->StatusPanelText(1), QStringLiteral("Připojeno."));
    EXPECT_EQ(akt->LabelAkce->text(), QStringLiteral("Načtení uživatelských dat..."));
}

TEST_P(UpdateWindow, RowsFollowTheQueueAndDeleteTheirEntry)
{
    TFAkt *akt = openLoggedIn();
    ASSERT_NE(akt, nullptr);
    // Without ActionAktAll the queue starts empty.
    EXPECT_EQ(akt->ListViewAkce->topLevelItemCount(), 0);
    EXPECT_FALSE(akt->ActionRun->isEnabled()) << "nothing to run";

    form->ExecuteCommand(QStringLiteral("ActionRabaty"));
    form->ExecuteCommand(QStringLiteral("ActionEvidPol"));
    form->ExecuteCommand(QStringLiteral("ActionFaktury"));
    ASSERT_EQ(akt->ListViewAkce->topLevelItemCount(), 3);
    EXPECT_TRUE(akt->ActionRun->isEnabled());
    // Selecting the middle of three rows and deleting it leaves the first and last queued kinds in
    // the session.
    akt->ListViewAkce->setCurrentItem(akt->ListViewAkce->topLevelItem(1));
    EXPECT_TRUE(akt->ActionDelAkce->isEnabled());
    akt->ActionDelAkce->trigger();
    EXPECT_EQ(form->session().Akce.Kinds(), (QList<int>{16, 30}));
    ASSERT_EQ(akt->ListViewAkce->topLevelItemCount(), 2);
    EXPECT_EQ(akt->ListViewAkce->topLevelItem(1)->text(0), QStringLiteral("Akt. faktur"));

    // The queue outlives the window.
    ASSERT_TRUE(MdiSubWindowOf(akt)->close());
    EXPECT_TRUE(waitFor([&] { return !form->AktWindow; }));
    // Reopens the window, which rebuilds its rows from the queue kept in the session.
    form->RunTransfer();
    akt = form->AktForm();
    ASSERT_NE(akt, nullptr);
    EXPECT_EQ(akt->ListViewAkce->topLevelItemCount(), 2);
    // Clears both the session queue and the rows, and with nothing left to run, Run is disabled.
    akt->DeleteAllActions();
    EXPECT_EQ(form->session().Akce.Count(), 0);
    EXPECT_EQ(akt->ListViewAkce->topLevelItemCount(), 0);
    EXPECT_FALSE(akt->ActionRun->isEnabled());
}

// Runs against the simulator: the default account of the database points at
// it, the settings file carries its token.
class UpdateRun : public UpdateWindow
{
protected:
    void SetUp() override
    {
        UpdateWindow::SetUp();
        // A skipped or failed base setup leaves no simulator, and TearDown checks sim for that
        // case.
        if (IsSkipped() || HasFatalFailure())
            return;
        SimConfig config;
        config.token = kToken;
        SimAccount account;
        account.id = 1;
        account.login = kRemoteLogin;
        account.password = kRemotePassword;
        account.userName = QStringLiteral("Obchod U Lípy");
        config.accounts << account;
        // The simulator's data section asks for 120 goods.
        config.json.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("goods"), 120}});
        sim = std::make_unique<SupplierSimulator>(config);
        sim->Start();
        // The first argument follows the database mode: 1 for embedded, 0 otherwise.
        writeIni(mode == testsupport::DbMode::Embedded ? 1 : 0, QString());
        QFile ini(root + QStringLiteral("/bin/orbelin-desk.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append | QIODevice::Text));
        // Appended after writeIni has produced the file, so the token line ends up in the written
        // settings.
        ini.write("ServerToken=" + kToken + "\n");
    }
    void TearDown() override
    {
        // The form is destroyed before the simulator stops and before the base teardown.
        form.reset();
        if (sim)
            sim->Stop();
        UpdateWindow::TearDown();
    }
    // The default account: the simulator's customer on its port.
    void pointAtSimulator()
    {
        // The first arg call fills %1 and %2 with the login and password, and the second fills %3
        // with the simulator's port; only account row 1 changes.
        sql({QStringLiteral("update user_remote set login='%1', heslo='%2', remote_server='127.0.0.1', "
                            "remote_port=%3 where id=1")
                 .arg(kRemoteLogin, kRemotePassword)
                 .arg(sim->Port())});
    }
    bool runAndWait(TFAkt *akt)
    {
        bool ended = false;
        // Disconnected again: a later run must not write to this frame.
        const QMetaObject::Connection c =
            QObject::connect(akt, &TFAkt::RunFinished, akt, [&ended] { ended = true; });
        // Starts the run the way the run button does; RunFinished then sets ended.
        akt->ToolButtonRunClick();
        // Waits up to the default two minutes for RunFinished.
        const bool ok = waitFor([&] { return ended; });
        QObject::disconnect(c);
        return ok;
    }
    QStringList panelDates() const
    {
        QStringList out;
        // If the info panel is not the dates panel, or is gone, the list stays empty.
        if (auto *panel = qobject_cast<TDDatumy *>(form->InfoPanel.data()))
            for (const auto &row : panel->rows())
                out << row.second;
        return out;
    }

    std::unique_ptr<SupplierSimulator> sim;
};

// A gate in front of a request kind of the simulator: the run stops there
// until the test opens it.
class Gate
{
public:
    // Replaces the simulator's handler for kind with a wrapper around the registered one. The
    // wrapper marks the gate as reached and blocks the simulator's handling thread until open is
    // called, then answers as the original handler would. inner is captured by value, and this is
    // captured by pointer, so the Gate must outlive any request of that kind.
    void hold(SupplierSimulator &sim, int kind)
    {
        const SimHandlerEntry inner = RegisteredSimHandlers().value(kind);
        sim.SetHandler({kind, inner.takes, [this, inner](const SimRequest &r) {
                            std::unique_lock<std::mutex> lock(m_mutex);
                            // Set under the mutex before waiting, so reached cannot see true
                            // before the handler is actually held.
                            m_reached = true;
                            // The predicate guards against spurious wakeups and against open being
                            // called before the wait starts.
                            m_cv.wait(lock, [this] { return m_open; });
                            lock.unlock();
                            return inner.handle(r);
                        }});
    }
    bool reached()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reached;
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    // Opening on destruction releases a handler still waiting, so the simulator's thread is not
    // left blocked when the test ends before opening.
    ~Gate() { open(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_reached = false;
    bool m_open = false;
};

TEST_P(UpdateRun, DuringARunTheWindowStaysAndTheHandledActionCannotBeDeleted)
{
    TFAkt *akt = openLoggedIn();
    ASSERT_NE(akt, nullptr);
    pointAtSimulator();
    Gate gate;
    // The run stops at the first request of kind 16, which the assertion below calls the discounts
    // request.
    gate.hold(*sim, 16);
    form->ExecuteCommand(QStringLiteral("ActionRabaty"));
    form->ExecuteCommand(QStringLiteral("ActionEvidPol"));
    form->ExecuteCommand(QStringLiteral("ActionFaktury"));
    bool ended = false;
    QObject::connect(akt, &TFAkt::RunFinished, akt, [&ended] { ended = true; });
    akt->ToolButtonRunClick();
    // Once the gate is reached, the engine is blocked inside the simulator while the test thread
    // keeps processing events.
    ASSERT_TRUE(waitFor([&] { return gate.reached(); })) << "the run reaches the discounts request";

    // The window's thread is free: the window answers while the engine waits.
    EXPECT_TRUE(akt->Busy());
    EXPECT_FALSE(akt->ActionRun->isEnabled());
    EXPECT_FALSE(MdiSubWindowOf(akt)->close()) << "a running window refuses to close";
    ASSERT_TRUE(form->AktWindow);
    // Gives the rows time to show all three queued actions; the result of the wait is not checked.
    waitFor([&] { return akt->ListViewAkce->topLevelItemCount() == 3; });
    akt->ListViewAkce->setCurrentItem(akt->ListViewAkce->topLevelItem(0));
    EXPECT_FALSE(akt->ActionDelAkce->isEnabled()) << "the action being handled";
    // Deleting the row being handled directly throws UserRefusal rather than doing nothing.
    EXPECT_THROW(akt->DeleteAction(0), UserRefusal);
    akt->ListViewAkce->setCurrentItem(akt->ListViewAkce->topLevelItem(2));
    EXPECT_TRUE(akt->ActionDelAkce->isEnabled());
    // Deletes the third, not yet handled action; the queue keeps the first two kinds.
    akt->ActionDelAkce->trigger();
    EXPECT_EQ(form->session().Akce.Kinds(), (QList<int>{16, 17}));
    // Cleared so the refusal is the only message box checked below.
    boxes.messages.clear();
    form->ExecuteCommand(QStringLiteral("Logout"));
    EXPECT_TRUE(form->session().UserInfo.Logged) << "no logout in the middle of a run";
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Probíhá komunikace se serverem.\r"
                                                        "Počkejte prosím na její dokončení.")});

    // Releases the held request; the run then continues through the remaining queue.
    gate.open();
    ASSERT_TRUE(waitFor([&] { return ended; }));
    EXPECT_TRUE(akt->LastResult().ok()) << akt->LastResult().error.toStdString();
    EXPECT_FALSE(akt->Busy());
    EXPECT_EQ(form->session().Akce.Count(), 0);
    EXPECT_EQ(akt->ListViewAkce->topLevelItemCount(), 0);
    EXPECT_EQ(akt->LabelAkce->text(), QStringLiteral("Hotovo."));
    const QStringList lines = logLines(*akt);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("] Exit"))) << lines.last().toStdString();
    // The deleted action's name appears nowhere in what the simulator received.
    EXPECT_FALSE(sim->LastTranscript().join(QLatin1Char('\n')).contains(QStringLiteral("Akt. faktur")))
        << "the deleted action was not sent";
    EXPECT_TRUE(MdiSubWindowOf(akt)->close()) << "after the run it closes";
}

TEST_P(UpdateRun, ARefusedLoginShowsTheErrorAndKeepsTheQueue)
{
    TFAkt *akt = openLoggedIn();
    ASSERT_NE(akt, nullptr);
    pointAtSimulator();
    SimFaults faults;
    // The simulator refuses the login with this text, which must reach the error box.
    faults.refuseLogin = QStringLiteral("Účet je zablokován.");
    sim->SetFaults(faults);
    form->ExecuteCommand(QStringLiteral("ActionRabaty"));
    form->ExecuteCommand(QStringLiteral("ActionFaktury"));
    boxes.messages.clear();
    // runAndWait returns true because the run finished, even though its result is a failure.
    ASSERT_TRUE(runAndWait(akt));
    EXPECT_FALSE(akt->LastResult().ok());
    const QStringList errors = boxes.textsOf(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Účet je zablokován."))) << errors[0].toStdString();
    // After the failed login both queued actions remain, in their order.
    EXPECT_EQ(form->session().Akce.Kinds(), (QList<int>{16, 30}));
    EXPECT_EQ(akt->ListViewAkce->topLevelItemCount(), 2);
    EXPECT_TRUE(akt->ActionRun->isEnabled());
    EXPECT_EQ(akt->LabelAkce->text(), QStringLiteral("Hotovo."));
}

// A new installation: the first run fetches the user data, the login panel
// comes back, and "Vše" brings every kind of data, the dates panel showing it.
TEST_P(UpdateRun, FirstRunThenLoginThenEverythingFillsTheDatesPanel)
{
    // Starts from a newly created program database instead of the prepared one, so the client is
    // in its first-run state.
    createDb(programDb());
    start();
    ASSERT_TRUE(form->IsConnected());
    ASSERT_EQ(form->session().FirstAktState, FirstRunState::FirstRun);
    // What the user completes in the accounts window: the default account and
    // a password of the default local user.
    pointAtSimulator();
    sql({QStringLiteral("update user_local set heslo='admin-heslo' where id=1")});
    form->show();
    // On first run, the queue holds the single kind 24 before anything is run.
    EXPECT_EQ(form->session().Akce.Kinds(), QList<int>{24});
    TFAkt *akt = form->AktForm();
    ASSERT_NE(akt, nullptr);
    // During the first run the login panel is hidden and the update window is open.
    EXPECT_FALSE(form->PanelLogin->isVisible());
    boxes.messages.clear();

    ASSERT_TRUE(runAndWait(akt));
    ASSERT_TRUE(akt->LastResult().ok()) << akt->LastResult().error.toStdString();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Aktualizaci uživatele proběhla úspěšně. Nyní se "
                                                        "musíte znovu přihlásit nebo spustit program.")});
    EXPECT_EQ(form->session().FirstAktState, FirstRunState::LogInAgain);
    EXPECT_TRUE(form->PanelLogin->isVisible()) << "the user logs in again";
    EXPECT_EQ(form->session().Akce.Count(), 0);
    // The successful first run sets first_akt on account row 1.
    EXPECT_EQ(queryInt(QStringLiteral("select first_akt from user_remote where id=1")), 1);
    // Refreshes the enabled state of every command before they are checked.
    form->CommandList()->UpdateAll();
    EXPECT_TRUE(form->Command(QStringLiteral("Transfer"))->isEnabled());
    EXPECT_FALSE(form->Command(QStringLiteral("ActionAktAll"))->isEnabled());

    login(QStringLiteral("admin"), QStringLiteral("admin-heslo"));
    ASSERT_TRUE(form->session().UserInfo.Logged);
    EXPECT_EQ(form->session().FirstAktState, FirstRunState::None);
    EXPECT_FALSE(form->PanelLogin->isVisible());
    const QStringList before = panelDates();
    ASSERT_FALSE(before.isEmpty());
    // Before the full update at least one row has no date yet.
    EXPECT_TRUE(before.contains(QStringLiteral("není")));

    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("ActionAktAll")));
    ASSERT_EQ(form->session().Akce.Count(), 7);
    // The full update reuses the window that stayed open after the first run.
    ASSERT_EQ(form->AktForm(), akt);
    ASSERT_TRUE(runAndWait(akt));
    ASSERT_TRUE(akt->LastResult().ok()) << akt->LastResult().error.toStdString();
    EXPECT_EQ(form->session().Akce.Count(), 0);
    const QStringList after = panelDates();
    ASSERT_EQ(after.size(), before.size());
    // Every topic has its date now; the last row is the points balance.
    for (int i = 0; i + 1 < after.size(); ++i)
        EXPECT_NE(after[i], QStringLiteral("není")) << "row " << i;
    EXPECT_GT(queryInt(QStringLiteral("select count(*) from zbozi")), 0);
}

// Each fixture is instantiated for both database modes.
SHELL_BOTH_MODES(UpdateWindow);
SHELL_BOTH_MODES(UpdateRun);

} // namespace
