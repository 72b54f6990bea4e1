#pragma once
// The main window: the MDI frame of every working window, owner of the session
// (the one database connection, the logged-in user record, the account-update
// state and the action queue) that it hands to the windows it opens.

#include "shell/commands.h"
#include "store/transaction.h"
#include "store/updatetopics.h"
#include "sync/session.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class QPushButton;
class QMdiSubWindow;
class TFAkt;
class OrderEditorHooks;

// The work area: paints the background tile in rows from y = 20 down.
class TMdiClient : public QMdiArea
{
    Q_OBJECT
public:
    explicit TMdiClient(QWidget *parent = nullptr);
    void SetTile(const QPixmap &tile);

protected:
    void resizeEvent(QResizeEvent *event) override;

signals:
    void Resized();
};

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // arguments: the command line without the program's own name. The
    // constructor runs FormCreate: after it, IsConnected() tells whether the
    // program may go on.
    explicit TMainForm(const QStringList &arguments, QWidget *parent = nullptr);
    ~TMainForm() override;

    bool IsConnected() const { return m_session.isConnected(); }
    // Closes the program without the close query (the session ends, a
    // termination signal): child windows, settings and the connection as on
    // an ordinary close.
    void Shutdown();
    bool IsShuttingDown() const { return m_closing; }

    // What the windows share; each of them opens its own transactions on it.
    Session &session() { return m_session; }

    TMdiClient *MdiArea() const { return m_mdi; }
    TCommandList *CommandList() const { return m_commands; }
    TCommand *Command(const QString &name) const { return m_commands->Command(name); }
    // Re-evaluates the command's rule and runs it when enabled.
    bool ExecuteCommand(const QString &name) { return m_commands->Execute(name); }
    CommandState CurrentCommandState() const;

    // The topic's last remote update date of the logged-in account:
    // 'dd.mm.yyyy hh:nn:ss' (quoted) or null.
    QString GetLastUpdateDate(UpdateTopic Topic, bool Quoted);
    // Status panel 1.
    void SetStatusText(const QString &Text);
    QString StatusPanelText(int panel) const;
    // Opens or brings forward the update window and lets it rebuild its list.
    void RunTransfer();
    // The update window when it is open.
    TFAkt *AktForm() const;
    // After each update handler: the dates panel shows the new dates.
    void RefreshInfoPanel();
    // After the catalogue and price list updates: an open goods list and
    // order editor reload (each through its invokable CloseOpen()).
    void RefreshCatalogueWindows();
    // The order editor as the update engine sees it; nullptr while it is not
    // open (or does not take part in runs).
    OrderEditorHooks *OrderEditor() const;
    // The account-update state as a run moved it; the commands follow.
    void SetFirstAktState(FirstRunState state);
    // A run of the update window has ended: after the first-run user update
    // (state 4) the login panel comes back for the user to log in again.
    void AktRunEnded();
    void ShowInfoPanel(bool Visible);
    void CloseAllMDIChildren();
    // An unfinished order of the current account already numbered by the supplier.
    bool HasOrderAtSupplier();

    // The login panel.
    QGroupBox *PanelLogin = nullptr;
    QLineEdit *LabeledEditUser = nullptr;
    QLineEdit *LabeledEditHeslo = nullptr;
    QToolButton *ButtonLogin = nullptr;
    QToolButton *SBUserSel = nullptr;
    void ButtonLoginClick();
    void LogoutExecute();

    // The open single windows (null when closed).
    QPointer<QWidget> AktWindow;      // the update window
    QPointer<QWidget> ZboziWindow;    // the goods list
    QPointer<QWidget> ObjZboziWindow; // the order editor
    QPointer<QWidget> InfoPanel;      // the update dates panel
    QWidget *UsersWindow() const;

    // The database name that was opened (after resolution).
    const QString &DatabaseName() const { return m_databaseName; }

    // The help page of a help context: "help/<context>.html" in the data folder
    // (the program folder, or the installed share folder: GetDataFolder).
    static QString HelpPage(int context);
    // The help context F1 asks for now: that of the focused control's window
    // (its property "helpContext"), else of the active child window, else the
    // main window's (300).
    int CurrentHelpContext() const;

protected:
    bool event(QEvent *event) override;
    // The first showing runs FormShow once the window is on the screen.
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate(const QStringList &arguments);
    void FormShow();
    bool FormCloseQuery();
    // A run of the update window is going: says so (the logout and the close
    // wait for its end) and returns true.
    bool RunInProgress();
    void FormClose();
    void CreateCommands();
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void CreateLoginPanel();
    void CenterLoginPanel();
    bool UpgradeSchema();
    void ReadDefaultAccount();
    void ShowHelp(int context);
    void HelpAboutExecute();

    // Runs a command's work; an error is shown with its own text and the
    // command stops (the work's own transaction has been rolled back).
    void Guarded(const std::function<void()> &work);
    // For the commands whose window (or function) a later part of the program brings.
    void NotAvailableYet(const QString &caption, bool window = true);
    // "Dlaždice horizontálně" (Qt::Vertical: one above the other) and
    // "Dlaždice vertikálně" (Qt::Horizontal: side by side).
    void TileSubWindows(Qt::Orientation direction);
    // "Kaskáda": the child windows overlapping, each title bar visible.
    void CascadeSubWindows();
    // The child windows to arrange: shown, not minimised, not the info panel.
    QList<QMdiSubWindow *> ArrangedSubWindows() const;
    bool IsInfoPanel(const QMdiSubWindow *sub) const;
    // The info panel never becomes the active window: the last active other
    // window does, or none.
    void KeepInfoPanelInactive(QMdiSubWindow *activated);
    // After CloseAllMDIChildren: a window that refused to close (an edit that
    // cannot be stored) is closed when the user agrees to lose its changes.
    // False when the user keeps it (the logout stops).
    bool CloseRefusingChildren();

    // Queuing.
    // Queues the kind with the parameters its request takes (the last dates
    // of its topics, the program version).
    void Queue(const rmesg &kind);
    void ActionAExecute();
    void ActionBaseExecute();
    void ActionCenikAktExecute();
    void ActionAktStatsExecute();
    void ActionFakturyExecute();
    void ActionRabatyExecute();
    void ActionEvidPolExecute();
    void ActionAUIExecute();
    void ActionAktAllExecute();
    void ActionAktPrgExecute();
    void ActionSendAllObjExecute();
    void TransferExecute();
    void UsersExecute();
    void ActionOffAktExecute();
    void ActionRunOnlineServicesExecute();
    void OpenObjZboExecute();
    void ActionUserSelExecute();
    void ConnectCommands();

    Session m_session;
    // The main window's own transaction for its questions to the database.
    store::Transaction m_tr{m_session.database()};
    TCommandList *m_commands = nullptr;
    TMdiClient *m_mdi = nullptr;
    QLabel *m_panels[3] = {nullptr, nullptr, nullptr};
    QToolBar *m_toolBar1 = nullptr;
    QToolBar *m_toolBar2 = nullptr;
    QString m_databaseName;
    bool m_shown = false;
    bool m_closing = false;
};
