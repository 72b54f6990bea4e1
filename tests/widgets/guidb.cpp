/*
 * Builds throwaway databases for the GUI tests. TemplateDatabase creates one file through the
 * embedded engine on its first call and upgrades it to the program's schema. Each TestDb then
 * copies that file to its own scratch path and attaches to the copy in the mode it was asked for.
 * exec and scalar each work in a transaction of their own and commit it only when the statement
 * succeeds.
 */
#include "tests/widgets/guidb.h"

#include "db/upgrade.h"
#include "fb/statement.h"

#include <QFile>
#include <stdexcept>

namespace guitest
{

namespace
{

// Records the upgrade's questions and errors instead of showing them. It declines every offer to
// ignore an error, so a failing script stops and its text ends up in the thrown exception.
class SilentFeedback : public db::UpgradeFeedback
{
public:
    bool askIgnoreError(const QString &question) override
    {
        errors << question;
        return false;
    }
    void showError(const QString &text) override { errors << text; }
    QStringList errors;
};

void MakeShareable(const QString &path)
{
    // Read and write for owner, group and others, so a process other than the test's own account
    // can open the file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteOther);
}

// A database at the program's schema version, made once per test program by
// the embedded engine and copied for every TestDb.
const QString &TemplateDatabase()
{
    // An empty path means the template is not made yet. path is set only after the upgrade
    // succeeds, so a failure throws and a later call tries again.
    static QString path;
    if (path.isEmpty()) {
        const QString file = testsupport::ScratchFile(QStringLiteral("gui-template.fdb"));
        fb::Database database;
        database.create(file, testsupport::Credentials(testsupport::DbMode::Embedded));
        fb::Transaction tr(database);
        SilentFeedback feedback;
        const db::UpgradeReport report = db::UpgradeDatabase(database, tr, feedback);
        if (report.result != db::UpgradeResult::Upgraded)
            throw std::runtime_error("the schema script failed: " +
                                     feedback.errors.join(QLatin1Char('\n')).toStdString());
        // Detached before the file is made shareable and copied, so no connection holds it open.
        database.detach();
        MakeShareable(file);
        path = file;
    }
    return path;
}

} // namespace

TestDb::TestDb(testsupport::DbMode m, const QString &file) : mode(m)
{
    const QString path = testsupport::ScratchFile(file);
    // QFile::copy does not overwrite, so a file already at the scratch path makes this throw.
    if (!QFile::copy(TemplateDatabase(), path))
        throw std::runtime_error("cannot copy the template database");
    MakeShareable(path);
    name = testsupport::DbName(mode, path);
    db.attach(name, testsupport::Credentials(mode));
}

TestDb::~TestDb() = default;

void TestDb::exec(const QStringList &sql)
{
    // One transaction per statement: a table made by one is there for the next.
    for (const QString &s : sql) {
        // An exception from the statement skips the commit, but strings earlier in the list are
        // already committed.
        fb::Transaction tr(db);
        fb::TransactionGuard guard(tr);
        {
            // The inner scope ends the statement before its transaction is committed.
            fb::Statement st(tr, s);
            st.execute();
        }
        guard.commit();
    }
}

QVariant TestDb::scalar(const QString &sql)
{
    fb::Transaction tr(db);
    fb::TransactionGuard guard(tr);
    fb::Statement st(tr, sql);
    st.execute();
    QVariant v;
    // A query with no rows leaves v an invalid QVariant.
    if (st.fetch())
        v = st.value(0);
    st.close();
    guard.commit();
    return v;
}

} // namespace guitest
