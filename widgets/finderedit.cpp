/*
 * Incremental search box: each user edit calls search(), which asks the grid's model to move to
 * the first row matching the prefix, optionally scrolls that row to the top, and emits found.
 * attach() installs the grid's keyHook so printable keys typed in the grid jump into the box.
 * keyPressEvent handles Enter and Escape and passes plain navigation keys on to the grid.
 */
#include "widgets/finderedit.h"

#include "models/datasetmodel.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QKeyEvent>

FinderEdit::FinderEdit(QWidget *parent) : QLineEdit(parent)
{
    // textEdited fires only on user edits and not on setText(), which is why the key hook calls
    // search() itself.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { search(text); });
}

void FinderEdit::attach(DataGrid *grid, const QString &field)
{
    m_grid = grid;
    m_field = field;
    // This replaces any hook the grid already had.
    grid->keyHook = [this](QKeyEvent *event) {
        const QString text = event->text();
        if (text.isEmpty() ||
            (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        const int code = text.at(0).unicode();
        // Control characters and DEL stay with the grid; for example, with the default start code
        // of 32, a Tab (code 9) is not taken.
        if (code < m_startCode || code == 127)
            return false;
        setFocus();
        setText(text);
        search(text);
        return true;
    };
}

bool FinderEdit::search(const QString &text)
{
    DatasetModel *model = m_grid ? m_grid->dataModel() : nullptr;
    if (!model || text.isEmpty() || m_field.isEmpty())
        return false;
    if (!model->locatePrefix(m_field, text))
        return false;
    const int row = model->currentRow();
    if (m_scrollToTop) {
        // An unknown field (index -1) falls back to column 0 so that scrollTo gets a valid index.
        const int col = model->fieldIndex(m_field);
        m_grid->scrollTo(model->index(row, col < 0 ? 0 : col), QAbstractItemView::PositionAtTop);
    }
    emit found(row);
    return true;
}

void FinderEdit::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is ignored, so keypad arrows and page keys also count as plain.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_enter == EnterAction::SelectText)
            selectAll();
        else
            focusNextChild();
        event->accept();
        return;
    case Qt::Key_Escape:
        // clear() does not emit textEdited, so the grid's current row stays where it is.
        clear();
        event->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (plain && m_grid) {
            m_grid->setFocus();
            // A fresh copy is sent synchronously to the grid, after the focus has moved there.
            QKeyEvent copy(QEvent::KeyPress, event->key(), event->modifiers());
            QApplication::sendEvent(m_grid, &copy);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLineEdit::keyPressEvent(event);
}
