#include "ui/design/KeyboardFocus.h"

#include <QFocusEvent>
#include <QWidget>

namespace Quorvel {

namespace {

bool passing(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

void KeyboardFocus::focusIn(const QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (passing(reason))
        return;
    m_fromKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}

void KeyboardFocus::focusOut(const QFocusEvent *event)
{
    if (!passing(event->reason()))
        m_fromKeyboard = false;
}

bool KeyboardFocus::shows(const QWidget *widget) const
{
    return m_fromKeyboard && widget->hasFocus();
}

} // namespace Quorvel
