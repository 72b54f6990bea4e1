#pragma once
// The invoices overview: the account's invoices and credit notes, newest
// first, with the section "filtr" for the saved filter (filter set 2).

#include <QStringList>

namespace store
{

// Parameter :urid; an empty section "filtr".
QStringList invoicesSql();

} // namespace store
