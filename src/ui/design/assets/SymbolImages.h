#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace Quorvel::SymbolImages {

// A symbol "in the system font at N points" covers a square of about 1.2·N logical pixels.
qreal edgeForPointSize(qreal pointSize);

// The symbol rendered at edge logical pixels for the device pixel ratio and tinted with colour;
// rendered once per name, weight, size, colour and ratio, then served from a cache.
QImage image(const QString &name, QFont::Weight weight, qreal edge, const QColor &colour, qreal devicePixelRatio);

// Draws the symbol in the system-font size pointSize centred in box.
void paint(QPainter &painter, const QRectF &box, const QString &name, qreal pointSize, QFont::Weight weight,
    const QColor &colour);

} // namespace Quorvel::SymbolImages
