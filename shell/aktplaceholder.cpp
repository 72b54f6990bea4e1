/*
 * A window that shows the queued actions of a TAkce as a one-column list and lets the user delete
 * one through a context-menu action. The list is rebuilt from the queue each time the window is
 * shown. A deletion removes the row and the queue entry at the same index, so rows and queue
 * positions must stay in the same order. The run button is created disabled, and nothing here
 * enables it.
 */
#include "shell/aktplaceholder.h"

#include "shell/icons.h"
#include "sync/akce.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFAktPlaceholder::TFAktPlaceholder(TAkce &akce, QWidget *parent) : QWidget(parent), m_akce(akce)
{
    setObjectName(QStringLiteral("TFAkt"));
    setWindowTitle(QStringLiteral("Komunikace"));
    setWindowIcon(ShellIconOf(ShellIcon::Transfer));
    setProperty("helpContext", 311);

    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Fronta událostí"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListViewAkce"));
    m_list->setHeaderLabels({QStringLiteral("Akce")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // ActionsContextMenu makes the widget's own actions its right-click menu; the delete action is
    // the only one added.
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(m_list, 1);

    m_delete = new QAction(QStringLiteral("Smazat akci"), this);
    m_delete->setObjectName(QStringLiteral("ActionDelAkce"));
    m_delete->setEnabled(false);
    m_list->addAction(m_delete);
    connect(m_delete, &QAction::triggered, this, &TFAktPlaceholder::DeleteSelected);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_delete->setEnabled(!m_list->selectedItems().isEmpty()); });

    auto *run =
        new QPushButton(ShellIconOf(ShellIcon::Transfer), QStringLiteral("Spuštění komunikace"), this);
    run->setObjectName(QStringLiteral("SpeedButton1"));
    run->setEnabled(false);
    layout->addWidget(run);
    auto *note = new QLabel(
        QStringLiteral("Komunikace se serverem zatím není k dispozici: akce zůstávají ve frontě."), this);
    note->setObjectName(QStringLiteral("LabelNotAvailable"));
    note->setWordWrap(true);
    layout->addWidget(note);
    resize(420, 320);
}

void TFAktPlaceholder::FormActivate()
{
    m_list->clear();
    for (int i = 0; i < m_akce.Count(); ++i) {
        // Rows are added in queue order, so row i shows item i; DeleteSelected relies on this.
        TIMessage *m = m_akce.Items(i);
        auto *item = new QTreeWidgetItem(m_list, {m->Message()->GetTEXT()});
        const AkceIcon icon = AkceKindIcon(m->Message()->GetID());
        // Action kinds with no icon get a row without one.
        if (icon != AkceIcon::None)
            item->setIcon(0, ImageList16(static_cast<int>(icon)));
    }
    // Clearing the list drops the selection, so the delete action is disabled again.
    m_delete->setEnabled(false);
}

void TFAktPlaceholder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FormActivate();
}

void TFAktPlaceholder::DeleteSelected()
{
    const auto selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // The index is taken before the item is deleted, while the item still exists; the same index
    // then removes the matching queue entry.
    const int index = m_list->indexOfTopLevelItem(selected.first());
    delete selected.first();
    m_akce.Delete(index);
}
