/*
 * Finds or creates a single child window in an MDI area. MdiSubWindowOf climbs the parent chain.
 * ShowMDIFormImpl is the untyped worker behind the ShowMDIForm template, which passes in the class
 * test and the factory as functions.
 */
#include "widgets/mdi.h"

QMdiSubWindow *MdiSubWindowOf(QWidget *widget)
{
    // Starts from widget itself, so passing a sub-window returns that sub-window.
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
            return sub;
    return nullptr;
}

QWidget *ShowMDIFormImpl(QMdiArea *area, const std::function<bool(QWidget *)> &isClass,
                         const QString &caption, bool restore, const std::function<QWidget *()> &create)
{
    QMdiSubWindow *found = nullptr;
    for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder)) {
        QWidget *w = sub->widget();
        // A null caption matches any title; an empty but non-null caption matches only an empty
        // title.
        if (w && isClass(w) && (caption.isNull() || w->windowTitle() == caption)) {
            found = sub;
            break;
        }
    }
    if (!found) {
        QWidget *w = create();
        // A factory that returns null stops here without adding a window.
        if (!w)
            return nullptr;
        if (!caption.isNull())
            w->setWindowTitle(caption);
        // The widget's requested state is read before it is wrapped, so the new sub-window can be
        // shown to match it.
        const bool maximised = w->windowState() & Qt::WindowMaximized;
        found = area->addSubWindow(w);
        found->setAttribute(Qt::WA_DeleteOnClose);
        // Never smaller than its contents need: tiling, cascading and the
        // user's dragging keep to it.
        found->setMinimumSize(found->minimumSizeHint());
        if (maximised)
            found->showMaximized();
        else
            found->show();
    } else {
        // Without restore, a minimised window stays minimised but is still raised and activated.
        if (restore && found->isMinimized())
            found->showNormal();
        found->show();
    }
    found->raise();
    area->setActiveSubWindow(found);
    return found->widget();
}
