// The desktop program: splash window, main window, message loop.

#include "core/identity.h"
#include "shell/application.h"
#include "shell/mainform.h"
#include "shell/splash.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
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

// SIGTERM, SIGINT and SIGHUP close the program in an orderly way (the database
// engine's own handlers would otherwise leave it running): the handler only
// writes a byte, the event loop does the rest.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &byte, 1);
}

void CloseOnSignals(TMainForm *form)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, form);
    QObject::connect(notifier, &QSocketNotifier::activated, form, [form, notifier] {
        char byte;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &byte, 1);
        notifier->setEnabled(false);
        form->Shutdown();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}
} // namespace

int main(int argc, char **argv)
{
    // 1. The application and its title. The online services window's
    // browser shares OpenGL contexts, which must be asked for first.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    SetUpApplication();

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
    CloseOnSignals(main.get());
    main->show();
    return app.exec();
}
