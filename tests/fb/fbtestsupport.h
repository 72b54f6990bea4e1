#pragma once
// A fresh database per test, in the embedded engine and through the server.

#include "fb/fb.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace fbtest
{

using testsupport::DbMode;

class DbTest : public ::testing::TestWithParam<DbMode>
{
protected:
    void SetUp() override
    {
        ORBELIN_REQUIRE_MODE(GetParam());
        path = testsupport::ScratchFile(QStringLiteral("fb.fdb"));
        name = testsupport::DbName(GetParam(), path);
        db.create(name, testsupport::Credentials(GetParam()));
    }

    // Runs each statement in its own committed transaction.
    void exec(std::initializer_list<const char *> statements)
    {
        fb::Transaction tr(db);
        for (const char *sql : statements) {
            tr.executeImmediate(QString::fromUtf8(sql));
            tr.commit();
        }
    }

    QString path;
    QString name;
    fb::Database db;
};

} // namespace fbtest
