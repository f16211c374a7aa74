#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace Quorvel::Keycap {

// What the palette buttons of the sidebar and the toolbar show: the keys that open the palette,
// as a Linux keyboard labels them, and the same in their tooltip and accessible name.
QString paletteKeys();
QString paletteHelp();

// A key outline with its label, centred in box and as large as the label at scale allows; the
// label shrinks (to no less than 8 · scale) where the box is narrow.
void paint(QPainter &painter, const QRectF &box, const QString &label, qreal scale, const QColor &ink);

} // namespace Quorvel::Keycap
