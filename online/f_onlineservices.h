#pragma once
// The online services window (`TFOnlineServices`, caption "Online služby"):
// the supplier's web portal in an embedded browser, logged in with the remote
// account's credentials.
//
//     TFOnlineServices *w = ShowOnlineServices(mdiArea, tr, UserInfo.RU_ID, mainWindow);
//
// One window at a time: a second command brings the open one forward without
// reading the account or navigating again. The login address carries the
// password, so the browser runs on an off-the-record profile (no history,
// cache or cookies on disk), the address is never shown (the status strip
// shows the base address only) nor logged, and the navigation history is
// dropped after every load (only the current page stays, in memory). The page shows no dialog boxes of
// its own (script alerts, confirmations, prompts). The window's placement is
// remembered per user.

#include <QString>
#include <QUrl>
#include <QWidget>

namespace store
{
class Transaction;
} // namespace store

class QLabel;
class QMdiArea;
class QProgressBar;
class QWebEngineProfile;
class QWebEngineView;

// The portal's login address: base (unchanged, it ends with the path
// separator) + "LoginPage.jsp?userName=" + login + "&password=" + password,
// login and password percent-encoded (UTF-8) as query values.
QUrl OnlineLoginUrl(const QString &base, const QString &login, const QString &password);

class TFOnlineServices : public QWidget
{
    Q_OBJECT
public:
    TFOnlineServices(const QString &baseUrl, const QUrl &loginUrl, QWidget *parent = nullptr);
    ~TFOnlineServices() override;

    QWebEngineView *WebBrowser = nullptr;
    QLabel *StatusText = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QWebEngineProfile *profile() const { return m_profile; }
    QSize sizeHint() const override { return {543, 423}; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWebEngineProfile *m_profile = nullptr;
    bool m_placed = false;
};

// The command "Online služby": brings the open window forward, or reads the
// account's login, password and portal address (USER_REMOTE_S_LH) in tr and
// opens the window logged in; an account without a portal address gets
// "Online služby nejsou k dispozici!" and no window. Returns the window or
// nullptr.
TFOnlineServices *ShowOnlineServices(QMdiArea *area, store::Transaction &tr, int ruId, QWidget *parent);
