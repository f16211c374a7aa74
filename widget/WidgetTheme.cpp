/*
 * Holds the widget's fixed colours as functions that build each one on demand.
 */
#include "WidgetTheme.h"

namespace Quorvel::WidgetTheme {

QColor foreground()
{
    return QColor(0x0D, 0x0D, 0x0D);
}

QColor gradientStart()
{
    return QColor(0xD1, 0xD6, 0xFF);
}

QColor gradientMiddle()
{
    return QColor(0x7A, 0x87, 0xF5);
}

QColor gradientEnd()
{
    return QColor(0x94, 0x94, 0xFA);
}

QColor glow()
{
    return QColor::fromRgbF(1, 1, 1, 0.55f);
}

QColor redaction()
{
    // Only the alpha changes, so the bars follow any change of the foreground.
    QColor colour = foreground();
    colour.setAlphaF(0.14f);
    return colour;
}

} // namespace Quorvel::WidgetTheme
