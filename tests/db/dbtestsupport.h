#pragma once
// Databases for the tests of the local database: a template brought to the
// program's schema once per test program (embedded engine), copied for every
// test and opened in the test's mode (embedded, or through the server).

#include "db/upgrade.h"
#include "fb/fb.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace dbtest {

using testsupport::DbMode;

// Feedback that answers the questions from a list and records what it was told.
class RecordingFeedback : public db::UpgradeFeedback
{
public:
    bool askIgnoreError(const QString &question) override
    {
        questions << question;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    void showError(const QString &text) override { errors << text; }

    QList<bool> answers; // true: ignore
    QStringList questions;
    QStringList errors;
};

inline void MakeShareable(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

// A database file at the program's schema version, made once.
inline const QString &TemplateDatabase()
{
    static QString path;
    if (path.isEmpty()) {
        const QString file = testsupport::ScratchFile(QStringLiteral("template.fdb"));
        fb::Database database;
        database.create(file, testsupport::Credentials(DbMode::Embedded));
        fb::Transaction tr(database);
        RecordingFeedback feedback;
        const db::UpgradeReport report = db::UpgradeDatabase(database, tr, feedback);
        if (report.result != db::UpgradeResult::Upgraded)
            throw std::runtime_error("the schema script failed: " + report.error.toStdString() + " " +
                                     feedback.questions.join(QLatin1Char('\n')).toStdString());
        database.detach();
        MakeShareable(file);
        path = file;
    }
    return path;
}

// A fresh copy of the template opened in the test's mode.
class SchemaTest : public ::testing::TestWithParam<DbMode>
{
protected:
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        path = testsupport::ScratchFile(QStringLiteral("db.fdb"));
        ASSERT_TRUE(QFile::copy(TemplateDatabase(), path));
        MakeShareable(path);
        name = testsupport::DbName(GetParam(), path);
        database.attach(name, testsupport::Credentials(GetParam()));
        tr = std::make_unique<fb::Transaction>(database);
    }
    void TearDown() override
    {
        tr.reset();
        database.detach();
    }

    // Runs each statement and commits.
    void exec(std::initializer_list<QString> statements)
    {
        for (const QString &sql : statements) {
            tr->executeImmediate(sql);
            tr->commit();
        }
    }
    // The first column of the first row (invalid QVariant when no row).
    QVariant scalar(const QString &sql)
    {
        fb::Statement q(*tr, sql);
        q.execute();
        QVariant v = q.fetch() ? q.value(0) : QVariant();
        q.close();
        return v;
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }

    QString path;
    QString name;
    fb::Database database;
    std::unique_ptr<fb::Transaction> tr;
};

inline std::string ModeName(const ::testing::TestParamInfo<DbMode> &info)
{
    return testsupport::ModeName(info.param);
}

} // namespace dbtest

#define DB_INSTANTIATE(suite)                                                                                      \
    INSTANTIATE_TEST_SUITE_P(Modes, suite,                                                                         \
                             ::testing::Values(::testsupport::DbMode::Embedded, ::testsupport::DbMode::Server),    \
                             ::dbtest::ModeName)
