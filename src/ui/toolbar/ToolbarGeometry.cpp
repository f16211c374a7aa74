/*
 * Works out the toolbar's size, its place at the foot of a window and the zones around it, as pure
 * functions that keep no state. toolbarSize() supplies the scaled size that panelFrame() places,
 * and keepZone() widens a panel's frame.
 */
#include "ui/toolbar/ToolbarGeometry.h"

#include <algorithm>
#include <cmath>

namespace Quorvel::ToolbarGeometry {

QSizeF fullSize(qsizetype modeCount)
{
    // Four modes give 214 + 496 = 710; three give 586, raised to 660, and five give 834, cut to
    // 780.
    const double width = std::clamp(214.0 + 124.0 * double(std::min<qsizetype>(modeCount, 5)), 660.0, 780.0);
    return QSizeF(width, 64);
}

QSizeF toolbarSize(bool compact, qsizetype modeCount, double scale)
{
    const QSizeF size = compact ? QSizeF(compactEdge, compactEdge) : fullSize(modeCount);
    return size * scale;
}

QRectF panelFrame(const QRectF &window, const QSizeF &toolbar)
{
    // The lower limit wins over the window's width: in a window 200 wide the panel is up to 260
    // and sticks out 30 on both sides.
    const double width = std::min(std::max(window.width() - 24, 260.0), toolbar.width());
    const double height = toolbar.height();
    return QRectF(window.center().x() - width / 2, window.bottom() - 10 - height, width, height);
}

QRectF revealZone(const QRectF &window, double distance)
{
    return QRectF(window.left(), window.bottom() - distance, window.width(), distance + 2);
}

QRectF keepZone(const QRectF &panel)
{
    return panel.adjusted(-16, -18, 16, 18);
}

bool contains(const QRectF &zone, const QPointF &point)
{
    // Unlike QRectF::contains(), this leaves out the right and bottom edges, so zones that touch
    // never share a point.
    return point.x() >= zone.left() && point.x() < zone.right() && point.y() >= zone.top() && point.y() < zone.bottom();
}

bool coversAScreen(const QRectF &window, const QList<QRectF> &screens)
{
    return std::any_of(screens.begin(), screens.end(), [&](const QRectF &screen) {
        return std::abs(screen.left() - window.left()) < 3 && std::abs(screen.top() - window.top()) < 3
            && std::abs(screen.width() - window.width()) < 6 && std::abs(screen.height() - window.height()) < 6;
    });
}

bool isNearlyEqual(const QRectF &a, const QRectF &b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
        && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

} // namespace Quorvel::ToolbarGeometry
