/*
 * Shows a DatasetModel as a read-only table with single-row selection, and keeps the model's
 * current row and the view's current row in step in both directions. The grid's own column list
 * (m_columns: upper-case field names with width and visibility) decides the order and visibility
 * of header sections through applyColumns. syncStateIntoColumns writes header drags and resizes
 * back into that list, and the m_syncing flag stops each direction from re-triggering the other. A
 * delegate draws configured check-mark fields and the model's selected-cell styles. restoreLayout
 * and saveLayout keep the column list in user settings per window class and grid name.
 */
#include "widgets/datagrid.h"

#include "core/settings.h"
#include "widgets/messages.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QSettings>
#include <QStyledItemDelegate>

// Draws a fixed-size tick from three points offset from the cell centre, 9 pixels across and 6
// down, with antialiasing off for crisp 2-pixel lines; painter state is saved and restored around
// it.
void DrawCheckMark(QPainter *painter, const QRect &rect)
{
    const QPoint c = rect.center();
    const int cx = c.x(), cy = c.y();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(Qt::black, 2));
    const QPoint points[] = {QPoint(cx - 2, cy + 1), QPoint(cx + 1, cy + 4), QPoint(cx + 7, cy - 2)};
    painter->drawPolyline(points, 3);
    painter->restore();
}

class DataGridDelegate : public QStyledItemDelegate
{
public:
    explicit DataGridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Adjusts the option before the style paints it: check-mark fields lose their text and get a
    // tick when their value is 1, and selected cells take highlight colours and font from the
    // model's cell style, queried with true as its last argument.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        DatasetModel *model = m_grid->m_model;
        const bool selected = opt.state & QStyle::State_Selected;
        bool check = false;
        bool checked = false;
        if (model) {
            const QString field = model->fieldName(index.column());
            check = m_grid->m_checkFields.contains(field);
            if (check) {
                // Any value other than integer 1, including null, leaves the cell empty.
                checked = model->value(index.row(), index.column()).toInt() == 1;
                opt.text.clear();
            }
            if (selected) {
                const CellStyle s = model->cellStyle(index.row(), index.column(), true);
                if (s.background.isValid())
                    opt.palette.setColor(QPalette::Highlight, s.background);
                if (s.foreground.isValid())
                    opt.palette.setColor(QPalette::HighlightedText, s.foreground);
                // A full font from the style wins; otherwise only the bold and italic flags are
                // applied to the option's font.
                if (s.font)
                    opt.font = *s.font;
                else if (s.bold || s.italic) {
                    opt.font.setBold(s.bold);
                    opt.font.setItalic(s.italic);
                }
            }
        }
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : nullptr;
        // With no widget in the option there is no style to draw with, so only the tick, if any,
        // is painted.
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (check && checked)
            DrawCheckMark(painter, opt.rect);
    }

private:
    DataGrid *m_grid;
};

DataGrid::DataGrid(const QString &name, QWidget *parent) : QTableView(parent)
{
    setObjectName(name);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new DataGridDelegate(this));
    // Rows are one text line plus 4 pixels high.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (m_model)
            emit titleClicked(m_model->fieldName(logical));
    });
    // User drags and resizes of header sections are copied into m_columns. While applyColumns
    // moves or resizes sections itself, m_syncing suppresses this, so the list is not rewritten
    // from a half-arranged header.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (!m_syncing)
            syncStateIntoColumns();
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_syncing)
            syncStateIntoColumns();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowActivated(index.row());
    });
}

void DataGrid::setDataModel(DatasetModel *model)
{
    // Drops every connection from the previous model to this grid, so its signals no longer drive
    // the grid.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    // Around the view's own handling of inserted and removed rows, which moves
    // its current index: set before the view's connections, cleared after them.
    if (model) {
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this] { m_rowsChanging = true; });
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_rowsChanging = true; });
    }
    // Once setModel has given the view a different selection model, the old one is deleted later,
    // after any pending signals.
    QItemSelectionModel *oldSelection = selectionModel();
    setModel(model);
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { m_rowsChanging = false; });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { m_rowsChanging = false; });
    }
    if (oldSelection && oldSelection != selectionModel())
        oldSelection->deleteLater();
    setProperty("orbelinDataSet", QVariant::fromValue<QObject *>(model));
    if (!model)
        return;
    connect(model, &QObject::destroyed, this, [this] { m_model = nullptr; });
    connect(model, &DatasetModel::fetchFailed, this,
            [this](const QString &message) { ShowError(this, message); });
    // After a reset the columns are arranged again for the new field set, and the current row is
    // shown again.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        syncCurrentFromModel();
    });
    connect(model, &DatasetModel::currentRowChanged, this, [this] { syncCurrentFromModel(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Ignores changes the grid makes itself, those caused by row insertion or removal,
                // and a cleared current index, so only a user move reaches the model.
                if (m_syncing || m_rowsChanging || !m_model || !current.isValid())
                    return;
                m_syncing = true;
                // m_syncing stays set during the call, so the model's currentRowChanged does not
                // echo back into syncCurrentFromModel.
                try {
                    m_model->setCurrentRow(current.row());
                } catch (const std::exception &e) {
                    // Leaving an edited row stores it; when the database or the
                    // window refuses, the row stays current and being edited.
                    m_syncing = false;
                    ShowException(this, e);
                    // Queued so that the view moves back to the model's still-current row after
                    // the selection model has finished handling this change.
                    QMetaObject::invokeMethod(
                        this, [this] { syncCurrentFromModel(); }, Qt::QueuedConnection);
                    return;
                }
                m_syncing = false;
            });
    applyColumns();
    syncCurrentFromModel();
}

void DataGrid::syncCurrentFromModel()
{
    if (!m_model || m_syncing)
        return;
    const int row = m_model->currentRow();
    m_syncing = true;
    if (row < 0) {
        selectionModel()->clearSelection();
    } else {
        // Keeps the current column when it is visible; otherwise takes the first visible column in
        // visual order. With no visible column, nothing is made current.
        int col = currentIndex().isValid() ? currentIndex().column() : -1;
        if (col < 0 || isColumnHidden(col)) {
            col = -1;
            for (int v = 0; v < horizontalHeader()->count(); ++v) {
                const int logical = horizontalHeader()->logicalIndex(v);
                if (!isColumnHidden(logical)) {
                    col = logical;
                    break;
                }
            }
        }
        if (col >= 0) {
            const QModelIndex idx = m_model->index(row, col);
            // Selects the whole row, matching the single-row selection mode; the currentRowChanged
            // this fires is ignored by the handler above because m_syncing is set.
            selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
            scrollTo(idx);
        }
    }
    m_syncing = false;
}

void DataGrid::setColumns(const QList<Column> &columns)
{
    m_columns = columns;
    // Fields are stored in upper case, the form restoreLayout compares stored names against.
    for (Column &c : m_columns)
        c.field = c.field.toUpper();
    applyColumns();
}

void DataGrid::setColumnFields(const QStringList &fields)
{
    QList<Column> cols;
    for (const QString &f : fields)
        cols.append(Column{f, -1, true});
    setColumns(cols);
}

void DataGrid::applyColumns()
{
    if (!m_model)
        return;
    QHeaderView *h = horizontalHeader();
    const int n = m_model->columnCount();
    // The arrangement is skipped while the header's section count differs from the model's column
    // count; the modelReset handler calls this again.
    if (h->count() != n)
        return;
    m_syncing = true;
    // Grid columns first in their order, every other field after them, hidden.
    QList<int> order;
    QSet<int> used;
    for (const Column &c : m_columns) {
        const int logical = m_model->fieldIndex(c.field);
        if (logical >= 0 && !used.contains(logical)) {
            order.append(logical);
            used.insert(logical);
        }
    }
    for (int i = 0; i < n; ++i)
        if (!used.contains(i))
            order.append(i);
    // Each step puts the wanted section at visual position v. Earlier positions are already final,
    // and moving from a later position never disturbs them.
    for (int v = 0; v < order.size(); ++v) {
        const int from = h->visualIndex(order[v]);
        if (from != v)
            h->moveSection(from, v);
    }
    for (int i = 0; i < n; ++i)
        setColumnHidden(i, !used.contains(i));
    // A second pass applies each column's own visibility and any positive width on top of the
    // default shown state.
    for (const Column &c : m_columns) {
        const int logical = m_model->fieldIndex(c.field);
        if (logical < 0)
            continue;
        setColumnHidden(logical, !c.visible);
        if (c.width > 0)
            h->resizeSection(logical, c.width);
    }
    m_syncing = false;
}

void DataGrid::syncStateIntoColumns()
{
    if (!m_model)
        return;
    QHeaderView *h = horizontalHeader();
    // Widths are taken only from shown sections, so a hidden column keeps its last width.
    for (Column &c : m_columns) {
        const int logical = m_model->fieldIndex(c.field);
        if (logical >= 0 && logical < h->count() && !h->isSectionHidden(logical))
            c.width = h->sectionSize(logical);
    }
    // Order as the header shows it (the user may drag titles).
    std::stable_sort(m_columns.begin(), m_columns.end(), [this, h](const Column &a, const Column &b) {
        const int la = m_model->fieldIndex(a.field), lb = m_model->fieldIndex(b.field);
        // Fields the model lacks sort after all others at 1 << 20, and the stable sort keeps their
        // existing order among themselves.
        const int va = la >= 0 && la < h->count() ? h->visualIndex(la) : 1 << 20;
        const int vb = lb >= 0 && lb < h->count() ? h->visualIndex(lb) : 1 << 20;
        return va < vb;
    });
}

QList<DataGrid::Column> DataGrid::columns() const
{
    return m_columns;
}

// The index is a position in the grid's column list, not a model column.
QString DataGrid::columnField(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

QString DataGrid::columnTitle(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    const int logical = m_model ? m_model->fieldIndex(m_columns[column].field) : -1;
    // Falls back to the upper-cased field name when no model is set or the model lacks the field.
    return logical >= 0 ? m_model->fieldLabel(logical) : m_columns[column].field;
}

bool DataGrid::isColumnVisible(int column) const
{
    return column >= 0 && column < m_columns.size() && m_columns[column].visible;
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].visible = visible;
    applyColumns();
}

void DataGrid::moveColumn(int from, int to)
{
    if (from < 0 || from >= m_columns.size() || to < 0 || to >= m_columns.size() || from == to)
        return;
    m_columns.move(from, to);
    applyColumns();
}

void DataGrid::setColumnWidth(const QString &field, int width)
{
    // Matches case-insensitively and sets every column with that field.
    for (Column &c : m_columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            c.width = width;
    applyColumns();
}

void DataGrid::setCheckMarkField(const QString &field)
{
    // Fields are only added here, in upper case, and the repaint shows the ticks at once.
    m_checkFields.insert(field.toUpper());
    viewport()->update();
}

void DataGrid::setSortIndicator(const QString &field, bool descending)
{
    // An empty or unknown field passes -1 and hides the indicator.
    const int logical = m_model && !field.isEmpty() ? m_model->fieldIndex(field) : -1;
    horizontalHeader()->setSortIndicatorShown(logical >= 0);
    horizontalHeader()->setSortIndicator(logical, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

QString DataGrid::visibilitySection(const QString &windowClass) const
{
    return windowClass + objectName() + QStringLiteral("Visibility");
}

void DataGrid::restoreLayout(const QString &windowClass)
{
    // Visibility is read from the group named by window class, grid name and "Visibility", one 0/1
    // value per field; fields without a stored value keep their current visibility.
    auto settings = UserSettings();
    settings->beginGroup(visibilitySection(windowClass));
    for (Column &c : m_columns) {
        const QVariant v = settings->value(c.field);
        if (v.isValid())
            c.visible = v.toInt() != 0;
    }
    settings->endGroup();
    settings->beginGroup(windowClass + objectName() + QStringLiteral("Layout"));
    const QStringList order = settings->value(QStringLiteral("Order")).toStringList();
    if (!order.isEmpty()) {
        QList<Column> sorted;
        // Stored names are matched in upper case, and names with no matching column are skipped;
        // e.g. stored order [B, A] over columns [A, B, C] gives [B, A, C].
        for (const QString &f : order)
            for (int i = 0; i < m_columns.size(); ++i)
                if (m_columns[i].field == f.toUpper()) {
                    sorted.append(m_columns.takeAt(i));
                    break;
                }
        sorted.append(m_columns); // columns the stored order does not know keep their place at the end
        m_columns = sorted;
    }
    for (Column &c : m_columns) {
        // Only a stored positive width replaces the current one; the -1 default marks a missing
        // entry.
        const int w = settings->value(c.field + QStringLiteral("Width"), -1).toInt();
        if (w > 0)
            c.width = w;
    }
    settings->endGroup();
    applyColumns();
}

void DataGrid::saveLayout(const QString &windowClass) const
{
    auto settings = UserSettings();
    settings->beginGroup(visibilitySection(windowClass));
    // Every column's visibility is written, as 1 or 0.
    for (const Column &c : m_columns)
        settings->setValue(c.field, c.visible ? 1 : 0);
    settings->endGroup();
    settings->beginGroup(windowClass + objectName() + QStringLiteral("Layout"));
    QStringList order;
    for (const Column &c : m_columns) {
        order.append(c.field);
        // Non-positive widths are not written, which leaves any width stored earlier in place.
        if (c.width > 0)
            settings->setValue(c.field + QStringLiteral("Width"), c.width);
    }
    settings->setValue(QStringLiteral("Order"), order);
    settings->endGroup();
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    // keyHook sees every key first, and a true result consumes the key.
    if (keyHook && keyHook(event))
        return;
    // Enter or Return on a current row emits the same rowActivated as a double-click, instead of
    // the view's default handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit rowActivated(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
}
