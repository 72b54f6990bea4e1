#include "store/statements.h"

namespace store
{

QList<NamedSql> ProgramStatements()
{
    QList<NamedSql> all;
    for (const auto &list :
         {loginStatements(), accountStatements(), updateDateStatements(), orderStatements()})
        all += list;
    return all;
}

} // namespace store
