/*
 * Holds the ordered-items query, which joins EVID_POL rows to goods names for one account (:idur)
 * with an empty filtr section, and lists it among the named statements.
 */
#include "store/ordereditems.h"

#include "store/statements.h"

namespace store
{
namespace
{
const QStringList kOrderedItems = {
    QStringLiteral("select Z.nazev, E.*"),
    QStringLiteral("from   EVID_POL E JOIN ZBOZI Z on z.kod_zbo=e.kod_zbo and user_remote_id=:idur"),
    QStringLiteral("/*filtr_start*/"), QStringLiteral("/*filtr_end*/"), QStringLiteral("order by  Z.nazev")};
} // namespace

QStringList orderedItemsSql()
{
    return kOrderedItems;
}

QList<NamedSql> orderedItemStatements()
{
    return {{"ordered items", kOrderedItems}};
}

} // namespace store
