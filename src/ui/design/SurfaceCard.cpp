/*
 * Paints a rounded card behind whatever its layout holds, and keeps the layout's margins in step
 * with the density in force. The constructor sets the margins once; event() sets them again
 * whenever the look may have changed.
 */
#include "ui/design/SurfaceCard.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

SurfaceCard::SurfaceCard(qreal padding, QWidget *parent)
    : QWidget(parent)
    , m_padding(padding)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setSpacing(0);
    const int margin = qRound(effectivePadding());
    m_layout->setContentsMargins(margin, margin, margin, margin);
}

// Looks the density up through the parents on each call, so the result can differ before and after
// the card is placed in a themed window.
qreal SurfaceCard::effectivePadding() const
{
    return m_padding * paddingFactor(Theme::densityFor(this));
}

bool SurfaceCard::event(QEvent *event)
{
    if (Theme::isLookChange(event)) {
        // Layouts place children on whole pixels; the nearest one keeps every side within half a pixel.
        const int margin = qRound(effectivePadding());
        m_layout->setContentsMargins(margin, margin, margin, margin);
        update();
    }
    return QWidget::event(event);
}

void SurfaceCard::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.fillPath(ContinuousShape::roundedRect(bounds, cornerRadius), tokens.backgroundSecondary);
    // Drawn after the fill, which would otherwise cover the edge.
    paintCardEdge(painter, bounds, Outline::rounded(cornerRadius), tokens.borderPrimary);
}

} // namespace Quorvel
