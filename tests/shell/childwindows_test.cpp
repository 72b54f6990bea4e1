// The child windows of the main window on a real database: arranging them
// around the passive update dates panel, which window is active, logging out
// while a window cannot store its edit, F1 and the help pages, the titles, and
// the texts of Qt's own buttons.
#include "accounts/f_users.h"
#include "shell/f_akt.h"
#include "shell/application.h"
#include "shelltest.h"
#include "widgets/datasetactions.h"
#include "models/querymodel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QUrl>

using shelltest::ShellDb;

// Receives what the program asks the desktop to open.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

namespace
{

// Logged in as "jan" with the main window shown and active; the update dates
// panel is open.
class ChildWindows : public ShellDb
{
protected:
    void SetUp() override
    {
        ShellDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        startReady();
        form->resize(1000, 700);
        form->show();
        QApplication::setActiveWindow(form.get());
        login(QStringLiteral("jan"), QStringLiteral("tajne"));
        ASSERT_TRUE(form->session().UserInfo.Logged);
        ASSERT_TRUE(form->InfoPanel);
    }
    QMdiSubWindow *panelFrame() const
    {
        return qobject_cast<QMdiSubWindow *>(form->InfoPanel->parentWidget());
    }
    // Opens the accounts window and the update window.
    void openTwo()
    {
        ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("Users")));
        ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("Transfer")));
        QApplication::processEvents();
    }
    QList<QMdiSubWindow *> others() const
    {
        QList<QMdiSubWindow *> out;
        for (QMdiSubWindow *sub : form->MdiArea()->subWindowList(QMdiArea::CreationOrder))
            if (sub != panelFrame())
                out << sub;
        return out;
    }
    TFUsers *users() const { return qobject_cast<TFUsers *>(form->UsersWindow()); }
};

TEST_P(ChildWindows, CascadeAndTilesLeaveTheDatesPanelWhereItIs)
{
    QMdiSubWindow *panel = panelFrame();
    ASSERT_NE(panel, nullptr);
    const QRect panelAt = panel->geometry();
    EXPECT_EQ(panelAt.topLeft(), QPoint(5, 5));
    openTwo();
    const QList<QMdiSubWindow *> subs = others();
    ASSERT_EQ(subs.size(), 2);

    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("WindowCascade1")));
    EXPECT_EQ(panel->geometry(), panelAt) << "Kaskáda";
    // The cascade starts below the panel, which stays in sight.
    const int top = panelAt.bottom() + 1 + 5;
    EXPECT_EQ(subs[0]->geometry().topLeft(), QPoint(0, top));
    EXPECT_GT(subs[1]->geometry().left(), 0);
    EXPECT_EQ(subs[1]->geometry().topLeft(), QPoint(0, top) + QPoint(1, 1) * subs[1]->geometry().left());
    EXPECT_FALSE(subs[0]->geometry().intersects(panelAt));
    EXPECT_NE(form->MdiArea()->activeSubWindow(), panel);

    // Tiled one above the other in a work area too low for both: each keeps its
    // minimum size and none lies over another.
    form->resize(900, 520);
    QApplication::processEvents();
    for (const char *command : {"WindowTileHorizontal1", "WindowTileVertical1"}) {
        ASSERT_TRUE(form->ExecuteCommand(QString::fromLatin1(command)));
        EXPECT_EQ(panel->geometry(), panelAt) << command;
        for (QMdiSubWindow *sub : subs) {
            const QSize min = sub->minimumSizeHint();
            EXPECT_GE(sub->height(), min.height()) << command << " " << sub->windowTitle().toStdString();
            EXPECT_GE(sub->width(), min.width()) << command << " " << sub->windowTitle().toStdString();
        }
        EXPECT_FALSE(subs[0]->geometry().intersects(subs[1]->geometry())) << command;
    }
    // The accounts window asks for enough room for its fields.
    TFUsers *w = users();
    ASSERT_NE(w, nullptr);
    EXPECT_GE(w->height(), w->minimumSizeHint().height());
    EXPECT_GE(w->EditOnlineUrl->parentWidget()->height(),
              w->EditOnlineUrl->parentWidget()->minimumSizeHint().height());
}

TEST_P(ChildWindows, TheDatesPanelNeverBecomesTheActiveWindow)
{
    openTwo();
    const QList<QMdiSubWindow *> subs = others();
    ASSERT_EQ(subs.size(), 2);
    ASSERT_EQ(form->MdiArea()->activeSubWindow(), subs[1]);

    // "Zavřít aktivní okno" twice closes both windows, one after the other.
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("WindowClose1")));
    QApplication::processEvents();
    ASSERT_EQ(others().size(), 1);
    EXPECT_EQ(form->MdiArea()->activeSubWindow(), subs[0]) << "the window opened before becomes active";
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("WindowClose1")));
    QApplication::processEvents();
    EXPECT_TRUE(others().isEmpty());
    EXPECT_NE(form->MdiArea()->activeSubWindow(), panelFrame());
    EXPECT_TRUE(form->InfoPanel);

    // Even asked to, the work area does not make the panel active.
    form->MdiArea()->setActiveSubWindow(panelFrame());
    EXPECT_NE(form->MdiArea()->activeSubWindow(), panelFrame());
    form->CommandList()->UpdateAll();
    EXPECT_FALSE(form->Command(QStringLiteral("WindowClose1"))->isEnabled());
}

TEST_P(ChildWindows, LogoutEndsWithNoChildWindowOrStaysLoggedIn)
{
    openTwo();
    TFUsers *w = users();
    ASSERT_NE(w, nullptr);
    // An edit the database cannot take: the login of another local user.
    ASSERT_TRUE(w->IBDS_local->locate(QStringLiteral("LOGIN"), QStringLiteral("jan")));
    w->EditLocalLogin->setFocus();
    w->EditLocalLogin->selectAll();
    QTest::keyClicks(w->EditLocalLogin, QStringLiteral("admin"));
    ASSERT_EQ(w->IBDS_local->state(), QueryModel::State::Edit);

    // No: the logout stops, the user stays logged in with the window and the edit.
    boxes.messages.clear();
    boxes.yesNo = {false};
    form->ExecuteCommand(QStringLiteral("Logout"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(boxes.messages.size(), 2) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(boxes.messages[1].kind, MessageKind::Confirmation);
    EXPECT_EQ(
        boxes.messages[1].text,
        QStringLiteral("Okno „Uživatelské účty“ nelze zavřít: jeho změny nelze uložit.\rZahodit změny a "
                       "pokračovat?"));
    EXPECT_TRUE(form->session().UserInfo.Logged);
    EXPECT_TRUE(form->InfoPanel);
    ASSERT_EQ(users(), w);
    EXPECT_EQ(w->EditLocalLogin->text(), QStringLiteral("admin"));

    // Yes: the edit is dropped and the logout ends with no child window open.
    boxes.messages.clear();
    boxes.yesNo = {true};
    form->ExecuteCommand(QStringLiteral("Logout"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->session().UserInfo.Logged);
    EXPECT_TRUE(form->MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(form->PanelLogin->isVisible());
    EXPECT_EQ(queryInt(QStringLiteral("select count(*) from user_local where login='jan'")), 1)
        << "nothing of the dropped edit is stored";
}

TEST_P(ChildWindows, F1OpensTheHelpPageOfTheWindowAtHand)
{
    // The program's pages, as the build puts them beside the program.
    const QString pages = testsupport::SourceDir() + QStringLiteral("/help");
    QDir().mkpath(root + QStringLiteral("/bin/help"));
    for (const QString &name : QDir(pages).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(pages + QLatin1Char('/') + name, root + QStringLiteral("/bin/help/") + name));

    OpenedUrls opened;
    auto pressF1 = [&](QWidget *focus) {
        opened.urls.clear();
        QApplication::setActiveWindow(form.get());
        focus->setFocus();
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : focus, Qt::Key_F1);
        return opened.urls.size() == 1 ? QFileInfo(opened.urls[0].toLocalFile()) : QFileInfo();
    };
    // The main window alone.
    EXPECT_EQ(pressF1(form->MdiArea()).filePath(), root + QStringLiteral("/bin/help/300.html"));
    openTwo();
    TFUsers *w = users();
    ASSERT_NE(w, nullptr);
    const QFileInfo accounts = pressF1(w->EditLogin);
    EXPECT_EQ(accounts.fileName(), QStringLiteral("312.html"));
    const QFileInfo akt = pressF1(form->AktWindow.data());
    EXPECT_EQ(akt.fileName(), QStringLiteral("311.html"));
    EXPECT_TRUE(boxes.messages.isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();

    // Each page is there and names its window.
    for (const auto &[context, caption] :
         {std::pair{300, "Hlavní okno"}, std::pair{311, "Komunikace"}, std::pair{312, "Uživatelské účty"}}) {
        QFile page(TMainForm::HelpPage(context));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << context;
        EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(QString::fromUtf8(caption))) << context;
    }

    // Without the pages the user is told so.
    QDir(root + QStringLiteral("/bin/help")).removeRecursively();
    EXPECT_EQ(pressF1(w->EditLogin).filePath(), QString());
    ASSERT_EQ(boxes.messages.size(), 1);
    EXPECT_TRUE(boxes.messages[0].text.contains(QStringLiteral("312.html")));
}

TEST_P(ChildWindows, TheProductTitleOnceInTheCaption)
{
    ASSERT_TRUE(form->ExecuteCommand(QStringLiteral("Users")));
    QApplication::processEvents();
    EXPECT_EQ(form->windowTitle(), GetProductTitle() + QStringLiteral(" - [Uživatelské účty]"));
    // A display name set on the application would be added to every title by
    // the desktop ("… - [Uživatelské účty] — ORBELIN QORV v. 1.0.0.0").
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(MessageBoxCaption(), GetProductTitle());
}

SHELL_BOTH_MODES(ChildWindows);

TEST(Application, StandardButtonsInCzechAndPasswordsAsStars)
{
    ASSERT_TRUE(InstallCzechTranslations()) << "Qt's Czech translations (qt6-translations-l10n) are missing";
    UsePasswordStars();
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    auto text = [](QAbstractButton *b) { return b ? b->text().remove(QLatin1Char('&')) : QString(); };
    EXPECT_EQ(text(box.button(QMessageBox::Yes)), QStringLiteral("Ano"));
    EXPECT_EQ(text(box.button(QMessageBox::No)), QStringLiteral("Ne"));
    EXPECT_EQ(text(box.button(QMessageBox::Cancel)), QStringLiteral("Zrušit"));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(text(buttons.button(QDialogButtonBox::Cancel)), QStringLiteral("Zrušit"));

    // The program's own question box, answered No.
    QString shown;
    QTimer::singleShot(0, [&] {
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(question, nullptr);
        shown = text(question->button(QMessageBox::Yes)) + QLatin1Char('/') +
                text(question->button(QMessageBox::No)) + QLatin1Char(' ') + question->windowTitle();
        question->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(AskYesNo(nullptr, QStringLiteral("Přejete si ukončit aplikaci?")));
    EXPECT_EQ(shown, QStringLiteral("Ano/Ne ") + GetProductTitle());

    QLineEdit password;
    password.setEchoMode(QLineEdit::Password);
    EXPECT_EQ(password.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &password),
              int(QLatin1Char('*').unicode()));
}

} // namespace

#include "childwindows_test.moc"
