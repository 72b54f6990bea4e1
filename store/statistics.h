#pragma once
// The sales statistics window's queries (parameter :urid each). Every query
// has the section "mesic" for the period clause; the lists have an ORDER BY
// line followed by the section "order" holding their sort keys (the keys the
// window opens with are in it); the goods list has the section "vyr" for the
// producer.

#include <QStringList>

namespace store
{

QStringList turnoverSql();          // by month
QStringList turnoverTotalsSql();    // one row of sums
QStringList assortmentSql();        // by month
QStringList assortmentTotalsSql();  // one row of sums
QStringList goodsSalesSql();        // by goods
QStringList producerSalesSql();     // by producer
QStringList priceListSalesSql();    // by price list
QStringList producersInPeriodSql(); // the producers that occur, for the choice

// Section "mesic": months from fromYear/fromMonth to toYear/toMonth, both
// included (months 1..12).
QString statisticsPeriodClause(int fromYear, int fromMonth, int toYear, int toMonth);
// Section "vyr": one producer.
QString statisticsProducerSection(int kodVyr);
// Section "order" after a click on the title of the column (0-based) that
// is the same position of the select list: that position and the one before
// it as second key, both descending when asked.
QString statisticsSortKeys(int column, bool descending);

} // namespace store
