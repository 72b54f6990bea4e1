#pragma once
// The schema upgrade at start-up, with its questions asked in message boxes.

class QWidget;
class Session;

// Brings the database's schema to the program's version. Returns false when
// the upgrade failed; the connection is closed then and the program ends.
bool UpgradeDatabaseWithQuestions(Session &session, QWidget *parent);
