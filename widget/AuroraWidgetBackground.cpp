/*
 * Fills the same rectangle twice, first with the linear wash and then with the radial glow on top;
 * rounding the corners is left to the clip the caller has set on the painter.
 */
#include "AuroraWidgetBackground.h"

#include "WidgetTheme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace Quorvel::AuroraWidgetBackground {

void paint(QPainter &painter, const QRectF &rect)
{
    QLinearGradient wash(rect.topLeft(), rect.bottomRight());
    wash.setColorAt(0.0, WidgetTheme::gradientStart());
    wash.setColorAt(0.5, WidgetTheme::gradientMiddle());
    wash.setColorAt(1.0, WidgetTheme::gradientEnd());
    painter.fillRect(rect, wash);

    QRadialGradient glow(rect.bottomLeft(), WidgetTheme::glowRadius);
    // Same colour at zero alpha: beyond the radius the gradient repeats this last stop, so the
    // wash shows there unchanged.
    QColor clear = WidgetTheme::glow();
    clear.setAlpha(0);
    glow.setColorAt(0.0, WidgetTheme::glow());
    glow.setColorAt(1.0, clear);
    painter.fillRect(rect, glow);
}

} // namespace Quorvel::AuroraWidgetBackground
