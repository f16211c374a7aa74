#pragma once

#include <QColor>

namespace Quorvel::WidgetTheme {

// The widget draws on its own gradient in either appearance, so its colours are its own and do
// not follow the application's palette. Nothing outside this file spells a colour of the widget.
QColor foreground();
QColor gradientStart();
QColor gradientMiddle();
QColor gradientEnd();
QColor glow();
// The neutral bars that stand in for texts when no summary can be shown.
QColor redaction();

inline constexpr qreal glowRadius = 180;
inline constexpr qreal cornerRadius = 22;
inline constexpr int margin = 16;

} // namespace Quorvel::WidgetTheme
