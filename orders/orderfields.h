#pragma once
// What the lists of order items share: the labels and formats of their
// fields and their grid columns. The overview lists the items of the selected
// order; the order view the items of the open order, with the "Evidovat"
// check mark.

#include "widgets/datagrid.h"

#include <QList>

class QueryModel;

namespace orders
{

enum class ItemGrid { Overview, View };

// Labels and formats (money as "### ### ### ##0.00"); the view also gets the
// calculated field "D", 1 when the item's EVIDOVAT is 1 (its check mark).
void SetItemFields(QueryModel &items, ItemGrid grid);
QList<DataGrid::Column> ItemColumns(ItemGrid grid);

// The money format of the order windows.
QString MoneyText(const QVariant &value);

} // namespace orders
