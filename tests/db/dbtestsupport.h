#pragma once
// Databases for the tests of the local database: a template brought to the
// program's schema once per test program (embedded engine), copied for every
// test and opened in the test's mode (embedded, or through the server).

#include "db/schema.h"
#include "db/upgrade.h"
#include "fb/fb.h"
#include "tests/support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace dbtest
{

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
                                    QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteOther);
}

// A database file at the program's schema version. Made once and kept in the
// temporary folder under a name that holds a digest of the schema script, so
// that the test programs (ctest runs every test in a process of its own) share
// it; a changed script makes a new one.
inline const QString &TemplateDatabase()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(db::SchemaScriptText()), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    const QString shared = QDir::tempPath() + QStringLiteral("/orbelin-db-template-") +
                           QString::fromLatin1(digest) + QStringLiteral(".fdb");
    if (!QFile::exists(shared)) {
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
        // Another test program may have made it meanwhile: the rename is atomic
        // and either copy is good.
        const QString part = shared + QStringLiteral(".") + QFileInfo(file).fileName();
        if (!QFile::copy(file, part) ||
            std::rename(part.toLocal8Bit().constData(), shared.toLocal8Bit().constData()) != 0)
            throw std::runtime_error("cannot store the template database " + shared.toStdString());
    }
    path = shared;
    return path;
}

// A database of the test's own in the test's mode, a transaction on it and the
// small queries the tests read it with; the derived fixture's SetUp opens it.
class DbFixture : public ::testing::TestWithParam<DbMode>
{
protected:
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

// A fresh copy of the template opened in the test's mode.
class SchemaTest : public DbFixture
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
};

} // namespace dbtest
