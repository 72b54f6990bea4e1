#pragma once
// A fresh database for the GUI tests, embedded or through the server, with the
// program's schema (the account tables, AKTUALIZACE and GET_DATUMY among it).

#include "fb/database.h"
#include "fb/transaction.h"
#include "tests/support/testsupport.h"

#include <QString>
#include <memory>

namespace guitest
{

class TestDb
{
public:
    // Creates the database and brings it to the program's schema.
    explicit TestDb(testsupport::DbMode mode, const QString &file = QStringLiteral("gui.fdb"));
    ~TestDb();

    fb::Database db;
    QString name;
    testsupport::DbMode mode;

    // Runs statements (one per string) in their own transaction and commits.
    void exec(const QStringList &sql);
    // The first column of the first row of a query, in a transaction of its own.
    QVariant scalar(const QString &sql);
};

} // namespace guitest
