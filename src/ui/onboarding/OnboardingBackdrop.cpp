/*
 * Draws a breathing backdrop of two shapes from cached images. paint() first has prepare() render
 * the images for the colour scheme and pixel ratio, then scales them into the rectangles that
 * placed() computes from the phases. Code that animates it can pass the drawn phases through
 * follow() and repaint just the region that changed() gives for the old and new ones.
 */
#include "ui/onboarding/OnboardingBackdrop.h"

#include "ui/design/QuorvelAurora.h"
#include "ui/design/QuorvelPalette.h"

#include <QPainter>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>

namespace Quorvel {

namespace {

constexpr QSizeF glowSize(760, 620);
// The mist circle, 340 across, with its blurred edge around it.
constexpr qreal mistRadius = 170 + 34;

qreal mix(qreal a, qreal b, qreal t)
{
    return a + (b - a) * t;
}

} // namespace

// At rest (phase 0) the glow is scaled 0.98 about its centre, (480, -315) from the page's centre,
// and the mist 1.05; breathed in (phase 1) the glow is 1.07 at (430, -270) and the mist 0.94.
OnboardingBackdrop::Placement OnboardingBackdrop::placed(const QRect &area, Phases phases)
{
    // The floating-point centre is exact: an area 100 wide from 0 gives 50, where QRect::center()
    // gives 49.
    const QPointF centre = QRectF(area).center();
    const qreal glowScale = mix(0.98, 1.07, phases.glow);
    const QPointF glowCentre = centre + QPointF(mix(480, 430, phases.glow), mix(-315, -270, phases.glow));
    const QSizeF glow = glowSize * glowScale;
    const qreal mist = mistRadius * mix(1.05, 0.94, phases.mist);
    const QPointF mistCentre = centre + QPointF(-520, 350);
    return { QRectF(glowCentre - QPointF(glow.width() / 2, glow.height() / 2), glow),
        QRectF(mistCentre - QPointF(mist, mist), QSizeF(2 * mist, 2 * mist)) };
}

void OnboardingBackdrop::prepare(bool dark, qreal ratio)
{
    // The images depend on scheme and ratio alone, not on the phases, so breathing does not redraw
    // them.
    if (!m_glow.isNull() && m_dark == dark && m_ratio == ratio)
        return;
    m_dark = dark;
    m_ratio = ratio;

    // The glow: the aurora inside an ellipse whose edge fades out over the blur radius.
    m_glow = QImage((glowSize * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_glow.fill(Qt::transparent);
    {
        QPainter inner(&m_glow);
        inner.scale(ratio, ratio);
        QuorvelAuroraGradient::paint(inner, QRectF(QPointF(0, 0), glowSize), dark ? 0.18 : 0.24);
        // DestinationIn multiplies what is already painted by the mask's alpha and ignores the
        // mask's colour, so the aurora has to be there first.
        inner.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QRadialGradient mask(QPointF(glowSize.width() / 2, glowSize.height() / 2), glowSize.width() / 2);
        mask.setColorAt(0, QColor(0, 0, 0, 255));
        mask.setColorAt(0.86, QColor(0, 0, 0, 120));
        mask.setColorAt(1, QColor(0, 0, 0, 0));
        inner.scale(1, glowSize.height() / glowSize.width());
        inner.fillRect(QRectF(0, 0, glowSize.width(), glowSize.width()), mask);
    }

    QColor mist = QuorvelAuroraToken::mist();
    mist.setAlphaF(dark ? 0.05 : 0.12);
    QColor clear = mist;
    clear.setAlphaF(0);
    // At ratio 1 the image is 408 pixels wide; the full colour reaches 0.8 of its radius, about
    // 163, and fades out from there.
    const int edge = qCeil(2 * mistRadius * ratio);
    m_mist = QImage(edge, edge, QImage::Format_ARGB32_Premultiplied);
    m_mist.fill(Qt::transparent);
    QPainter circle(&m_mist);
    circle.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(QPointF(edge / 2.0, edge / 2.0), edge / 2.0);
    gradient.setColorAt(0, mist);
    gradient.setColorAt(0.8, mist);
    gradient.setColorAt(1, clear);
    circle.setPen(Qt::NoPen);
    circle.setBrush(gradient);
    circle.drawEllipse(QRectF(0, 0, edge, edge));
}

void OnboardingBackdrop::paint(
    QPainter &painter, const QRect &area, Phases phases, bool dark, const QuorvelPalette &tokens)
{
    // The ratio affects sharpness only: drawImage() fits each image to a logical rectangle,
    // whatever its pixel size.
    prepare(dark, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    painter.fillRect(area, tokens.backgroundPrimary);
    const Placement place = placed(area, phases);
    // The shapes are soft throughout: scaled without smoothing they look the same and cost less.
    painter.drawImage(place.glow, m_glow);
    painter.drawImage(place.mist, m_mist);
}

QRegion OnboardingBackdrop::changed(const QRect &area, Phases from, Phases to)
{
    const Placement a = placed(area, from);
    const Placement b = placed(area, to);
    QRegion region;
    // The union takes in the old place too, which has to be cleared. Rounding outwards and one
    // more pixel cover edges that fall between pixels.
    if (from.glow != to.glow)
        region += (a.glow | b.glow).toAlignedRect().adjusted(-1, -1, 1, 1);
    if (from.mist != to.mist)
        region += (a.mist | b.mist).toAlignedRect().adjusted(-1, -1, 1, 1);
    return region;
}

OnboardingBackdrop::Phases OnboardingBackdrop::follow(Phases drawn, qreal phase)
{
    // From 0 to phase 0.05 the glow moves 0.05 * 63 = 3.15 pixels and follows, while the mist
    // moves 0.05 * 23 = 1.15 and stays. Phase 0 is taken even for a smaller step, so that the
    // shapes come to rest exactly.
    const auto follows = [phase](qreal shape, qreal travel) {
        return phase == 0 || std::abs(phase - shape) * travel >= 2 ? phase : shape;
    };
    return { follows(drawn.glow, glowTravel), follows(drawn.mist, mistTravel) };
}

} // namespace Quorvel
