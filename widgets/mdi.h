#pragma once
// Opening a child window of the main window only once.
//
//   auto *w = ShowMDIForm<TFUsers>(mdiArea, QString(), true,
//                                  [&] { return new TFUsers(session.database()); });
//
// Looks through the open child windows (in the area's creation order) for the
// first whose widget is a W or derived from W and whose caption, when one is
// given (not null), equals it exactly. When there is none, the factory makes a
// new widget, which becomes a child window of the area (freed when it closes,
// never smaller than the widget's minimum size) and gets the caption when one
// is given; a widget whose window state asks for
// maximised opens maximised. With the restore flag a minimised window is made
// normal. The window is shown, brought forward and activated, and returned.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>
#include <functional>

// The untyped core of ShowMDIForm: isClass tells whether a widget is of the class.
QWidget *ShowMDIFormImpl(QMdiArea *area, const std::function<bool(QWidget *)> &isClass,
                         const QString &caption, bool restore, const std::function<QWidget *()> &create);

// The child window holding widget, or nullptr.
QMdiSubWindow *MdiSubWindowOf(QWidget *widget);

template <class W>
W *ShowMDIForm(QMdiArea *area, const QString &caption, bool restore, const std::function<W *()> &create)
{
    QWidget *w = ShowMDIFormImpl(
        area, [](QWidget *candidate) { return dynamic_cast<W *>(candidate) != nullptr; }, caption, restore,
        [&create]() -> QWidget * { return create(); });
    return dynamic_cast<W *>(w);
}

// Every open child window whose widget is a W (for "is the goods list open").
template <class W> W *FindMDIForm(QMdiArea *area, const QString &caption = QString())
{
    for (QMdiSubWindow *sub : area->subWindowList(QMdiArea::CreationOrder)) {
        if (auto *w = dynamic_cast<W *>(sub->widget()))
            if (caption.isNull() || w->windowTitle() == caption)
                return w;
    }
    return nullptr;
}
