#pragma once
// The ordered items overview: the items the supplier still holds for the
// account (EVID_POL), by goods name.

#include <QStringList>

namespace store
{

// Parameter :idur; an empty section "filtr".
QStringList orderedItemsSql();

} // namespace store
