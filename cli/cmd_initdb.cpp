// orbelin init-db PATH: creates a database for the program and brings it to
// the program's schema version (tables, procedures, the default account and
// the default local user). --password-file FILE gives the default local user
// its first password (the first line of the file).

#include "cli/commands.h"
#include "core/identity.h"
#include "core/settings.h"
#include "db/consolefeedback.h"
#include "db/localusers.h"
#include "db/upgrade.h"
#include "fb/database.h"
#include "fb/transaction.h"

#include <QDir>
#include <QFileInfo>

namespace
{

int runInitDb(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString name;
    QString passwordFile;
    fb::CreateOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--page-size") && i + 1 < args.size()) {
            // The engine would make another size without a word (32768 as
            // 16384): only the sizes it makes are taken.
            bool ok = false;
            options.pageSize = args[++i].toInt(&ok);
            if (!ok || !fb::IsSupportedPageSize(options.pageSize)) {
                err << "orbelin init-db: the page size must be " << fb::SupportedPageSizesText() << " (not "
                    << args[i] << ")\n";
                return 2;
            }
        } else if (a == QLatin1String("--password-file") && i + 1 < args.size()) {
            passwordFile = args[++i];
        } else if (name.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            name = a;
        } else {
            err << "usage: orbelin init-db PATH [--page-size N] [--password-file FILE]\n";
            return 2;
        }
    }
    if (name.isEmpty()) {
        err << "usage: orbelin init-db PATH [--page-size N] [--password-file FILE]\n";
        return 2;
    }
    // The embedded engine would take a relative path from its own idea of the
    // current folder; say exactly which file is meant.
    if (!fb::IsServerName(name)) {
        name = QFileInfo(name).absoluteFilePath();
        // The per-user data folder of a new installation does not exist yet:
        // folders are made there only; anywhere else a missing folder is an error.
        const QString folder = QFileInfo(name).absolutePath();
        const QString userData = GetAppDataFolder();
        if (!userData.isEmpty()) {
            const QString base = QDir(userData).absolutePath();
            if (folder == base || folder.startsWith(base + QLatin1Char('/')))
                QDir().mkpath(folder);
        }
    }

    QString firstPassword;
    if (!passwordFile.isEmpty()) {
        firstPassword = db::ReadFirstPassword(passwordFile);
        if (firstPassword.isEmpty()) {
            err << "orbelin init-db: no password in " << passwordFile << " (its first line is taken)\n";
            return 2;
        }
    }

    const DatabaseCredentials credentials = GetDatabaseCredentials();
    fb::CreateEmptyDatabase(name, credentials, options);
    out << "Created the database " << name << '\n'
        << "  " << (fb::IsServerName(name) ? "through the database server" : "with the embedded engine")
        << ", user " << credentials.user << '\n'
        << "  SQL dialect 1, default character set " << options.defaultCharacterSet << ", page size "
        << options.pageSize << ", forced writes on\n";

    // The schema, as the program would bring it at its first start.
    fb::Database database;
    database.attach(name, credentials);
    fb::Transaction tr(database);
    QTextStream in(stdin);
    db::ConsoleUpgradeFeedback feedback(in, out, err, db::ConsoleUpgradeFeedback::Answer::StopAtOnce);
    const db::UpgradeReport report = db::UpgradeDatabase(database, tr, feedback);
    if (report.result == db::UpgradeResult::Failed) {
        err << "orbelin init-db: the schema could not be created; the file is left as it is\n";
        if (report.error.contains(QLatin1String("UDR module not loaded")))
            err << "orbelin init-db: the password hash module liborbelin_pwd.so is not installed where the "
                   "database engine loads UDR modules (scripts/install-udr)\n";
        return 1;
    }
    out << "  schema version " << db::GetDbVersion(tr) << '\n';
    if (!firstPassword.isEmpty()) {
        db::SetLocalUserPassword(tr, 1, firstPassword);
        tr.commit();
        out << "  the default local user (ID 1, login \"admin\") has its first password\n";
    } else {
        tr.commit();
        out << "  the default local user (ID 1, login \"admin\") has no password yet: set it in the\n"
               "  accounts window at the first start, or with --password-file\n";
    }
    return 0;
}

} // namespace

ORBELIN_CLI_COMMAND(initDb, {"init-db", "init-db PATH [--page-size N] [--password-file FILE]",
                             "create a database at the program's schema version (a path, or localhost:/path)",
                             &runInitDb});
