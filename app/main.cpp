// The desktop program: splash window, main window, message loop.

#include "core/identity.h"
#include "shell/icons.h"
#include "shell/mainform.h"
#include "shell/splash.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <memory>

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
    auto main = std::make_unique<TMainForm>(QApplication::arguments().mid(1));

    // 4. One second more with the splash on screen.
    QEventLoop wait;
    QTimer::singleShot(1000, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    splash.reset();

    // 5. Only a connected main window runs.
    if (!main->IsConnected())
        return 1;
    main->show();
    return app.exec();
}
