/*
 * Measures and paints a text button with an optional symbol. Painting runs in a fixed order: press
 * feedback and disabled dimming are set on the painter first, then come fill, edge, symbol, text
 * and focus ring, so all of them shrink and fade together. The kind and the pressed state choose
 * colours only and never the size, so a change of kind repaints without a new layout, whereas a
 * new symbol needs one.
 */
#include "ui/design/QuorvelButton.h"

#include "ui/design/ButtonFeedback.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace Quorvel {

QuorvelButton::QuorvelButton(const QString &text, Kind kind, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_feedback(new ButtonFeedback(this, Timing::instant(), ButtonFeedback::text))
{
    setText(text);
    setFont(QuorvelType::system(14, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

namespace {

constexpr qreal symbolPointSize = 12;
constexpr qreal symbolSpacing = 7;

} // namespace

void QuorvelButton::setSymbol(const QString &systemName)
{
    m_symbol = systemName;
    updateGeometry();
    update();
}

void QuorvelButton::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

// With 40.3 of text, a symbol 14 wide and the gap of 7, the label is 61.3, rounded up to 62; the
// paddings of 16 on both sides make the button 94 wide. Without a symbol the gap goes too.
QSize QuorvelButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal symbol = m_symbol.isEmpty() ? 0 : SymbolImages::edgeForPointSize(symbolPointSize) + symbolSpacing;
    return QSize(qCeil(metrics.horizontalAdvance(text()) + symbol) + 2 * horizontalPadding,
        qCeil(metrics.height()) + 2 * verticalPadding);
}

bool QuorvelButton::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

void QuorvelButton::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    update();
}

void QuorvelButton::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    m_feedback->transform(painter, bounds);
    // Multiplies the opacity instead of replacing it, so dimming already set on the painter is
    // kept.
    if (!isEnabled())
        painter.setOpacity(painter.opacity() * 0.45);

    const bool down = isDown();
    // Stays invalid for a quiet button at rest, which then paints no fill at all. The pressed
    // state is tested first and so wins over every kind.
    QColor fill;
    if (down)
        fill = tokens.backgroundTertiary;
    else if (m_kind == Kind::primary)
        fill = tokens.backgroundInverse;
    else if (m_kind == Kind::secondary || m_kind == Kind::destructive)
        fill = tokens.backgroundSecondary;
    const QPainterPath shape = ContinuousShape::roundedRect(bounds, cornerRadius);
    if (fill.isValid())
        painter.fillPath(shape, fill);
    if (m_kind == Kind::secondary || m_kind == Kind::destructive)
        paintCardEdge(painter, bounds, Outline::rounded(cornerRadius), tokens.borderPrimary);
    const QColor ink = m_kind == Kind::primary ? tokens.textInverse
        : m_kind == Kind::destructive          ? tokens.red
                                               : tokens.textPrimary;
    painter.setPen(ink);
    painter.setFont(font());
    const qreal edge = m_symbol.isEmpty() ? 0 : SymbolImages::edgeForPointSize(symbolPointSize);
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    const qreal labelWidth = m_symbol.isEmpty() ? textWidth : edge + symbolSpacing + textWidth;
    // Any alignment without the left flag is centred. In a button 200 wide, a label of 60 starts
    // at 100 - 30 = 70, or at 16 when aligned left.
    const qreal left = (m_alignment & Qt::AlignLeft) ? bounds.left() + horizontalPadding
                                                     : bounds.center().x() - labelWidth / 2;
    if (!m_symbol.isEmpty()) {
        SymbolImages::paint(painter, QRectF(left, bounds.center().y() - edge / 2, edge, edge), m_symbol,
            symbolPointSize, QFont::Medium, ink);
    }
    // Starts after the symbol and its gap: a label of 60 from 70 on, with 39 of text, puts the
    // text at 91. The extra pixel of width leaves room for glyphs that reach slightly past the
    // measured advance.
    painter.drawText(QRectF(left + labelWidth - textWidth, bounds.top(), textWidth + 1, bounds.height()),
        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    // Drawn last, so nothing covers it. Bounds moved in by 1 and a radius of 8 place the 2 pixel
    // ring between 1 and 3 pixels from the button's side, just past the 1 pixel edge, with corners
    // concentric to it.
    if (m_focus->shows()) {
        // Inside the button, clear of its edge, in a colour that stands out on its fill.
        paintFocusRing(painter, bounds.adjusted(1, 1, -1, -1), Outline::rounded(cornerRadius - 1),
            m_kind == Kind::primary ? tokens.textInverse : tokens.textSecondary);
    }
}

} // namespace Quorvel
