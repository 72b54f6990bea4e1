#pragma once
// Bringing a database to the program's schema version (run at every start,
// right after the connection is opened, and by `orbelin upgrade-db`).
//
//     class Boxes : public db::UpgradeFeedback { ... message boxes ... };
//     Boxes ui;
//     if (db::UpgradeDatabase(IBDB, IBTrDef, ui) == db::UpgradeResult::Failed)
//         ...  // the connection is closed; the program ends
//
// The GUI answers the feedback with message boxes, the CLI on the terminal.

#include "core/identity.h"
#include "db/schema.h"

#include <QString>
#include <QStringList>

namespace fb
{
class Database;
class Transaction;
} // namespace fb

namespace db
{

// The database's schema version: the highest VER in VERSIONS, 0 when the
// table does not exist (or holds no row). Runs on tr, which stays active.
int GetDbVersion(fb::Transaction &tr);

// What the upgrade asks and tells. Texts carry "\r" as line breaks, as the
// message boxes show them.
class UpgradeFeedback
{
public:
    virtual ~UpgradeFeedback() = default;
    // A statement failed: "Došlo k chybě při updgradu DB!\r\r" + its text +
    // "\r\r" + "Ignorovat?" (error box with Yes and No). True: skip the
    // statement and go on; false: stop.
    virtual bool askIgnoreError(const QString &question) = 0;
    // An error box with OK: "Update DB script contains errors!", or
    // "Došlo k chybě při aktualizaci databáze.\r" + the error's text.
    virtual void showError(const QString &text) = 0;
};

enum class UpgradeResult {
    UpToDate, // the database was at the target version or newer: nothing ran
    Upgraded, // the missing sections ran and the target version is recorded
    Failed,   // the script did not validate or running it failed: the
              // connection has been closed
};

// Part of the run for callers that want to know the versions.
struct UpgradeReport {
    UpgradeResult result = UpgradeResult::UpToDate;
    int before = 0; // GetDbVersion() before
    int target = 0;
    QString error; // the text shown when Failed
};

// Runs the sections of script above the database's version, then records
// target in VERSIONS. The whole script is checked for syntax before anything
// runs. A failing statement is put to feedback.askIgnoreError(); "stop" and
// any other error (reading the version from a VERSIONS table of another shape
// too) roll back the work since the script's last COMMIT, show
// the error and close the connection (db.detach()). tr is the transaction the
// script runs in (the main window's default one).
UpgradeReport UpgradeDatabase(fb::Database &db, fb::Transaction &tr, UpgradeFeedback &feedback,
                              const QStringList &script = SchemaScriptLines(), int target = SchemaVersion());

} // namespace db
