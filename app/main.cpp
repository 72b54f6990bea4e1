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
#include <QTextStream>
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

// What "orbelin-desk --help" prints (the manual page is made from it).
void PrintUsage()
{
    QTextStream out(stdout);
    out << GetProductTitle()
        << " - the desktop ordering client\n\n"
           "usage: orbelin-desk [DATABASE]\n\n"
           "  DATABASE   the complete database name, used unchanged: a file path (opened\n"
           "             by the embedded Firebird engine) or localhost:/path (through the\n"
           "             Firebird server on this machine)\n"
           "  --help     this text\n"
           "  --version  the program's version\n\n"
           "Without DATABASE the program opens FBDBPath of the settings file (section\n"
           "[SETUP]), else the default database db/OFF.fbd in the per-user data folder\n"
           "(${XDG_DATA_HOME:-~/.local/share}/ORBELINQORV/, or $APPDATA/ORBELINQORV/);\n"
           "LocalFB=1 opens it without the server. \"orbelin init-db PATH\" makes a new\n"
           "database.\n\n"
           "Files of an installed program:\n"
           "  /etc/orbelin-desk/orbelin-desk.ini             settings (all users)\n"
           "  ~/.config/orbelin-desk/orbelin-desk.ini        settings (this user; used\n"
           "                                                 in place of the one above)\n"
           "  ~/.local/share/ORBELINQORV/db/OFF.fbd          default database\n"
           "  ~/.local/share/ORBELINQORV/export.db           order import table\n"
           "  /usr/share/orbelin-desk/Report/, help/         report templates, help pages\n"
           "Run from its build folder, the program keeps the settings file\n"
           "(orbelin-desk.ini), db/OFF.fbd, export.db, Report/ and help/ beside itself.\n";
}

int main(int argc, char **argv)
{
    // Information for the terminal, without a display.
    if (argc > 1 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
        PrintUsage();
        return 0;
    }
    if (argc > 1 && qstrcmp(argv[1], "--version") == 0) {
        QTextStream(stdout) << GetProductTitle() << '\n';
        return 0;
    }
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
    // A signal may have closed it while its first messages were open.
    if (main->IsShuttingDown())
        return 0;
    return app.exec();
}
