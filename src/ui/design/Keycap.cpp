/*
 * Supplies the wording of the palette shortcut and paints a label inside a key outline. Painting
 * fits the font to the box first, then sizes the key from the font it settled on.
 */
#include "ui/design/Keycap.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/assets/QuorvelType.h"

#include <QFontMetricsF>
#include <QPainter>

namespace Quorvel::Keycap {

QString paletteKeys()
{
    return QStringLiteral("Ctrl K");
}

QString paletteHelp()
{
    return QStringLiteral("Открыть палитру команд (Ctrl+K)");
}

void paint(QPainter &painter, const QRectF &box, const QString &label, qreal scale, const QColor &ink)
{
    constexpr qreal padding = 4;
    constexpr qreal largest = 10;
    constexpr qreal smallest = 8;
    QFont font = QuorvelType::sans(largest * scale, QFont::Medium);
    qreal width = QFontMetricsF(font).horizontalAdvance(label);
    // Leaves out the padding and half a unit for the outline on each side: a box 36 wide at scale
    // 1 has room for 27.
    const qreal room = box.width() - 2 * (padding + 0.5) * scale;
    if (width > room) {
        // Shrinks in proportion: a label 30 wide at size 10 gets size 9 in a room of 27. At the
        // lower limit the key may become wider than the box.
        font = QuorvelType::sans(std::max(largest * scale * room / width, smallest * scale), QFont::Medium);
        width = QFontMetricsF(font).horizontalAdvance(label);
    }
    const qreal height = std::ceil(QFontMetricsF(font).height()) + 4 * scale;
    const QRectF key(box.center().x() - width / 2 - padding * scale, box.center().y() - height / 2,
        width + 2 * padding * scale, height);

    painter.save();
    QColor outline = ink;
    outline.setAlphaF(ink.alphaF() * 0.45f);
    painter.setPen(QPen(outline, scale));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving in by half its width keeps the stroke inside the
    // key.
    const qreal inset = scale / 2;
    painter.drawPath(ContinuousShape::roundedRect(key.adjusted(inset, inset, -inset, -inset), 4 * scale));
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(key, Qt::AlignCenter, label);
    painter.restore();
}

} // namespace Quorvel::Keycap
