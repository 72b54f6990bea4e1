// The command model: enabling rules, captions and hints, menus and tool bars.
#include "core/identity.h"
#include "shell/commands.h"
#include "shell/mainform.h"
#include "tests/shell/programfolder.h"
#include "tests/support/testsupport.h"
#include "tests/widgets/guitest.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

namespace
{

// Each row gives a login flag and a firstAktState value, followed by the expected results of the
// Main, First and Logout rules. For example, state 4 with nobody logged in enables First and
// Logout but not Main.
TEST(CommandRules, EnablingTableInEachState)
{
    // main, first and logout hold what RuleEnables should return for the Main, First and Logout
    // rules in this row's state.
    struct Row {
        bool logged;
        int state;
        bool main, first, logout;
    };
    const Row rows[] = {
        {false, 0, false, false, false}, // nobody logged in
        {true, 0, true, true, true},     // logged in, account up to date
        {false, 1, false, true, false},  // first run
        {true, 2, false, true, true},    // logged in, user data update mandatory
        {false, 4, false, true, true},   // first-run update done, log in again
    };
    // A fresh CommandState is built for every row, so the hasChildWindow flag set at the end of
    // one pass never carries into the next row.
    for (const Row &r : rows) {
        CommandState s;
        s.logged = r.logged;
        s.firstAktState = r.state;
        // Tags every failure below with the row's login flag and state, because the loop would
        // otherwise report the same line for every row.
        SCOPED_TRACE(testing::Message() << "logged " << r.logged << " state " << r.state);
        EXPECT_EQ(RuleEnables(CommandRule::Main, s), r.main);
        EXPECT_EQ(RuleEnables(CommandRule::First, s), r.first);
        EXPECT_EQ(RuleEnables(CommandRule::Logout, s), r.logout);
        // Always and Disabled ignore both the login flag and firstAktState, so every row checks
        // them the same way.
        EXPECT_TRUE(RuleEnables(CommandRule::Always, s));
        EXPECT_FALSE(RuleEnables(CommandRule::Disabled, s));
        // ChildWindow depends only on hasChildWindow: it is false here in every row and turns true
        // once the flag is set, whatever the login state.
        EXPECT_FALSE(RuleEnables(CommandRule::ChildWindow, s));
        s.hasChildWindow = true;
        EXPECT_TRUE(RuleEnables(CommandRule::ChildWindow, s));
    }
}

// Every command in the list must follow Main unless its name appears in one of the lists below. A
// new command that needs another rule has to be added here too.
TEST(CommandRules, WhichCommandFollowsWhichRule)
{
    TCommandList list;
    const QStringList first = {QStringLiteral("ActionAUI"), QStringLiteral("Transfer"),
                               QStringLiteral("Users")};
    const QStringList always = {QStringLiteral("ActionUserSel"), QStringLiteral("actExit"),
                                QStringLiteral("HelpAbout")};
    const QStringList window = {QStringLiteral("WindowClose1"), QStringLiteral("WindowCascade1"),
                                QStringLiteral("WindowTileHorizontal1"),
                                QStringLiteral("WindowTileVertical1")};
    // Walks all commands of a fresh list, so no command escapes the check.
    for (TCommand *c : list.Commands()) {
        CommandRule expected = CommandRule::Main;
        if (first.contains(c->Name()))
            expected = CommandRule::First;
        else if (always.contains(c->Name()))
            expected = CommandRule::Always;
        else if (window.contains(c->Name()))
            expected = CommandRule::ChildWindow;
        else if (c->Name() == QLatin1String("Logout"))
            expected = CommandRule::Logout;
        else if (c->Name() == QLatin1String("HelpContents1"))
            expected = CommandRule::Disabled;
        EXPECT_EQ(c->Rule(), expected) << c->Name().toStdString();
    }
}

// Execute must evaluate the rule against the state provider rather than trust the action's current
// enabled flag.
TEST(CommandRules, ExecuteFromCodeReevaluatesTheRule)
{
    TCommandList list;
    CommandState state;
    // The lambda captures state by reference, so changing state later changes what the list sees
    // without setting a new provider.
    list.SetStateProvider([&state] { return state; });
    int ran = 0;
    QObject::connect(list.Command(QStringLiteral("ActionBase")), &QAction::triggered, [&ran] { ++ran; });
    // Turned on by hand so the flag disagrees with the rule: Main needs a logged-in user and
    // state.logged is still false.
    list.Command(QStringLiteral("ActionBase"))->setEnabled(true); // stale: nobody is logged in
    // Execute refuses, does not emit triggered (ran stays 0) and also corrects the flag to
    // disabled.
    EXPECT_FALSE(list.Execute(QStringLiteral("ActionBase")));
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(list.Command(QStringLiteral("ActionBase"))->isEnabled());
    // With the login flag set, the Main rule now passes, so the same call runs the command once.
    state.logged = true;
    EXPECT_TRUE(list.Execute(QStringLiteral("ActionBase")));
    EXPECT_EQ(ran, 1);
}

// After UpdateWhenIdle, a change in state reaches the actions without any explicit update call.
TEST(CommandRules, EvaluatedWhenTheApplicationIsIdle)
{
    TCommandList list;
    CommandState state;
    list.SetStateProvider([&state] { return state; });
    list.UpdateWhenIdle();
    // Gives the actions their first evaluation: with state zero and nobody logged in, Transfer
    // (rule First) starts disabled.
    list.UpdateAll();
    EXPECT_FALSE(list.Command(QStringLiteral("Transfer"))->isEnabled());
    // Only the idle update can pick up this change, since nothing calls UpdateAll after it.
    state.firstAktState = 1;
    QEventLoop loop;
    // The timer keeps the local loop running for 50 ms. The loop becomes idle before the timer
    // quits it, which lets the idle update run.
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec(); // waits for the timer: the loop goes idle before it fires
    EXPECT_TRUE(list.Command(QStringLiteral("Transfer"))->isEnabled());
    // ActionBase follows Main, which stays off with firstAktState 1 and nobody logged in, as in
    // the table of the first test.
    EXPECT_FALSE(list.Command(QStringLiteral("ActionBase"))->isEnabled());
}

// Checks the caption, tool tip and status tip of a sample of commands against fixed texts.
TEST(CommandTexts, CaptionsAndHints)
{
    TCommandList list;
    struct Row {
        const char *name, *caption, *tip, *status;
    };
    // An empty field expects an empty text: actExit has no status tip and ActionUserSel has no
    // caption.
    const Row rows[] = {
        {"ActionA", "Základní", "Základní aktualizace",
         "Zákl. akt. (sortiment+číselníky)+Rabaty+Evid. položky+Faktury"},
        {"ActionBase", "Sortiment", "Základní aktualizace", "Základní aktualizace (sortiment+číselníky)"},
        {"ActionCenikAkt", "Nákupní ceny", "Aktualizace nákupních cen",
         "Aktualizace sortimentu + Vaše nákupní ceny"},
        {"ActionRabaty", "Rabaty", "Aktualizace aktuálních rabatů", "Aktualizace aktuálních rabatů"},
        {"ActionAktAll", "Vše", "Aktualizovat vše", "Aktualizovat vše"},
        {"Transfer", "Komunikace", "Komunikace", "Přenos dat mezi klientem a servrem z fronty událostí"},
        {"OpenZbozi", "Sortiment", "Přehled sortimentu", "Otevření seznamu zboží"},
        {"ActionSendAllObj", "Odeslání všech objednávek", "Odeslání všech objednávek",
         "Odeslání všech objednávek od všech uživatelů"},
        {"WindowClose1", "&Zavřít", "Zavřít aktivní okno", "Zavřít aktivní okno"},
        {"WindowTileHorizontal1", "Dlaždice &horizontálně", "Dlaždice horizontálně", "Dlaždice horizontálně"},
        {"actExit", "E&xit", "Exit", ""},
        {"ActionUserSel", "", "Výběr uživatele", "Výběr uživatele"},
    };
    for (const Row &r : rows) {
        const TCommand *c = list.Command(QString::fromLatin1(r.name));
        ASSERT_NE(c, nullptr) << r.name;
        // The expected texts contain Czech letters, so they are read as UTF-8, while the names are
        // plain Latin-1.
        EXPECT_EQ(c->text(), QString::fromUtf8(r.caption)) << r.name;
        EXPECT_EQ(c->toolTip(), QString::fromUtf8(r.tip)) << r.name;
        EXPECT_EQ(c->statusTip(), QString::fromUtf8(r.status)) << r.name;
    }
    // Hint is the tool tip and the status tip joined by '|'.
    EXPECT_EQ(
        list.Command(QStringLiteral("ActionA"))->Hint(),
        QStringLiteral("Základní aktualizace|Zákl. akt. (sortiment+číselníky)+Rabaty+Evid. položky+Faktury"));
}

// The frame without a database: the menus and the tool bars are all there.
class MainFrame : public ::testing::Test
{
protected:
    // Each test gets its own scratch folder with a bin subfolder, which is handed to
    // ProgramFolder.
    void SetUp() override
    {
        const QString root = testsupport::ScratchFile(QStringLiteral("frame"));
        QDir().mkpath(root + QStringLiteral("/bin"));
        // Held in an optional so that TearDown can destroy it when each test ends.
        folder.emplace(root);
    }
    void TearDown() override { folder.reset(); }
    // Turns a list of actions into their texts, with "-" for each separator, so a whole menu or
    // tool bar can be compared as one list.
    static QStringList entries(const QList<QAction *> &actions)
    {
        QStringList out;
        for (QAction *a : actions)
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    // Matches the title exactly, including the '&' mnemonic, and returns nullptr when no menu bar
    // entry has that text.
    static QMenu *menu(QMainWindow &w, const QString &title)
    {
        for (QAction *a : w.menuBar()->actions())
            if (a->text() == title)
                return a->menu();
        return nullptr;
    }
    static QMenu *submenu(QMenu *parent, const QString &title)
    {
        for (QAction *a : parent->actions())
            if (a->text() == title)
                return a->menu();
        return nullptr;
    }
    std::optional<shelltest::ProgramFolder> folder;
    // Collects the message boxes shown during a test so their texts can be compared through
    // texts().
    guitest::RecordingMessages boxes;
};

TEST_F(MainFrame, NoDatabaseNoMainWindow)
{
    // Built with no arguments: without a database file, the form reports the missing file, is not
    // connected, and shows only the product title.
    TMainForm form({});
    EXPECT_FALSE(form.IsConnected());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Database file does not exist.")});
    EXPECT_EQ(form.windowTitle(), GetProductTitle());
}

TEST_F(MainFrame, MenusAndToolBars)
{
    TMainForm form({});
    QStringList titles;
    // Collects the menu bar entries in order, mnemonics included.
    for (QAction *a : form.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&Program"), QStringLiteral("O&bjednávka"),
                                   QStringLiteral("&Přehledy"), QStringLiteral("&Aktualizace"),
                                   QStringLiteral("&Okno"), QStringLiteral("&Help")}));
    QMenu *program = menu(form, QStringLiteral("&Program"));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(entries(program->actions()),
              (QStringList{QStringLiteral("Komunikace"), QStringLiteral("Uživatelské účty"),
                           QStringLiteral("-"), QStringLiteral("Servis"), QStringLiteral("-"),
                           QStringLiteral("Odhlášení"), QStringLiteral("E&xit")}));
    EXPECT_EQ(entries(submenu(program, QStringLiteral("Servis"))->actions()),
              (QStringList{QStringLiteral("Offline aktualizace"), QStringLiteral("-"),
                           QStringLiteral("Aktualizace verze programu"), QStringLiteral("-"),
                           QStringLiteral("Export oblíbených položek"),
                           QStringLiteral("Import oblíbených položek")}));
    EXPECT_EQ(entries(menu(form, QStringLiteral("O&bjednávka"))->actions()),
              (QStringList{QStringLiteral("Nová objednávka"), QStringLiteral("Přehled objednávek"),
                           QStringLiteral("-"), QStringLiteral("Odeslání všech objednávek")}));
    EXPECT_EQ(entries(menu(form, QStringLiteral("&Přehledy"))->actions()),
              (QStringList{QStringLiteral("Sortiment"), QStringLiteral("Statistiky prodejů"),
                           QStringLiteral("Faktury"), QStringLiteral("Objednané položky"),
                           QStringLiteral("-"), QStringLiteral("Online služby")}));
    QMenu *update = menu(form, QStringLiteral("&Aktualizace"));
    EXPECT_EQ(entries(update->actions()),
              (QStringList{QStringLiteral("Základní"), QStringLiteral("Nákupní ceny"),
                           QStringLiteral("Statistiky"), QStringLiteral("-"), QStringLiteral("Vše"),
                           QStringLiteral("-"), QStringLiteral("Jednotlivě")}));
    EXPECT_EQ(entries(submenu(update, QStringLiteral("Jednotlivě"))->actions()),
              (QStringList{QStringLiteral("Uživatel"), QStringLiteral("Sortiment"), QStringLiteral("Faktury"),
                           QStringLiteral("Rabaty"), QStringLiteral("Objednané položky")}));
    EXPECT_EQ(entries(menu(form, QStringLiteral("&Okno"))->actions()),
              (QStringList{QStringLiteral("&Kaskáda"), QStringLiteral("Dlaždice &horizontálně"),
                           QStringLiteral("&Dlaždice vertikálně"), QStringLiteral("&Zavřít")}));
    EXPECT_EQ(entries(menu(form, QStringLiteral("&Help"))->actions()),
              (QStringList{QStringLiteral("&Obsah"), QStringLiteral("-"), QStringLiteral("O &aplikaci...")}));

    // The form has exactly two tool bars, looked up by object name.
    const auto bars = form.findChildren<QToolBar *>();
    ASSERT_EQ(bars.size(), 2);
    QToolBar *first = form.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QToolBar *second = form.findChild<QToolBar *>(QStringLiteral("ToolBar2"));
    // These entries are the tool bar's own actions: the texts "Aktualizovat vše" and "&Zavřít
    // aktivní okno" differ from the captions "Vše" and "&Zavřít" of the commands they stand for.
    EXPECT_EQ(entries(first->actions()),
              (QStringList{QStringLiteral("E&xit"), QStringLiteral("-"), QStringLiteral("Komunikace"),
                           QStringLiteral("-"), QStringLiteral("Aktualizovat vše"), QStringLiteral("-"),
                           QStringLiteral("&Zavřít aktivní okno")}));
    EXPECT_EQ(entries(second->actions()),
              (QStringList{QStringLiteral("Nová objednávka"), QStringLiteral("Přehled objednávek"),
                           QStringLiteral("-"), QStringLiteral("Sortiment"), QStringLiteral("Faktury"),
                           QStringLiteral("Statistiky prodejů"), QStringLiteral("Objednané položky"),
                           QStringLiteral("-"), QStringLiteral("Online služby")}));

    // The tool bar's "Aktualizovat vše" follows the command's state.
    TCommand *all = form.Command(QStringLiteral("ActionAktAll"));
    // Index 4 is "Aktualizovat vše" in the list above: Exit 0, separator 1, Komunikace 2,
    // separator 3.
    QAction *button = first->actions().at(4);
    // The button is its own action, yet its enabled state must follow the command whichever way
    // the command changes.
    all->setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    all->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    // The button's tool tip is the command's tool tip, not its caption.
    EXPECT_EQ(button->toolTip(), QStringLiteral("Aktualizovat vše"));
}

TEST_F(MainFrame, StatusBarAndLoginPanel)
{
    TMainForm form({});
    // Plain status text goes to panel 1, as checked below, which leaves panel 0 for hints.
    form.SetStatusText(QStringLiteral("12 položek"));
    // The long hint of the control under the mouse goes to panel 0.
    QStatusTipEvent tip(form.Command(QStringLiteral("Transfer"))->statusTip());
    QCoreApplication::sendEvent(&form, &tip);
    // Panel 0 shows the tip while panel 1 keeps the text set before it.
    EXPECT_EQ(form.StatusPanelText(0),
              QStringLiteral("Přenos dat mezi klientem a servrem z fronty událostí"));
    EXPECT_EQ(form.StatusPanelText(1), QStringLiteral("12 položek"));
    EXPECT_EQ(form.PanelLogin->title(), QStringLiteral(" Přihlášení "));
    // The login panel has a fixed size, and its password field hides what is typed.
    EXPECT_EQ(form.PanelLogin->size(), QSize(262, 120));
    EXPECT_EQ(form.LabeledEditHeslo->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.ButtonLogin->text(), QStringLiteral("    OK"));
    EXPECT_EQ(form.SBUserSel->toolTip(), QStringLiteral("Výběr uživatele"));
}

} // namespace
