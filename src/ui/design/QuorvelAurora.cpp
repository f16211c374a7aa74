/*
 * Paints the aurora and a card that stands on it. The static paint() does the drawing for both:
 * the gradient widget passes its own intensity, while the card calls it at full strength inside a
 * rounded clip and then adds a pale veil and an edge. The colour tokens pass through desaturated()
 * or clear() on their way into a gradient; the card's edge takes its token as it is. The card also
 * recomputes its layout margins whenever the look changes.
 */
#include "ui/design/QuorvelAurora.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// The stack is drawn at 98 % saturation; mixing each stop towards its own grey does that for
// gradients whose stops are the only colours.
QColor desaturated(const QColor &colour, qreal alpha = 1.0)
{
    // The weights add up to 1, so a grey keeps its value and other colours move 2 % of the way to
    // their grey. For blue() the grey is about 0.549, which takes the blue channel from 0.965 to
    // 0.956.
    const qreal grey = 0.2126 * colour.redF() + 0.7152 * colour.greenF() + 0.0722 * colour.blueF();
    const auto channel = [grey](qreal c) { return float(grey + (c - grey) * 0.98); };
    return QColor::fromRgbF(channel(colour.redF()), channel(colour.greenF()), channel(colour.blueF()), float(alpha));
}

// The same colour at zero alpha, so that a glow fades out in its own hue instead of ending in
// transparent black.
QColor clear(const QColor &colour)
{
    return desaturated(colour, 0.0);
}

} // namespace

QColor QuorvelAuroraToken::lavender()
{
    // The value carries no alpha byte, and needs none: fromRgb() ignores the alpha of a QRgb and
    // returns an opaque colour. The other tokens rely on this too.
    return QColor::fromRgb(0xB4B3FF);
}

QColor QuorvelAuroraToken::blue()
{
    return QColor::fromRgb(0x7987F6);
}

QColor QuorvelAuroraToken::mist()
{
    return QColor::fromRgb(0xD1D5FE);
}

QColor QuorvelAuroraToken::violet()
{
    return QColor::fromRgb(0x6864D3);
}

QColor QuorvelAuroraToken::periwinkle()
{
    return QColor::fromRgb(0x9394FB);
}

QuorvelAuroraGradient::QuorvelAuroraGradient(qreal intensity, QWidget *parent)
    : QWidget(parent)
    , m_intensity(intensity)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QuorvelAuroraGradient::setIntensity(qreal intensity)
{
    if (intensity == m_intensity)
        return;
    // Stored as given; paint() does the clamping.
    m_intensity = intensity;
    update();
}

void QuorvelAuroraGradient::paint(QPainter &painter, const QRectF &rect, qreal intensity)
{
    const qreal opacity = qBound<qreal>(0, intensity, 1);
    if (opacity <= 0 || rect.isEmpty())
        return;
    using namespace QuorvelAuroraToken;
    painter.save();
    // Multiplied, so an opacity the caller has set still counts: 0.5 on the painter and an
    // intensity of 0.5 give 0.25. It applies to each of the three layers as it is drawn, not to
    // the finished stack.
    painter.setOpacity(painter.opacity() * opacity);

    QLinearGradient wash(rect.topLeft(), rect.bottomRight());
    wash.setColorAt(0.0, desaturated(lavender()));
    wash.setColorAt(1.0 / 3, desaturated(blue()));
    wash.setColorAt(2.0 / 3, desaturated(periwinkle()));
    wash.setColorAt(1.0, desaturated(violet()));
    painter.fillRect(rect, wash);

    // The centres scale with the rectangle but the radii are fixed: at 1000 by 200 this glow sits
    // at (120, 96) and the trailing one at (860, 108), with radii of 520 and 420 whatever the
    // size.
    const QPointF leadingCentre(rect.left() + rect.width() * 0.12, rect.top() + rect.height() * 0.48);
    QRadialGradient leadingGlow(leadingCentre, 520);
    leadingGlow.setColorAt(0.0, desaturated(mist(), 0.98));
    leadingGlow.setColorAt(0.5, desaturated(lavender(), 0.46));
    // Past its radius a gradient goes on with its last stop, so this stop has to be clear or the
    // fill would tint the rest of the rectangle.
    leadingGlow.setColorAt(1.0, clear(lavender()));
    painter.fillRect(rect, leadingGlow);

    const QPointF trailingCentre(rect.left() + rect.width() * 0.86, rect.top() + rect.height() * 0.54);
    QRadialGradient trailingGlow(trailingCentre, 420);
    trailingGlow.setColorAt(0.0, desaturated(periwinkle(), 0.7));
    trailingGlow.setColorAt(1.0, clear(periwinkle()));
    painter.fillRect(rect, trailingGlow);
    painter.restore();
}

void QuorvelAuroraGradient::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_intensity);
}

AuroraSurfaceCard::AuroraSurfaceCard(qreal padding, QWidget *parent)
    : QWidget(parent)
    , m_padding(padding)
    , m_layout(new QVBoxLayout(this))
{
    Theme::markAuroraScope(this);
    m_layout->setSpacing(0);
    const int margin = qRound(effectivePadding());
    m_layout->setContentsMargins(margin, margin, margin, margin);
}

// Read afresh on each call, because the density can change during the card's life; callers round
// it, as layout margins are whole pixels.
qreal AuroraSurfaceCard::effectivePadding() const
{
    return m_padding * paddingFactor(Theme::densityFor(this));
}

bool AuroraSurfaceCard::event(QEvent *event)
{
    if (Theme::isLookChange(event)) {
        // A look change may bring another density, so the margins are set again along with the
        // repaint.
        const int margin = qRound(effectivePadding());
        m_layout->setContentsMargins(margin, margin, margin, margin);
        update();
    }
    return QWidget::event(event);
}

void AuroraSurfaceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const QPainterPath shape = ContinuousShape::roundedRect(bounds, cornerRadius);
    painter.save();
    painter.setClipPath(shape);
    QuorvelAuroraGradient::paint(painter, bounds, 1.0);
    // Taken from the light palette on purpose of a fixed look: the veil stays the same in either
    // appearance.
    QColor wash = QuorvelPalette::light().backgroundPrimary;
    wash.setAlphaF(0.1f);
    painter.fillRect(bounds, wash);
    // Lifts the clip before the edge is drawn, so the edge is shaped by its own inset path alone.
    painter.restore();
    QColor outline = QuorvelAuroraToken::blue();
    outline.setAlphaF(0.34f);
    paintCardEdge(painter, bounds, Outline::rounded(cornerRadius), outline);
}

} // namespace Quorvel
