/*
 * Measures and paints a capsule holding a small leading picture and one line of text. Subclasses
 * supply the picture's size and its painting; the size hint and the paint code both add up
 * padding, picture, gap and text in the same order, so a change to one needs the same change in
 * the other. Colours are looked up at each paint, which is why a look change needs no more than a
 * repaint.
 */
#include "ui/design/Pill.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/QuorvelType.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace Quorvel {

// The subclass part does not exist yet here, so this constructor must not reach the pure virtual
// leadingSize() or paintLeading().
Pill::Pill(const QString &title, const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_look(look)
{
    setFont(QuorvelType::sans(12, QFont::Normal));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void Pill::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    // The size policy is fixed, so the layout has to be told to read the new size hint.
    updateGeometry();
    update();
}

void Pill::setFill(Fill fill)
{
    m_fill = fill;
    update();
}

QSize Pill::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const QSizeF leading = leadingSize();
    // Rounded up below so that the text keeps its full width: paddings of 9, a picture 14 wide, a
    // gap of 5 and 40.3 of text make 77.3, which becomes 78.
    const qreal width = m_look.padding.left() + leading.width() + m_look.spacing + metrics.horizontalAdvance(m_title)
        + m_look.padding.right();
    const qreal height = m_look.padding.top() + qMax(leading.height(), metrics.height()) + m_look.padding.bottom();
    return QSize(qCeil(width), qCeil(height));
}

bool Pill::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QWidget::event(event);
}

void Pill::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const bool positive = m_fill == Fill::positive;
    painter.fillPath(ContinuousShape::capsule(bounds), positive ? tokens.backgroundPrimary : tokens.backgroundTertiary);
    if (m_look.outlined)
        paintCardEdge(painter, bounds, Outline::capsule(), tokens.borderPrimary);
    const QColor ink = m_look.inheritedColour ? palette().color(QPalette::WindowText) : tokens.textSecondary;
    const QRectF inner = bounds.marginsRemoved(m_look.padding);
    const QSizeF leading = leadingSize();
    // The picture is centred on the inner box's middle line, so it stays level with the text when
    // the text is the taller of the two.
    paintLeading(painter,
        QRectF(inner.left(), inner.center().y() - leading.height() / 2, leading.width(), leading.height()), ink);
    QRectF text = inner;
    text.setLeft(inner.left() + leading.width() + m_look.spacing);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
}

} // namespace Quorvel
