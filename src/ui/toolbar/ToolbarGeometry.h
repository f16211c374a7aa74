#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

namespace Quorvel::ToolbarGeometry {

// Coordinates are the desktop's logical ones, y downwards.

// The collapsed toolbar's edge.
inline constexpr double compactEdge = 56;
// Windows this small or smaller in either direction are never followed.
inline constexpr double smallestWidth = 420;
inline constexpr double smallestHeight = 300;

// The full toolbar's width for a number of modes that are not archived: 660 up to three, 124
// more for each further one, 780 from five on; 64 high.
QSizeF fullSize(qsizetype modeCount);
// The panel's size: compact or full, times scale.
QSizeF toolbarSize(bool compact, qsizetype modeCount, double scale);
// The panel's resting frame: centred on the window, its bottom edge 10 above the window's, and no
// wider than the window less 24 (but at least 260).
QRectF panelFrame(const QRectF &window, const QSizeF &toolbar);
// The strip that reveals the panel: the lowest distance of the window and 2 below its edge.
QRectF revealZone(const QRectF &window, double distance);
// Where the pointer keeps a revealed panel up: its frame, 16 wider on each side and 18 taller.
QRectF keepZone(const QRectF &panel);
// Minimum edges inside, maximum edges outside.
bool contains(const QRectF &zone, const QPointF &point);
// Some screen's frame within 3 of the window's origin and 6 of its size.
bool coversAScreen(const QRectF &window, const QList<QRectF> &screens);
// Each of origin and size within tolerance.
bool isNearlyEqual(const QRectF &a, const QRectF &b, double tolerance);

} // namespace Quorvel::ToolbarGeometry
