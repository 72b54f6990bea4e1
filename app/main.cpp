// The desktop program: splash window, main window, message loop.

#include "core/identity.h"
#include "shell/icons.h"
#include "shell/mainform.h"
#include "shell/splash.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace {
// While the splash window (always on top) is up, a message box would open
// behind it: the splash steps aside first.
class SplashAwareMessages : public MessageHandler
{
public:
    explicit SplashAwareMessages(MessageHandler &inner) : m_inner(inner) {}
    bool message(QWidget *parent, MessageKind kind, const QString &caption, const QString &text) override
    {
        if (TFSplashScreen *splash = CurrentSplash())
            splash->hide();
        return m_inner.message(parent, kind, caption, text);
    }
    bool askText(QWidget *parent, const QString &caption, const QString &prompt, QString &text) override
    {
        if (TFSplashScreen *splash = CurrentSplash())
            splash->hide();
        return m_inner.askText(parent, caption, prompt, text);
    }

private:
    MessageHandler &m_inner;
};
} // namespace

int main(int argc, char **argv)
{
    // 1. The application and its title.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orbelin-desk"));
    QApplication::setApplicationDisplayName(GetProductName());
    QApplication::setWindowIcon(ApplicationIcon());

    // 2. The splash window, painted at once.
    auto splash = std::make_unique<TFSplashScreen>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // 3. The main window; its creation finds and opens the database.
    SplashAwareMessages splashAware(CurrentMessageHandler());
    auto scope = std::make_unique<ScopedMessageHandler>(&splashAware);
    auto main = std::make_unique<TMainForm>(QApplication::arguments().mid(1));

    // 4. One second more with the splash on screen.
    QEventLoop wait;
    QTimer::singleShot(1000, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    splash.reset();
    scope.reset();

    // 5. Only a connected main window runs.
    if (!main->IsConnected())
        return 1;
    main->show();
    return app.exec();
}
