#pragma once
// The order editor and the windows that show orders: the editor's header,
// items (with the supplier's confirmed, backorder and bonus quantities),
// batches, sums and counters, the substitutes of an item, the goods check of
// an imported order; the order overview (orders and the items of the selected
// one) and the order view (the items of the open order).

#include "store/datasetsql.h"

#include <QString>
#include <QStringList>

namespace store
{

// The order's header (:id); editable: POZN and NEEVIDOVAT.
DatasetSql orderHeaderDataset();
// The order's items (:obj_id) with an empty section "filtr"; items not fully
// covered by batches first, newest first. Editable: EVIDOVAT and POCET;
// deletable; the refresh re-reads one item by :ID.
DatasetSql orderItemsDataset();
// The batches of one item (:id), with an empty section "filtr".
QStringList orderBatchesSql();
// The order's price sums (:id, :ru_id) and counters (:id, :expr_dny).
QStringList orderSumsSql();
QStringList orderCountersSql();
// The substitutes in stock of an item's goods (:id_obj_zbo), by name.
QStringList orderSubstitutesSql();
// Goods an imported row may name: listed in the goods list at the account's
// visibility level (:kod_zbo).
QString importGoodsCheckSql(int visibility);

// The order overview: the account's orders (:urid), newest first, with their
// total; the items of one order (:id_obj).
QStringList orderOverviewSql();
QStringList orderOverviewItemsSql();
// The order view: the items of the open order (:obj_id), by name, with an
// empty section "filtr".
QStringList orderViewSql();

} // namespace store
