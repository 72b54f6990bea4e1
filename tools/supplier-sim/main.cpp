// orbelin-supplier-sim: the supplier's server for tests and the demo.
//
//   orbelin-supplier-sim [--config FILE] [--port N] [--token TOKEN]
//                        [--account LOGIN:PASSWORD[:USER NAME]]... [--data-dir DIR]
//                        [--fault SWITCH]...
//
// Listens on 127.0.0.1 only and prints "listening on 127.0.0.1:PORT" once ready
// (port 0 picks a free port). Runs until it is terminated.
#include "tools/supplier-sim/simulator.h"

#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <exception>

namespace
{
int usage(QTextStream &err)
{
    err << "usage: orbelin-supplier-sim [--config FILE] [--port N] [--token TOKEN]\n"
           "       [--account LOGIN:PASSWORD[:USER NAME]]... [--data-dir DIR] [--fault SWITCH]...\n"
           "fault switches: refuse-login=TEXT refuse=ID:CODE:TEXT close-on-request=ID\n"
           "       close-mid-frame=ID message-instead-of-data=ID:CODE:TEXT huge-frame=ID\n"
           "       cut-frame=ID:start|middle|end corrupt-archive=ID\n"
           "       stored-entries data-entry-name=NAME message-entry-name=NAME\n"
           "       document-encoding=utf-8|windows-1250|utf-16|utf-16be\n"
           "refusals of an order: refuse=50:350:TEXT (the reply itself, MessageCount 1),\n"
           "       message-instead-of-data=50:350:TEXT (a message where the data should be, MessageCount 2)\n"
           "catalogue deletions, a signed program, scripts: the configuration file (docs/protocol.md)\n";
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments().mid(1);
    try {
        SimConfig config;
        int port = 8000;
        // The configuration file first, so that the other options override it.
        for (int i = 0; i + 1 < args.size(); ++i)
            if (args.at(i) == QLatin1String("--config"))
                config = LoadSimConfig(args.at(i + 1));
        for (int i = 0; i < args.size(); ++i) {
            const QString &a = args.at(i);
            const bool hasValue = i + 1 < args.size();
            QString problem;
            if (a == QLatin1String("--config") && hasValue) {
                ++i;
            } else if (a == QLatin1String("--port") && hasValue) {
                bool ok = false;
                port = args.at(++i).toInt(&ok);
                if (!ok || port < 0 || port > 65535)
                    problem = QStringLiteral("bad port ") + args.at(i);
            } else if (a == QLatin1String("--token") && hasValue) {
                config.token = args.at(++i).toLatin1();
            } else if (a == QLatin1String("--account") && hasValue) {
                problem = ApplySimAccount(config, args.at(++i));
            } else if (a == QLatin1String("--data-dir") && hasValue) {
                config.dataDir = args.at(++i);
            } else if (a == QLatin1String("--fault") && hasValue) {
                problem = ApplySimFault(config.faults, args.at(++i));
            } else if (a == QLatin1String("--help")) {
                usage(out);
                return 0;
            } else {
                problem = QStringLiteral("unknown argument ") + a;
            }
            if (!problem.isEmpty()) {
                err << "orbelin-supplier-sim: " << problem << '\n';
                return usage(err);
            }
        }
        // Serve until a signal ends the process; blocked before the threads
        // start, so that this thread alone takes it.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        SupplierSimulator sim(config);
        sim.Start(static_cast<quint16>(port));
        out << "listening on 127.0.0.1:" << sim.Port() << Qt::endl;
        int sig = 0;
        sigwait(&set, &sig);
        sim.Stop();
        return 0;
    } catch (const std::exception &e) {
        err << "orbelin-supplier-sim: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
}
