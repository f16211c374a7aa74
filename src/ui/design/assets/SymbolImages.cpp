/*
 * Renders catalogue symbols to tinted images and paints them. paint() converts the point size to
 * an edge length, takes the pixel ratio from the painter's device and gets the bitmap from
 * image(), which renders only on a cache miss.
 */
#include "ui/design/assets/SymbolImages.h"

#include "ui/design/assets/SymbolCatalog.h"

#include <QCache>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace Quorvel::SymbolImages {

qreal edgeForPointSize(qreal pointSize)
{
    return pointSize * 1.2;
}

QImage image(const QString &name, QFont::Weight weight, qreal edge, const QColor &colour, qreal devicePixelRatio)
{
    // Rounded up so the bitmap is not smaller than the edge needs: 13 points give an edge of 15.6,
    // and at ratio 2 that is 31.2, so 32 pixels.
    const int pixels = qMax(1, qCeil(edge * devicePixelRatio));
    const QString path = SymbolCatalog::shared().resourcePath(name, weight);
    // The path already stands for glyph and style, so two names drawn by one glyph share an entry.
    const QString key = path + QLatin1Char('|') + QString::number(pixels) + QLatin1Char('|')
        + QString::number(colour.rgba(), 16) + QLatin1Char('|') + QString::number(devicePixelRatio);
    // Interface code only; a few hundred tinted glyphs cover every screen.
    static QCache<QString, QImage> cache(512);
    if (const QImage *hit = cache.object(key))
        return *hit;

    QImage result(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, and leftovers would show through the tint.
    result.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, pixels, pixels));
        // The glyphs are drawn in one ink; keep their coverage, take the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), colour);
    }
    // Set only after painting, so that the painter above worked in raw pixels.
    result.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, new QImage(result));
    return result;
}

void paint(QPainter &painter, const QRectF &box, const QString &name, qreal pointSize, QFont::Weight weight,
    const QColor &colour)
{
    const qreal edge = edgeForPointSize(pointSize);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage glyph = image(name, weight, edge, colour, ratio);
    const QRectF target(box.center().x() - edge / 2, box.center().y() - edge / 2, edge, edge);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, glyph);
    painter.restore();
}

} // namespace Quorvel::SymbolImages
