#pragma once

#include <QList>

class QWidget;

namespace Quorvel {

// The controls under root (root included) that Tab can stop at, in the order the screen shows
// them: as their layouts place them, top to bottom and leading to trailing, and children placed
// by hand by their position. Windows of their own (sheets, menus) are left out, and a control's
// own parts are not stops of their own.
QList<QWidget *> tabStopsInReadingOrder(QWidget *root);

// Whether Tab can put the keyboard on the widget now.
bool takesTabFocus(const QWidget *widget);

} // namespace Quorvel
