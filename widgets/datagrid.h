#pragma once
// The grid of the windows: a QTableView over a DatasetModel.
//
// - Columns: the grid shows the fields named by setColumns(), in that order,
//   each with a width and a visibility; fields that are not grid columns stay
//   hidden. Titles are the fields' display labels (QueryModel::setFieldLabel).
//   The layout survives every reopen of the model.
// - Current row: the grid follows the model's current row and moves it when the
//   user moves; whole rows are selected.
// - Looks: cell colours and fonts from the model's cell style hook, asked with
//   the cell's selected state; check-mark columns (setCheckMarkField) draw a
//   check mark instead of their text when the value is 1.
// - Title clicks: titleClicked(field) for the window's sorting (GridSorter does
//   the usual ORDER BY toggling); setSortIndicator() shows the direction.
// - Stored layout: restoreLayout()/saveLayout() keep, per user, the visibility
//   of each column (1 or 0 under its field name, in the section
//   <window class> + <grid name> + "Visibility"; a column without a value is
//   visible) and the order and widths (section <window class> + <grid name> +
//   "Layout").
// - Key hook: keyHook gets key presses first (incremental search boxes use it).
//
// The grid's objectName is its name ("DBGrid1"); the window class name is the
// window's (e.g. "TFZbozi").

#include "models/datasetmodel.h"

#include <QSet>
#include <QTableView>
#include <functional>

class QSettings;

class DataGrid : public QTableView
{
    Q_OBJECT
public:
    struct Column {
        QString field;  // upper case
        int width = -1; // pixels; -1: the view's default
        bool visible = true;
    };

    explicit DataGrid(const QString &name, QWidget *parent = nullptr);

    void setDataModel(DatasetModel *model);
    DatasetModel *dataModel() const { return m_model; }

    // The grid's columns in order (fields not named here are never shown).
    void setColumns(const QList<Column> &columns);
    // Short form: the fields in order, all visible, default widths.
    void setColumnFields(const QStringList &fields);
    // The columns in their current order, with current widths.
    QList<Column> columns() const;
    int gridColumnCount() const { return int(m_columns.size()); }
    QString columnField(int column) const;
    QString columnTitle(int column) const;
    bool isColumnVisible(int column) const;
    void setColumnVisible(int column, bool visible);
    // Moves a grid column to position to (the others shift).
    void moveColumn(int from, int to);
    void setColumnWidth(const QString &field, int width);

    // Draw a check mark in the field's cells whose value is 1 (and no text).
    void setCheckMarkField(const QString &field);
    bool isCheckMarkField(const QString &field) const { return m_checkFields.contains(field.toUpper()); }

    // Shows the sort direction on the field's title (none for an empty field).
    void setSortIndicator(const QString &field, bool descending);

    // Per-user storage of the column layout, see above.
    void restoreLayout(const QString &windowClass);
    void saveLayout(const QString &windowClass) const;
    QString visibilitySection(const QString &windowClass) const;

    // Gets key presses before the grid; return true to consume one.
    std::function<bool(QKeyEvent *event)> keyHook;

signals:
    void titleClicked(const QString &field);
    void rowActivated(int row); // double click or Enter

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void applyColumns();
    void syncCurrentFromModel();
    void syncStateIntoColumns(); // widths and order of the header into m_columns

    DatasetModel *m_model = nullptr;
    QList<Column> m_columns;
    QSet<QString> m_checkFields;
    bool m_syncing = false;
    // While the model inserts or removes rows: the view moves its current
    // index with them, which is no choice of the user's and must not move (or
    // store) the model's current row.
    bool m_rowsChanging = false;
    friend class DataGridDelegate;
};

// The check mark: a black line of width 2 from (cx - 2, cy + 1) to (cx + 1, cy + 4)
// to (cx + 7, cy - 2) around the centre of rect.
void DrawCheckMark(QPainter *painter, const QRect &rect);
