#include "ui/shell/ReadingOrder.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace Quorvel {

namespace {

void collect(QLayout *layout, QList<QWidget *> &controls, QWidget *root);

void collect(QWidget *widget, QList<QWidget *> &controls, QWidget *root)
{
    // Sheets and menus are windows of their own, with their own order; the root may be a window.
    if (widget->isWindow() && widget != root)
        return;
    const bool stop = widget->focusPolicy() & Qt::TabFocus;
    if (stop)
        controls.append(widget);
    if (auto *scroll = qobject_cast<QScrollArea *>(widget); scroll && scroll->widget()) {
        collect(scroll->widget(), controls, root);
    } else if (widget->layout()) {
        collect(widget->layout(), controls, root);
    } else if (!stop) {
        // Children placed by hand (rows of a list that makes only what is in view) read by place.
        QList<QWidget *> children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        std::stable_sort(children.begin(), children.end(),
            [](const QWidget *a, const QWidget *b) { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
        for (QWidget *child : children)
            collect(child, controls, root);
    }
}

void collect(QLayout *layout, QList<QWidget *> &controls, QWidget *root)
{
    for (int at = 0; at < layout->count(); ++at) {
        QLayoutItem *item = layout->itemAt(at);
        if (QWidget *widget = item->widget())
            collect(widget, controls, root);
        else if (QLayout *inner = item->layout())
            collect(inner, controls, root);
    }
}

} // namespace

QList<QWidget *> tabStopsInReadingOrder(QWidget *root)
{
    QList<QWidget *> controls;
    collect(root, controls, root);
    return controls;
}

bool takesTabFocus(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(widget->window());
}

} // namespace Quorvel
