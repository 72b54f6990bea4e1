/*
 * Implements the update window: the queue list with its delete menu, two progress gauges with
 * their labels, a coloured log with clickable web addresses, and a status bar, plus the run of the
 * queue on a worker thread. Bridge is what the engine reports to; each call is posted to the
 * window's thread. Gauge changes are merged so that only one showing is queued at a time, while
 * message boxes and order-editor calls block the worker on a condition variable until the window
 * thread has done them or the window is abandoned. ToolButtonRunClick sets m_busy, resets the
 * bridge and starts the thread. The thread's last queued call runs RunEnded, which joins it,
 * clears the busy state, rebuilds the rows and reports to the main form. FormActivate always
 * rebuilds the rows from the queue and keeps the selection by caption, and UpdateActions derives
 * the run and delete enabling from the rows, the selection and m_busy.
 */
#include "shell/f_akt.h"

#include "core/error.h"
#include "shell/icons.h"
#include "shell/mainform.h"
#include "sync/akce.h"
#include "sync/kinds.h"
#include "widgets/messages.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace
{

// What a row shows of a queued action. Captions are unique in the queue: a
// row's caption tells its action apart while the run changes the queue.
struct QueuedAction {
    int kind = 0;
    QString text;
};

// Reads the captions, then the kinds, and reads both again until the lengths agree; two lists of
// equal size are then zipped index by index into rows.
QList<QueuedAction> QueuedActions(const TAkce &akce)
{
    // Two copies of the queue; the engine may take the head between them.
    QList<int> kinds;
    QStringList captions;
    do {
        captions = akce.Captions();
        kinds = akce.Kinds();
    } while (kinds.size() != captions.size());
    QList<QueuedAction> out;
    for (int i = 0; i < kinds.size(); ++i)
        out.append({kinds[i], captions[i]});
    return out;
}

// A gauge takes int: byte counts past its range are scaled down together.
int GaugeUnits(qint64 value, qint64 maximum)
{
    // shift is the fewest right shifts that bring maximum within int, and value is shifted by the
    // same count so their ratio holds. Example: maximum 5,000,000,000 needs shift 2 (1,250,000,000
    // fits), so value 2,500,000,000 becomes 625,000,000, half the bar. A negative value clamps to
    // 0.
    int shift = 0;
    while ((maximum >> shift) > INT_MAX)
        ++shift;
    return static_cast<int>(qBound(qint64(0), value >> shift, qint64(INT_MAX)));
}

const QRegularExpression &WebAddress()
{
    static const QRegularExpression re(
        QStringLiteral(R"((?:https?://|ftp://|www\.)[^\s<>"']+[^\s<>"'.,;:!?)\]])"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QLabel *Caption(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

} // namespace

// The gauges as the engine last left them; the window shows them when it gets
// to it, however many steps came in between.
struct TFAkt::Gauges {
    // Byte counts of the current transfer; ShowGauges scales both through GaugeUnits.
    qint64 bytes = 0, bytesMax = 0; // Gauge1
    // Stays false until the first byte progress frame, and ShowGauges leaves LabelKB's text alone
    // while it is false.
    bool kbShown = false;           // LabelKB has a value
    qint64 kbDone = 0, kbTotal = 0; // LabelKB
    int items = 0, itemsMax = 0;    // Gauge2
    int pocet = 0, pocetMax = 0;    // LabelPocet
};

// The engine's listener and the order editor as the engine sees them: every
// call comes from the worker and is carried over to the window's thread.
class TFAkt::Bridge : public SyncListener, public OrderEditorHooks
{
public:
    // The window owns the bridge through m_bridge, so the reference lives as long as the bridge
    // does.
    explicit Bridge(TFAkt &window) : m_window(window) {}

    // The window goes: nothing waits for it any more, and the engine's next
    // wait ends the run.
    void Abandon()
    {
        {
            // The flag is set under the mutex before the notify, so a Wait that wakes sees it in
            // its predicate.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_abandoned = true;
        }
        m_cv.notify_all();
    }
    void Reset()
    {
        // Called before a worker is started, to clear the abandonment and the gauges left by an
        // earlier run.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_abandoned = false;
        m_gauges = Gauges();
    }

    // SessionListener
    void ClearLog() override
    {
        Post([this] { m_window.MemoLog->clear(); });
    }
    void WriteLog(const QString &text, LogColor color, bool bold) override
    {
        // The timestamp is taken on the worker when the report is made, so a line that waits in
        // the queue keeps the time of its event.
        const QString line = LogLineText(QDateTime::currentDateTime(), text);
        Post([this, line, color, bold] { m_window.AppendLogLine(line, color, bold); });
    }
    void SetStatus(const QString &text) override
    {
        Post([this, text] { m_window.LabelAkce->setText(text); });
    }
    void TransferBegin(qint64 expectedBytes, int) override
    {
        // Only the range changes; the bar keeps its position until the first progress frame.
        Change([&](Gauges &g) { g.bytesMax = expectedBytes; });
    }
    void TransferProgress(qint64 doneBytes, qint64 expectedBytes, int tag) override
    {
        // Message frames leave the byte progress as it is.
        if (tag >= 1)
            return;
        // The done count goes to both the bar and the KB label. The frame's expected size goes
        // only to the label; the bar's range stays as TransferBegin set it.
        Change([&](Gauges &g) {
            g.bytes = doneBytes;
            g.kbShown = true;
            g.kbDone = doneBytes;
            g.kbTotal = expectedBytes;
        });
    }
    void SocketStatus(const QString &text) override
    {
        // Status panel 1, the 200-pixel one in the middle.
        Post([this, text] { m_window.m_panels[1]->setText(text); });
    }
    void ProcessEvents() override
    {
        // The engine's polling point: once the window is abandoned it throws, and that is what
        // ends the run.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_abandoned)
            throw AppError(QStringLiteral("Komunikace byla přerušena: okno se zavírá."));
    }

    // SyncListener
    void SetLabelAkce(const QString &text) override { SetStatus(text); }
    void ResetProgress() override
    {
        // Positions and the count label go to zero, but bytesMax and itemsMax are kept, so the
        // bars keep their last range.
        Change([](Gauges &g) {
            g.bytes = 0;
            g.items = 0;
            g.pocet = 0;
            g.pocetMax = 0;
        });
    }
    void SetProgressMax(int maximum) override
    {
        // A new maximum restarts the item bar at 0 but leaves the count label's numbers as they
        // were.
        Change([&](Gauges &g) {
            g.itemsMax = maximum;
            g.items = 0;
        });
    }
    void StepProgress(int position, int maximum) override
    {
        Change([&](Gauges &g) {
            g.items = position;
            g.itemsMax = maximum;
            g.pocet = position;
            g.pocetMax = maximum;
        });
    }
    void ActionRemoved(int) override
    {
        // The index is not used: the rows are rebuilt from the queue as it now stands.
        Post([this] { m_window.FormActivate(); });
    }
    void ActionStarted(const QString &caption) override
    {
        Post([this, caption] {
            // Stored before the rebuild so that FormActivate can bold the head row when its
            // caption matches.
            m_window.m_current = caption;
            m_window.FormActivate();
        });
    }
    void Information(const QString &text) override
    {
        // The worker blocks until the user has closed the box; once the window is abandoned,
        // nothing is shown and the call returns at once.
        Wait([this, text] { ShowInfo(&m_window, text); });
    }
    void ErrorBox(const QString &text) override
    {
        Wait([this, text] { ShowError(&m_window, text); });
    }
    void UpdateDatesChanged() override
    {
        Post([this] { m_window.m_main.RefreshInfoPanel(); });
    }
    void RefreshCatalogueWindows() override
    {
        Post([this] { m_window.m_main.RefreshCatalogueWindows(); });
    }
    void OpenFile(const QString &path) override
    {
        Post([path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    }
    void FirstRunStateChanged(FirstRunState state) override
    {
        Post([this, state] { m_window.m_main.SetFirstAktState(state); });
    }

    // OrderEditorHooks: the editor as it is when the call comes; closed since
    // the run started, it is not open.
    bool IsOpen() override
    {
        // The editor is looked up on the window's thread at the time of each call, and the editor
        // calls below do nothing when none is open. If Wait returns without running the work, the
        // answer stays false.
        bool open = false;
        Wait([&] { open = m_window.m_main.OrderEditor() != nullptr; });
        return open;
    }
    bool WaitingForReply() override
    {
        bool waiting = false;
        Wait([&] {
            if (OrderEditorHooks *e = m_window.m_main.OrderEditor())
                waiting = e->WaitingForReply();
        });
        return waiting;
    }
    void CloseOpenObj() override
    {
        Wait([this] {
            if (OrderEditorHooks *e = m_window.m_main.OrderEditor())
                e->CloseOpenObj();
        });
    }
    void BringToFront() override
    {
        Wait([this] {
            if (OrderEditorHooks *e = m_window.m_main.OrderEditor())
                e->BringToFront();
        });
    }
    void MoveBackordersAndSave() override
    {
        Wait([this] {
            if (OrderEditorHooks *e = m_window.m_main.OrderEditor())
                e->MoveBackordersAndSave();
        });
    }

private:
    void Post(std::function<void()> work)
    {
        // A queued invocation with the window as context: the functor runs on the window's thread
        // from its event loop.
        QMetaObject::invokeMethod(&m_window, std::move(work), Qt::QueuedConnection);
    }
    // Runs work on the window's thread and returns when it is done (or when the
    // window is going, without it).
    void Wait(const std::function<void()> &work)
    {
        // Shared because Wait may return on abandonment while the posted work is still queued; the
        // lambda's own copy keeps the flag alive for that late run.
        auto done = std::make_shared<bool>(false);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Once abandoned, nothing more is posted.
            if (m_abandoned)
                return;
        }
        Post([this, work, done] {
            work();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                *done = true;
            }
            m_cv.notify_all();
        });
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers spurious wakeups and abandonment alike; done is written under the
        // same mutex, so the check and the write cannot interleave.
        m_cv.wait(lock, [&] { return *done || m_abandoned; });
    }
    // Changes the gauges; at most one showing of them is on its way.
    void Change(const std::function<void(Gauges &)> &change)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            change(m_gauges);
        }
        // exchange returns the previous value. If a showing is already queued, it will copy the
        // latest gauges when it runs, so this change needs no post of its own. For example, a
        // thousand steps before the window gets to the queue give one repaint with the last
        // values.
        if (m_gaugesPending.exchange(true))
            return;
        Post([this] {
            // Cleared before the copy, so a change made after the copy queues a fresh showing
            // instead of being lost.
            m_gaugesPending = false;
            Gauges g;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                g = m_gauges;
            }
            m_window.ShowGauges(g);
        });
    }

    TFAkt &m_window;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_abandoned = false;
    Gauges m_gauges;
    std::atomic<bool> m_gaugesPending{false};
};

// ---------------------------------------------------------------------------

TFAkt::TFAkt(TMainForm &main, QWidget *parent) : QWidget(parent), m_main(main)
{
    setObjectName(QStringLiteral("TFAkt"));
    setWindowTitle(QStringLiteral("Komunikace"));
    setWindowIcon(ShellIconOf(ShellIcon::Transfer));
    setProperty("helpContext", HelpContext);
    m_bridge = std::make_unique<Bridge>(*this);

    // ToolButtonRun and SpeedButton1 both use this action as their default action, so both follow
    // its enabled state and trigger the same slot.
    ActionRun = new QAction(ShellIconOf(ShellIcon::Transfer), QStringLiteral("Spuštění komunikace"), this);
    ActionRun->setObjectName(QStringLiteral("ActionRun"));
    connect(ActionRun, &QAction::triggered, this, &TFAkt::ToolButtonRunClick);
    ActionDelAkce = new QAction(QStringLiteral("Smazat akci"), this);
    ActionDelAkce->setObjectName(QStringLiteral("ActionDelAkce"));
    connect(ActionDelAkce, &QAction::triggered, this, &TFAkt::ActionDelAkceExecute);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setIconSize(QSize(24, 24));
    ToolButtonRun = new QToolButton(toolBar);
    ToolButtonRun->setObjectName(QStringLiteral("ToolButtonRun"));
    ToolButtonRun->setDefaultAction(ActionRun);
    ToolButtonRun->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addWidget(ToolButtonRun);
    layout->addWidget(toolBar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->setSpacing(8);
    layout->addLayout(body, 1);

    // The queue on the left, with the large run button under it.
    auto *left = new QVBoxLayout;
    left->addWidget(Caption(QStringLiteral("Fronta událostí"), this, true));
    ListViewAkce = new QTreeWidget(this);
    ListViewAkce->setObjectName(QStringLiteral("ListViewAkce"));
    ListViewAkce->setHeaderLabels({QStringLiteral("Akce")});
    ListViewAkce->setRootIsDecorated(false);
    ListViewAkce->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewAkce->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewAkce->setContextMenuPolicy(Qt::CustomContextMenu);
    ListViewAkce->setMinimumWidth(240);
    PopupMenuAkce = new QMenu(this);
    PopupMenuAkce->setObjectName(QStringLiteral("PopupMenuAkce"));
    PopupMenuAkce->addAction(ActionDelAkce);
    // Updates the actions before the popup, so the delete item reflects the current selection and
    // run state.
    connect(ListViewAkce, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        UpdateActions();
        PopupMenuAkce->popup(ListViewAkce->viewport()->mapToGlobal(at));
    });
    connect(ListViewAkce, &QTreeWidget::itemSelectionChanged, this, &TFAkt::UpdateActions);
    left->addWidget(ListViewAkce, 1);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setDefaultAction(ActionRun);
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton1->setIconSize(QSize(32, 32));
    SpeedButton1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SpeedButton1->setMinimumHeight(44);
    left->addWidget(SpeedButton1);
    body->addLayout(left, 0);

    // Progress and the log on the right.
    auto *right = new QVBoxLayout;
    auto *progress = new QGridLayout;
    progress->addWidget(Caption(QStringLiteral("Průběh:"), this, true), 0, 0);
    LabelAkce = Caption(QString(), this, true);
    LabelAkce->setObjectName(QStringLiteral("LabelAkce"));
    progress->addWidget(LabelAkce, 0, 1, 1, 2);
    auto gauge = [this](const char *name) {
        auto *g = new QProgressBar(this);
        g->setObjectName(QString::fromLatin1(name));
        g->setTextVisible(false);
        // A range of 0..0 would show Qt's busy animation, so each gauge below gets 0..1 to start
        // as an empty bar.
        g->setRange(0, 0);
        g->setValue(0);
        g->setMaximumHeight(16);
        return g;
    };
    progress->addWidget(Caption(QStringLiteral("Přenos"), this), 1, 0);
    Gauge1 = gauge("Gauge1");
    Gauge1->setRange(0, 1);
    progress->addWidget(Gauge1, 1, 1);
    LabelKB = new QLabel(this);
    LabelKB->setObjectName(QStringLiteral("LabelKB"));
    LabelKB->setMinimumWidth(130);
    progress->addWidget(LabelKB, 1, 2);
    progress->addWidget(Caption(QStringLiteral("Zpracování"), this), 2, 0);
    Gauge2 = gauge("Gauge2");
    Gauge2->setRange(0, 1);
    progress->addWidget(Gauge2, 2, 1);
    LabelPocet = new QLabel(QStringLiteral("0/0"), this);
    LabelPocet->setObjectName(QStringLiteral("LabelPocet"));
    progress->addWidget(LabelPocet, 2, 2);
    progress->setColumnStretch(1, 1);
    right->addLayout(progress);
    right->addSpacing(6);
    right->addWidget(Caption(QStringLiteral(" Logovací/info okno"), this, true));

    MemoLog = new QTextBrowser(this);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    MemoLog->setOpenLinks(false);
    MemoLog->setOpenExternalLinks(false);
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLog->setLineWrapMode(QTextEdit::WidgetWidth);
    // A long run must not keep every line for ever.
    MemoLog->document()->setMaximumBlockCount(20000);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPixelSize(12);
    MemoLog->setFont(courier);
    MemoLog->document()->setDefaultFont(courier);
    QPalette pal = MemoLog->palette();
    pal.setColor(QPalette::Base, QColor(55, 55, 55));
    pal.setColor(QPalette::Text, QColor(255, 255, 255));
    MemoLog->setPalette(pal);
    MemoLog->setAutoFillBackground(true);
    // A left click on a web address opens it with the desktop's handler.
    connect(MemoLog, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        QUrl target = url;
        if (target.scheme().isEmpty())
            target = QUrl(QStringLiteral("http://") + url.toString());
        QDesktopServices::openUrl(target);
    });
    right->addWidget(MemoLog, 1);
    body->addLayout(right, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The first two panels have a fixed width; the third has no maximum and takes stretch 1 to
    // fill the rest.
    const int widths[3] = {180, 200, 50};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(StatusBar1);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setMinimumWidth(widths[i]);
        if (i < 2)
            m_panels[i]->setMaximumWidth(widths[i]);
        StatusBar1->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    layout->addWidget(StatusBar1);

    resize(760, 480);
    // It opens maximised in the work area.
    setWindowState(Qt::WindowMaximized);
    // With no rows yet, the run is disabled.
    UpdateActions();
}

TFAkt::~TFAkt()
{
    // Abandoning wakes any blocked Wait and makes the engine's next poll throw. The join follows,
    // and the bridge is destroyed with the window only after that, since the worker still uses it.
    if (m_thread) {
        m_bridge->Abandon();
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
}

void TFAkt::FormActivate()
{
    // Keep the selection on the same action while the run takes rows away.
    QString selected;
    // The selection is remembered by caption, because every row is recreated and captions are
    // unique in the queue.
    if (QTreeWidgetItem *item = ListViewAkce->currentItem(); item && item->isSelected())
        selected = item->text(0);
    // Blocks itemSelectionChanged during the clear and rebuild; UpdateActions runs once at the
    // end.
    const QSignalBlocker block(ListViewAkce);
    ListViewAkce->clear();
    const QList<QueuedAction> actions = QueuedActions(m_main.session().Akce);
    for (int i = 0; i < actions.size(); ++i) {
        const QueuedAction &a = actions[i];
        auto *item = new QTreeWidgetItem(ListViewAkce, {a.text});
        const AkceIcon icon = AkceKindIcon(a.kind);
        if (icon != AkceIcon::None)
            item->setIcon(0, ImageList16(static_cast<int>(icon)));
        // Only the head row is bolded, only during a run, and only when it is the action reported
        // as started; a head not yet started stays normal.
        if (m_busy && i == 0 && a.text == m_current) {
            QFont f = item->font(0);
            f.setBold(true);
            item->setFont(0, f);
        }
        if (!selected.isNull() && a.text == selected) {
            ListViewAkce->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    UpdateActions();
}

void TFAkt::UpdateActions()
{
    const int rows = ListViewAkce->topLevelItemCount();
    // Running needs at least one row and no run in progress.
    ActionRun->setEnabled(rows > 0 && !m_busy);
    const QList<QTreeWidgetItem *> selected = ListViewAkce->selectedItems();
    // Delete is enabled for any selected row except the head during a run. For example, while
    // busy, row 0 is disabled and row 2 is enabled.
    const bool head = !selected.isEmpty() && ListViewAkce->indexOfTopLevelItem(selected.first()) == 0;
    ActionDelAkce->setEnabled(!selected.isEmpty() && !(m_busy && head));
}

void TFAkt::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormActivate();
}

void TFAkt::closeEvent(QCloseEvent *event)
{
    // While a run is going, the close is ignored and the window stays open.
    if (m_busy) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

QString TFAkt::StatusPanelText(int panel) const
{
    // An index outside 0..2 gives an empty string.
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

SyncListener &TFAkt::Listener()
{
    return *m_bridge;
}

void TFAkt::ActionDelAkceExecute()
{
    const QList<QTreeWidgetItem *> selected = ListViewAkce->selectedItems();
    if (selected.isEmpty())
        return;
    // Any error, including the refusal for the head, is shown in a box instead of leaving the
    // slot.
    try {
        DeleteAction(ListViewAkce->indexOfTopLevelItem(selected.first()));
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
}

void TFAkt::DeleteAction(int index)
{
    QTreeWidgetItem *item = ListViewAkce->topLevelItem(index);
    if (!item)
        return;
    const QString caption = item->text(0);
    TAkce &akce = m_main.session().Akce;
    // During a run the first row is the action being handled, or the next one
    // to be: it stays. The queue itself refuses the head while a handler works on it.
    const bool refused = (m_busy && index == 0) || !akce.DeleteText(caption);
    // The rows follow the queue whatever happened (the run may have taken
    // the action meanwhile).
    FormActivate();
    // The refusal is reported only if the caption is still queued; if the run took the action
    // meanwhile, nothing is said.
    if (refused && akce.Captions().contains(caption))
        throw UserRefusal(QStringLiteral("Akci, která se právě provádí, nelze smazat."));
}

void TFAkt::DeleteAllActions()
{
    TAkce &akce = m_main.session().Akce;
    // Works on a copy of the captions taken at the start; the result of each DeleteText is
    // ignored.
    const QStringList captions = akce.Captions();
    for (int i = 0; i < captions.size(); ++i) {
        if (!(m_busy && i == 0))
            akce.DeleteText(captions[i]);
    }
    FormActivate();
}

void TFAkt::WriteLog(const QString &text, LogColor color, bool bold)
{
    AppendLogLine(LogLineText(QDateTime::currentDateTime(), text), color, bold);
}

void TFAkt::AppendLogLine(const QString &line, LogColor color, bool bold)
{
    QScrollBar *bar = MemoLog->verticalScrollBar();
    // Within 4 pixels of the bottom, the log follows new lines; otherwise the user's scroll
    // position is left alone.
    const bool atEnd = bar->value() >= bar->maximum() - 4;
    QTextCursor cursor(MemoLog->document());
    cursor.movePosition(QTextCursor::End);
    // The first line gets no new block, so the log does not start with an empty line.
    if (!MemoLog->document()->isEmpty())
        cursor.insertBlock();
    const quint32 rgb = LogColorRgb(color);
    QTextCharFormat format;
    // LogColorRgb's value is taken apart as 0xRRGGBB.
    format.setForeground(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = WebAddress().globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Text before each address keeps the line's plain format.
        if (m.capturedStart() > from)
            cursor.insertText(line.mid(from, m.capturedStart() - from), format);
        QTextCharFormat link = format;
        link.setAnchor(true);
        // The anchor carries the matched text itself; with link opening turned off, a click
        // reaches the anchorClicked handler.
        link.setAnchorHref(m.captured());
        link.setFontUnderline(true);
        cursor.insertText(m.captured(), link);
        from = m.capturedEnd();
    }
    if (from < line.size())
        cursor.insertText(line.mid(from), format);
    if (atEnd)
        bar->setValue(bar->maximum());
}

void TFAkt::ShowGauges(const Gauges &g)
{
    // At least 1, so an empty expected size gives a 0..1 bar and not a busy animation.
    Gauge1->setMaximum(qMax(1, GaugeUnits(g.bytesMax, g.bytesMax)));
    // Clamped to the maximum in case more bytes arrive than were expected. Example: bytesMax 0 and
    // bytes 500 give maximum 1 and value 1, a full bar.
    Gauge1->setValue(qMin(Gauge1->maximum(), GaugeUnits(g.bytes, g.bytesMax)));
    if (g.kbShown)
        LabelKB->setText(TransferKBText(g.kbDone, g.kbTotal));
    Gauge2->setMaximum(qMax(1, g.itemsMax));
    // A position below 0 or above the maximum is clamped to the bar's range.
    Gauge2->setValue(qBound(0, g.items, Gauge2->maximum()));
    LabelPocet->setText(QStringLiteral("%1/%2").arg(g.pocet).arg(g.pocetMax));
}

void TFAkt::ToolButtonRunClick()
{
    // Rebuilds the rows first, so ActionRun's enabled state matches the current queue before it is
    // checked.
    if (!m_busy)
        FormActivate();
    if (m_busy || !ActionRun->isEnabled())
        return;
    m_busy = true;
    m_current.clear();
    m_result = SyncRunResult();
    setCursor(Qt::BusyCursor);
    UpdateActions();
    m_bridge->Reset();
    // Clears the bars and the count label before the worker reports anything.
    ShowGauges(Gauges());

    SyncEnvironment environment;
    environment.databaseName = m_main.DatabaseName();
    environment.ruId = m_main.session().UserInfo.RU_ID;
    environment.firstAktState = m_main.session().FirstAktState;
    // The queue is shared by reference: the engine works on it on the worker while the window
    // reads it and deletes from it.
    TAkce &akce = m_main.session().Akce;
    // The editor hooks are passed only if an order editor is open when the run starts; the bridge
    // then looks the editor up again on each call.
    OrderEditorHooks *editor = m_main.OrderEditor() ? m_bridge.get() : nullptr;
    Bridge *bridge = m_bridge.get();
    m_thread = QThread::create([this, environment, &akce, bridge, editor] {
        SyncEngine engine(environment, akce, bridge, editor);
        SyncRunResult result = engine.Run();
        const FirstRunState state = engine.FirstAktState();
        // After every report of the run: the window sees them first.
        QMetaObject::invokeMethod(
            this,
            [this, result, state] {
                m_result = result;
                m_endState = state;
                RunEnded();
            },
            Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("UpdateRun"));
    m_thread->start();
}

void TFAkt::RunEnded()
{
    if (m_thread) {
        // The worker posts this as its last act, so the join waits only for the thread to finish
        // returning; the thread object is then deleted.
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_busy = false;
    m_current.clear();
    unsetCursor();
    LabelAkce->setText(QStringLiteral("Hotovo."));
    FormActivate();
    // The engine has shown the error of a failed run in its error box.
    m_main.SetFirstAktState(m_endState);
    m_main.AktRunEnded();
    // Emitted last, once the rows have been rebuilt and the main form has been told.
    emit RunFinished(m_result.ok());
}
