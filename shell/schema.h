#pragma once
// The schema upgrade at start-up, with its questions asked in message boxes.

class QWidget;
namespace fb
{
class Database;
class Transaction;
} // namespace fb

// Brings the database's schema to the program's version. Returns false when
// the upgrade failed; the connection is closed then and the program ends.
bool UpgradeDatabaseWithQuestions(fb::Database &IBDB, fb::Transaction &IBTrDef, QWidget *parent);
