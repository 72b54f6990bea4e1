// The user accounts window driven as a user drives it, against a real
// database with the program's schema, embedded and through the server.
#include "accounts/f_users.h"
#include "tests/widgets/guidb.h"
#include "tests/widgets/guitest.h"

#include "fb/statement.h"
#include "models/querymodel.h"
#include "widgets/calcedit.h"
#include "widgets/datagrid.h"
#include "widgets/datasetactions.h"
#include "widgets/mdi.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::DbMode;

namespace
{

// Error text that both the window and the database give when a default account or default local
// user is to be deleted. Several tests compare it exactly, and one checks that the database
// message contains it.
const QString DefaultUserMessage = QStringLiteral("Nelze smazat výchozího uživatele!");

// Parameterised by DbMode, so every test runs against both the embedded and the server database
// (see the instantiation at the end). Each test gets a fresh users.fdb from SetUp.
class UsersTest : public ::testing::TestWithParam<DbMode>
{
protected:
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        db = std::make_unique<guitest::TestDb>(GetParam(), QStringLiteral("users.fdb"));
        // Fixture data: account 1 gets its login and server fields, and a second account "druhy"
        // is added with VIP_IN 100 and VIP_OUT 30. Local user "jana" is attached to "druhy". The
        // default local user "admin" is not inserted here; the tests expect it under account 1.
        db->exec(
            {QStringLiteral("update USER_REMOTE set LOGIN = 'default', HESLO = 'tajne1', REMOTE_SERVER ="
                            " 'orders.example', REMOTE_PORT = 7000, ONLINE_URL = 'http://portal.example/'"
                            " where ID = 1"),
             QStringLiteral("insert into USER_REMOTE (LOGIN, HESLO, REMOTE_SERVER, REMOTE_PORT, ONLINE_URL,"
                            " NAZEV, VIP_IN, VIP_OUT) values ('druhy', 'x', 'other.example', 8000,"
                            " 'http://other.example/', 'Zverimex Brno', 100, 30)"),
             QStringLiteral("insert into USER_LOCAL (LOGIN, HESLO, REMOTE_USER_ID, JMENO) select 'jana',"
                            " 'tajne', ID, 'Jana' from USER_REMOTE where LOGIN = 'druhy'")});
        // The second account's generated ID. Tests compare foreign keys, the ID label and the
        // logged-in account with it.
        secondId = db->scalar(QStringLiteral("select ID from USER_REMOTE where LOGIN = 'druhy'")).toInt();
    }

    // Opens the window, shown and active, as the main window would.
    void open()
    {
        w = std::make_unique<TFUsers>(db->db);
        // Both models are watched by QAbstractItemModelTester in Fatal mode, so any breach of the
        // model contract during a test aborts it. The testers live in the fixture for the whole
        // test.
        for (QueryModel *m : {w->IBDS_remote, w->IBDS_local})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                m, QAbstractItemModelTester::FailureReportingMode::Fatal));
        w->resize(900, 700);
        w->show();
        // Focus only reaches widgets of the active window, and the tests steer the shared data-set
        // actions by focusing a grid first.
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
    }
    void focus(QWidget *widget)
    {
        widget->setFocus();
        QApplication::processEvents();
    }
    void selectAccount(const QString &login)
    {
        // A fatal assertion inside a void helper ends only the helper, not the calling test. This
        // is why the tests that need the row use ASSERT on the state after it.
        ASSERT_TRUE(w->IBDS_remote->locate(QStringLiteral("LOGIN"), login));
    }
    void selectLocal(const QString &login)
    {
        ASSERT_TRUE(w->IBDS_local->locate(QStringLiteral("LOGIN"), login));
    }
    void type(QLineEdit *edit, const QString &text)
    {
        focus(edit);
        // Selecting all first makes the keystrokes replace the old text, as a user retyping would.
        // The change therefore goes through the widget's normal editing path.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The LOGIN procedure's verdict on a name and a password.
    int logged(const QString &login, const QString &password)
    {
        // Uses its own committed transaction, so it sees only what the window has already
        // committed. The tests treat a LOGED of 1 as a successful login and anything else as a
        // refusal.
        fb::Transaction tr(db->db);
        fb::TransactionGuard guard(tr);
        fb::Statement st(tr, QStringLiteral("execute procedure LOGIN :l, :h"));
        st.param("l").setText(login);
        st.param("h").setText(password);
        st.execute();
        const int v = st.field("LOGED").toInt();
        guard.commit();
        return v;
    }
    QString storedHash(const QString &login)
    {
        fb::Transaction tr(db->db);
        fb::TransactionGuard guard(tr);
        fb::Statement st(tr, QStringLiteral("select HESLO from USER_LOCAL where LOGIN = :l"));
        st.param("l").setText(login);
        st.execute();
        // A login with no row gives a null QString instead of failing, so callers can compare the
        // result freely.
        const QString v = st.fetch() ? st.field("HESLO").toString() : QString();
        st.close();
        guard.commit();
        return v;
    }

    // Declared first, so it is destroyed last and outlives the window that reports to it. It
    // records each message with its kind and supplies the scripted answers (answers, yesNo) that
    // the window asks for.
    guitest::RecordingMessages messages;
    std::unique_ptr<guitest::TestDb> db;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    // Declared last, so it is destroyed first, before the model testers and the database it works
    // on.
    std::unique_ptr<TFUsers> w;
    int secondId = 0;
};

TEST_P(UsersTest, ShowsTheAccountsTheirTabsAndTheSelectedAccountsUsers)
{
    open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Uživatelské účty"));
    EXPECT_EQ(w->PageControl->tabText(0), QStringLiteral("Nastavení"));
    EXPECT_EQ(w->PageControl->tabText(1), QStringLiteral("Info o uživateli"));
    EXPECT_EQ(w->PageControl->tabText(2), QStringLiteral("Stav bodového účtu"));
    // Two accounts: the default one and "druhy" from SetUp.
    EXPECT_EQ(w->IBDS_remote->rowCount(), 2);
    EXPECT_EQ(w->DBGridRemote->columnTitle(1), QStringLiteral("Login"));
    EXPECT_EQ(w->EditHeslo->echoMode(), QLineEdit::Password);

    selectAccount(QStringLiteral("druhy"));
    EXPECT_EQ(w->EditServer->text(), QStringLiteral("other.example"));
    EXPECT_EQ(w->EditPort->value(), 8000);
    EXPECT_EQ(w->LabelId->text(), QString::number(secondId));
    EXPECT_EQ(w->EditNazev->text(), QStringLiteral("Zverimex Brno"));
    EXPECT_TRUE(w->EditNazev->isReadOnly());
    // 70 matches VIP_IN 100 minus VIP_OUT 30 from SetUp.
    EXPECT_EQ(w->EditVipFree->text(), QStringLiteral("70"));
    // The local grid follows the selected account, which has one local user here.
    ASSERT_EQ(w->IBDS_local->rowCount(), 1);
    EXPECT_EQ(w->EditLocalLogin->text(), QStringLiteral("jana"));

    selectAccount(QStringLiteral("default"));
    ASSERT_EQ(w->IBDS_local->rowCount(), 1);
    EXPECT_EQ(w->EditLocalLogin->text(), QStringLiteral("admin"));
    // Admin's MIN_EXPIR of 90 comes from the database as created, not from SetUp.
    EXPECT_EQ(w->EditMinExpir->value(), 90);
}

TEST_P(UsersTest, NewAccountCopiesServerPortAndPortalAddressFromTheSelectedOne)
{
    open();
    selectAccount(QStringLiteral("druhy"));
    focus(w->DBGridRemote);
    // The insert acts on the focused grid, here the accounts, and copies the connection fields
    // from the row that was current.
    w->Actions->DataSetInsert1->trigger();
    ASSERT_EQ(w->IBDS_remote->state(), QueryModel::State::Insert);
    // The flags OP 1, FIRST_AKT 0 and VYCHOZI 0 reach the table and show there as the trailing
    // "010" in the check below.
    EXPECT_EQ(w->IBDS_remote->currentValue(QStringLiteral("OP")).toInt(), 1);
    EXPECT_EQ(w->IBDS_remote->currentValue(QStringLiteral("FIRST_AKT")).toInt(), 0);
    EXPECT_EQ(w->IBDS_remote->currentValue(QStringLiteral("VYCHOZI")).toInt(), 0);
    EXPECT_EQ(w->EditServer->text(), QStringLiteral("other.example"));
    EXPECT_EQ(w->EditPort->value(), 8000);
    EXPECT_EQ(w->EditOnlineUrl->text(), QStringLiteral("http://other.example/"));
    // The new row already has an ID above the last account's before it is posted.
    EXPECT_GT(w->LabelId->text().toInt(), secondId);
    EXPECT_EQ(w->IBDS_local->rowCount(), 0);
    type(w->EditLogin, QStringLiteral("treti"));
    type(w->EditHeslo, QStringLiteral("pw3"));
    w->Actions->DataSetPost1->trigger();
    // If any message appears, all recorded texts are printed with the failure.
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w->IBDS_remote->state(), QueryModel::State::Browse);
    // Committed at once: another transaction sees it.
    EXPECT_EQ(
        db->scalar(QStringLiteral("select REMOTE_SERVER || ':' || REMOTE_PORT || ' ' || ONLINE_URL || ' '"
                                  " || HESLO || ' ' || VYCHOZI || OP || FIRST_AKT from USER_REMOTE where"
                                  " LOGIN = 'treti'"))
            .toString(),
        QStringLiteral("other.example:8000 http://other.example/ pw3 010"));
    // Every topic has its bookkeeping row for the new account.
    EXPECT_EQ(
        db->scalar(QStringLiteral("select count(*) from AKTUALIZACE a join USER_REMOTE u on u.ID = a.ID_UR"
                                  " where u.LOGIN = 'treti'"))
            .toInt(),
        7);
}

TEST_P(UsersTest, NewAccountInAnEmptyTableStartsWithoutServerData)
{
    // The delete triggers on both tables are made inactive only around the delete, since the
    // database otherwise refuses to remove the default rows (see
    // TheDatabaseRefusesDeletingTheDefaultsToo). They are active again for the rest of the test.
    db->exec({QStringLiteral("alter trigger USER_REMOTE_BD inactive"),
              QStringLiteral("alter trigger USER_LOCAL_BD inactive"),
              QStringLiteral("delete from USER_REMOTE"),
              QStringLiteral("alter trigger USER_REMOTE_BD active"),
              QStringLiteral("alter trigger USER_LOCAL_BD active")});
    open();
    EXPECT_EQ(w->IBDS_remote->rowCount(), 0);
    // No account: a local user cannot be made.
    focus(w->DBGridLocal);
    w->Actions->DataSetInsert1->trigger();
    // Without any account, the insert on the local grid adds no row.
    EXPECT_EQ(w->IBDS_local->rowCount(), 0);
    focus(w->DBGridRemote);
    w->Actions->DataSetInsert1->trigger();
    ASSERT_EQ(w->IBDS_remote->state(), QueryModel::State::Insert);
    // With no row to copy from, the server, port and portal address stay null.
    EXPECT_TRUE(w->IBDS_remote->currentValue(QStringLiteral("REMOTE_SERVER")).isNull());
    EXPECT_TRUE(w->IBDS_remote->currentValue(QStringLiteral("REMOTE_PORT")).isNull());
    EXPECT_TRUE(w->IBDS_remote->currentValue(QStringLiteral("ONLINE_URL")).isNull());
    EXPECT_EQ(w->EditServer->text(), QString());
}

TEST_P(UsersTest, NewLocalUserStartsWithZeroPercentAndNinetyDaysAndItsPasswordIsStoredAsHash)
{
    open();
    selectAccount(QStringLiteral("druhy"));
    focus(w->DBGridLocal);
    w->Actions->DataSetInsert1->trigger();
    ASSERT_EQ(w->IBDS_local->state(), QueryModel::State::Insert);
    // The new local user belongs to the account selected above.
    EXPECT_EQ(w->IBDS_local->currentValue(QStringLiteral("REMOTE_USER_ID")).toInt(), secondId);
    EXPECT_EQ(w->IBDS_local->currentValue(QStringLiteral("PROCENTO")).toDouble(), 0.0);
    EXPECT_EQ(w->IBDS_local->currentValue(QStringLiteral("MIN_EXPIR")).toInt(), 90);
    EXPECT_EQ(w->EditMinExpir->value(), 90);
    EXPECT_EQ(w->EditProcento->value(), 0.0);
    EXPECT_FALSE(w->CheckNeevidovat->isChecked());

    // A login that exists already: the database's error is shown, the row stays.
    type(w->EditLocalLogin, QStringLiteral("admin"));
    w->Actions->DataSetPost1->trigger();
    // Exactly one error is shown, and the row stays in Insert so the user can correct it.
    ASSERT_EQ(messages.textsOf(MessageKind::Error).size(), 1);
    EXPECT_EQ(w->IBDS_local->state(), QueryModel::State::Insert);

    type(w->EditLocalLogin, QStringLiteral("petr"));
    type(w->EditLocalHeslo, QStringLiteral("heslo1"));
    type(w->EditJmeno, QStringLiteral("Petr"));
    w->CheckNeevidovat->click();
    // Queued answer to the calculator's prompt: (10 + 2.5) * 2 = 25, written with the Czech
    // decimal comma.
    messages.answers << QStringLiteral("(10 + 2,5) * 2");
    ASSERT_TRUE(w->CalcProcento->calculate());
    EXPECT_EQ(w->IBDS_local->currentValue(QStringLiteral("PROCENTO")).toDouble(), 25.0);
    w->Actions->DataSetPost1->trigger();
    EXPECT_EQ(w->IBDS_local->state(), QueryModel::State::Browse);
    // Still only the one earlier error, so the second post raised none.
    EXPECT_EQ(messages.textsOf(MessageKind::Error).size(), 1);
    // Stored at once, with the defaults, and the password only as its hash.
    EXPECT_EQ(db->scalar(QStringLiteral("select PROCENTO from USER_LOCAL where LOGIN = 'petr'")).toDouble(),
              25.0);
    // NEEVIDOVAT is 1 because the check box was clicked once from unchecked. REMOTE_USER_ID ties
    // the user to "druhy".
    EXPECT_EQ(db->scalar(QStringLiteral("select MIN_EXPIR || '/' || NEEVIDOVAT || '/' || REMOTE_USER_ID"
                                        " from USER_LOCAL where LOGIN = 'petr'"))
                  .toString(),
              QStringLiteral("90/1/") + QString::number(secondId));
    const QString hash = storedHash(QStringLiteral("petr"));
    EXPECT_FALSE(hash.isEmpty());
    // The plain password does not appear in the stored value, yet the LOGIN procedure accepts it.
    EXPECT_FALSE(hash.contains(QStringLiteral("heslo1")));
    EXPECT_EQ(logged(QStringLiteral("petr"), QStringLiteral("heslo1")), 1);
    // The window never holds or shows the stored value.
    EXPECT_TRUE(w->IBDS_local->currentValue(QStringLiteral("HESLO")).isNull());
    EXPECT_EQ(w->EditLocalHeslo->text(), QString());
    EXPECT_EQ(w->EditLocalHeslo->echoMode(), QLineEdit::Password);
}

TEST_P(UsersTest, AnEmptyPasswordKeepsTheStoredOneATypedOneReplacesIt)
{
    open();
    selectAccount(QStringLiteral("druhy"));
    selectLocal(QStringLiteral("jana"));
    // The hash is read before any edit, so later posts without a password can be shown to leave it
    // untouched.
    const QString before = storedHash(QStringLiteral("jana"));
    ASSERT_EQ(logged(QStringLiteral("jana"), QStringLiteral("tajne")), 1);
    EXPECT_EQ(w->EditLocalHeslo->text(), QString());

    type(w->EditJmeno, QStringLiteral("Jana Nova"));
    w->Actions->DataSetPost1->trigger();
    EXPECT_EQ(storedHash(QStringLiteral("jana")), before);
    EXPECT_EQ(logged(QStringLiteral("jana"), QStringLiteral("tajne")), 1);

    // Typed and emptied again: nothing changes either.
    type(w->EditLocalHeslo, QStringLiteral("abc"));
    // Typed and then erased: the field ends empty while the row is in Edit, so the post goes
    // through with an empty password.
    w->EditLocalHeslo->selectAll();
    QTest::keyClick(w->EditLocalHeslo, Qt::Key_Backspace);
    EXPECT_EQ(w->IBDS_local->state(), QueryModel::State::Edit);
    w->Actions->DataSetPost1->trigger();
    EXPECT_EQ(storedHash(QStringLiteral("jana")), before);

    type(w->EditLocalHeslo, QStringLiteral("nove-heslo"));
    w->Actions->DataSetPost1->trigger();
    // A typed password changes the stored hash. Only the new password logs in afterwards.
    EXPECT_NE(storedHash(QStringLiteral("jana")), before);
    EXPECT_EQ(logged(QStringLiteral("jana"), QStringLiteral("nove-heslo")), 1);
    EXPECT_NE(logged(QStringLiteral("jana"), QStringLiteral("tajne")), 1);
    // The field is cleared again after the post, and the whole sequence produced no message.
    EXPECT_EQ(w->EditLocalHeslo->text(), QString());
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_P(UsersTest, TheDefaultsCannotBeDeletedOthersCan)
{
    open();
    selectAccount(QStringLiteral("default"));
    focus(w->DBGridRemote);
    // The window refuses with DefaultUserMessage. Both the grid and the table still hold account
    // 1.
    w->Actions->DataSetDelete1->trigger();
    EXPECT_EQ(messages.textsOf(MessageKind::Error), QStringList{DefaultUserMessage});
    EXPECT_EQ(w->IBDS_remote->rowCount(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from USER_REMOTE where ID = 1")).toInt(), 1);

    selectLocal(QStringLiteral("admin"));
    focus(w->DBGridLocal);
    w->Actions->DataSetDelete1->trigger();
    // The refusal for the default local user "admin" adds the same text a second time.
    EXPECT_EQ(messages.textsOf(MessageKind::Error), (QStringList{DefaultUserMessage, DefaultUserMessage}));
    EXPECT_EQ(w->IBDS_local->rowCount(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from USER_LOCAL where ID = 1")).toInt(), 1);

    selectAccount(QStringLiteral("druhy"));
    selectLocal(QStringLiteral("jana"));
    focus(w->DBGridLocal);
    // Rows that are not defaults can be deleted: first the local user "jana", then "druhy" itself
    // once no local user belongs to it.
    w->Actions->DataSetDelete1->trigger();
    EXPECT_EQ(w->IBDS_local->rowCount(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from USER_LOCAL where LOGIN = 'jana'")).toInt(), 0);
    focus(w->DBGridRemote);
    w->Actions->DataSetDelete1->trigger();
    EXPECT_EQ(w->IBDS_remote->rowCount(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from USER_REMOTE")).toInt(), 1);
    // Only the two earlier refusals were recorded, so neither deletion raised an error.
    EXPECT_EQ(messages.textsOf(MessageKind::Error).size(), 2);
}

TEST_P(UsersTest, TheDatabaseRefusesDeletingTheDefaultsToo)
{
    // Whatever the window checks, the database keeps the defaults itself.
    EXPECT_THROW(db->exec({QStringLiteral("delete from USER_REMOTE where ID = 1")}), fb::Error);
    try {
        db->exec({QStringLiteral("delete from USER_LOCAL where ID = 1")});
        FAIL() << "deleted the default local user";
    } catch (const fb::Error &e) {
        // The database's refusal for the local user carries the same text the window shows.
        EXPECT_TRUE(e.message().contains(DefaultUserMessage)) << e.message().toStdString();
    }
}

TEST_P(UsersTest, ClosingWhileEditingStoresTheEdit)
{
    open();
    selectAccount(QStringLiteral("druhy"));
    selectLocal(QStringLiteral("jana"));
    type(w->EditJmeno, QStringLiteral("Jana Zavrena"));
    ASSERT_EQ(w->IBDS_local->state(), QueryModel::State::Edit);
    type(w->EditServer, QStringLiteral("new.example"));
    ASSERT_EQ(w->IBDS_remote->state(), QueryModel::State::Edit);
    // Closing with pending edits in both grids posts both of them. close() returns true, and each
    // change can be read through another transaction.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(db->scalar(QStringLiteral("select JMENO from USER_LOCAL where LOGIN = 'jana'")).toString(),
              QStringLiteral("Jana Zavrena"));
    EXPECT_EQ(
        db->scalar(QStringLiteral("select REMOTE_SERVER from USER_REMOTE where LOGIN = 'druhy'")).toString(),
        QStringLiteral("new.example"));
}

TEST_P(UsersTest, OpenedByTheMainWindowItIsOneMaximisedChildWhoseCloseStoresTheEdit)
{
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    // The factory creates the window, and ShowMDIForm shows it as a subwindow of the area.
    auto make = std::function<TFUsers *()>([this] { return new TFUsers(db->db); });
    TFUsers *users = ShowMDIForm<TFUsers>(&area, QString(), true, make);
    ASSERT_NE(users, nullptr);
    // A second call returns the window already open instead of creating another.
    EXPECT_EQ(ShowMDIForm<TFUsers>(&area, QString(), true, make), users);
    QMdiSubWindow *sub = MdiSubWindowOf(users);
    EXPECT_TRUE(sub->isMaximized());
    // The QPointer becomes null when the window is deleted, which proves that closing the
    // subwindow destroyed it.
    QPointer<TFUsers> alive(users);
    ASSERT_TRUE(users->IBDS_local->locate(QStringLiteral("LOGIN"), QStringLiteral("admin")));
    users->EditJmeno->setFocus();
    users->EditJmeno->selectAll();
    QTest::keyClicks(users->EditJmeno, QStringLiteral("Spravce MDI"));
    EXPECT_TRUE(sub->close());
    // Deferred deletes run only from the event loop. Sending them here makes the deletion happen
    // before the check below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // The text typed just before closing is stored in the default local user's row.
    EXPECT_EQ(db->scalar(QStringLiteral("select JMENO from USER_LOCAL where ID = 1")).toString(),
              QStringLiteral("Spravce MDI"));
}

TEST_P(UsersTest, AnEditTheDatabaseRefusesKeepsTheWindowOpen)
{
    open();
    selectAccount(QStringLiteral("druhy"));
    selectLocal(QStringLiteral("jana"));
    type(w->EditLocalLogin, QStringLiteral("admin")); // taken
    // The post fails on the duplicate login, so close() returns false. The edit stays, with the
    // typed text, for the user to correct.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(messages.textsOf(MessageKind::Error).size(), 1);
    EXPECT_EQ(w->IBDS_local->state(), QueryModel::State::Edit);
    EXPECT_EQ(w->EditLocalLogin->text(), QStringLiteral("admin"));
}

TEST_P(UsersTest, DeletingAnAccountAsksAndRefusesWhileSomethingStillBelongsToIt)
{
    open();
    selectAccount(QStringLiteral("druhy"));
    auto deleteAccount = [&] {
        messages.messages.clear();
        focus(w->DBGridRemote);
        w->Actions->DataSetDelete1->trigger();
    };
    auto accountLeft = [&] {
        return db->scalar(QStringLiteral("select count(*) from USER_REMOTE where LOGIN = 'druhy'")).toInt();
    };
    const QString order =
        QStringLiteral("insert into OBJEDNAVKA (ID, USER_REMOTE_ID, DOKONCENO) values (77, %1, 0)")
            .arg(secondId);
    // Each case builds on the previous ones. First "jana" still belongs to "druhy". Then she is
    // deleted and an unfinished order is added. Finally that order is marked finished and "druhy"
    // is made the logged-in account.
    const struct {
        const char *what;
        QStringList before; // statements that make the case
        int logged;         // the logged-in account
        QString refusal;    // empty: the question comes
    } cases[] = {
        {"local users",
         {},
         0,
         QStringLiteral(
             "Vzdálený účet „druhy“ nelze smazat: patří k němu lokální uživatelé (1).\rNejprve je smažte.")},
        {"unfinished order",
         {QStringLiteral("delete from USER_LOCAL where LOGIN = 'jana'"), order},
         0,
         QStringLiteral("Vzdálený účet „druhy“ nelze smazat: má nedokončené objednávky (1).")},
        {"logged in",
         {QStringLiteral("update OBJEDNAVKA set DOKONCENO = 1 where ID = 77")},
         secondId,
         QStringLiteral("Vzdálený účet „druhy“ nelze smazat: je k němu přihlášen uživatel.")},
    };
    for (const auto &c : cases) {
        db->exec(c.before);
        // LoggedRemoteId tells the window which account is logged in. In the first two cases it is
        // 0, which matches no account.
        w->LoggedRemoteId = c.logged;
        deleteAccount();
        ASSERT_EQ(messages.messages.size(), 1) << c.what;
        EXPECT_EQ(messages.messages[0].kind, MessageKind::Error) << c.what;
        EXPECT_EQ(messages.messages[0].text, c.refusal) << c.what;
        // Each refusal leaves the account in both the table and the grid.
        EXPECT_EQ(accountLeft(), 1) << c.what;
        EXPECT_EQ(w->IBDS_remote->rowCount(), 2) << c.what;
    }

    // Nothing holds it any more: the question decides.
    w->LoggedRemoteId = 1;
    messages.yesNo = {false};
    deleteAccount();
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0].kind, MessageKind::Confirmation);
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("Smazat vzdálený účet „druhy“?")));
    EXPECT_EQ(accountLeft(), 1);
    messages.yesNo = {true};
    deleteAccount();
    EXPECT_EQ(messages.textsOf(MessageKind::Error), QStringList());
    EXPECT_EQ(accountLeft(), 0);
    EXPECT_EQ(w->IBDS_remote->rowCount(), 1);
}

TEST_P(UsersTest, EmptyAndDuplicateLoginsAreRefusedInTheWindowsWords)
{
    open();
    // Three cases for the local grid and one for the accounts. A login of only spaces counts as
    // empty.
    const struct {
        const char *what;
        bool local;
        QString login;
        QString message;
    } cases[] = {
        {"empty local login", true, QString(), QStringLiteral("Vyplňte Login lokálního uživatele.")},
        {"blank local login", true, QStringLiteral("  "),
         QStringLiteral("Vyplňte Login lokálního uživatele.")},
        {"duplicate local login", true, QStringLiteral("admin"),
         QStringLiteral("Lokální uživatel s loginem „admin“ už existuje. Zvolte jiný Login.")},
        {"empty account login", false, QString(), QStringLiteral("Vyplňte Login vzdáleného účtu.")},
    };
    for (const auto &c : cases) {
        selectAccount(QStringLiteral("druhy"));
        QueryModel *model = c.local ? w->IBDS_local : w->IBDS_remote;
        DataGrid *grid = c.local ? w->DBGridLocal : w->DBGridRemote;
        QLineEdit *login = c.local ? w->EditLocalLogin : w->EditLogin;
        const int rowsBefore = model->rowCount();
        focus(grid);
        w->Actions->DataSetInsert1->trigger();
        ASSERT_EQ(model->state(), QueryModel::State::Insert) << c.what;
        // The empty case posts without typing anything.
        if (!c.login.isEmpty())
            type(login, c.login);
        messages.messages.clear();
        w->Actions->DataSetPost1->trigger();
        // Lets queued events run, so the message and any row change are in place before the
        // checks.
        QApplication::processEvents();
        ASSERT_EQ(messages.messages.size(), 1)
            << c.what << ": " << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages.messages[0].kind, MessageKind::Error) << c.what;
        EXPECT_EQ(messages.messages[0].text, c.message) << c.what;
        EXPECT_EQ(model->state(), QueryModel::State::Insert) << c.what;
        // Grid and fields show the same row: the one being inserted.
        EXPECT_EQ(grid->currentIndex().row(), model->currentRow()) << c.what;
        EXPECT_EQ(login->text(), c.login) << c.what;

        // Cancel drops the row without a word more.
        messages.messages.clear();
        focus(grid);
        w->Actions->DataSetCancel1->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(messages.messages.isEmpty())
            << c.what << ": " << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(model->state(), QueryModel::State::Browse) << c.what;
        EXPECT_EQ(model->rowCount(), rowsBefore) << c.what;
        // After the cancel, the grid and the fields are back on the same stored row.
        EXPECT_EQ(grid->currentIndex().row(), model->currentRow()) << c.what;
        EXPECT_EQ(login->text(), model->displayText(model->currentRow(), QStringLiteral("LOGIN"))) << c.what;
    }
    // None of the refused rows reached the tables: still two accounts and two local users.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from USER_REMOTE")).toInt(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from USER_LOCAL")).toInt(), 2);

    // An existing account whose login is emptied is refused the same way.
    selectAccount(QStringLiteral("druhy"));
    // Typing empty text only selects everything, and the Delete key then clears the login of the
    // stored account.
    type(w->EditLogin, QString());
    QTest::keyClick(w->EditLogin, Qt::Key_Delete);
    messages.messages.clear();
    w->Actions->DataSetPost1->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Vyplňte Login vzdáleného účtu.")});
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from USER_REMOTE where LOGIN = 'druhy'")).toInt(),
              1);
}

TEST_P(UsersTest, ALocalUserStoredWithoutPasswordIsToldHeCannotLogIn)
{
    open();
    selectAccount(QStringLiteral("druhy"));
    const QString warning = QStringLiteral("Lokální uživatel „%1“ nemá heslo, a proto se nemůže "
                                           "přihlásit.\rHeslo zadejte v poli Heslo a uložte.");
    // Two passes. The user without a password is stored but warned about; the one with a password
    // gets no message.
    for (const auto &[login, password] : {std::pair{QStringLiteral("bezhesla"), QString()},
                                          std::pair{QStringLiteral("sheslem"), QStringLiteral("tajne9")}}) {
        focus(w->DBGridLocal);
        w->Actions->DataSetInsert1->trigger();
        type(w->EditLocalLogin, login);
        if (!password.isEmpty())
            type(w->EditLocalHeslo, password);
        messages.messages.clear();
        w->Actions->DataSetPost1->trigger();
        EXPECT_EQ(w->IBDS_local->state(), QueryModel::State::Browse) << login.toStdString();
        if (password.isEmpty()) {
            ASSERT_EQ(messages.messages.size(), 1) << login.toStdString();
            EXPECT_EQ(messages.messages[0].kind, MessageKind::Warning);
            EXPECT_EQ(messages.messages[0].text, warning.arg(login));
            // The LOGIN procedure still refuses an empty password.
            EXPECT_EQ(logged(login, QString()), 0) << "an empty password still never logs in";
        } else {
            EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
        }
    }
    // Giving the password later ends the warnings.
    selectLocal(QStringLiteral("bezhesla"));
    type(w->EditLocalHeslo, QStringLiteral("pozdeji1"));
    messages.messages.clear();
    w->Actions->DataSetPost1->trigger();
    // Posting a password gives no warning, and the new password logs in.
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(logged(QStringLiteral("bezhesla"), QStringLiteral("pozdeji1")), 1);
}

TEST_P(UsersTest, ThePercentFieldTakesTheCzechAndTheExchangeDecimalForm)
{
    open();
    selectAccount(QStringLiteral("druhy"));
    selectLocal(QStringLiteral("jana"));
    // The spin box's inner line edit shows the text as typed, apart from the value the model
    // holds.
    QLineEdit *text = w->EditProcento->findChild<QLineEdit *>();
    ASSERT_NE(text, nullptr);
    const struct {
        QString typed;
        double value;
    } cases[] = {
        {QStringLiteral("7.25"), 7.25},   {QStringLiteral("5,5"), 5.5}, {QStringLiteral("12"), 12},
        {QStringLiteral("-3,75"), -3.75}, {QStringLiteral("0.5"), 0.5},
    };
    for (const auto &c : cases) {
        focus(w->EditProcento);
        w->EditProcento->selectAll();
        QTest::keyClicks(w->EditProcento, c.typed);
        EXPECT_EQ(text->text(), c.typed) << "the field keeps what is typed";
        EXPECT_DOUBLE_EQ(w->IBDS_local->currentValue(QStringLiteral("PROCENTO")).toDouble(), c.value)
            << c.typed.toStdString();
        w->Actions->DataSetPost1->trigger();
        EXPECT_DOUBLE_EQ(
            db->scalar(QStringLiteral("select PROCENTO from USER_LOCAL where LOGIN = 'jana'")).toDouble(),
            c.value)
            << c.typed.toStdString();
    }
    // A third decimal place or a letter is not taken.
    focus(w->EditProcento);
    w->EditProcento->selectAll();
    QTest::keyClicks(w->EditProcento, QStringLiteral("1,234x"));
    // Input stops at the second decimal place and the letter is not taken, so "1,234x" shows as
    // "1,23".
    EXPECT_EQ(text->text(), QStringLiteral("1,23"));
}

// Runs every test in both modes. The mode's name is added to each test's name.
INSTANTIATE_TEST_SUITE_P(Modes, UsersTest, ::testing::Values(DbMode::Embedded, DbMode::Server),
                         [](const auto &p) { return testsupport::ModeName(p.param); });

} // namespace
