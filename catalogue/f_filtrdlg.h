#pragma once
// The filter dialog (`TFiltrDlg`, "Definice filtru"): conditions on the filter
// fields of one filter set (1 the goods list, 2 the invoices), the user's saved
// sets (the set "DEFAULT" is the current filter) and the SQL lines a window puts
// into its section "filtr".
//
//     QStringList lines = DefaultFilterLines(db, luId, 1);       // not shown
//     if (EditDefaultFilter(this, db, luId, 1, lines)) { ... }  // shown on "DEFAULT"
//
// Windows use only these two calls; the dialog class is for its own tests.

#include <QDialog>
#include <QString>
#include <QStringList>

namespace fb
{
class Database;
}

// The user's set "DEFAULT" of the filter set turned into SQL lines, the leading
// operator before the first ("AND (...) AND ..."); empty when the set is
// missing or no condition has a value. Database errors propagate (fb::Error).
QStringList DefaultFilterLines(fb::Database &db, int luId, int sada,
                               const QString &leadingOperator = QStringLiteral("AND"));

// Shows the dialog on the user's set "DEFAULT". True when it was closed with
// "OK": the set is stored and lines holds its SQL lines (possibly none). Any
// other close stores nothing, leaves lines as they were and returns false.
bool EditDefaultFilter(QWidget *owner, fb::Database &db, int luId, int sada, QStringList &lines,
                       const QString &leadingOperator = QStringLiteral("AND"));
