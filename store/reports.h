#pragma once
// The data of the printed reports: a template's queries run here, read-only
// and with bound parameters, and the values the program's own reports need
// (the date of the catalogue, the selling prices as the goods list shows them).

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace store
{
class Transaction;

// The result of a report query: column names (as the select list names them)
// and every row's values (QVariant() for NULL).
struct ReportRows {
    QStringList columns;
    QList<QVariantList> rows;
    int column(const QString &name) const; // case-insensitive; -1 when unknown
};

// Runs one select of a report in a read-only transaction of its own on tr's
// connection (a template cannot change data). Every ":name" parameter of the
// text is bound from params (case-insensitive names); a parameter without a
// value is an AppError, as is a statement that is not a select.
ReportRows runReportQuery(Transaction &tr, const QString &sql, const QVariantMap &params);

// True when the order is in the database.
bool orderExists(Transaction &tr, int orderId);

// The goods list's computed prices (markup percentage procento, VAT rates in
// percent): the selling price and the selling price with the user's own VAT
// rate, and the purchase price with VAT.
double goodsSellingPrice(double cena, double procento);
double goodsSellingPriceVat(double cena, double procento, double kodDphActual);
// The markup factor the price list's template takes (`prir`).
double goodsMarkupFactor(double procento);

} // namespace store
