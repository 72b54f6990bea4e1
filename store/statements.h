#pragma once
// Every statement text the program runs, named by where it runs, so that one
// test prepares and runs each of them against the schema: a missing column, a
// wrong type or an ambiguous name shows there, not later in a window. Each
// subject of the data layer lists its own texts (the same constants its
// functions run); ProgramStatements() joins the lists.

#include <QList>
#include <QStringList>

namespace store
{

struct NamedSql {
    const char *where;
    QStringList lines;
};

QList<NamedSql> loginStatements();
QList<NamedSql> accountStatements();
QList<NamedSql> updateDateStatements();
QList<NamedSql> orderStatements();
QList<NamedSql> catalogueStatements();
QList<NamedSql> filterStatements();
QList<NamedSql> orderEditorStatements();
QList<NamedSql> invoiceStatements();
QList<NamedSql> statisticsStatements();
QList<NamedSql> orderedItemStatements();
QList<NamedSql> updateStatements();
QList<NamedSql> offlineStatements();

QList<NamedSql> ProgramStatements();

} // namespace store
