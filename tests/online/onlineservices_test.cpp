// The online services window against a small HTTP server of the test on a
// real socket, with the account read from a real database.
#include "online/f_onlineservices.h"
#include "store/transaction.h"
#include "tests/widgets/guidb.h"
#include "tests/widgets/guitest.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

using testsupport::DbMode;

namespace
{

// Answers every GET with a small page (which tries a script dialog) and keeps
// the request targets.
class Portal : public QObject
{
public:
    Portal()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                // Data accumulates per socket in buffer because a request can arrive over several
                // reads. Nothing is answered until the blank line that ends the headers has
                // arrived. The socket is the context object, so the handler goes away with it.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    buffer[s] += s->readAll();
                    if (!buffer[s].contains("\r\n\r\n"))
                        return;
                    // The request line is the text up to the first CRLF, such as "GET
                    // /svc/LoginPage.jsp?userName=jan HTTP/1.1". Splitting it on blanks puts the
                    // target at index 1. value(1) gives an empty array when there is no second
                    // part.
                    const QByteArray line = buffer[s].left(buffer[s].indexOf("\r\n"));
                    targets << line.split(' ').value(1);
                    // The literal's accented letters are several bytes in UTF-8. Content-Length is
                    // therefore taken from body.size(), a byte count, and not from a count of
                    // characters.
                    const QByteArray body =
                        "<html><head><meta charset=\"utf-8\"><title>Portál</title></head>"
                        "<body style=\"font-family:sans-serif\"><h2>Portál dodavatele</h2>"
                        "<p>Přihlášen zákazník.</p><script>alert('chyba skriptu');"
                        "</script></body></html>";
                    // Connection: close together with disconnectFromHost gives each request its
                    // own connection. disconnectFromHost waits until the pending response has been
                    // written before it closes.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                // A socket is freed once it has disconnected, and its readyRead handler is dropped
                // along with it.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free port. base() reads back the port that was chosen, and
        // SetUp asserts that listening succeeded.
        server.listen(QHostAddress::LocalHost, 0);
    }
    // The base URL ends in a slash. Tests store it as the account's portal address and compare the
    // window's status text with it.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/svc/").arg(server.serverPort()); }
    // Only targets on the login page are counted. Any other request the server records does not
    // change how many logins a test sees.
    QList<QByteArray> logins() const
    {
        QList<QByteArray> out;
        for (const QByteArray &t : targets)
            if (t.startsWith("/svc/LoginPage.jsp"))
                out << t;
        return out;
    }

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> buffer;
    QList<QByteArray> targets;
};

// A query value as a form decoder reads it: "+" is a blank, then percent-decoding, UTF-8.
QString FormValue(const QByteArray &target, const QByteArray &name)
{
    // Without a '?' the result of indexOf is -1, and -1 + 1 = 0, so the whole target is read as
    // the query.
    const QByteArray query = target.mid(target.indexOf('?') + 1);
    for (QByteArray pair : query.split('&')) {
        const int eq = pair.indexOf('=');
        if (pair.left(eq) == name)
            return QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1).replace('+', ' ')));
    }
    // A marker distinct from any real value, so a failed comparison shows that the parameter was
    // absent rather than empty.
    return QStringLiteral("<missing>");
}

// For the README: the picture of a widget, when ORBELIN_SCREENSHOT_DIR names a folder.
void SaveScreenshot(QWidget *w, const char *file)
{
    // With the variable unset the helper returns at once, and the test runs exactly as it would
    // without it.
    const QString dir = qEnvironmentVariable("ORBELIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Events are processed for half a second so that pending layout and painting finish before the
    // widget is grabbed.
    QTest::qWait(500);
    EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + QLatin1String(file)));
}

// The base is kept as given and the two values are appended as the userName and password
// parameters. Each reserved character is percent-encoded, and so are the UTF-8 bytes of accented
// letters. A blank becomes %20 and '+' becomes %2B, so a form decoder reads both back unchanged.
// Empty values give empty parameters.
TEST(OnlineLoginUrl, BaseUnchangedThenTheEncodedLoginAndPassword)
{
    const struct {
        const char *login, *password, *expected;
    } cases[] = {
        {"jan", "tajne", "http://portal.example/svc/LoginPage.jsp?userName=jan&password=tajne"},
        {"jan novák", "a&b=c%d+e ěš",
         "http://portal.example/svc/LoginPage.jsp?userName=jan%20nov%C3%A1k"
         "&password=a%26b%3Dc%25d%2Be%20%C4%9B%C5%A1"},
        {"", "", "http://portal.example/svc/LoginPage.jsp?userName=&password="},
        {"x?y#z", "/;:@", "http://portal.example/svc/LoginPage.jsp?userName=x%3Fy%23z&password=%2F%3B%3A%40"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OnlineLoginUrl(QStringLiteral("http://portal.example/svc/"), QString::fromUtf8(c.login),
                                 QString::fromUtf8(c.password))
                      .toEncoded(),
                  QByteArray(c.expected))
            << c.login;
}

// Each test runs once per database mode, embedded and server.
class OnlineTest : public ::testing::TestWithParam<DbMode>
{
protected:
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        db = std::make_unique<guitest::TestDb>(GetParam(), QStringLiteral("online.fdb"));
        tr = std::make_unique<store::Transaction>(db->db);
        // The area is shown before any window opens, so subwindows get a visible parent of a known
        // size.
        area.resize(900, 700);
        area.show();
        // If the server were not listening, serverPort() would return 0 and base() would point at
        // a port nobody serves.
        ASSERT_TRUE(portal.server.isListening());
    }
    void TearDown() override
    {
        // Windows are closed before the transaction they were opened with is reset.
        area.closeAllSubWindows();
        tr.reset();
    }
    // Writes login, password and portal address for user 1, the user that open() asks for. A null
    // URL is stored as SQL null, anything else as a quoted literal, so "" is stored as an empty
    // string. The values are spliced into the SQL text, so they must hold no single quote;
    // kPassword and the URLs used here have none.
    void account(const QString &url)
    {
        db->exec(
            {QStringLiteral("update user_remote set login = 'jan novák', heslo = '%1', online_url = %2 "
                            "where id = 1")
                 .arg(kPassword, url.isNull() ? QStringLiteral("null") : QStringLiteral("'%1'").arg(url))});
    }
    bool waitLoaded(TFOnlineServices *w)
    {
        // Three conditions must all hold, for up to 30 s: the login request has reached the
        // server, the progress bar is hidden, and loadFinished has fired.
        return QTest::qWaitFor(
            [&] { return !portal.logins().isEmpty() && w->ProgressBar->isHidden() && loaded; }, 30000);
    }
    TFOnlineServices *open()
    {
        // User 1 matches the row that account() updates. A null result means the window was
        // refused and a message was shown instead.
        auto *w = ShowOnlineServices(&area, *tr, 1, &area);
        // On a second open the same window can come back, and hooked stops loadFinished from being
        // connected to it twice.
        if (w && !hooked.contains(w)) {
            hooked << w;
            QObject::connect(w->WebBrowser->page(), &QWebEnginePage::loadFinished, w,
                             [this] { loaded = true; });
        }
        return w;
    }

    // Holds '&', '=', '%', '+', a blank and accented letters, so every encoding rule of the login
    // URL is exercised in one value.
    const QString kPassword = QStringLiteral("a&b=c%d+e ěščřžýáíé");
    std::unique_ptr<guitest::TestDb> db;
    std::unique_ptr<store::Transaction> tr;
    QMdiArea area;
    Portal portal;
    guitest::RecordingMessages boxes;
    QList<QObject *> hooked;
    // Set by loadFinished of any hooked window. A test that reopens a window must reset it first,
    // or the wait would pass on the old load.
    bool loaded = false;
};

TEST_P(OnlineTest, TheLoginRequestCarriesTheCredentialsWholeAndASecondCommandReusesTheWindow)
{
    account(portal.base());
    TFOnlineServices *w = open();
    // On failure the recorded message texts show why no window came.
    ASSERT_NE(w, nullptr) << boxes.texts().join(u'|').toStdString();
    ASSERT_TRUE(waitLoaded(w));
    ASSERT_EQ(portal.logins().size(), 1);
    const QByteArray target = portal.logins().first();
    // The decoded parameters must equal the stored values exactly, which proves that the encoding
    // loses and adds nothing.
    EXPECT_EQ(FormValue(target, "userName"), QStringLiteral("jan novák"));
    EXPECT_EQ(FormValue(target, "password"), kPassword);

    EXPECT_EQ(w->windowTitle(), QStringLiteral("Online služby"));
    EXPECT_EQ(w->size(), QSize(543, 423));
    // The status shows a blank and the base address, not the login URL, so the password does not
    // appear in it.
    EXPECT_EQ(w->StatusText->text(), QLatin1Char(' ') + portal.base()) << "the base address only";
    EXPECT_EQ(w->ProgressBar->width(), 150);
    EXPECT_TRUE(w->profile()->isOffTheRecord());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->WebBrowser->title() == QStringLiteral("Portál"); }, 10000));
    // Only the current page is kept (in memory): nothing to go back to.
    EXPECT_EQ(w->WebBrowser->history()->count(), 1);
    EXPECT_FALSE(w->WebBrowser->history()->canGoBack());
    // The page's script alert must not produce a recorded message box.
    EXPECT_TRUE(boxes.texts().isEmpty()) << "the page's alert shows nothing";
    SaveScreenshot(&area, "online-services.png");

    // The second command: the same window, no new request.
    TFOnlineServices *again = open();
    EXPECT_EQ(again, w);
    // The wait gives a stray second login request time to arrive before the requests are counted.
    QTest::qWait(500);
    EXPECT_EQ(portal.logins().size(), 1);
    EXPECT_EQ(area.subWindowList().size(), 1);
}

TEST_P(OnlineTest, AnAccountWithoutAPortalGetsTheMessageAndNoWindow)
{
    // A null address and an empty address both count as no portal.
    for (const QString &url : {QString(), QStringLiteral("")}) {
        account(url);
        // Cleared on each round, so each round must produce exactly the one message.
        boxes.messages.clear();
        EXPECT_EQ(open(), nullptr);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Online služby nejsou k dispozici!")});
        EXPECT_TRUE(area.subWindowList().isEmpty());
    }
    // Neither round may reach the server.
    EXPECT_TRUE(portal.targets.isEmpty());
}

TEST_P(OnlineTest, ThePlacementIsRememberedAndAClosedWindowLogsInAgain)
{
    account(portal.base());
    TFOnlineServices *w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitLoaded(w));
    QMdiSubWindow *sub = w->parentWidget() ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
    ASSERT_NE(sub, nullptr);
    const QRect placed(40, 30, 600, 450);
    sub->setGeometry(placed);
    sub->close();
    // Lets the close be processed before the subwindow list is checked.
    QTest::qWait(100);
    EXPECT_TRUE(area.subWindowList().isEmpty());

    // Reset so that the wait below sees the new window's own load and not the first window's.
    loaded = false;
    TFOnlineServices *next = open();
    ASSERT_NE(next, nullptr);
    // A second login request proves that a window reopened after closing logs in again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.logins().size() == 2 && loaded; }, 30000));
    // The new subwindow takes the geometry the closed one had when it closed.
    EXPECT_EQ(qobject_cast<QMdiSubWindow *>(next->parentWidget())->geometry(), placed);
}

INSTANTIATE_TEST_SUITE_P(Modes, OnlineTest, ::testing::Values(DbMode::Embedded, DbMode::Server),
                         testsupport::ModeParamName);

} // namespace
