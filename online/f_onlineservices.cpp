/*
 * Builds the embedded portal browser and the command that opens it. ShowOnlineServices reads the
 * remote account in the caller's transaction, turns the portal address and credentials into a
 * login URL through OnlineLoginUrl, and passes a TFOnlineServices factory to ShowMDIForm. The
 * window loads that URL once, in its constructor, on a memory-only profile. Its page swallows
 * script dialogs and console output, and the navigation history is cleared after each load. The
 * sub-window geometry is read from the user settings on the first show and written back on close.
 */
#include "online/f_onlineservices.h"

#include "core/settings.h"
#include "store/login.h"
#include "widgets/mdi.h"
#include "widgets/messages.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QSettings>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace
{
const QString kCaption = QStringLiteral("Online služby");
const QString kPlacementKey = QStringLiteral("FOnlineServices/Placement");

// A page in silent mode: no script dialogs, no console output (it could
// carry the address), new windows open in place.
class SilentPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Alerts are dropped and confirmations and prompts are answered as cancelled (false), so a
    // page script never waits on a dialog.
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    {
    }
    // A request for a new window or tab gets this same page back, so the target loads in place
    // instead of in a second view.
    QWebEnginePage *createWindow(WebWindowType) override { return this; }
};
} // namespace

QUrl OnlineLoginUrl(const QString &base, const QString &login, const QString &password)
{
    // The base is appended as it is and only the login and password are percent-encoded. For
    // example, login "a b" and password "x&y" give "...userName=a%20b&password=x%26y", so an & in
    // the password cannot start a new parameter.
    const QByteArray text = base.toUtf8() + "LoginPage.jsp?userName=" + QUrl::toPercentEncoding(login) +
                            "&password=" + QUrl::toPercentEncoding(password);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

TFOnlineServices::TFOnlineServices(const QString &baseUrl, const QUrl &loginUrl, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FOnlineServices"));
    setWindowTitle(kCaption);
    resize(543, 423);

    // No storage name: off the record, nothing of the session reaches the disk.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);

    WebBrowser = new QWebEngineView(this);
    // The page is made on the private profile and has the view as its parent, so deleting the view
    // deletes the page too.
    WebBrowser->setPage(new SilentPage(m_profile, WebBrowser));
    WebBrowser->setContextMenuPolicy(Qt::NoContextMenu);

    auto *strip = new QWidget(this);
    strip->setFixedHeight(16);
    StatusText = new QLabel(QLatin1Char(' ') + baseUrl, strip);
    ProgressBar = new QProgressBar(strip);
    ProgressBar->setFixedWidth(150);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->hide();
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(StatusText, 1);
    stripLayout->addWidget(ProgressBar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(WebBrowser, 1);
    layout->addWidget(strip);

    QWebEnginePage *page = WebBrowser->page();
    connect(page, &QWebEnginePage::loadStarted, ProgressBar, [this] {
        ProgressBar->setValue(0);
        ProgressBar->show();
    });
    connect(page, &QWebEnginePage::loadProgress, ProgressBar, &QProgressBar::setValue);
    connect(page, &QWebEnginePage::loadFinished, this, [this, page] {
        ProgressBar->hide();
        page->history()->clear(); // nothing to go back to, the login address included
    });
    WebBrowser->load(loginUrl);
}

TFOnlineServices::~TFOnlineServices()
{
    // The page goes before its profile.
    delete WebBrowser;
    // The profile was created first, so it would be the first child destroyed; deleting the view
    // here reverses that order.
    WebBrowser = nullptr;
}

void TFOnlineServices::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Geometry is restored only on the first show; later shows, such as after being minimised,
    // keep the user's current placement.
    if (m_placed)
        return;
    m_placed = true;
    if (QMdiSubWindow *sub = MdiSubWindowOf(this)) {
        const QRect saved = UserSettings()->value(kPlacementKey).toRect();
        // With no stored key the value converts to an invalid rect, so the first run keeps the
        // 543×423 default size.
        if (saved.isValid())
            sub->setGeometry(saved);
    }
}

void TFOnlineServices::closeEvent(QCloseEvent *event)
{
    if (QMdiSubWindow *sub = MdiSubWindowOf(this))
        UserSettings()->setValue(kPlacementKey, sub->geometry());
    QWidget::closeEvent(event);
}

TFOnlineServices *ShowOnlineServices(QMdiArea *area, store::Transaction &tr, int ruId, QWidget *parent)
{
    // An open window skips the account read, and the factory given here makes no window.
    if (FindMDIForm<TFOnlineServices>(area))
        return ShowMDIForm<TFOnlineServices>(area, QString(), true,
                                             []() -> TFOnlineServices * { return nullptr; });
    store::RemoteAccountLogin account;
    try {
        account = store::readRemoteAccountLogin(tr, ruId);
    } catch (const std::exception &e) {
        ShowException(parent, e);
        return nullptr;
    }
    if (account.onlineUrl.isEmpty()) {
        ShowInfo(parent, QStringLiteral("Online služby nejsou k dispozici!"));
        return nullptr;
    }
    const QString base = account.onlineUrl;
    const QUrl login = OnlineLoginUrl(base, account.login, account.heslo);
    return ShowMDIForm<TFOnlineServices>(area, QString(), true,
                                         [&] { return new TFOnlineServices(base, login); });
}
