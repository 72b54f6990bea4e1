// The main window on a real database: start-up, login, logout, the enabling
// of the commands, the queuing commands and the close query.
#include "accounts/f_users.h"
#include "catalogue/f_zbozi.h"
#include "catalogue/favourites.h"
#include "models/querymodel.h"
#include "offline/d_offakt.h"
#include "online/f_onlineservices.h"
#include "orders/f_objprehled.h"
#include "orders/f_objzbozi.h"
#include "overviews/f_evidpol.h"
#include "overviews/f_fakt.h"
#include "overviews/f_stats.h"
#include "shell/f_akt.h"
#include "shelltest.h"
#include "widgets/mdi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

using shelltest::ShellDb;
using testsupport::DbMode;

namespace
{

// Start-up with every source of the database name.
class StartUp : public ShellDb
{
};

// The three blocks run in order on one fixture, and each adds a source that must outrank the ones
// before it: first the program folder's default file alone, then an ini entry, then a command-line
// argument. form.reset() between blocks destroys the window, so each start() builds a new one. In
// server mode the expected name gains the "localhost:" prefix.
TEST_P(StartUp, FromEachSourceOfTheName)
{
    // The program folder's default file; the schema is built at the first start.
    createDb(programDb());
    start();
    // ASSERT stops the test here if connecting failed, because the checks below read the database.
    // The streamed box texts show in the failure output which message the start-up raised instead.
    ASSERT_TRUE(form->IsConnected()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->DatabaseName(),
              mode == DbMode::Server ? QStringLiteral("localhost:") + programDb() : programDb());
    // A positive max(ver) on a freshly created file shows that the schema script ran at the first
    // start and recorded at least one version.
    EXPECT_GT(queryInt(QStringLiteral("select max(ver) from versions")), 0);
    EXPECT_EQ(form->session().UserInfo.RU_ID, 1);
    form.reset();

    // FBDBPath, unchanged, wins over the default file.
    const QString other = root + QStringLiteral("/bin/db/other.fbd");
    createDb(other);
    // The ini entry names the second file in the same form that DbName gives for this mode, so the
    // next comparison can use that same string.
    writeIni(1, testsupport::DbName(mode, other));
    start();
    ASSERT_TRUE(form->IsConnected());
    EXPECT_EQ(form->DatabaseName(), testsupport::DbName(mode, other));
    form.reset();

    // The command line wins over both.
    const QString third = root + QStringLiteral("/bin/db/third.fbd");
    createDb(third);
    // The argument list passed to start() is the command line. The ini entry from the block above
    // is still written, so this block checks that the command line outranks both the ini and the
    // default file.
    start({testsupport::DbName(mode, third)});
    ASSERT_TRUE(form->IsConnected());
    EXPECT_EQ(form->DatabaseName(), testsupport::DbName(mode, third));
    // Across this whole start no box may appear, not even a warning.
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// Only the .gdb twin exists in the user folder. The start connects under the .fbd name. Afterwards
// a file exists under that name and the twin no longer exists under its own.
TEST_P(StartUp, UserFolderAndTheGdbTwin)
{
    const QString userDb = root + QStringLiteral("/appdata/ORBELINQORV/db/OFF.fbd");
    const QString twin = root + QStringLiteral("/appdata/ORBELINQORV/db/OFF.gdb");
    createDb(twin);
    start();
    ASSERT_TRUE(form->IsConnected()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->DatabaseName(), mode == DbMode::Server ? QStringLiteral("localhost:") + userDb : userDb);
    EXPECT_TRUE(QFileInfo::exists(userDb));
    EXPECT_FALSE(QFileInfo::exists(twin));
}

// No createDb call here, so none of the sources names an existing file. The only result is a
// single box with exactly that text, and there is no connection.
TEST_P(StartUp, NoDatabaseFile)
{
    start();
    EXPECT_FALSE(form->IsConnected());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Database file does not exist.")});
}

// The command line names a file that was never created. Only the kind of the single box and the
// fact that its text is not empty are checked; the wording of the connection error is left open.
TEST_P(StartUp, ConnectionFailureShowsTheErrorAndStops)
{
    start({testsupport::DbName(mode, root + QStringLiteral("/bin/db/missing.fbd"))});
    EXPECT_FALSE(form->IsConnected());
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_EQ(boxes.messages[0].kind, MessageKind::Error);
    EXPECT_FALSE(boxes.messages[0].text.isEmpty());
}

// A CIS_AKT table created before the first start stands in the schema script's way. Two boxes are
// expected in order: the question whether to ignore the failure, answered No, and then the
// start-up's error box. No connection remains.
TEST_P(StartUp, FailedSchemaUpgradeAsksAndEndsWithoutTheMainWindow)
{
    createDb(programDb());
    {
        // A table in the way of the schema script.
        fb::Database db;
        db.attach(testsupport::DbName(mode, programDb()), testsupport::Credentials(mode));
        fb::Transaction tr(db);
        tr.executeImmediate(QStringLiteral("create table CIS_AKT (X integer)"));
        tr.commit();
    }
    // yesNo supplies the answers to confirmation boxes in order. The single false answers the
    // upgrade question No, so the failure is not ignored.
    boxes.yesNo = {false};
    start();
    EXPECT_FALSE(form->IsConnected());
    ASSERT_EQ(boxes.messages.size(), 2) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.messages[0].kind, MessageKind::Confirmation);
    // Only the beginning and the end of the question are fixed. The text between the two "\r\r"
    // pairs is not checked.
    EXPECT_TRUE(boxes.messages[0].text.startsWith(QStringLiteral("Došlo k chybě při updgradu DB!\r\r")));
    EXPECT_TRUE(boxes.messages[0].text.endsWith(QStringLiteral("\r\rIgnorovat?")));
    EXPECT_EQ(boxes.messages[1].kind, MessageKind::Error);
    EXPECT_TRUE(
        boxes.messages[1].text.startsWith(QStringLiteral("Došlo k chybě při aktualizaci databáze.\r")));
}

// This VERSIONS table has only a timestamp column and lacks the ver column that the version query
// above reads. Unlike the failed script, this case gives one error box and no question.
TEST_P(StartUp, AVersionsTableOfAnotherShapeIsTheStartUpsErrorBox)
{
    createDb(programDb());
    {
        fb::Database db;
        db.attach(testsupport::DbName(mode, programDb()), testsupport::Credentials(mode));
        fb::Transaction tr(db);
        tr.executeImmediate(QStringLiteral("create table VERSIONS (WHEN_DONE timestamp)"));
        tr.commit();
    }
    start();
    EXPECT_FALSE(form->IsConnected());
    ASSERT_EQ(boxes.messages.size(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(
        boxes.messages[0].text.startsWith(QStringLiteral("Došlo k chybě při aktualizaci databáze.\r")));
}

// Records whether the main window was on the screen when a message came.
class WindowShownAtMessage : public MessageHandler
{
public:
    // Both members are references: to the handler being wrapped and to the test's unique_ptr
    // itself. So each message sees whatever form the pointer holds at that moment. m_scope is
    // declared last, so it is constructed with this object only after the other two members are
    // set.
    WindowShownAtMessage(MessageHandler &inner, const std::unique_ptr<TMainForm> &form)
        : m_inner(inner), m_form(form), m_scope(this)
    {
    }
    // Appends one flag per message. The flag is true only when the form exists, has a native
    // window, and that window is visible. The message then goes on to the wrapped handler, which
    // still records it and gives the answer.
    bool message(QWidget *parent, MessageKind kind, const QString &caption, const QString &text) override
    {
        shown << (m_form && m_form->windowHandle() && m_form->windowHandle()->isVisible());
        return m_inner.message(parent, kind, caption, text);
    }
    // Text prompts are only passed through and add no entry to shown.
    bool askText(QWidget *parent, const QString &caption, const QString &prompt, QString &text) override
    {
        return m_inner.askText(parent, caption, prompt, text);
    }
    // One entry per message, in arrival order.
    QList<bool> shown;

private:
    MessageHandler &m_inner;
    const std::unique_ptr<TMainForm> &m_form;
    ScopedMessageHandler m_scope;
};

// The first run on a new database. After start() the state is 1 and the login panel is hidden. The
// welcome box comes from show(), and it must appear while the main window is already visible. One
// request is then queued, and two child windows open, with the accounts window on top.
TEST_P(StartUp, FirstRunWelcomesAndOpensTheAccountsWindow)
{
    createDb(programDb());
    start();
    ASSERT_TRUE(form->IsConnected());
    EXPECT_EQ(form->session().FirstAktState, FirstRunState(1))
        << "the default account has never been updated";
    EXPECT_FALSE(form->PanelLogin->isVisibleTo(form.get()));
    // Installed only after start(), so entry 0 belongs to the first message raised by show().
    WindowShownAtMessage atMessage(boxes, form);
    form->show();
    ASSERT_FALSE(boxes.messages.isEmpty());
    EXPECT_EQ(boxes.messages[0].text,
              QStringLiteral("Vítejte v prvním spuštění programu.\rJe potřeba nastavit "
                             "uživatele a provést povinnou aktualizaci uživatele."));
    // value(0) returns false when the list is empty, so a missing entry fails here too.
    EXPECT_EQ(atMessage.shown.value(0), true) << "the welcome comes over the main window, not before it";
    EXPECT_EQ(form->session().Akce.Kinds(), QList<int>{24});
    ASSERT_TRUE(form->AktWindow);
    QStringList titles;
    // Class names in creation order: the update window first, then the accounts window. The next
    // check requires the accounts window to be the active one.
    for (QMdiSubWindow *sub : form->MdiArea()->subWindowList(QMdiArea::CreationOrder))
        titles << QString::fromLatin1(sub->widget()->metaObject()->className());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("TFAkt"), QStringLiteral("TFUsers")}));
    EXPECT_STREQ(form->MdiArea()->activeSubWindow()->widget()->metaObject()->className(), "TFUsers");
    // The default account of a new database is on the protocol's default port.
    auto *users = qobject_cast<TFUsers *>(form->UsersWindow());
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->EditPort->value(), 8000);

    // In the first-run state only the first-run commands are open.
    form->CommandList()->UpdateAll();
    EXPECT_TRUE(form->Command(QStringLiteral("Users"))->isEnabled());
    EXPECT_TRUE(form->Command(QStringLiteral("ActionAUI"))->isEnabled());
    EXPECT_FALSE(form->Command(QStringLiteral("ActionBase"))->isEnabled());
    EXPECT_FALSE(form->Command(QStringLiteral("Logout"))->isEnabled());
    // Window closing stays open because child windows exist, even though the base and logout
    // commands are closed.
    EXPECT_TRUE(form->Command(QStringLiteral("WindowClose1"))->isEnabled());
}

// Both tile commands are checked on the two windows that the first run opens. Then one window is
// minimised, and horizontal tiling runs again.
TEST_P(StartUp, TileCommandsShareTheWorkAreaInEqualStrips)
{
    createDb(programDb());
    start();
    ASSERT_TRUE(form->IsConnected());
    form->resize(1400, 1400); // room for both windows at their minimum size either way
    form->show();             // the first run opens two windows
    const QList<QMdiSubWindow *> subs = form->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(subs.size(), 2);
    const QRect area = form->MdiArea()->viewport()->rect();
    // A height above 1 keeps each of the two strips at least one pixel high after halving.
    ASSERT_GT(area.height(), 1);

    // "Dlaždice horizontálně": one above the other, each as wide as the work area.
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("WindowTileHorizontal1")));
    // Integer division. For example, a 701-pixel-high area gives strips of 350 starting at y 0 and
    // y 350, and the last row stays uncovered. The expectation uses the same rounding.
    const int h = area.height() / 2;
    EXPECT_EQ(subs[0]->geometry(), QRect(0, 0, area.width(), h));
    EXPECT_EQ(subs[1]->geometry(), QRect(0, h, area.width(), h));

    // "Dlaždice vertikálně": side by side, each as high as the work area.
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("WindowTileVertical1")));
    // The same halving across the width: with a width of 1001, strips are 500 wide and start at x
    // 0 and x 500.
    const int w = area.width() / 2;
    EXPECT_EQ(subs[0]->geometry(), QRect(0, 0, w, area.height()));
    EXPECT_EQ(subs[1]->geometry(), QRect(w, 0, w, area.height()));

    // A minimised window keeps out of the strips.
    subs[0]->showMinimized();
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("WindowTileHorizontal1")));
    EXPECT_TRUE(subs[0]->isMinimized());
    EXPECT_EQ(subs[1]->geometry(), QRect(0, 0, area.width(), area.height()));
}

SHELL_BOTH_MODES(StartUp);

// Login and session.
class Session : public ShellDb
{
};

// startReady gives a database whose start is no first run: state 0, login panel shown, no box at
// show(). A wrong password, then the right one, then logout, each followed by checks of the
// session, the panels and the enabled commands.
TEST_P(Session, WrongThenRightLoginAndLogout)
{
    startReady();
    ASSERT_TRUE(form->IsConnected());
    EXPECT_EQ(form->session().FirstAktState, FirstRunState(0));
    EXPECT_TRUE(form->PanelLogin->isVisibleTo(form.get()));
    form->show();
    EXPECT_TRUE(boxes.messages.isEmpty());

    login(QStringLiteral("jan"), QStringLiteral("spatne"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Špatný login!")});
    EXPECT_FALSE(form->session().UserInfo.Logged);
    // The rejected password stays in the field and is fully selected, so the next typing replaces
    // it.
    EXPECT_EQ(form->LabeledEditHeslo->selectedText(), QStringLiteral("spatne"));
    EXPECT_TRUE(form->PanelLogin->isVisible());
    EXPECT_FALSE(form->InfoPanel);
    form->CommandList()->UpdateAll();
    EXPECT_FALSE(form->Command(QStringLiteral("Transfer"))->isEnabled());
    EXPECT_FALSE(form->Command(QStringLiteral("Logout"))->isEnabled());
    EXPECT_TRUE(form->Command(QStringLiteral("ActionUserSel"))->isEnabled());

    boxes.messages.clear();
    login(QStringLiteral("jan"), QStringLiteral("tajne"));
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(form->session().UserInfo.Logged);
    EXPECT_EQ(form->session().UserInfo.LU_JMENO, QStringLiteral("Jan Novák"));
    EXPECT_EQ(form->session().UserInfo.RU_ID, 1);
    // These values come from the account row that startReady prepares for jan.
    EXPECT_DOUBLE_EQ(form->session().UserInfo.PROCENTO, 5);
    EXPECT_EQ(form->session().UserInfo.MIN_EXPIR, 60);
    EXPECT_TRUE(form->session().UserInfo.NEEVIDOVAT);
    // Status panel 2 shows the user's name, followed by the shop name in brackets.
    EXPECT_EQ(form->StatusPanelText(2), QStringLiteral("Jan Novák [Obchod U Lípy]"));
    EXPECT_FALSE(form->PanelLogin->isVisible());
    EXPECT_TRUE(form->InfoPanel) << "the update dates panel opens at login";
    EXPECT_EQ(form->session().FirstAktState, FirstRunState(0));
    EXPECT_TRUE(form->session().Akce.Kinds().isEmpty());
    form->CommandList()->UpdateAll();
    // Once logged in, every command with the Main, First or Logout rule is open. Commands with
    // other rules are not checked here.
    for (TCommand *c : form->CommandList()->Commands()) {
        if (c->Rule() == CommandRule::Main || c->Rule() == CommandRule::First ||
            c->Rule() == CommandRule::Logout) {
            EXPECT_TRUE(c->isEnabled()) << c->Name().toStdString();
        }
    }
    // The update dates panel exists after login, yet closing a window stays disabled.
    EXPECT_FALSE(form->Command(QStringLiteral("WindowClose1"))->isEnabled())
        << "the passive update dates panel is no window to close";

    // The user name is remembered for the next start.
    EXPECT_EQ(UserSettings()->value(QStringLiteral("PanelLogin/LabeledEditUser")).toString(),
              QStringLiteral("jan"));
    // Every stored key is searched for "Heslo", ignoring case, and none may contain it.
    EXPECT_TRUE(UserSettings()->allKeys().filter(QStringLiteral("Heslo"), Qt::CaseInsensitive).isEmpty())
        << "the password is never stored";

    // Transfer opens the update window, so logout has a child window to close.
    form->ExecuteCommand(QStringLiteral("Transfer"));
    ASSERT_TRUE(form->AktWindow);
    form->ExecuteCommand(QStringLiteral("Logout"));
    EXPECT_FALSE(form->session().UserInfo.Logged);
    EXPECT_EQ(form->session().FirstAktState, FirstRunState(0));
    EXPECT_TRUE(form->LabeledEditHeslo->text().isEmpty());
    EXPECT_TRUE(form->PanelLogin->isVisible());
    EXPECT_FALSE(form->InfoPanel);
    // AktWindow only becomes empty once the deferred deletions are delivered, so they are flushed
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->AktWindow) << "logout closes the child windows";
    EXPECT_EQ(form->session().UserInfo.RU_ID, 1) << "the account id stays";
    form->CommandList()->UpdateAll();
    // After logout, every command except those with the Always rule is closed.
    for (TCommand *c : form->CommandList()->Commands()) {
        if (c->Rule() != CommandRule::Always) {
            EXPECT_FALSE(c->isEnabled()) << c->Name().toStdString();
        }
    }
}

// The first start() builds the schema. The SQL then adds local user eva, linked to remote account
// 1, and makes a second remote account, already marked as updated, the default. So the second
// start is not a first run, but eva's account 1 has never been updated. Logging in then gives
// state 2, a message, and one queued user update.
TEST_P(Session, AccountNeverUpdatedMakesTheUserUpdateMandatory)
{
    createDb(programDb());
    start();
    sql({QStringLiteral("insert into user_local (id, login, heslo, remote_user_id, jmeno) values "
                        "(gen_id(gen_user_local_id, 1), 'eva', 'heslo1', 1, 'Eva')")});
    // A second account that has fetched its data: the start is not a first run.
    sql({QStringLiteral("update user_remote set vychozi=0 where id=1"),
         QStringLiteral("insert into user_remote (id, login, heslo, first_akt, vychozi) values "
                        "(gen_id(gen_user_remote_id, 1), 'druhy', 'x', 1, 1)")});
    // The second start reads the accounts again, now with the updated account as the default.
    start();
    ASSERT_EQ(form->session().FirstAktState, FirstRunState(0));
    form->show();
    login(QStringLiteral("eva"), QStringLiteral("heslo1"));
    ASSERT_TRUE(form->session().UserInfo.Logged);
    EXPECT_EQ(form->session().UserInfo.RU_ID, 1);
    EXPECT_EQ(form->session().FirstAktState, FirstRunState(2));
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Vzdálený uživatel ješte nebyl aktualizován.\rJe potřeba "
                                         "provést povinnou aktualizaci uživatele.")});
    EXPECT_EQ(queuedTexts(), QStringList{QStringLiteral("Akt. uživatele")});
    ASSERT_TRUE(form->AktWindow);
    auto *akt = form->AktForm();
    ASSERT_NE(akt, nullptr);
    ASSERT_EQ(akt->ListViewAkce->topLevelItemCount(), 1);
    EXPECT_EQ(akt->ListViewAkce->topLevelItem(0)->text(0), QStringLiteral("Akt. uživatele"));

    // In state 2, the base and goods commands are closed, while transfer, accounts and logout stay
    // open.
    form->CommandList()->UpdateAll();
    EXPECT_FALSE(form->Command(QStringLiteral("ActionBase"))->isEnabled());
    EXPECT_FALSE(form->Command(QStringLiteral("OpenZbozi"))->isEnabled());
    EXPECT_TRUE(form->Command(QStringLiteral("Transfer"))->isEnabled());
    EXPECT_TRUE(form->Command(QStringLiteral("Users"))->isEnabled());
    EXPECT_TRUE(form->Command(QStringLiteral("Logout"))->isEnabled());

    // State 4 (the first-run update has finished): nobody logged in, but the
    // first-run commands and the logout stay open.
    form->ExecuteCommand(QStringLiteral("Logout"));
    form->session().FirstAktState = FirstRunState::LogInAgain;
    form->CommandList()->UpdateAll();
    EXPECT_TRUE(form->Command(QStringLiteral("Transfer"))->isEnabled());
    EXPECT_TRUE(form->Command(QStringLiteral("Logout"))->isEnabled());
    EXPECT_FALSE(form->Command(QStringLiteral("ActionA"))->isEnabled());
    // A logout in state 4 returns to state 0 and shows the login panel. The queued user update is
    // still there.
    form->ExecuteCommand(QStringLiteral("Logout"));
    EXPECT_EQ(form->session().FirstAktState, FirstRunState(0));
    EXPECT_TRUE(form->PanelLogin->isVisible());
    EXPECT_EQ(queuedTexts(), QStringList{QStringLiteral("Akt. uživatele")}) << "logout keeps the queue";
}

TEST_P(Session, DatabaseErrorDuringLoginKeepsTheState)
{
    startReady();
    // Dropping the LOGIN procedure makes the login fail with a database error. Expected: one error
    // box, no login, state 0 kept, and the login panel still shown.
    sql({QStringLiteral("drop procedure LOGIN")});
    form->show();
    login(QStringLiteral("jan"), QStringLiteral("tajne"));
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_EQ(boxes.messages[0].kind, MessageKind::Error);
    EXPECT_FALSE(boxes.messages[0].text.isEmpty());
    EXPECT_FALSE(form->session().UserInfo.Logged);
    EXPECT_EQ(form->session().FirstAktState, FirstRunState(0));
    EXPECT_TRUE(form->PanelLogin->isVisible());
}

TEST_P(Session, RememberedUserNameAndTheUserList)
{
    startReady();
    UserSettings()->setValue(QStringLiteral("PanelLogin/LabeledEditUser"), QStringLiteral("jan"));
    // The second start() reads the value written just before it.
    start();
    EXPECT_EQ(form->LabeledEditUser->text(), QStringLiteral("jan")) << "restored at the next start";

    // "Výběr uživatele": the lookup lists every local user; OK puts the login in.
    QString caption;
    int rows = -1;
    // The command below opens a modal dialog and returns only when it ends. This zero timer
    // therefore fires inside the dialog's own event loop. It records the caption and the row count
    // before any typing, then filters and accepts.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        caption = dlg->windowTitle();
        auto *search = dlg->findChild<QLineEdit *>();
        ASSERT_NE(search, nullptr);
        if (auto *view = dlg->findChild<QAbstractItemView *>())
            rows = view->model()->rowCount();
        search->setText(QStringLiteral("ad"));
        // setText does not emit textEdited, so the signal is emitted by hand to start the search
        // that typing would start.
        emit search->textEdited(QStringLiteral("ad"));
        dlg->accept();
    });
    form->ExecuteCommand(QStringLiteral("ActionUserSel"));
    EXPECT_EQ(caption, QStringLiteral("Vyberte uživatele"));
    // Two rows before filtering mean two local users. Filtering by "ad" leaves admin, and OK puts
    // that login into the user field.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(form->LabeledEditUser->text(), QStringLiteral("admin"));
}

SHELL_BOTH_MODES(Session);

// The queuing commands.
class Queuing : public ShellDb
{
protected:
    // Each Queuing test starts with jan logged in on a ready database with the window shown.
    void SetUp() override
    {
        ShellDb::SetUp();
        // The base SetUp can skip the test or fail an ASSERT, which only returns from it, so both
        // cases are checked before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        startReady();
        form->show();
        login(QStringLiteral("jan"), QStringLiteral("tajne"));
        ASSERT_TRUE(form->session().UserInfo.Logged);
    }
};

// One command queues seven requests in a fixed order of kinds. params(i) reads the parameters of
// the i-th queued request. Topics that were never updated send the literal null. The request at
// index 1 has no parameters at all.
TEST_P(Queuing, UpdateAllQueuesSevenRequestsInOrder)
{
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("ActionAktAll")));
    EXPECT_EQ(form->session().Akce.Kinds(), (QList<int>{10, 16, 17, 30, 7, 20, 24}));
    EXPECT_EQ(queuedTexts(), (QStringList{QStringLiteral("Akt. sortimentu"), QStringLiteral("Akt. rabatů"),
                                          QStringLiteral("Akt. obj. položek"), QStringLiteral("Akt. faktur"),
                                          QStringLiteral("Akt. ceníku"), QStringLiteral("Akt. statistik"),
                                          QStringLiteral("Akt. uživatele")}));
    // Never-updated topics send null.
    EXPECT_EQ(params(0), (QStringList{QStringLiteral("datum=null"), QStringLiteral("datum_kat=null")}));
    EXPECT_EQ(params(3), QStringList{QStringLiteral("datum=null")});
    EXPECT_EQ(params(5), QStringList{QStringLiteral("datum=null")});
    EXPECT_TRUE(params(1).isEmpty());
    // The update window lists them.
    auto *akt = form->AktForm();
    ASSERT_NE(akt, nullptr);
    EXPECT_EQ(akt->ListViewAkce->topLevelItemCount(), 7);
    // Two sub-windows: the dates panel opened at login and a single update window for all seven
    // requests.
    EXPECT_EQ(form->MdiArea()->subWindowList().size(), 2) << "one update window besides the dates panel";
}

TEST_P(Queuing, OfflineUpdateOpensItsDialogModallyWithTheCurrentDate)
{
    // Gives topic 1 of account 1 a remote date, so the dialog has a current date to show.
    sql({QStringLiteral(
        "update aktualizace set datum_remote='12.03.2009 14:05:00' where id_cis_akt=1 and id_ur=1")});
    QString caption, current;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        // The lambda does nothing unless the active modal widget is the offline dialog, so a
        // missing dialog shows up as failed expectations. Clicking ButtonBack ends the dialog, and
        // the command returns.
        auto *dlg = qobject_cast<TDOffAkt *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        caption = dlg->windowTitle();
        modal = dlg->isModal();
        current = dlg->LabelCurrentDate->text();
        dlg->ButtonBack->click();
    });
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("ActionOffAkt")));
    EXPECT_EQ(caption, QStringLiteral("Offline aktualizace"));
    EXPECT_TRUE(modal);
    // The label shows the stored timestamp as written, seconds included.
    EXPECT_EQ(current, QStringLiteral("12.03.2009 14:05:00"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

// Port 9 on the loopback address does not answer. A second command brings back the same window
// without adding any, and logout removes it once the deferred deletions are delivered.
TEST_P(Queuing, OnlineServicesOpenOnceAndCloseAtLogout)
{
    // A portal address nobody answers at: navigation errors stay inside the browser.
    sql({QStringLiteral("update user_remote set login='jan', heslo='x&y', online_url='http://127.0.0.1:9/' "
                        "where id=1")});
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("ActionRunOnlineServices")));
    auto *w = FindMDIForm<TFOnlineServices>(form->MdiArea());
    ASSERT_NE(w, nullptr) << boxes.texts().join(u'|').toStdString();
    const int windows = form->MdiArea()->subWindowList().size();
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("ActionRunOnlineServices")));
    EXPECT_EQ(FindMDIForm<TFOnlineServices>(form->MdiArea()), w);
    EXPECT_EQ(form->MdiArea()->subWindowList().size(), windows);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();

    form->ExecuteCommand(QStringLiteral("Logout"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->session().UserInfo.Logged);
    EXPECT_EQ(FindMDIForm<TFOnlineServices>(form->MdiArea()), nullptr);
}

TEST_P(Queuing, SortimentOpensTheGoodsListOnceAndTheUpdatesReloadIt)
{
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("OpenZbozi")));
    // The window is found by its class and its caption, and ZboziWindow must point at that same
    // window.
    auto *goods = FindMDIForm<TFZbozi>(form->MdiArea(), QStringLiteral("Zboží"));
    ASSERT_NE(goods, nullptr) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(form->ZboziWindow.data(), goods);
    EXPECT_TRUE(goods->IBQ_zbozi->isOpen());
    const int windows = form->MdiArea()->subWindowList().size();
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("OpenZbozi")));
    EXPECT_EQ(form->MdiArea()->subWindowList().size(), windows) << "a second command shows the same window";

    // A goods row that an update brings shows after the reload.
    const int before = goods->IBQ_zbozi->rowCount();
    // The kind row and the maker row come first, because the goods row refers to code 901 in both.
    sql({QStringLiteral("insert into cis_druh (id) values (901)"),
         QStringLiteral("insert into vyrobce (kod_vyr, nazev) values (901, 'Výrobce')"),
         QStringLiteral(
             "insert into zbozi (kod_zbo, nazev, kod_vyr, volno, cena, kod_dph, kod_cen, aktiva, "
             "kod_csk, volne, kod_dph_actual, druh_id) values (901, 'Nová položka', 901, 1, 10, 21, "
             "'A', 1, '01', 1, 21, 901)")});
    // Reloading the open catalogue windows picks up the new row: one more row than before.
    form->RefreshCatalogueWindows();
    EXPECT_EQ(goods->IBQ_zbozi->rowCount(), before + 1);

    // The defined filter's status text reaches the status bar.
    emit goods->StatusText(QStringLiteral("Filtr aktivní"));
    EXPECT_EQ(form->StatusPanelText(1), QStringLiteral("Filtr aktivní"));

    // Closing the sub-window clears ZboziWindow once the deferred deletions run.
    goods->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form->ZboziWindow.isNull());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

TEST_P(Queuing, ExportWithoutFavouritesOnlySaysSo)
{
    bool asked = false;
    // The chooser only records that it was called and returns an empty name. It is reset before
    // the checks, so later tests get the default chooser again.
    SetFavouritesFileChooser([&asked](QWidget *, bool, const QString &) {
        asked = true;
        return QString();
    });
    boxes.messages.clear();
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("ActionExpFavorites")));
    SetFavouritesFileChooser({});
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Přihlášený uživatel nemá žádné oblíbené položky.")});
    EXPECT_FALSE(asked) << "no file dialog";
}

TEST_P(Queuing, BaseTwiceQueuesOnceAndDatesAreQuoted)
{
    sql({QStringLiteral(
             "update aktualizace set datum_remote='12.03.2009 14:05:00' where id_cis_akt=1 and id_ur=1"),
         QStringLiteral(
             "update aktualizace set datum_remote='01.02.2009 00:00:00' where id_cis_akt=7 and id_ur=1")});
    // The bookkeeping rows may not exist yet, in which case the updates above changed nothing.
    // Calling GetLastUpdateDate with true creates them, and the dates are then written again.
    if (queryInt(QStringLiteral("select count(*) from aktualizace where id_ur=1 and id_cis_akt in (1,7)")) <
        2) {
        // The bookkeeping rows are made on first use: ask once, then date them.
        form->GetLastUpdateDate(UpdateTopic::Catalogue, true);
        form->GetLastUpdateDate(UpdateTopic::Categories, true);
        sql({QStringLiteral(
                 "update aktualizace set datum_remote='12.03.2009 14:05:00' where id_cis_akt=1 and "
                 "id_ur=1"),
             QStringLiteral(
                 "update aktualizace set datum_remote='01.02.2009 00:00:00' where id_cis_akt=7 and "
                 "id_ur=1")});
    }
    // Running the command twice queues a single request of kind 10.
    form->ExecuteCommand(QStringLiteral("ActionBase"));
    form->ExecuteCommand(QStringLiteral("ActionBase"));
    EXPECT_EQ(form->session().Akce.Kinds(), QList<int>{10});
    // The catalogue date '12.03.2009 14:05:00' goes out whole and quoted. The topic 7 date
    // '01.02.2009 00:00:00' goes out as '01.02.2009', without its time.
    EXPECT_EQ(params(0), (QStringList{QStringLiteral("datum='12.03.2009 14:05:00'"),
                                      QStringLiteral("datum_kat='01.02.2009'")}));
    EXPECT_EQ(form->GetLastUpdateDate(UpdateTopic::Catalogue, false), QStringLiteral("12.03.2009 14:05:00"));
    // A topic never updated reports the literal null, as in the update-all request above.
    EXPECT_EQ(form->GetLastUpdateDate(UpdateTopic::Statistics, true), QStringLiteral("null"));

    form->ExecuteCommand(QStringLiteral("ActionAktPrg"));
    // The program version request is appended behind the base request at index 1. Its only
    // parameter is the program's version number.
    EXPECT_EQ(form->session().Akce.Items(1)->Message()->GetTEXT(), QStringLiteral("Akt. verze programu"));
    EXPECT_EQ(params(1), QStringList{QStringLiteral("version=%1").arg(ProgramVersionNumber())});
}

TEST_P(Queuing, SendAllOrdersQueuesSendAndConfirmPerOrder)
{
    // Without orders, the command shows a message and queues nothing.
    form->ExecuteCommand(QStringLiteral("ActionSendAllObj"));
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Nemáte žádné neodeslané objednávky."));
    EXPECT_EQ(form->session().Akce.Count(), 0);

    // Order 6 belongs to another account: the session logs in as the current
    // one, so it must not be sent.
    sql({QStringLiteral("insert into user_remote (id, login, heslo) values (2, 'pobocka', 'x')"),
         QStringLiteral("insert into objednavka (id, user_remote_id, dokonceno) values (5, 1, 0)"),
         QStringLiteral("insert into objednavka (id, user_remote_id, dokonceno) values (6, 2, 0)"),
         QStringLiteral("insert into objednavka (id, user_remote_id, dokonceno) values (8, 1, 0)"),
         QStringLiteral("insert into objednavka (id, user_remote_id, dokonceno) values (9, 1, 1)")});
    form->ExecuteCommand(QStringLiteral("ActionSendAllObj"));
    // Orders 5 and 8 belong to account 1 and are unfinished. Order 6 belongs to account 2, and
    // order 9 has dokonceno 1. So each of the two sent orders gives a send request and a
    // confirmation request, in id order. Index 3 is order 8's confirmation.
    EXPECT_EQ(form->session().Akce.Kinds(), (QList<int>{50, 51, 50, 51}));
    EXPECT_EQ(
        queuedTexts(),
        (QStringList{QStringLiteral("Odeslání objednávky č.5"), QStringLiteral("Potvrzení objednávky č.5"),
                     QStringLiteral("Odeslání objednávky č.8"), QStringLiteral("Potvrzení objednávky č.8")}));
    EXPECT_EQ(params(3), QStringList{QStringLiteral("obj_id=8")});
    EXPECT_TRUE(form->AktWindow);

    // With the order editor open the command only says so.
    QWidget editor;
    // Any non-null ObjZboziWindow counts as an open order editor. The command then only warns and
    // queues nothing. The field is cleared again before the local widget goes out of scope.
    form->ObjZboziWindow = &editor;
    boxes.messages.clear();
    form->session().Akce.Clear();
    form->ExecuteCommand(QStringLiteral("ActionSendAllObj"));
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Je potřeba uzavřít okno s rozpracovanou objednávkou!")});
    EXPECT_EQ(form->session().Akce.Count(), 0);
    form->ObjZboziWindow = nullptr;
}

// Order 21 is unfinished and has el_n set. close() is refused with a single warning, and the order
// overview opens on that order. Once the order is finished, the usual question decides: No keeps
// the window, Yes closes it and the connection.
TEST_P(Queuing, CloseQueryRefusesWhileAnOrderIsAtTheSupplier)
{
    sql({QStringLiteral("insert into objednavka (id, user_remote_id, dokonceno, el_n) values "
                        "(21, 1, 0, 7001)")});
    boxes.messages.clear();
    EXPECT_FALSE(form->close());
    ASSERT_GE(boxes.messages.size(), 1);
    EXPECT_EQ(boxes.messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(boxes.messages[0].text,
              QStringLiteral("Existuje objednávka, která je ve fázi rozpracovanosti u "
                             "dodavatele.\rJe potřeba ji dokončit."));
    // Exactly one box: no exit question follows the warning.
    EXPECT_EQ(boxes.messages.size(), 1);
    auto *overview = FindMDIForm<TFObjPrehled>(form->MdiArea());
    ASSERT_TRUE(overview) << "the order overview is opened";
    EXPECT_TRUE(overview->IBQ_obj->locate(QStringLiteral("ID"), 21));
    overview->parentWidget()->close();
    EXPECT_TRUE(form->IsConnected());

    // Finished at the supplier: the usual question decides.
    sql({QStringLiteral("update objednavka set dokonceno=1 where id=21")});
    boxes.messages.clear();
    boxes.yesNo = {false};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Přejete si ukončit aplikaci?")});
    boxes.yesNo = {true};
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->IsConnected()) << "closing closes the connection";
}

// An order at the supplier and an open update window would normally block or complicate closing.
// Shutdown still raises no box, hides the window, disconnects, and closes every sub-window.
TEST_P(Queuing, ShutdownClosesWithoutTheQuery)
{
    sql({QStringLiteral(
        "insert into objednavka (id, user_remote_id, dokonceno, el_n) values (22, 1, 0, 7002)")});
    form->ExecuteCommand(QStringLiteral("Transfer"));
    boxes.messages.clear();
    form->Shutdown();
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->IsConnected());
    EXPECT_TRUE(form->MdiArea()->subWindowList().isEmpty());
}

TEST_P(Queuing, ShutdownEndsAModalDialogThatIsOpen)
{
    // A termination signal while a message or dialog waits for an answer:
    // the dialog closes with the program instead of keeping it alive.
    QDialog dialog(form.get());
    dialog.setModal(true);
    // The zero timer fires inside dialog.exec(), so Shutdown runs while the modal dialog waits. It
    // must end the dialog as Rejected.
    QTimer::singleShot(0, form.get(), [this] { form->Shutdown(); });
    // If Shutdown leaves the dialog open, exec returns 42 after ten seconds, and the test fails
    // instead of hanging.
    QTimer::singleShot(10000, &dialog, [&dialog] { dialog.done(42); }); // only when the test fails
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(form->IsShuttingDown());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->IsConnected());
}

TEST_P(Queuing, NewOrderAndTheWindowsStillToCome)
{
    boxes.messages.clear();
    // With no unfinished order, the editor opens without any question, and ObjZboziWindow tracks
    // it until its sub-window is deleted.
    form->ExecuteCommand(QStringLiteral("OpenObjZbo"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << "no unfinished order: the editor opens at once";
    ASSERT_NE(form->ObjZboziWindow.data(), nullptr);
    EXPECT_EQ(form->ObjZboziWindow.data(), FindMDIForm<TFObjZbozi>(form->MdiArea()));
    MdiSubWindowOf(form->ObjZboziWindow.data())->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->ObjZboziWindow.data(), nullptr);

    // Order 31 is unfinished, so each later command asks the same question first. Yes opens the
    // order list and no editor. No opens the editor on a new order.
    sql({QStringLiteral("insert into objednavka (id, user_remote_id, dokonceno) values (31, 1, 0)")});
    const QString question = QStringLiteral("Existuje rozpracovaná objednávka.\rChcete si vybrat ze seznamu "
                                            "objednávek[ANO] nebo pokračovat v nové[NE]?");
    boxes.messages.clear();
    boxes.yesNo = {true};
    form->ExecuteCommand(QStringLiteral("OpenObjZbo"));
    EXPECT_EQ(boxes.texts(), QStringList{question});
    EXPECT_NE(FindMDIForm<TFObjPrehled>(form->MdiArea()), nullptr) << "Yes: the list of orders";
    EXPECT_EQ(form->ObjZboziWindow.data(), nullptr);
    boxes.messages.clear();
    boxes.yesNo = {false};
    form->ExecuteCommand(QStringLiteral("OpenObjZbo"));
    EXPECT_EQ(boxes.texts(), QStringList{question});
    EXPECT_NE(form->ObjZboziWindow.data(), nullptr) << "No: a new order in the editor";
}

TEST_P(Queuing, TheOverviewsOpenOnceEachAndTheInvoicesFilterSaysSoInTheStatusBar)
{
    boxes.messages.clear();
    // decltype(sample) is the pointer type of the argument, so the null pointer passed in only
    // chooses the class to count. Each matching sub-window adds 1 through the bool-to-int
    // conversion.
    const auto count = [this](auto *sample) {
        int n = 0;
        for (QMdiSubWindow *sub : form->MdiArea()->subWindowList())
            n += dynamic_cast<decltype(sample)>(sub->widget()) != nullptr;
        return n;
    };
    // The second round runs the same three commands again. Each overview must still exist exactly
    // once, so a repeated command reuses its window.
    for (int round = 0; round < 2; ++round) {
        for (const char *command : {"OpenFaktury", "OpenStats", "OpenEvidPol"})
            EXPECT_TRUE(form->ExecuteCommand(QString::fromLatin1(command))) << command;
        EXPECT_EQ(count(static_cast<TFFakt *>(nullptr)), 1);
        EXPECT_EQ(count(static_cast<TFStats *>(nullptr)), 1);
        EXPECT_EQ(count(static_cast<TFEvidPol *>(nullptr)), 1);
    }
    EXPECT_TRUE(boxes.messages.isEmpty()) << qPrintable(boxes.texts().join(QLatin1Char('\n')));
    auto *invoices = FindMDIForm<TFFakt>(form->MdiArea());
    ASSERT_NE(invoices, nullptr);
    // Triggering the filter action once puts the filter text into status panel 1, and triggering
    // it again empties the panel.
    invoices->Filtr->trigger();
    EXPECT_EQ(form->StatusPanelText(1), QStringLiteral("Filtr aktivní"));
    invoices->Filtr->trigger();
    EXPECT_EQ(form->StatusPanelText(1), QString());
}

SHELL_BOTH_MODES(Queuing);

} // namespace
