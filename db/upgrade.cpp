#include "db/upgrade.h"

#include "fb/database.h"
#include "fb/error.h"
#include "fb/scriptrunner.h"
#include "fb/statement.h"
#include "fb/transaction.h"

int db::GetDbVersion(fb::Transaction &tr)
{
    fb::Statement q(
        tr, QStringLiteral("select count(*) poc from rdb$relations r where r.rdb$relation_name='VERSIONS'"));
    q.execute();
    const int poc = q.fetch() ? q.field("poc").toInt() : 0;
    q.close();
    if (poc == 0)
        return 0;
    fb::Statement v(tr, QStringLiteral("select max(ver) v from VERSIONS"));
    v.execute();
    const int version = v.fetch() ? v.field("v").toInt() : 0;
    v.close();
    return version;
}

db::UpgradeReport db::UpgradeDatabase(fb::Database &database, fb::Transaction &tr, UpgradeFeedback &feedback,
                                      const QStringList &script, int target)
{
    UpgradeReport report;
    report.target = target;
    // Stops the upgrade: the work since the script's last COMMIT is rolled
    // back, the error shown and the connection closed.
    auto fail = [&](const QString &text) {
        try {
            if (tr.isActive())
                tr.rollback();
        } catch (const fb::Error &) {
            // the connection may be gone; it is closed below anyway
        }
        report.result = UpgradeResult::Failed;
        report.error = text;
        feedback.showError(report.error);
        database.detach();
        return report;
    };
    const QString failed = QStringLiteral("Došlo k chybě při aktualizaci databáze.\r");

    // A VERSIONS table that cannot be read (another shape, no rights) is
    // such an error too: the program cannot know what to run.
    try {
        report.before = GetDbVersion(tr);
    } catch (const fb::Error &e) {
        return fail(failed + e.message());
    }
    if (report.before >= target) {
        report.result = UpgradeResult::UpToDate;
        return report;
    }

    fb::ScriptRunner runner(database, tr);
    runner.clear();
    runner.setTerminator(QStringLiteral(";"));
    runner.setScript(UpgradeScriptFor(script, report.before, target));
    runner.setErrorHandler([&feedback](const fb::Error &, const QString &sqlText, int) {
        const QString question = QStringLiteral("Došlo k chybě při updgradu DB!\r\r") + sqlText +
                                 QStringLiteral("\r\r") + QStringLiteral("Ignorovat?");
        return feedback.askIgnoreError(question) ? fb::ScriptRunner::ErrorAction::Ignore
                                                 : fb::ScriptRunner::ErrorAction::Stop;
    });

    if (!runner.isValid())
        return fail(QStringLiteral("Update DB script contains errors!"));

    try {
        runner.execute();
        if (tr.isActive())
            tr.commit();
    } catch (const fb::Error &e) {
        return fail(failed + e.message());
    }
    report.result = UpgradeResult::Upgraded;
    return report;
}
