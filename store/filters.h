#pragma once
// The filter dialog: the filter fields of a set (1 the goods list, 2 the
// invoices), the saved filters of a local user (F_SAVES, one row per set;
// F_SAVE, one row per condition) and the statements that store and delete
// them. Values typed by the user go into the texts as double-quoted literals
// (dialect 1) with every double quote doubled.

#include <QString>
#include <QStringList>

namespace store
{

// The filter field definitions of a set (:sada), by name.
QStringList filterFieldsSql();
// A saved set of a user by name (:user, :name, :sada).
QStringList savedFilterSql();
// The conditions of a saved set (:id, :sada) with their field definitions.
QStringList savedConditionsSql();
// The saved sets of a user (:sada, :kod_uziv), by name.
QStringList savedFiltersSql();

// A new saved set (its id from GET_NEW_F_SAVES_ID).
QString insertSavedFilterSql(int id, int user, const QString &name, int sada);
// One condition of a saved set.
struct SavedCondition {
    int definitionId = 0; // F_SET.ID
    QString value;        // the value as text
    QString valueName;
    QString field; // the SQL expression the condition tests
    QString name;
    int op = 0;    // operator index
    int andOr = 0; // connector index: 0 AND, 1 OR
};
QString insertSavedConditionSql(int savedId, const SavedCondition &c);
// Deleting a saved set, and the conditions of a set before it is stored anew.
QString deleteSavedFilterSql(int id);
QString deleteSavedConditionsSql(int savedId);

} // namespace store
