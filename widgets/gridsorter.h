#pragma once
// Title-click sorting of a grid: a click on a column title makes the last line
// of the query " ORDER BY <sql name>" (with " DESC" when the same column is
// clicked again while sorted ascending, so clicks alternate; another column
// starts ascending), reopens keeping the current row and shows the direction
// on the title. Columns sort by their field name unless setSqlName gives
// another; calculated fields do not sort unless given one.

#include <QHash>
#include <QObject>
#include <QString>

class DataGrid;

class GridSorter : public QObject
{
    Q_OBJECT
public:
    explicit GridSorter(DataGrid *grid, QObject *parent = nullptr);

    // sqlName empty: the field does not sort.
    void setSqlName(const QString &field, const QString &sqlName);
    // Sorts as a title click on field would; false when the field does not sort.
    bool titleClick(const QString &field);
    // Sets the order without a click (no reopen when the model is closed).
    void sortBy(const QString &field, bool descending);

    const QString &sortedField() const { return m_field; }
    bool descending() const { return m_descending; }

signals:
    void sorted(const QString &field, bool descending);

private:
    QString sqlNameOf(const QString &field) const; // empty: no sorting

    DataGrid *m_grid;
    QHash<QString, QString> m_sqlNames;
    QString m_field;
    bool m_descending = false;
};
