/*
 * Decides what Return does in a dialog: it clicks the focused push button or else runs the action
 * passed in.
 */
#include "ui/screens/common/SheetKeys.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>

namespace Quorvel::SheetKeys {

bool handleReturn(QDialog &sheet, const QKeyEvent *event, const std::function<void()> &defaultAction)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter arrives with KeypadModifier set, so that bit is masked out before
    // modifiers are checked.
    if (!isReturn || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (auto *button = qobject_cast<QAbstractButton *>(sheet.focusWidget())) {
        // A disabled or hidden button falls through to the default action.
        if (!button->isCheckable() && button->isEnabled() && button->isVisibleTo(&sheet)) {
            button->click();
            return true;
        }
    }
    defaultAction();
    return true;
}

} // namespace Quorvel::SheetKeys
