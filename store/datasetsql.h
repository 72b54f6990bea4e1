#pragma once
// The statements of one grid dataset: the select (as lines, for the marked
// sections), the key field that identifies a row across reopen, the generator
// of new keys, and for editable grids the statements that write a row back.
// Insert and update bind the row's fields by name (":LOGIN") and the values of
// the last fetch as ":OLD_<field>"; the refresh re-reads one row by ":ID".

#include <QString>
#include <QStringList>

namespace store
{

struct DatasetSql {
    QStringList select;
    QString keyField;
    QString generator; // the key field's generator for new rows; empty: none
    QString insertSql;
    QString updateSql;
    QString deleteSql;
    QString refreshSql;
};

} // namespace store
