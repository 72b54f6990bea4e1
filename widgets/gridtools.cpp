/*
 * Turns a dataset model's rows into delimited text lines, puts them on the clipboard, and finds
 * grid columns by field name. DataSetToStrings and DataSetToClipboard both use the shared
 * RowsToStrings and differ only in the start row (current or first) and the row limit.
 * GridToClipboard narrows the fields to the grid's visible columns and then calls
 * DataSetToClipboard.
 */
#include "widgets/gridtools.h"

#include "models/datasetmodel.h"

#include <QClipboard>
#include <QGuiApplication>

bool DataSetIsEmpty(const DatasetModel *dataset)
{
    // A null dataset counts as not empty here; callers check for null separately.
    return dataset && dataset->isEmpty();
}

namespace
{

// Reads rows by index instead of moving the current row. It fetches more batches from the model on
// demand until rowLimit rows are taken or nothing more can be fetched.
void RowsToStrings(DatasetModel *dataset, int start, const QStringList &fields, const QString &separator,
                   int rowLimit, QStringList &lines, int headerKind)
{
    lines.clear();
    const QString sep = separator.isEmpty() ? QStringLiteral("\t") : separator;
    QList<int> cols;
    // Unknown field names are dropped here, so the header and every row have the same number of
    // columns.
    if (fields.isEmpty()) {
        for (int c = 0; c < dataset->fieldCount(); ++c)
            cols.append(c);
    } else {
        for (const QString &f : fields) {
            const int c = dataset->fieldIndex(f);
            if (c >= 0)
                cols.append(c);
        }
    }
    if (headerKind == HeaderFieldNames || headerKind == HeaderLabels) {
        QStringList header;
        for (int c : cols)
            header.append(headerKind == HeaderFieldNames ? dataset->fieldName(c) : dataset->fieldLabel(c));
        lines.append(header.join(sep));
    }
    // The rows are read straight from the model, so the current row never moves.
    int taken = 0;
    // A negative start is clamped to 0, and rowLimit -1 means no limit. With start 5 and rowLimit
    // 2, rows 5 and 6 are read.
    for (int row = qMax(0, start); rowLimit < 0 || taken < rowLimit; ++row, ++taken) {
        // The model loads lazily, so a row past the loaded ones calls fetchMore until the row
        // appears or nothing more can be fetched.
        while (row >= dataset->rowCount() && dataset->canFetchMore(QModelIndex()))
            dataset->fetchMore(QModelIndex());
        if (row >= dataset->rowCount())
            break;
        QStringList values;
        for (int c : cols)
            values.append(dataset->displayText(row, c));
        lines.append(values.join(sep));
    }
}

} // namespace

void DataSetToStrings(DatasetModel *dataset, const QStringList &fields, const QString &separator,
                      int rowLimit, QStringList &lines, int headerKind)
{
    if (!dataset || DataSetIsEmpty(dataset))
        return;
    // Starts at the dataset's current row, not the first.
    RowsToStrings(dataset, dataset->currentRow(), fields, separator, rowLimit, lines, headerKind);
}

void DataSetToClipboard(DatasetModel *dataset, const QStringList &fields, const QString &separator,
                        int headerKind)
{
    if (!dataset || DataSetIsEmpty(dataset))
        return;
    QStringList lines;
    // -1 takes every row, which fetches the whole result set.
    RowsToStrings(dataset, 0, fields, separator, -1, lines, headerKind);
    QString text;
    // Every line, the last included, ends with CR LF.
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    CopyTextToClipboard(text);
}

void GridToClipboard(const DataGrid *grid)
{
    if (!grid || !grid->dataModel())
        return;
    QStringList fields;
    // Skips hidden columns and columns whose field the model lacks, keeping the grid's column
    // order.
    for (const DataGrid::Column &c : grid->columns())
        if (c.visible && grid->dataModel()->hasField(c.field))
            fields.append(c.field);
    DataSetToClipboard(grid->dataModel(), fields, QStringLiteral("\t"), HeaderLabels);
}

void CopyTextToClipboard(const QString &text)
{
    if (QClipboard *cb = QGuiApplication::clipboard())
        cb->setText(text);
}

// Returns 0, not -1, when nothing matches or the list is empty.
int FindGridColumn(const QList<DataGrid::Column> &columns, const QString &field)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

int FindGridColumn(const DataGrid *grid, const QString &field)
{
    // A null grid also gives 0.
    return grid ? FindGridColumn(grid->columns(), field) : 0;
}
