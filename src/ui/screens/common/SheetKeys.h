#pragma once

#include <functional>

class QDialog;
class QKeyEvent;

namespace Quorvel::SheetKeys {

// Return (or Enter) pressed in a sheet, after the focused control let it through: a focused push
// button answers for itself, so Return on "Отмена" cancels and never confirms; anywhere else,
// switches and check boxes included (Space toggles those), it runs the sheet's default action.
// False, and nothing done, for any other key or with a modifier held (Escape stays QDialog's: it
// rejects the sheet).
bool handleReturn(QDialog &sheet, const QKeyEvent *event, const std::function<void()> &defaultAction);

} // namespace Quorvel::SheetKeys
