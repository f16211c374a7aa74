#include "ui/screens/common/ReadingOrder.h"

#include "ui/screens/common/ScreenParts.h"

#include <QLayout>
#include <QList>
#include <QScrollArea>
#include <QWidget>

namespace Quorvel {

namespace {

void collect(QLayout *layout, QList<QWidget *> &controls, QWidget *root);

void collect(QWidget *widget, QList<QWidget *> &controls, QWidget *root)
{
    // Sheets and menus are windows of their own, with their own order; the root may be a window.
    if (widget->isWindow() && widget != root)
        return;
    if (widget->focusPolicy() & Qt::TabFocus)
        controls.append(widget);
    if (auto *scroll = qobject_cast<QScrollArea *>(widget); scroll && scroll->widget())
        collect(scroll->widget(), controls, root);
    else if (widget->layout())
        collect(widget->layout(), controls, root);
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

void chainTabOrderByLayout(QWidget *root)
{
    QList<QWidget *> controls;
    collect(root, controls, root);
    // The root itself (a scroll area) is not a stop of its own.
    controls.removeAll(root);
    chainTabOrder(controls);
}

} // namespace Quorvel
