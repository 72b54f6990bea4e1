/*
 * Provides the invoice overview select as a line list, newest first, for the remote account bound
 * to :urid, with empty filtr_start and filtr_end marker lines where a saved filter's conditions
 * go. invoiceStatements lists it by name together with a copy whose section "filtr" holds sample
 * conditions, leaving kInvoices itself unchanged.
 */
#include "store/invoices.h"

#include "core/sqltext.h"
#include "store/statements.h"

namespace store
{
namespace
{
const QStringList kInvoices = {QStringLiteral("select F.*"),
                               QStringLiteral("from FAKTURA F"),
                               QStringLiteral("where f.user_remote_id=:urid"),
                               QStringLiteral("/*filtr_start*/"),
                               QStringLiteral("/*filtr_end*/"),
                               QStringLiteral("order by f.datum_f desc")};
} // namespace

QStringList invoicesSql()
{
    return kInvoices;
}

QList<NamedSql> invoiceStatements()
{
    QStringList filtered = kInvoices;
    SqlSectionInsert(filtered,
                     QStringLiteral("AND (f.datum_f >= '01.01.2026') AND (f.pspl > 7) AND (f.suma_dluh > 0)"),
                     QStringLiteral("filtr"));
    return {{"invoices", kInvoices}, {"invoices filtered", filtered}};
}

} // namespace store
