/*
 * Runs report template queries in a separate read-only transaction on the database of the caller's
 * transaction. It checks that the statement is a select, binds every named parameter from the map
 * by lower-cased name, and collects the column names and then every row as QVariants. orderExists
 * is a single keyed lookup, and the price helpers are plain arithmetic on percentages.
 */
#include "store/reports.h"

#include "core/error.h"
#include "fb/statement.h"
#include "fb/transaction.h"
#include "store/transaction.h"

namespace store
{

int ReportRows::column(const QString &name) const
{
    // A linear search in which the first match wins, so a duplicated column name resolves to its
    // first position.
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ReportRows runReportQuery(Transaction &tr, const QString &sql, const QVariantMap &params)
{
    // A transaction of its own that cannot write, whatever the template says.
    fb::Transaction readOnly(tr.native().database(),
                             {QStringLiteral("read"), QStringLiteral("read_committed"),
                              QStringLiteral("rec_version"), QStringLiteral("nowait")});
    // The guard starts readOnly and rolls it back on any throw below, including the checks that
    // reject a statement.
    fb::TransactionGuard guard(readOnly);
    fb::Statement q(readOnly, sql);
    // The type is checked on the prepared statement, before any parameter is bound or anything is
    // executed.
    if (q.type() != fb::StatementType::Select)
        throw AppError(QStringLiteral("Dotaz sestavy musí být příkaz select."));
    // Keys are lower-cased so that ":Od" finds "od". When two keys differ only in case, the one
    // later in the map's key order overwrites the other.
    QVariantMap lower;
    for (auto it = params.begin(); it != params.end(); ++it)
        lower.insert(it.key().toLower(), it.value());
    for (const QString &name : q.paramNames()) {
        if (name.isEmpty())
            throw AppError(QStringLiteral("Dotaz sestavy smí mít jen pojmenované parametry (:jméno)."));
        const auto value = lower.constFind(name.toLower());
        if (value == lower.constEnd())
            throw AppError(
                QStringLiteral("Dotaz sestavy používá parametr :%1, který program nezná.").arg(name));
        q.param(name).setValue(*value);
    }
    ReportRows out;
    // Names come from the prepared statement before execute, so a query that returns no rows still
    // has its columns.
    for (int i = 0; i < q.fieldCount(); ++i)
        out.columns << q.fieldInfo(i).name;
    q.execute();
    while (q.fetch()) {
        QVariantList row;
        row.reserve(out.columns.size());
        for (int i = 0; i < out.columns.size(); ++i)
            row << q.field(i).toVariant();
        out.rows << std::move(row);
    }
    q.close();
    guard.commit();
    return out;
}

bool orderExists(Transaction &tr, int orderId)
{
    fb::TransactionGuard guard(tr.native());
    fb::Statement q(tr.native(), QStringLiteral("select 1 from OBJEDNAVKA where ID = :id"));
    q.param("id").setInt(orderId);
    q.execute();
    const bool found = q.fetch();
    q.close();
    guard.commit();
    return found;
}

// Example: procento 20 gives 1.2, cena 100 gives 120, and with a VAT rate of 21 the result is
// 145.2.
double goodsMarkupFactor(double procento)
{
    return 1 + procento / 100;
}

double goodsSellingPrice(double cena, double procento)
{
    return cena * goodsMarkupFactor(procento);
}

double goodsSellingPriceVat(double cena, double procento, double kodDphActual)
{
    return goodsSellingPrice(cena, procento) * (1 + kodDphActual / 100);
}

} // namespace store
