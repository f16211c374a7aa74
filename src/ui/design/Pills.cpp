/*
 * Fills in what the shared pill body leaves open. Each pill passes its text, paddings, gap and
 * colour flags to the base constructor, then answers with the size of its leading picture and
 * paints that picture. The base asks for the size both when measuring and when painting, and hands
 * back a box of that size to paint in.
 */
#include "ui/design/Pills.h"

#include "ui/design/Theme.h"
#include "ui/design/assets/SymbolImages.h"

#include <QPainter>

namespace Quorvel {

namespace {

// A label's symbol at the text size, with the gap a label leaves before its title.
constexpr qreal symbolPointSize = 12;
constexpr qreal labelSpacing = 5;

QSizeF symbolSize()
{
    const qreal edge = SymbolImages::edgeForPointSize(symbolPointSize);
    return QSizeF(edge, edge);
}

} // namespace

StatusPill::StatusPill(const QString &title, const QString &systemImage, bool positive, QWidget *parent)
    : Pill(title, { QMarginsF(9, 5, 9, 5), labelSpacing, true, false }, parent)
    , m_systemImage(systemImage)
{
    setPositive(positive);
}

void StatusPill::setSystemImage(const QString &systemImage)
{
    if (systemImage == m_systemImage)
        return;
    m_systemImage = systemImage;
    // A repaint is enough: symbolSize() depends on the point size alone, so another symbol takes
    // the same box and the size hint stays as it was.
    update();
}

QSizeF StatusPill::leadingSize() const
{
    return symbolSize();
}

void StatusPill::paintLeading(QPainter &painter, const QRectF &box, const QColor &ink) const
{
    SymbolImages::paint(painter, box, m_systemImage, symbolPointSize, QFont::Normal, ink);
}

BrowserStatusPill::BrowserStatusPill(BrowserKind browser, bool positive, QWidget *parent)
    : Pill(displayName(browser), { QMarginsF(5, 4, 9, 4), 6, true, false }, parent)
    , m_icon(BrandIconView::browserContent(browser, 11, 18))
{
    setPositive(positive);
}

QSizeF BrowserStatusPill::leadingSize() const
{
    return QSizeF(m_icon.containerSize, m_icon.containerSize);
}

// The ink is left unused, since the icon is painted from the palette instead.
void BrowserStatusPill::paintLeading(QPainter &painter, const QRectF &box, const QColor &) const
{
    BrandIconView::paint(painter, box, m_icon, Theme::paletteFor(this));
}

// The two flags drop the outline and take the ink from the widget's own palette, so the role reads
// in the colour of the text around it.
RolePill::RolePill(TabRole role, QWidget *parent)
    : Pill(Quorvel::title(role), { QMarginsF(8, 4, 8, 4), labelSpacing, false, true }, parent)
    , m_role(role)
{
}

QSizeF RolePill::leadingSize() const
{
    return symbolSize();
}

void RolePill::paintLeading(QPainter &painter, const QRectF &box, const QColor &ink) const
{
    SymbolImages::paint(painter, box, symbol(m_role), symbolPointSize, QFont::Normal, ink);
}

} // namespace Quorvel
