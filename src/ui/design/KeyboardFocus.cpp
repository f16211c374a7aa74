/*
 * Remembers, from a control's focus events, whether its focus came from the keyboard. The filter
 * only observes and lets the events through.
 */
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

KeyboardFocus::KeyboardFocus(QWidget *control)
    : QObject(control)
    , m_control(control)
{
    control->installEventFilter(this);
}

bool KeyboardFocus::shows() const
{
    // The flag alone is not enough: it stays set while another window is active.
    return m_fromKeyboard && m_control->hasFocus();
}

bool KeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // After Tab, switching to another window and back skips both events, so the ring returns.
        if (!passing(reason)) {
            m_fromKeyboard = event->type() == QEvent::FocusIn
                && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                    || reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Quorvel
