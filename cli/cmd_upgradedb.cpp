// orbelin upgrade-db NAME: brings an existing database to the program's schema
// version, as the program does at every start, and prints the versions.

#include "cli/commands.h"
#include "core/identity.h"
#include "core/settings.h"
#include "db/consolefeedback.h"
#include "db/upgrade.h"
#include "fb/database.h"
#include "fb/transaction.h"

#include <QFileInfo>

namespace
{

const char kUsage[] = "usage: orbelin upgrade-db NAME [--ignore-errors | --stop-on-error]\n";

// Arguments are read in one pass: each flag sets the answer given to the upgrade's error prompts,
// with the last flag winning, and the first argument not starting with "--" is the database name.
// A second name or an unknown flag prints the usage and exits with 2.
int runUpgradeDb(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString name;
    db::ConsoleUpgradeFeedback::Answer answer = db::ConsoleUpgradeFeedback::Answer::Ask;
    for (const QString &a : args) {
        if (a == QLatin1String("--ignore-errors"))
            answer = db::ConsoleUpgradeFeedback::Answer::IgnoreAll;
        else if (a == QLatin1String("--stop-on-error"))
            answer = db::ConsoleUpgradeFeedback::Answer::StopAtOnce;
        else if (name.isEmpty() && !a.startsWith(QLatin1String("--")))
            name = a;
        else {
            err << kUsage;
            return 2;
        }
    }
    if (name.isEmpty()) {
        err << kUsage;
        return 2;
    }
    // A name that is not a server name is taken as a local path and made absolute against the
    // current directory before attaching.
    if (!fb::IsServerName(name))
        name = QFileInfo(name).absoluteFilePath();

    fb::Database database;
    database.attach(name, GetDatabaseCredentials());
    // The one transaction is passed to the upgrade and read again below for the new version; only
    // the Upgraded branch commits it.
    fb::Transaction tr(database);
    QTextStream in(stdin);
    db::ConsoleUpgradeFeedback feedback(in, out, err, answer);
    const db::UpgradeReport report = db::UpgradeDatabase(database, tr, feedback);

    out << "Database " << name << '\n' << "  schema version before: " << report.before << '\n';
    switch (report.result) {
    case db::UpgradeResult::UpToDate:
        out << "  program's schema version: " << report.target << " - nothing to do\n";
        return 0;
    case db::UpgradeResult::Upgraded:
        // The version is read through the still-open transaction, so it shows the upgrade's work
        // before commit() is called.
        out << "  schema version after: " << db::GetDbVersion(tr) << '\n';
        tr.commit();
        return 0;
    case db::UpgradeResult::Failed:
        out << "  the upgrade failed; the database keeps what was committed before the failure\n";
        // A failure whose text mentions the UDR module gets an extra hint on err; any other
        // failure gets only the line above and exit code 1.
        if (report.error.contains(QLatin1String("UDR module not loaded")))
            err << "orbelin upgrade-db: the password hash module liborbelin_pwd.so is not installed where "
                   "the "
                   "database engine loads UDR modules (scripts/install-udr)\n";
        return 1;
    }
    // Reached only when the result is none of the three cases above.
    return 1;
}

} // namespace

// This static registrar adds the command to the list that main searches, during static
// initialization and before main runs.
ORBELIN_CLI_COMMAND(upgradeDb,
                    {"upgrade-db", "upgrade-db NAME [--ignore-errors]",
                     "bring a database to the program's schema version; prints the versions", &runUpgradeDb});
