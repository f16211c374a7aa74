/*
 * Paints a rounded tile of fixed size with a symbol on it, in one of three colour pairs. The
 * symbol can change later; size, radius and look are set once in the constructor.
 */
#include "ui/screens/common/SymbolTile.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/SymbolImages.h"

#include <QPainter>

namespace Quorvel {

SymbolTile::SymbolTile(
    const QString &symbol, qreal pointSize, int edge, qreal cornerRadius, QWidget *parent, Look look)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_pointSize(pointSize)
    , m_cornerRadius(cornerRadius)
    , m_look(look)
{
    setFixedSize(edge, edge);
}

void SymbolTile::setSymbol(const QString &symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

bool SymbolTile::event(QEvent *event)
{
    // Colours are read from the theme during painting, so a change of look needs no more than a
    // repaint.
    if (Theme::isLookChange(event))
        update();
    return QWidget::event(event);
}

void SymbolTile::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool inverse = m_look == Look::inverse;
    painter.fillPath(ContinuousShape::roundedRect(rect(), m_cornerRadius),
        inverse ? tokens.backgroundInverse : tokens.backgroundTertiary);
    // The look is tested in order: inverse, then quiet, and what remains is tertiary with primary
    // ink.
    const QColor ink = inverse ? tokens.textInverse : m_look == Look::quiet ? tokens.textSecondary : tokens.textPrimary;
    SymbolImages::paint(painter, rect(), m_symbol, m_pointSize, QFont::Medium, ink);
}

} // namespace Quorvel
