/*
 * Paints one symbol in a fixed square.
 */
#include "ui/design/SymbolGlyph.h"

#include "ui/design/Theme.h"
#include "ui/design/assets/SymbolImages.h"

#include <QPainter>
#include <QtMath>

namespace Quorvel {

SymbolGlyph::SymbolGlyph(const QString &name, qreal pointSize, QColor QuorvelPalette::*colour, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_pointSize(pointSize)
    , m_colour(colour)
{
    // Rounded up so that a fractional edge is not cut off: 20.3 would give 21.
    const int edge = qCeil(SymbolImages::edgeForPointSize(pointSize));
    setFixedSize(edge, edge);
}

void SymbolGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The member pointer is applied to the palette found now, so a theme change needs only a
    // repaint.
    SymbolImages::paint(painter, rect(), m_name, m_pointSize, QFont::Normal, Theme::paletteFor(this).*m_colour);
}

} // namespace Quorvel
