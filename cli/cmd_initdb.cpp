// orbelin init-db PATH: creates an empty database for the program.

#include "cli/commands.h"
#include "core/settings.h"
#include "fb/database.h"

#include <QFileInfo>

namespace {

int runInitDb(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString name;
    fb::CreateOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--page-size") && i + 1 < args.size()) {
            bool ok = false;
            options.pageSize = args[++i].toInt(&ok);
            const int size = options.pageSize;
            if (!ok || (size != 4096 && size != 8192 && size != 16384 && size != 32768)) {
                err << "orbelin init-db: the page size must be 4096, 8192, 16384 or 32768\n";
                return 2;
            }
        } else if (name.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            name = a;
        } else {
            err << "usage: orbelin init-db PATH [--page-size N]\n";
            return 2;
        }
    }
    if (name.isEmpty()) {
        err << "usage: orbelin init-db PATH [--page-size N]\n";
        return 2;
    }
    // The embedded engine would take a relative path from its own idea of the
    // current folder; say exactly which file is meant.
    if (!fb::IsServerName(name))
        name = QFileInfo(name).absoluteFilePath();

    const DatabaseCredentials credentials = GetDatabaseCredentials();
    fb::CreateEmptyDatabase(name, credentials, options);
    out << "Created the database " << name << '\n'
        << "  " << (fb::IsServerName(name) ? "through the database server" : "with the embedded engine")
        << ", user " << credentials.user << '\n'
        << "  SQL dialect 1, default character set " << options.defaultCharacterSet << ", page size "
        << options.pageSize << ", forced writes on\n";
    return 0;
}

} // namespace

ORBELIN_CLI_COMMAND(initDb, {"init-db", "init-db PATH [--page-size N]",
                             "create an empty database (a path, or localhost:/path through the server)",
                             &runInitDb});
