#pragma once
// Shared routines of the windows around grids and the clipboard.

#include "widgets/datagrid.h"

#include <QString>
#include <QStringList>

class DatasetModel;

// True when the dataset is given and is either closed or has no rows.
bool DataSetIsEmpty(const DatasetModel *dataset);

// Header kinds of DataSetToStrings.
enum { HeaderNone = 0, HeaderFieldNames = 1, HeaderLabels = 2 };

// Does nothing for an empty dataset. Otherwise clears lines, adds a header line
// (1: the field names, 2: the fields' display labels, other: none) and one line
// per row from the current row on, up to rowLimit rows (-1: no limit), each the
// fields' display texts joined by separator (empty: a tab). fields: the given
// names, or every field of the dataset when empty; names the dataset does not
// have are skipped. The dataset's current row does not move.
void DataSetToStrings(DatasetModel *dataset, const QStringList &fields, const QString &separator,
                      int rowLimit, QStringList &lines, int headerKind);

// For a dataset that is not empty: all rows from the first, as DataSetToStrings
// makes them, each line ended by CR LF, onto the clipboard. The current row stays.
void DataSetToClipboard(DatasetModel *dataset, const QStringList &fields, const QString &separator,
                        int headerKind);

// The grid's visible columns whose field exists in its dataset, in column
// order, with a tab between values and the display labels as the header.
void GridToClipboard(const DataGrid *grid);

// Puts text on the system clipboard as Unicode text.
void CopyTextToClipboard(const QString &text);

// Index of the first column whose field name equals field ignoring case;
// 0 (the first column) when there is none.
int FindGridColumn(const QList<DataGrid::Column> &columns, const QString &field);
int FindGridColumn(const DataGrid *grid, const QString &field);
