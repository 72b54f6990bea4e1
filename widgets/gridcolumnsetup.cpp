/*
 * A tool dialog that lists a DataGrid's columns as checkable entries in the grid's current order
 * and lets the user reorder them with two arrow buttons. It writes visibility and order back to
 * the grid only when OK is pressed. The constructor fills the list once from the grid and stores
 * each column's field name under FieldRole, so entries can be matched to grid columns after they
 * move. moveSelected reorders list items only, and accept runs apply before closing, so Cancel
 * leaves the grid as it was.
 */
#include "widgets/gridcolumnsetup.h"

#include "widgets/datagrid.h"
#include "widgets/gridtools.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The field name remembered with each entry (the TFieldy item).
constexpr int FieldRole = Qt::UserRole + 1;
} // namespace

// Qt::Tool makes this a tool window. With a null grid the list stays empty and OK changes nothing.
Tgridcolumn_setup::Tgridcolumn_setup(DataGrid *grid, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_grid(grid)
{
    setObjectName(QStringLiteral("gridcolumn_setup"));
    setWindowTitle(QStringLiteral("Nastavení sloupců gridu"));
    m_list = new QListWidget(this);
    SpeedButtonUp = new QToolButton(this);
    SpeedButtonUp->setObjectName(QStringLiteral("SpeedButtonUp"));
    SpeedButtonUp->setArrowType(Qt::UpArrow);
    SpeedButtonDown = new QToolButton(this);
    SpeedButtonDown->setObjectName(QStringLiteral("SpeedButtonDown"));
    SpeedButtonDown->setArrowType(Qt::DownArrow);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto *arrows = new QVBoxLayout;
    arrows->addWidget(SpeedButtonUp);
    arrows->addWidget(SpeedButtonDown);
    arrows->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(m_list);
    top->addLayout(arrows);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // Titles are only what the user sees. The field name stored with each item is what apply uses
    // to find the column again, because list positions change as entries move.
    if (grid) {
        for (int i = 0; i < grid->gridColumnCount(); ++i) {
            auto *item = new QListWidgetItem(grid->columnTitle(i), m_list);
            // There is no ItemIsEditable flag, so titles cannot be edited; the checkbox carries
            // the visibility.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(grid->isColumnVisible(i) ? Qt::Checked : Qt::Unchecked);
            item->setData(FieldRole, grid->columnField(i));
        }
    }
    // Selecting the first entry lets the arrow buttons work at once. An empty list leaves
    // currentRow at -1, which moveSelected ignores.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);

    connect(SpeedButtonUp, &QToolButton::clicked, this, [this] { moveSelected(-1); });
    connect(SpeedButtonDown, &QToolButton::clicked, this, [this] { moveSelected(1); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Centres the 260x320 dialog on the primary screen's available area. Without a primary screen,
    // the position the window system gives is kept.
    resize(260, 320);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// delta is -1 for up and 1 for down. From row 0 with delta -1, to is -1 and nothing happens; from
// the last row with delta 1, to equals count and is also refused.
void Tgridcolumn_setup::moveSelected(int delta)
{
    const int from = m_list->currentRow();
    const int to = from + delta;
    if (from < 0 || to < 0 || to >= m_list->count())
        return;
    // takeItem removes the item without deleting it, so the same item, with its check state and
    // field name, is inserted again at the target row.
    QListWidgetItem *item = m_list->takeItem(from);
    m_list->insertItem(to, item);
    m_list->setCurrentRow(to);
}

// Walks the list top to bottom so that list row i becomes grid position i. Each step looks the
// column up again by field name, because earlier moveColumn calls have shifted the grid's indices.
void Tgridcolumn_setup::apply()
{
    if (!m_grid)
        return;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem *item = m_list->item(i);
        const int column = FindGridColumn(m_grid, item->data(FieldRole).toString());
        m_grid->setColumnVisible(column, item->checkState() == Qt::Checked);
        m_grid->moveColumn(column, i);
    }
}

// Applies before closing, so the caller sees the changed grid as soon as exec returns Accepted.
void Tgridcolumn_setup::accept()
{
    apply();
    QDialog::accept();
}
