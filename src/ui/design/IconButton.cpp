/*
 * A symbol or keycap button that paints itself from its stored state, the current palette, the
 * levels of its feedback object and the answer of its focus object. The setters only store a value
 * and ask for a repaint. Painting applies the press transform first, so the fill, the symbol and
 * the focus ring all scale together.
 */
#include "ui/design/IconButton.h"

#include "ui/design/ButtonFeedback.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Keycap.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/SymbolImages.h"

#include <QPainter>

namespace Quorvel {

IconButton::IconButton(const QString &systemName, const QString &help, QWidget *parent)
    : QAbstractButton(parent)
    , m_systemName(systemName)
    , m_feedback(new ButtonFeedback(this, Timing::easeOut(0.14), ButtonFeedback::interactive))
{
    setToolTip(help);
    setAccessibleName(help);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconButton::setSystemName(const QString &systemName)
{
    m_systemName = systemName;
    update();
}

void IconButton::setKeycap(const QString &keys)
{
    m_keycap = keys;
    update();
}

bool IconButton::isHovered() const
{
    return m_feedback->isHovered();
}

bool IconButton::event(QEvent *event)
{
    // Colours are looked up during painting, so a change of look needs no more than a repaint; the
    // event still goes on to the base class.
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

void IconButton::setPlain(bool plain)
{
    m_plain = plain;
    update();
}

void IconButton::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    m_feedback->transform(painter, bounds);
    // setOpacity replaces the painter's opacity instead of multiplying it, so a disabled button is
    // drawn at 0.4 whatever the press level.
    if (!isEnabled())
        painter.setOpacity(0.4);
    // A plain button mixes from transparent, so what lies beneath shows through until the hover
    // level rises.
    m_feedback->fill(painter, ContinuousShape::roundedRect(bounds, 8),
        m_plain ? QColor(Qt::transparent) : tokens.backgroundSecondary, tokens.backgroundTertiary);
    if (m_keycap.isEmpty())
        SymbolImages::paint(painter, bounds, m_systemName, 13, QFont::Medium, tokens.textPrimary);
    else
        Keycap::paint(painter, bounds, m_keycap, 1, tokens.textPrimary);
    if (m_focus->shows())
        paintFocusRing(painter, bounds, Outline::rounded(8), tokens.textSecondary);
}

} // namespace Quorvel
