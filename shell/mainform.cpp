/*
 * Builds and runs the program's main window. It owns the MDI work area with its tiled background,
 * the named commands and their menus and tool bars, the three status panels, and a login panel
 * floating in the middle of the work area. FormCreate opens the database through the session,
 * upgrades the schema and reads the default account. The login then decides which commands are
 * enabled through CurrentCommandState. Update commands queue requests in the session's Akce list
 * and open the transfer window. Closing and logout first check for a running transfer and then
 * close every child window, and only after that is the connection detached.
 */
#include "shell/mainform.h"

#include "core/exchangeformat.h"
#include "core/identity.h"
#include "core/settings.h"
#include "offline/d_offakt.h"
#include "online/f_onlineservices.h"
#include "overviews/d_datumy.h"
#include "shell/f_akt.h"
#include "shell/schema.h"
#include "shell/splash.h"
#include "shell/startup.h"
#include "shell/windows.h"
#include "store/orders.h"
#include "store/transaction.h"
#include "store/updatedates.h"
#include "widgets/mdi.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <stdexcept>

namespace
{
// Keys in the user settings: the last user name, and the window geometry and tool bar state.
// FormCreate reads them; FormClose writes all three, and a successful login writes the name again.
const char *kUserKey = "PanelLogin/LabeledEditUser";
const char *kGeometryKey = "MainForm/Geometry";
const char *kStateKey = "MainForm/State";
} // namespace

// ---------------------------------------------------------------------------
// Work area

TMdiClient::TMdiClient(QWidget *parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("ClientArea"));
    // A window kept at its minimum size may reach past the work area.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The work area needs both scroll bars when windows reach past its edge.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TMdiClient::SetTile(const QPixmap &tile)
{
    // The tile rows start 20 pixels below the top, columns at x = 0.
    QBrush brush(tile);
    brush.setTransform(QTransform::fromTranslate(0, 20));
    setBackground(brush);
}

void TMdiClient::resizeEvent(QResizeEvent *event)
{
    // Resized is emitted after the base class has laid out the new size, so the login panel is
    // centred on the final size.
    QMdiArea::resizeEvent(event);
    emit Resized();
}

// ---------------------------------------------------------------------------
// Creation

TMainForm::TMainForm(const QStringList &arguments, QWidget *parent) : QMainWindow(parent)
{
    // The order matters. The work area must exist before CreateLoginPanel parents the panel on it.
    // The commands must exist before the menus, tool bars and login panel look them up by name.
    // FormCreate comes last because it uses all of these.
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(ApplicationIcon());
    m_mdi = new TMdiClient(this);
    m_mdi->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(m_mdi);
    CreateCommands();
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    CreateLoginPanel();
    connect(m_mdi, &TMdiClient::Resized, this, &TMainForm::CenterLoginPanel);
    // When the info panel is activated it hands the focus back first. A transfer window that
    // becomes active then gets FormActivate.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        KeepInfoPanelInactive(sub);
        if (sub)
            if (auto *akt = qobject_cast<TFAkt *>(sub->widget()))
                akt->FormActivate();
    });
    // F1 anywhere in the main window and its child windows.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // WindowShortcut makes F1 work wherever the focus is inside the main window, including its MDI
    // child windows.
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [this] { ShowHelp(CurrentHelpContext()); });
    resize(1024, 720);
    FormCreate(arguments);
}

TMainForm::~TMainForm()
{
    // Child windows hold queries on the connection: they go first.
    ShowInfoPanel(false);
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        delete sub;
}

// Runs the start-up sequence. Any failure returns early with the login panel still hidden, as
// CreateLoginPanel left it, so nobody can log in without a working connection.
void TMainForm::FormCreate(const QStringList &arguments)
{
    // 1. State and the user record.
    m_session.FirstAktState = FirstRunState::None;
    m_session.UserInfo = TLoginUserInfo();
    ShowInfoPanel(false);
    // 2. The background tile.
    m_mdi->SetTile(BackgroundTile());
    // 3. Hints go to status panel 0 (event()), help requests (F1) to the help
    //    pages (the shortcut made in the constructor).
    // 4. The action queue is the session's (Akce).
    // 5. Caption and application title.
    // (The application title is the caption of the message boxes, which take
    // it themselves: a display name set on the application would be added to
    // every window title by the desktop.)
    setWindowTitle(GetProductTitle());
    // 6. The help pages are HTML files beside the program (HelpPage).
    // 7. The login panel in the middle of the work area.
    CenterLoginPanel();
    {
        auto settings = UserSettings();
        LabeledEditUser->setText(settings->value(QLatin1String(kUserKey)).toString());
        restoreGeometry(settings->value(QLatin1String(kGeometryKey)).toByteArray());
        restoreState(settings->value(QLatin1String(kStateKey)).toByteArray());
    }
    // 8. The settings file.
    bool localFb = false;
    QString fbdbPath;
    // Without the ini file, localFb stays false and fbdbPath stays empty, and ResolveDatabaseName
    // decides on the arguments alone.
    if (QFileInfo::exists(GetIniFileName())) {
        localFb = IniValue(QStringLiteral("SETUP"), QStringLiteral("LocalFB"), 0).toInt() == 1;
        fbdbPath = IniValue(QStringLiteral("SETUP"), QStringLiteral("FBDBPath")).toString();
    }
    // 9. Start from a closed connection.
    if (m_session.isConnected())
        m_session.detach();
    // 10. The database name.
    const auto resolved = ResolveDatabaseName(arguments, fbdbPath, localFb);
    // An empty result means no database name was found, and the window stays open without a
    // connection.
    if (!resolved)
        return;
    m_databaseName = resolved->name;
    // 11. Connect.
    SplashInfo(QStringLiteral("Konektuji se k databázi..."));
    try {
        m_session.attach(m_databaseName);
    } catch (const std::exception &e) {
        ShowException(this, e);
        return;
    }
    // 12. The schema.
    SplashInfo(QStringLiteral("Probíhá kontrola verzí..."));
    // UpgradeSchema has already detached when it returns false.
    if (!UpgradeSchema())
        return;
    // 13. The default account.
    try {
        // The default account gives RU_ID before anyone logs in and may switch the state to
        // FirstRun. On an error the connection is dropped.
        ReadDefaultAccount();
    } catch (const std::exception &e) {
        ShowException(this, e);
        m_session.detach();
        return;
    }
    // 14. The login panel, unless this is the first run.
    PanelLogin->setVisible(m_session.FirstAktState == FirstRunState::None);
    // 15. Where other programs find the order import table.
    RegisterExportPath();
    m_commands->UpdateAll();
}

// Returns true only when the upgrade succeeded and the session is still connected. A refused or
// failed upgrade leaves the session detached.
bool TMainForm::UpgradeSchema()
{
    QString error;
    const bool ok = UpgradeDatabaseWithQuestions(m_session, this);
    if (!ok && m_session.isConnected())
        m_session.detach();
    return ok && m_session.isConnected();
}

void TMainForm::ReadDefaultAccount()
{
    const store::DefaultAccount account = store::readDefaultAccount(m_tr);
    // The state is only ever raised to FirstRun here. FormCreate set it to None beforehand.
    if (!account.firstAktDone)
        m_session.FirstAktState = FirstRunState::FirstRun;
    m_session.UserInfo.RU_ID = account.id;
}

void TMainForm::CreateCommands()
{
    // The state provider lets the command list ask for the current login and window state.
    // UpdateWhenIdle keeps the enabled states current without explicit calls.
    m_commands = new TCommandList(this);
    m_commands->SetStateProvider([this] { return CurrentCommandState(); });
    m_commands->UpdateWhenIdle();
    ConnectCommands();
}

CommandState TMainForm::CurrentCommandState() const
{
    CommandState s;
    s.logged = m_session.UserInfo.Logged;
    // hasChildWindow becomes true as soon as one child window other than the info panel exists.
    // With only the info panel open it stays false.
    s.firstAktState = static_cast<int>(m_session.FirstAktState);
    // The update dates panel is a passive part of the frame, not a window to arrange.
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (!InfoPanel || sub->widget() != InfoPanel.data())
            s.hasChildWindow = true;
    return s;
}

void TMainForm::ConnectCommands()
{
    // Connects a named command to a parameterless member function. Command must return an existing
    // action for every name used here.
    auto on = [this](const char *name, void (TMainForm::*slot)()) {
        connect(Command(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, slot] { (this->*slot)(); });
    };
    on("ActionA", &TMainForm::ActionAExecute);
    on("ActionBase", &TMainForm::ActionBaseExecute);
    on("ActionCenikAkt", &TMainForm::ActionCenikAktExecute);
    on("ActionAktStats", &TMainForm::ActionAktStatsExecute);
    on("ActionFaktury", &TMainForm::ActionFakturyExecute);
    on("ActionRabaty", &TMainForm::ActionRabatyExecute);
    on("ActionEvidPol", &TMainForm::ActionEvidPolExecute);
    on("ActionAUI", &TMainForm::ActionAUIExecute);
    on("ActionAktAll", &TMainForm::ActionAktAllExecute);
    on("ActionAktPrg", &TMainForm::ActionAktPrgExecute);
    on("ActionSendAllObj", &TMainForm::ActionSendAllObjExecute);
    on("Transfer", &TMainForm::TransferExecute);
    on("Users", &TMainForm::UsersExecute);
    on("ActionOffAkt", &TMainForm::ActionOffAktExecute);
    on("ActionRunOnlineServices", &TMainForm::ActionRunOnlineServicesExecute);
    on("OpenObjZbo", &TMainForm::OpenObjZboExecute);
    connect(Command(QStringLiteral("OpenObjPrehled")), &QAction::triggered, this,
            [this] { ShowObjPrehledWindow(*this); });
    on("Logout", &TMainForm::LogoutExecute);
    on("ActionUserSel", &TMainForm::ActionUserSelExecute);
    connect(Command(QStringLiteral("OpenZbozi")), &QAction::triggered, this,
            [this] { ZboziWindow = ShowGoodsWindow(*this); });
    connect(Command(QStringLiteral("ActionExpFavorites")), &QAction::triggered, this,
            [this] { ExportFavoritesOfUser(*this); });
    connect(Command(QStringLiteral("ActionImpFavorites")), &QAction::triggered, this,
            [this] { ImportFavoritesOfUser(*this); });
    on("HelpAbout", &TMainForm::HelpAboutExecute);
    // These three window commands run through Guarded, so a database error while opening shows a
    // message. The init-capture copies the binding, since a structured binding cannot be captured
    // directly before C++20.
    for (const auto &[name, show] :
         {std::pair{"OpenFaktury", &ShowInvoicesWindow}, std::pair{"OpenStats", &ShowStatisticsWindow},
          std::pair{"OpenEvidPol", &ShowOrderedItemsWindow}})
        connect(Command(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, show = show] { Guarded([this, show] { show(*this); }); });
    connect(Command(QStringLiteral("actExit")), &QAction::triggered, this, &QWidget::close);
    connect(Command(QStringLiteral("WindowClose1")), &QAction::triggered, this, [this] {
        QMdiSubWindow *active = m_mdi->activeSubWindow();
        // The info panel is never closed from this command, even when it is the active window.
        if (active && !IsInfoPanel(active))
            active->close();
    });
    connect(Command(QStringLiteral("WindowCascade1")), &QAction::triggered, this,
            &TMainForm::CascadeSubWindows);
    // Horizontal tiling passes Qt::Vertical: the windows become full-width strips stacked one
    // above the other. Vertical tiling gives full-height strips side by side.
    connect(Command(QStringLiteral("WindowTileHorizontal1")), &QAction::triggered, this,
            [this] { TileSubWindows(Qt::Vertical); });
    connect(Command(QStringLiteral("WindowTileVertical1")), &QAction::triggered, this,
            [this] { TileSubWindows(Qt::Horizontal); });
}

bool TMainForm::IsInfoPanel(const QMdiSubWindow *sub) const
{
    return sub && InfoPanel && sub->widget() == InfoPanel.data();
}

QList<QMdiSubWindow *> TMainForm::ArrangedSubWindows() const
{
    QList<QMdiSubWindow *> out;
    // Creation order keeps tiling and cascading stable between runs. Hidden and minimized windows
    // and the info panel are left where they are.
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden() && !sub->isMinimized() && !IsInfoPanel(sub))
            out << sub;
    return out;
}

namespace
{
// Splits total into one strip per minimum: equal strips, except that a window
// whose minimum is more than its share gets its minimum and the others share
// the rest. When the minimums alone are more than total, each gets its minimum
// (the strips then run past the work area).
QList<int> StripSizes(int total, const QList<int> &minimums)
{
    // -1 marks a strip that has no size yet. Each pass either fixes at least one strip at its
    // minimum or gives every open strip the same share, so the loop ends after at most one pass
    // more than there are strips. An empty list returns at once.
    QList<int> sizes(minimums.size(), -1);
    int left = total;
    for (;;) {
        int open = 0;
        for (int s : sizes)
            if (s < 0)
                ++open;
        if (open == 0)
            return sizes;
        // qMax keeps the share at zero when the fixed minimums have already used more than total.
        // Example: total 600 with minimums {100, 350, 100}: the share is 200, so 350 is fixed and
        // 250 is left; the next share is 125, so the result is {125, 350, 125}.
        const int share = qMax(0, left) / open;
        bool fixed = false;
        for (int i = 0; i < sizes.size(); ++i) {
            if (sizes[i] < 0 && minimums[i] > share) {
                sizes[i] = minimums[i];
                left -= minimums[i];
                fixed = true;
            }
        }
        if (fixed)
            continue;
        for (int &s : sizes)
            if (s < 0)
                s = share;
        return sizes;
    }
}
} // namespace

void TMainForm::TileSubWindows(Qt::Orientation direction)
{
    // The shown windows (the info panel aside) share the work area in strips laid
    // one after another in the given direction: Qt::Vertical puts them one above
    // the other, each as wide as the work area; Qt::Horizontal side by side. No
    // window becomes smaller than its minimum size.
    const QList<QMdiSubWindow *> visible = ArrangedSubWindows();
    if (visible.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    QList<int> minimums;
    for (QMdiSubWindow *sub : visible) {
        // The minimum is whichever is larger of the set minimum size and the layout's hint, taken
        // along the direction of stacking.
        const QSize min = sub->minimumSize().expandedTo(sub->minimumSizeHint());
        minimums << (direction == Qt::Vertical ? min.height() : min.width());
    }
    const QList<int> sizes = StripSizes(direction == Qt::Vertical ? area.height() : area.width(), minimums);
    int at = 0;
    for (int i = 0; i < visible.size(); ++i) {
        // showNormal comes first because a maximized window would not take the new geometry.
        visible[i]->showNormal();
        if (direction == Qt::Vertical)
            visible[i]->setGeometry(0, at, area.width(), sizes[i]);
        else
            visible[i]->setGeometry(at, 0, sizes[i], area.height());
        at += sizes[i];
    }
}

void TMainForm::CascadeSubWindows()
{
    // Each window one title bar below and right of the one before, as large as
    // the work area allows with the steps taken, never below its minimum. The
    // cascade starts below the update dates panel, which stays in sight.
    const QList<QMdiSubWindow *> visible = ArrangedSubWindows();
    if (visible.isEmpty())
        return;
    QRect area = m_mdi->viewport()->rect();
    if (InfoPanel)
        if (QMdiSubWindow *panel = MdiSubWindowOf(InfoPanel); panel && !panel->isHidden())
            area.setTop(panel->geometry().bottom() + 1 + panel->geometry().top());
    const int n = static_cast<int>(visible.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sub = visible[i];
        // The step comes from each window's style, so the offset follows that window's real title
        // bar height plus 4 pixels.
        const int step = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) + 4;
        // Every window is shrunk by step × (n − 1), so the last one, offset by that amount, ends
        // at the area's bottom-right corner. Example: 800 × 600, n = 3, step 24 gives 752 × 552 at
        // offsets 0, 24 and 48.
        const QSize size = QSize(area.width() - step * (n - 1), area.height() - step * (n - 1))
                               .expandedTo(sub->minimumSize().expandedTo(sub->minimumSizeHint()));
        sub->showNormal();
        sub->setGeometry(QRect(area.topLeft() + QPoint(i * step, i * step), size));
        sub->raise();
    }
    // Each window was raised in turn, so the last one lies on top and becomes the active one.
    m_mdi->setActiveSubWindow(visible.last());
}

void TMainForm::KeepInfoPanelInactive(QMdiSubWindow *activated)
{
    if (!IsInfoPanel(activated))
        return;
    // In activation history order the most recently activated window comes last. Walking backwards
    // finds the latest visible window that is not the panel; with none, no window stays active.
    // Activating it re-enters here with a non-panel window and returns at once.
    const QList<QMdiSubWindow *> history = m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
        if (!IsInfoPanel(*it) && !(*it)->isHidden()) {
            m_mdi->setActiveSubWindow(*it);
            return;
        }
    }
    m_mdi->setActiveSubWindow(nullptr);
}

void TMainForm::CreateMenus()
{
    QMenuBar *bar = menuBar();
    // The menus only place the existing command actions. Each Command name must exist in the list
    // built by CreateCommands.
    auto add = [this](QMenu *menu, const char *name) { menu->addAction(Command(QString::fromLatin1(name))); };

    QMenu *program = bar->addMenu(QStringLiteral("&Program"));
    program->setObjectName(QStringLiteral("MenuProgram"));
    add(program, "Transfer");
    add(program, "Users");
    program->addSeparator();
    QMenu *servis = program->addMenu(QStringLiteral("Servis"));
    servis->setObjectName(QStringLiteral("MenuServis"));
    add(servis, "ActionOffAkt");
    servis->addSeparator();
    add(servis, "ActionAktPrg");
    servis->addSeparator();
    add(servis, "ActionExpFavorites");
    add(servis, "ActionImpFavorites");
    program->addSeparator();
    add(program, "Logout");
    add(program, "actExit");

    QMenu *order = bar->addMenu(QStringLiteral("O&bjednávka"));
    order->setObjectName(QStringLiteral("MenuObjednavka"));
    add(order, "OpenObjZbo");
    add(order, "OpenObjPrehled");
    order->addSeparator();
    add(order, "ActionSendAllObj");

    QMenu *views = bar->addMenu(QStringLiteral("&Přehledy"));
    views->setObjectName(QStringLiteral("MenuPrehledy"));
    add(views, "OpenZbozi");
    add(views, "OpenStats");
    add(views, "OpenFaktury");
    add(views, "OpenEvidPol");
    views->addSeparator();
    add(views, "ActionRunOnlineServices");

    QMenu *update = bar->addMenu(QStringLiteral("&Aktualizace"));
    update->setObjectName(QStringLiteral("MenuAktualizace"));
    add(update, "ActionA");
    add(update, "ActionCenikAkt");
    add(update, "ActionAktStats");
    update->addSeparator();
    add(update, "ActionAktAll");
    update->addSeparator();
    QMenu *single = update->addMenu(QStringLiteral("Jednotlivě"));
    single->setObjectName(QStringLiteral("MenuJednotlive"));
    add(single, "ActionAUI");
    add(single, "ActionBase");
    add(single, "ActionFaktury");
    add(single, "ActionRabaty");
    add(single, "ActionEvidPol");

    QMenu *window = bar->addMenu(QStringLiteral("&Okno"));
    window->setObjectName(QStringLiteral("MenuOkno"));
    add(window, "WindowCascade1");
    add(window, "WindowTileHorizontal1");
    add(window, "WindowTileVertical1");
    add(window, "WindowClose1");

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("MenuHelp"));
    add(help, "HelpContents1");
    help->addSeparator();
    add(help, "HelpAbout");
    // Without this, QMenu shows no tooltips for its actions.
    for (QMenu *menu : {program, servis, order, views, update, single, window, help})
        menu->setToolTipsVisible(true);
}

void TMainForm::CreateToolBars()
{
    // Both bars: fixed in place, icons with their captions beside them.
    auto newToolBar = [this](const QString &name) {
        QToolBar *bar = addToolBar(name);
        bar->setObjectName(name);
        bar->setIconSize(QSize(24, 24));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The bars cannot be moved, so the state restored from the settings only keeps them where
        // they are.
        bar->setMovable(false);
        return bar;
    };
    m_toolBar1 = newToolBar(QStringLiteral("ToolBar1"));
    m_toolBar1->addAction(Command(QStringLiteral("actExit")));
    m_toolBar1->addSeparator();
    m_toolBar1->addAction(Command(QStringLiteral("Transfer")));
    m_toolBar1->addSeparator();
    m_toolBar1->addAction(
        Command(QStringLiteral("ActionAktAll"))->ToolbarAction(QStringLiteral("Aktualizovat vše")));
    m_toolBar1->addSeparator();
    m_toolBar1->addAction(
        Command(QStringLiteral("WindowClose1"))->ToolbarAction(QStringLiteral("&Zavřít aktivní okno")));

    // The break puts the second bar on its own row below the first.
    addToolBarBreak();
    m_toolBar2 = newToolBar(QStringLiteral("ToolBar2"));
    for (const char *name : {"OpenObjZbo", "OpenObjPrehled", "-", "OpenZbozi", "OpenFaktury", "OpenStats",
                             "OpenEvidPol", "-", "ActionRunOnlineServices"}) {
        // A "-" entry in the list stands for a separator.
        if (QLatin1String(name) == QLatin1String("-"))
            m_toolBar2->addSeparator();
        else
            m_toolBar2->addAction(Command(QString::fromLatin1(name)));
    }
}

void TMainForm::CreateStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusLine"));
    bar->setSizeGripEnabled(true);
    // Panel 0 shows hints, panel 1 the text of SetStatusText, and panel 2 the logged-in names.
    // Panels 0 and 1 keep a fixed width; panel 2 has a stretch of 1 and takes the rest.
    const int widths[3] = {350, 100, 50};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setMinimumWidth(widths[i]);
        if (i < 2)
            m_panels[i]->setMaximumWidth(widths[i]);
        bar->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
}

void TMainForm::CreateLoginPanel()
{
    // The panel is a plain child of the work area, not an MDI window, so it floats above the tile.
    // autoFillBackground stops the tile from showing through it.
    PanelLogin = new QGroupBox(QStringLiteral(" Přihlášení "), m_mdi);
    PanelLogin->setObjectName(QStringLiteral("PanelLogin"));
    PanelLogin->setFixedSize(262, 120);
    PanelLogin->setAutoFillBackground(true);

    auto *labelUser = new QLabel(QStringLiteral("Jméno:"), PanelLogin);
    labelUser->setGeometry(12, 24, 60, 21);
    LabeledEditUser = new QLineEdit(PanelLogin);
    LabeledEditUser->setObjectName(QStringLiteral("LabeledEditUser"));
    LabeledEditUser->setGeometry(72, 24, 146, 23);
    labelUser->setBuddy(LabeledEditUser);

    auto *labelHeslo = new QLabel(QStringLiteral("Heslo:"), PanelLogin);
    labelHeslo->setGeometry(12, 54, 60, 21);
    LabeledEditHeslo = new QLineEdit(PanelLogin);
    LabeledEditHeslo->setObjectName(QStringLiteral("LabeledEditHeslo"));
    LabeledEditHeslo->setEchoMode(QLineEdit::Password);
    LabeledEditHeslo->setGeometry(72, 54, 146, 23);
    labelHeslo->setBuddy(LabeledEditHeslo);

    SBUserSel = new QToolButton(PanelLogin);
    SBUserSel->setObjectName(QStringLiteral("SBUserSel"));
    SBUserSel->setDefaultAction(Command(QStringLiteral("ActionUserSel")));
    SBUserSel->setGeometry(222, 24, 26, 23);

    ButtonLogin = new QToolButton(PanelLogin);
    ButtonLogin->setObjectName(QStringLiteral("ButtonLogin"));
    ButtonLogin->setText(QStringLiteral("    OK"));
    ButtonLogin->setIcon(ShellIconOf(ShellIcon::Users));
    ButtonLogin->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ButtonLogin->setGeometry(148, 86, 100, 26);
    connect(ButtonLogin, &QToolButton::clicked, this, &TMainForm::ButtonLoginClick);
    // Enter in the password edit clicks the OK button.
    connect(LabeledEditHeslo, &QLineEdit::returnPressed, ButtonLogin, &QToolButton::click);
    // It stays hidden until FormCreate has connected and knows it is not the first run.
    PanelLogin->hide();
}

void TMainForm::CenterLoginPanel()
{
    // The Resized signal can come before the panel exists.
    if (!PanelLogin)
        return;
    const QSize client = m_mdi->size();
    // Example: a 1000 × 600 work area and the 262 × 120 panel give the position (369, 240).
    PanelLogin->move(client.width() / 2 - PanelLogin->width() / 2,
                     client.height() / 2 - PanelLogin->height() / 2);
    PanelLogin->raise();
}

// ---------------------------------------------------------------------------
// Events

bool TMainForm::event(QEvent *e)
{
    if (e->type() == QEvent::StatusTip) {
        // The long hint of the control under the mouse goes to panel 0.
        m_panels[0]->setText(static_cast<QStatusTipEvent *>(e)->tip());
        // Returning true stops QMainWindow's own handling, which would show the hint as a
        // temporary message over the status panels.
        return true;
    }
    return QMainWindow::event(e);
}

void TMainForm::setVisible(bool visible)
{
    QMainWindow::setVisible(visible);
    // FormShow's messages (the first-run welcome) come over the main window,
    // not over an empty screen: it runs once the window itself is shown.
    if (visible && !m_shown) {
        m_shown = true;
        CenterLoginPanel();
        FormShow();
    }
}

void TMainForm::FormShow()
{
    if (PanelLogin->isVisible())
        LabeledEditHeslo->setFocus();
    if (m_session.FirstAktState == FirstRunState::FirstRun) {
        ShowInfo(this, QStringLiteral("Vítejte v prvním spuštění programu.\rJe potřeba nastavit uživatele a "
                                      "provést povinnou aktualizaci uživatele."));
        // Shutdown may run while the welcome box is open. It sets m_closing, and then no update is
        // started.
        if (m_closing)
            return;
        // The user update is queued first, the transfer window opens next, and the users window
        // follows.
        ExecuteCommand(QStringLiteral("ActionAUI"));
        ExecuteCommand(QStringLiteral("Transfer"));
        ExecuteCommand(QStringLiteral("Users"));
    }
}

void TMainForm::closeEvent(QCloseEvent *e)
{
    // Without a connection, or when the closing has already been done, the window closes without
    // asking.
    if (m_closing || !m_session.isConnected()) {
        e->accept();
        return;
    }
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    // FormClose sets m_closing before it detaches.
    FormClose();
    e->accept();
}

void TMainForm::Shutdown()
{
    // Saves and detaches without asking any question, then marks the window as closing, so the
    // close() at the end is accepted by closeEvent.
    if (!m_closing && m_session.isConnected())
        FormClose();
    m_closing = true;
    // A message box or dialog open at that moment runs its own event loop:
    // it is closed too, or the program would wait for someone to answer it.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isModal())
            continue;
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        else
            w->close();
    }
    close();
}

bool TMainForm::RunInProgress()
{
    TFAkt *akt = AktForm();
    // No transfer window, or an idle one, lets the caller go on.
    if (!akt || !akt->Busy())
        return false;
    ShowInfo(this, QStringLiteral("Probíhá komunikace se serverem.\rPočkejte prosím na její dokončení."));
    return true;
}

bool TMainForm::FormCloseQuery()
{
    // The checks run in this order: a running transfer, then an order still open at the supplier,
    // then the question to the user. A database error during the order check also keeps the
    // program open.
    if (RunInProgress())
        return false;
    bool atSupplier = false;
    try {
        atSupplier = HasOrderAtSupplier();
    } catch (const std::exception &e) {
        ShowException(this, e);
        return false;
    }
    if (atSupplier) {
        ShowWarning(this,
                    QStringLiteral("Existuje objednávka, která je ve fázi rozpracovanosti u dodavatele.\r"
                                   "Je potřeba ji dokončit."));
        ExecuteCommand(QStringLiteral("OpenObjPrehled"));
        return false;
    }
    return AskYesNo(this, QStringLiteral("Přejete si ukončit aplikaci?"));
}

void TMainForm::FormClose()
{
    // Setting m_closing first makes the closeEvent that follows accept at once.
    m_closing = true;
    {
        auto settings = UserSettings();
        settings->setValue(QLatin1String(kUserKey), LabeledEditUser->text());
        settings->setValue(QLatin1String(kGeometryKey), saveGeometry());
        settings->setValue(QLatin1String(kStateKey), saveState());
    }
    // Windows that refuse close() and the info panel survive the closing loop. They are deleted in
    // the loop that follows.
    CloseAllMDIChildren();
    ShowInfoPanel(false);
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        delete sub;
    // Pending events of the deleted windows are processed before the connection goes away, because
    // those windows hold queries on it.
    QCoreApplication::processEvents();
    m_session.detach();
}

// ---------------------------------------------------------------------------
// Login and session

void TMainForm::ButtonLoginClick()
{
    TLoginUserInfo &UserInfo = m_session.UserInfo;
    m_panels[2]->clear();
    bool logged = false;
    try {
        // m_tr is passed to Login as the stored procedure. A database error leaves the panels as
        // they were.
        logged = UserInfo.Login(m_tr, LabeledEditUser->text(), LabeledEditHeslo->text());
    } catch (const std::exception &e) {
        ShowException(this, e);
        return;
    }
    if (logged) {
        m_panels[2]->setText(QStringLiteral("%1 [%2]").arg(UserInfo.LU_JMENO, UserInfo.RU_JMENO));
    } else {
        ShowInfo(this, QStringLiteral("Špatný login!"));
        LabeledEditHeslo->setFocus();
        LabeledEditHeslo->selectAll();
    }
    // A failed login keeps the login panel shown and the info panel hidden; a successful one swaps
    // them.
    PanelLogin->setVisible(!UserInfo.Logged);
    ShowInfoPanel(UserInfo.Logged);
    if (UserInfo.Logged) {
        try {
            // The state shows whether this remote account has had its first update.
            m_session.FirstAktState = store::accountFirstAktDone(m_tr, UserInfo.RU_ID)
                                          ? FirstRunState::None
                                          : FirstRunState::AccountNotUpdated;
        } catch (const std::exception &e) {
            ShowException(this, e);
            return;
        }
    }
    if (UserInfo.Logged) {
        // The name is saved only after a successful login, so a mistyped name does not replace the
        // stored one.
        auto settings = UserSettings();
        settings->setValue(QLatin1String(kUserKey), LabeledEditUser->text());
    }
    m_commands->UpdateAll();
    if (m_session.FirstAktState == FirstRunState::AccountNotUpdated) {
        ShowInfo(this,
                 QStringLiteral("Vzdálený uživatel ješte nebyl aktualizován.\rJe potřeba provést povinnou "
                                "aktualizaci uživatele."));
        // The user update is queued first, and Transfer then opens the window that runs it.
        ExecuteCommand(QStringLiteral("ActionAUI"));
        ExecuteCommand(QStringLiteral("Transfer"));
    }
}

void TMainForm::LogoutExecute()
{
    if (RunInProgress())
        return;
    CloseAllMDIChildren();
    // CloseAllMDIChildren leaves open the windows that refuse to close. Cancelling for any of them
    // keeps the user logged in.
    if (!CloseRefusingChildren())
        return;
    // Clear keeps RU_ID, so the default account stays the key for queries made while logged out.
    m_session.UserInfo.Clear();
    m_session.FirstAktState = FirstRunState::None;
    ShowInfoPanel(false);
    LabeledEditHeslo->clear();
    m_panels[2]->clear();
    PanelLogin->show();
    CenterLoginPanel();
    LabeledEditHeslo->setFocus();
    m_commands->UpdateAll();
}

void TMainForm::ActionUserSelExecute()
{
    QString login;
    // LookUp returns true only when a user was chosen. The edit changes only then.
    if (LookUp(*this, store::localUserLookupSql(), QStringLiteral("Vyberte uživatele"), login))
        LabeledEditUser->setText(login);
}

void TMainForm::ShowInfoPanel(bool Visible)
{
    // Nothing happens when the panel is already in the requested state.
    if (Visible && !InfoPanel) {
        InfoPanel = CreateInfoPanel(*this);
    } else if (!Visible && InfoPanel) {
        QWidget *panel = InfoPanel.data();
        // The pointer is cleared before the deletion, so IsInfoPanel no longer matches the panel
        // while its frame is being destroyed.
        InfoPanel.clear();
        // The panel refuses to be closed: it is removed with its frame.
        if (QMdiSubWindow *sub = MdiSubWindowOf(panel))
            delete sub;
        else
            delete panel;
    }
}

void TMainForm::CloseAllMDIChildren()
{
    // A window may ignore its close event and stay open; CloseRefusingChildren handles those.
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        sub->close();
}

bool TMainForm::CloseRefusingChildren()
{
    // This is meant for the windows left after CloseAllMDIChildren. Each is confirmed one by one,
    // and the first refusal activates that window and stops.
    for (QMdiSubWindow *sub : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (IsInfoPanel(sub))
            continue;
        QWidget *w = sub->widget();
        const QString title = w ? w->windowTitle() : sub->windowTitle();
        if (!AskYesNo(this, QStringLiteral("Okno „%1“ nelze zavřít: jeho změny nelze uložit.\r"
                                           "Zahodit změny a pokračovat?")
                                .arg(title))) {
            m_mdi->setActiveSubWindow(sub);
            return false;
        }
        // A window that can drop its pending changes does so and closes as
        // usual; one that still refuses goes without asking again.
        if (w)
            QMetaObject::invokeMethod(w, "DiscardChanges");
        if (!sub->close())
            delete sub;
    }
    return true;
}

QWidget *TMainForm::UsersWindow() const
{
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == QLatin1String("FUsers"))
            return sub->widget();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Operations for other windows

QString TMainForm::GetLastUpdateDate(UpdateTopic Topic, bool Quoted)
{
    // The date belongs to the current remote account and the given topic.
    return store::lastUpdateDate(m_tr, m_session.UserInfo.RU_ID, Topic, Quoted);
}

void TMainForm::SetStatusText(const QString &Text)
{
    m_panels[1]->setText(Text);
}

QString TMainForm::StatusPanelText(int panel) const
{
    // An index outside 0..2 gives an empty string.
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

void TMainForm::RunTransfer()
{
    // The transfer window is opened or brought forward. FormActivate is then called directly,
    // because subWindowActivated does not fire again when that window was already active.
    ExecuteCommand(QStringLiteral("Transfer"));
    if (TFAkt *akt = AktForm())
        akt->FormActivate();
}

TFAkt *TMainForm::AktForm() const
{
    // AktWindow is a guarded pointer, so this returns null once the transfer window is gone.
    return qobject_cast<TFAkt *>(AktWindow.data());
}

void TMainForm::RefreshInfoPanel()
{
    if (auto *panel = qobject_cast<TDDatumy *>(InfoPanel.data()))
        panel->Refresh();
}

void TMainForm::RefreshCatalogueWindows()
{
    for (QWidget *w : {ZboziWindow.data(), ObjZboziWindow.data()}) {
        // Only windows that have a CloseOpen() method are reloaded. indexOfMethod needs the
        // normalized signature with its parentheses.
        if (w && w->metaObject()->indexOfMethod("CloseOpen()") >= 0)
            QMetaObject::invokeMethod(w, "CloseOpen");
    }
}

OrderEditorHooks *TMainForm::OrderEditor() const
{
    // Null when no order window is open, or when it does not implement OrderEditorHooks.
    return dynamic_cast<OrderEditorHooks *>(ObjZboziWindow.data());
}

void TMainForm::SetFirstAktState(FirstRunState state)
{
    m_session.FirstAktState = state;
    m_commands->UpdateAll();
}

void TMainForm::AktRunEnded()
{
    // The login panel comes back only in the LogInAgain state while nobody is logged in.
    if (m_session.FirstAktState == FirstRunState::LogInAgain && !m_session.UserInfo.Logged) {
        LabeledEditHeslo->clear();
        PanelLogin->show();
        CenterLoginPanel();
        LabeledEditHeslo->setFocus();
    }
    m_commands->UpdateAll();
}

bool TMainForm::HasOrderAtSupplier()
{
    return store::countOrdersAtSupplier(m_tr, m_session.UserInfo.RU_ID) > 0;
}

// ---------------------------------------------------------------------------
// Commands

void TMainForm::Guarded(const std::function<void()> &work)
{
    // Only std::exception is caught and shown; anything else goes on to the caller.
    try {
        work();
    } catch (const std::exception &e) {
        ShowException(this, e);
    }
}

void TMainForm::NotAvailableYet(const QString &caption, bool window)
{
    if (window)
        ShowInfo(this, QStringLiteral("Okno „%1“ zatím není k dispozici.").arg(caption));
    else
        ShowInfo(this, QStringLiteral("Funkce „%1“ zatím není k dispozici.").arg(caption));
}

void TMainForm::Queue(const rmesg &kind)
{
    // The request's date parameters come from the last update dates of the current account, passed
    // in quoted form.
    const QStringList params =
        KindRequestParams(kind, [this](UpdateTopic topic) { return GetLastUpdateDate(topic, true); });
    m_session.Akce.Add(kind.ID, params, RmesgText(kind));
}

void TMainForm::ActionAExecute()
{
    Guarded([this] {
        // Four update kinds are queued in this order, and a single transfer run then handles them
        // all.
        Queue(rmAktSortimentu);
        Queue(rmAktRabatu);
        Queue(rmAktObjPolozek);
        Queue(rmAktFaktur);
        RunTransfer();
    });
}

void TMainForm::ActionBaseExecute()
{
    Guarded([this] {
        Queue(rmAktSortimentu);
        RunTransfer();
    });
}

void TMainForm::ActionCenikAktExecute()
{
    Guarded([this] {
        Queue(rmAktSortimentu);
        Queue(rmAktCeniku);
        RunTransfer();
    });
}

void TMainForm::ActionAktStatsExecute()
{
    Guarded([this] {
        Queue(rmAktStatistik);
        RunTransfer();
    });
}

void TMainForm::ActionFakturyExecute()
{
    Guarded([this] {
        Queue(rmAktFaktur);
        RunTransfer();
    });
}

void TMainForm::ActionRabatyExecute()
{
    Queue(rmAktRabatu);
    RunTransfer();
}

void TMainForm::ActionEvidPolExecute()
{
    Queue(rmAktObjPolozek);
    RunTransfer();
}

void TMainForm::ActionAUIExecute()
{
    Queue(rmAktUzivatele);
    RunTransfer();
}

void TMainForm::ActionAktAllExecute()
{
    // Each command queues its own requests and calls RunTransfer, so the queue grows with every
    // step before the transfer runs.
    ExecuteCommand(QStringLiteral("ActionA"));
    ExecuteCommand(QStringLiteral("ActionCenikAkt"));
    ExecuteCommand(QStringLiteral("ActionAktStats"));
    ExecuteCommand(QStringLiteral("ActionAUI"));
}

void TMainForm::ActionAktPrgExecute()
{
    Guarded([this] {
        Queue(rmAktVerze);
        RunTransfer();
    });
}

void TMainForm::ActionSendAllObjExecute()
{
    // While the order editor is open no orders are sent, so a half-edited order is not sent.
    if (ObjZboziWindow) {
        ShowInfo(this, QStringLiteral("Je potřeba uzavřít okno s rozpracovanou objednávkou!"));
        return;
    }
    Guarded([this] {
        const QList<int> ids = store::unfinishedOrderIds(m_tr, m_session.UserInfo.RU_ID);
        if (ids.isEmpty()) {
            ShowInfo(this, QStringLiteral("Nemáte žádné neodeslané objednávky."));
            return;
        }
        for (int id : ids) {
            // Each unsent order gets two requests, a send and then a confirmation, both carrying
            // the order id. No date provider is passed for them.
            for (const rmesg *kind : {&rmOdeslaniObjednavky, &rmPotvrzeniObjednavky})
                m_session.Akce.Add(kind->ID, KindRequestParams(*kind, {}, id), RmesgText(*kind, id));
        }
        ExecuteCommand(QStringLiteral("Transfer"));
    });
}

void TMainForm::TransferExecute()
{
    // ShowMDIForm receives a factory for creating the transfer window. The window's icon is copied
    // to its MDI frame.
    AktWindow = ShowMDIForm<TFAkt>(m_mdi, QString(), true, [this] { return new TFAkt(*this); });
    if (QMdiSubWindow *sub = MdiSubWindowOf(AktWindow))
        sub->setWindowIcon(AktWindow->windowIcon());
}

void TMainForm::UsersExecute()
{
    ShowUsersWindow(*this);
}

void TMainForm::ActionOffAktExecute()
{
    TDOffAkt dialog(m_session.database(), m_session.UserInfo.RU_ID, this);
    // The dialog is modal. The update dates panel is refreshed only when the dialog reports a
    // change.
    dialog.exec();
    if (dialog.Updated())
        RefreshInfoPanel();
}

void TMainForm::ActionRunOnlineServicesExecute()
{
    ShowOnlineServices(m_mdi, m_tr, m_session.UserInfo.RU_ID, this);
}

void TMainForm::OpenObjZboExecute()
{
    Guarded([this] {
        const int pocet = store::countUnfinishedOrders(m_tr, m_session.UserInfo.RU_ID);
        // With at least one unfinished order, Yes opens the order overview instead. No, or no such
        // order, opens a new order editor.
        if (pocet >= 1 &&
            AskYesNo(this, QStringLiteral("Existuje rozpracovaná objednávka.\rChcete si vybrat ze "
                                          "seznamu objednávek[ANO] nebo pokračovat v nové[NE]?"))) {
            ExecuteCommand(QStringLiteral("OpenObjPrehled"));
            return;
        }
        ShowOrderEditor(*this);
    });
}

// ---------------------------------------------------------------------------
// Help

QString TMainForm::HelpPage(int context)
{
    // Example: context 300 gives the data folder followed by help/300.html.
    return GetDataFolder() + QStringLiteral("help/%1.html").arg(context);
}

int TMainForm::CurrentHelpContext() const
{
    // The walk goes from the focused widget up through its parents to the main window, and the
    // first helpContext property found wins.
    for (QWidget *w = QApplication::focusWidget(); w && w != this; w = w->parentWidget()) {
        const QVariant context = w->property("helpContext");
        if (context.isValid())
            return context.toInt();
    }
    if (QMdiSubWindow *active = m_mdi->activeSubWindow())
        if (active->widget() && active->widget()->property("helpContext").isValid())
            return active->widget()->property("helpContext").toInt();
    // 300 is used when neither the focus chain nor the active window gives a context.
    return 300;
}

void TMainForm::ShowHelp(int context)
{
    // The help is one HTML page per help context, opened in the desktop's
    // default browser.
    const QString page = HelpPage(context);
    // A missing page is reported before the desktop is asked to open it.
    if (!QFileInfo::exists(page)) {
        ShowInfo(this, QStringLiteral("Stránka nápovědy „%1“ nebyla nalezena.").arg(page));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        ShowInfo(this, QStringLiteral("Stránku nápovědy „%1“ se nepodařilo otevřít.").arg(page));
}

void TMainForm::HelpAboutExecute()
{
    QMessageBox::about(this, GetProductName(),
                       QStringLiteral("<b>%1</b><br>%2<br>%3")
                           .arg(GetProductTitle().toHtmlEscaped(), GetCompanyName().toHtmlEscaped(),
                                QStringLiteral("ORBELIN DESK")));
}
