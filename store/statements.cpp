/*
 * Joins each subject's named statement lists into one list, in the fixed order shown. Entries are
 * appended as they are, so duplicates are kept.
 */
#include "store/statements.h"

namespace store
{

QList<NamedSql> ProgramStatements()
{
    QList<NamedSql> all;
    for (const auto &list :
         {loginStatements(), accountStatements(), updateDateStatements(), orderStatements(),
          catalogueStatements(), filterStatements(), orderEditorStatements(), invoiceStatements(),
          statisticsStatements(), orderedItemStatements(), updateStatements(), offlineStatements()})
        all += list;
    return all;
}

} // namespace store
