#include "ui/screens/common/ReadingOrder.h"

#include <QLayout>
#include <QList>
#include <QScrollArea>
#include <QWidget>

namespace Quorvel {

namespace {

void collect(QLayout *layout, QList<QWidget *> &controls);

void collect(QWidget *widget, QList<QWidget *> &controls)
{
    if (widget->isWindow())
        return;
    if (widget->focusPolicy() & Qt::TabFocus)
        controls.append(widget);
    if (auto *scroll = qobject_cast<QScrollArea *>(widget); scroll && scroll->widget())
        collect(scroll->widget(), controls);
    else if (widget->layout())
        collect(widget->layout(), controls);
}

void collect(QLayout *layout, QList<QWidget *> &controls)
{
    for (int at = 0; at < layout->count(); ++at) {
        QLayoutItem *item = layout->itemAt(at);
        if (QWidget *widget = item->widget())
            collect(widget, controls);
        else if (QLayout *inner = item->layout())
            collect(inner, controls);
    }
}

} // namespace

void chainTabOrderByLayout(QWidget *root)
{
    QList<QWidget *> controls;
    collect(root, controls);
    // The root itself (a scroll area) is not a stop of its own.
    controls.removeAll(root);
    for (qsizetype at = 1; at < controls.size(); ++at)
        QWidget::setTabOrder(controls[at - 1], controls[at]);
}

} // namespace Quorvel
