/*
 * Connects a DataGrid's title clicks to sorting of its dataset model. Each click resolves the
 * column's SQL sort name and picks the direction; sortBy then passes it to the model, sets the
 * title's sort indicator and emits sorted. m_field and m_descending remember the last sort, so a
 * repeated click on the same column flips the direction.
 */
#include "widgets/gridsorter.h"

#include "widgets/datagrid.h"
#include "widgets/messages.h"

// With no parent given, the grid owns the sorter and destroys it. Exceptions from sorting, which
// reopens the query, are caught in the slot and shown as an error box instead of escaping into the
// event loop.
GridSorter::GridSorter(DataGrid *grid, QObject *parent) : QObject(parent ? parent : grid), m_grid(grid)
{
    connect(grid, &DataGrid::titleClicked, this, [this](const QString &field) {
        try {
            titleClick(field);
        } catch (const std::exception &e) {
            ShowException(m_grid, e);
        }
    });
}

void GridSorter::setSqlName(const QString &field, const QString &sqlName)
{
    // Keys are uppercased so lookups ignore case. An empty sqlName stored here makes sqlNameOf
    // return empty, so the column does not sort.
    m_sqlNames.insert(field.toUpper(), sqlName);
}

QString GridSorter::sqlNameOf(const QString &field) const
{
    const QString key = field.toUpper();
    const auto it = m_sqlNames.constFind(key);
    if (it != m_sqlNames.constEnd())
        return *it;
    // Without an override, a field sorts by its own uppercased name, and only if the model has the
    // field and it is not calculated.
    DatasetModel *model = m_grid->dataModel();
    if (!model || model->fieldIndex(key) < 0 || model->isCalculated(model->fieldIndex(key)))
        return QString();
    return key;
}

bool GridSorter::titleClick(const QString &field)
{
    if (sqlNameOf(field).isEmpty())
        return false;
    // A click sorts descending only on the currently sorted column while it is ascending. For
    // column A: the first click sorts ascending, the second descending, the third ascending again,
    // and a click on another column starts ascending.
    const bool desc = field.compare(m_field, Qt::CaseInsensitive) == 0 && !m_descending;
    sortBy(field, desc);
    return true;
}

void GridSorter::sortBy(const QString &field, bool descending)
{
    const QString sqlName = sqlNameOf(field);
    if (sqlName.isEmpty())
        return;
    m_field = field.toUpper();
    m_descending = descending;
    if (DatasetModel *model = m_grid->dataModel())
        model->sortBy(sqlName, descending);
    m_grid->setSortIndicator(m_field, descending);
    emit sorted(m_field, descending);
}
