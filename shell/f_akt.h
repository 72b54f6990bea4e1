#pragma once
// The update window ("Komunikace"): the queued actions, the run that sends them
// to the supplier's server, its progress and the coloured log.
//
// A run works on a thread of its own: the worker makes a SyncEngine on its own
// database connection and runs it; the engine reports through a listener that
// carries every call over to this window's thread (queued for the log, the
// labels and the gauges, the gauges coalesced so that a hundred thousand steps
// are a handful of repaints; waiting for the boxes and the order editor, as
// the handlers wait for the user's OK). The window and the rest of the program
// stay usable meanwhile; the window refuses to close until the run ends.

#include "protocol/listener.h"
#include "sync/engine.h"
#include "sync/listener.h"

#include <QString>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTextBrowser;
class QThread;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMainForm;

class TFAkt : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 311;

    explicit TFAkt(TMainForm &main, QWidget *parent = nullptr);
    // A run still going (the program ends) is abandoned: the engine stops at
    // its next wait and rolls its transaction back; the worker is joined.
    ~TFAkt() override;

    // Rebuilds the rows from the queue.
    void FormActivate();
    // Starts a run of the queue (ActionRun); returns at once. RunFinished
    // tells when it has ended.
    void ToolButtonRunClick();
    bool Busy() const { return m_busy; }
    // The result of the last run that ended.
    const SyncRunResult &LastResult() const { return m_result; }

    // One log line "[dd.mm.yy HH:MM:SS] text" in the colour; web addresses in
    // it open with the desktop's default handler on a left click.
    void WriteLog(const QString &text, LogColor color, bool bold = false);
    // Removes the row at index with its queue entry. During a run the first
    // row (the action being handled, or the next one) stays: a UserRefusal
    // says so.
    void DeleteAction(int index);
    // Every row but, during a run, the first.
    void DeleteAllActions();

    QString StatusPanelText(int panel) const;
    // The listener the runs report to (from any thread).
    SyncListener &Listener();

    QTreeWidget *ListViewAkce = nullptr;
    QLabel *LabelAkce = nullptr;
    QProgressBar *Gauge1 = nullptr; // "Přenos": bytes of the current transfer
    QLabel *LabelKB = nullptr;
    QProgressBar *Gauge2 = nullptr; // "Zpracování": items of the current handler
    QLabel *LabelPocet = nullptr;
    QTextBrowser *MemoLog = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QAction *ActionRun = nullptr;
    QAction *ActionDelAkce = nullptr;
    QToolButton *ToolButtonRun = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QMenu *PopupMenuAkce = nullptr;

signals:
    // A run has ended (the rows are rebuilt, an error has been shown).
    void RunFinished(bool ok);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Bridge;
    struct Gauges;

    void UpdateActions();
    void ActionDelAkceExecute();
    void RunEnded();
    void ShowGauges(const Gauges &g);
    void AppendLogLine(const QString &line, LogColor color, bool bold);

    TMainForm &m_main;
    QLabel *m_panels[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<Bridge> m_bridge;
    QThread *m_thread = nullptr;
    bool m_busy = false;
    SyncRunResult m_result;
    FirstRunState m_endState = FirstRunState::None;
    QString m_current; // caption of the action the run handles now
};
