/*
 * Entry point of the command-line tool. It picks the Qt application type from the named command,
 * then finds the registered command whose name is the first argument and runs it with the
 * remaining arguments. A std::exception thrown by the command becomes a message on stderr and exit
 * code 1.
 */
#include "cli/commands.h"
#include "core/identity.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstring>
#include <exception>
#include <memory>

namespace
{
void usage(QTextStream &out)
{
    out << GetProductTitle() << " - command-line tool\n\nusage: orbelin COMMAND [ARGS]\n\n";
    for (const CliCommand &c : CliCommands())
        out << "  " << QString::fromUtf8(c.usage) << "\n      " << QString::fromUtf8(c.summary) << '\n';
}
} // namespace

int main(int argc, char **argv)
{
    bool paints = false;
    // argv is scanned before any application object exists, because the application class must be
    // chosen before it is constructed; only a command with paints set gets a QGuiApplication.
    for (const CliCommand &c : CliCommands())
        paints = paints || (argc > 1 && c.paints && std::strcmp(argv[1], c.name) == 0);
    std::unique_ptr<QCoreApplication> app;
    if (paints) {
        // The offscreen platform is set only when the user has not chosen one, and before
        // QGuiApplication reads the variable.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app->arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("help")) {
        usage(out);
        // No arguments at all is a usage error with exit 2; asking for help is not, and exits with
        // 0.
        return args.isEmpty() ? 2 : 0;
    }
    for (const CliCommand &c : CliCommands()) {
        if (args.first() == QLatin1String(c.name)) {
            try {
                return c.run(args.mid(1), out, err);
            } catch (const std::exception &e) {
                // stdout is flushed first, so whatever the command printed comes out before the
                // error line.
                out.flush();
                err << "orbelin " << c.name << ": " << QString::fromUtf8(e.what()) << '\n';
                return 1;
            }
        }
    }
    err << "orbelin: unknown command '" << args.first() << "'\n";
    usage(err);
    return 2;
}
