/*
 * Draws a mode as a clickable tile and keeps its size, look and accessible name in step with that
 * mode. Two levels drive the painting: the hover level from m_feedback, and m_activeProgress,
 * which follows m_activation as it moves. setMode() measures again only when the name or the
 * detail line changed, and the size hints hand out the stored result. Painting happens on a tile
 * set in from the widget's edges, scaled about its centre.
 */
#include "ui/screens/home/ModeChip.h"

#include "model/BoundedText.h"
#include "model/RussianText.h"
#include "ui/design/AnimatedValue.h"
#include "ui/design/ButtonFeedback.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Motion.h"
#include "ui/design/Painting.h"
#include "ui/design/QuorvelAurora.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"
#include "ui/screens/home/HomeFigures.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QtMath>

namespace Quorvel {

namespace {

constexpr qreal padding = 16;
constexpr qreal symbolPointSize = 15;
constexpr qreal cornerRadius = 12;
constexpr qreal hoverGrowth = 0.015;
// Room around the tile at rest, so that it can grow on hover inside its own cell.
constexpr qreal growthRoom = 2;

// Measuring and painting both take the font from here, so the height reserved fits the line drawn.
QFont nameFont()
{
    return QuorvelType::sans(13, QFont::Medium);
}

QFont detailFont()
{
    return QuorvelType::sans(12, QFont::Normal);
}

// The tile measures its name for its label and its accessible name: only the bounded start.
WorkMode shownMode(const WorkMode &mode)
{
    // Works on a copy, so the caller's mode keeps its full name.
    WorkMode shown = mode;
    shown.name = boundedText(mode.name);
    return shown;
}

} // namespace

ModeChip::ModeChip(const WorkMode &mode, bool active, QWidget *parent)
    : QAbstractButton(parent)
    , m_mode(shownMode(mode))
    , m_active(active)
    , m_activeProgress(active ? 1 : 0)
    , m_feedback(new ButtonFeedback(this, Timing::easeOut(0.15), ButtonFeedback::interactive))
    , m_activation(new AnimatedValue(this, Timing(0.34, 0.82), active ? 1 : 0))
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_activation, &AnimatedValue::valueChanged, this, [this](qreal value) {
        m_activeProgress = value;
        update();
    });
    // sizeHint() and minimumSizeHint() only return stored sizes, so these have to be ready before
    // a layout asks.
    measure();
    refreshAccessibleName();
}

void ModeChip::setMode(const WorkMode &mode)
{
    const WorkMode shown = shownMode(mode);
    // Has to be worked out while m_mode still holds the old mode.
    const bool resized
        = shown.name != m_mode.name || HomeFigures::modeTileDetail(shown) != HomeFigures::modeTileDetail(m_mode);
    m_mode = shown;
    if (resized) {
        measure();
        // Tells the layout that the hints changed; without it the grid could keep cells too narrow
        // for the new detail line.
        updateGeometry();
    }
    refreshAccessibleName();
    update();
}

void ModeChip::setActive(bool active, bool animated)
{
    // The page calls this on each refresh, so a repeated state must not start the animation again.
    if (active == m_active)
        return;
    // The flag changes at once and the progress follows it. The outline and the accessible name
    // switch straight away, while the fill, the aurora and the dot come in with the progress.
    m_active = active;
    if (animated)
        m_activation->animateTo(active ? 1 : 0);
    else
        m_activation->setValue(active ? 1 : 0);
    refreshAccessibleName();
    update();
}

bool ModeChip::isHovered() const
{
    return m_feedback->isHovered();
}

qreal ModeChip::hoverProgress() const
{
    return m_feedback->hoverLevel();
}

qreal ModeChip::hoverScale() const
{
    // Half-way through a hover the scale is 1.0075. With reduced motion it stays at 1, while the
    // hover fill still comes in, since painting reads hoverProgress() for that.
    return Theme::reducesMotionFor(this) ? 1.0 : 1.0 + hoverGrowth * hoverProgress();
}

QSize ModeChip::sizeHint() const
{
    return m_sizeHint;
}

QSize ModeChip::minimumSizeHint() const
{
    return m_minimumSizeHint;
}

void ModeChip::measure()
{
    // Adds up what paintEvent() lays out from top to bottom: room, padding, symbol, a gap of 14,
    // the name, a gap of 2, the detail. A change to either gap has to be made in both places.
    const qreal height = 2 * growthRoom + 2 * padding + SymbolImages::edgeForPointSize(symbolPointSize) + 14
        + QFontMetricsF(nameFont()).height() + 2 + QFontMetricsF(detailFont()).height();
    m_sizeHint = QSize(180, qCeil(height));
    // Never so narrow that the hot key is cut: the grid makes no cell narrower than this.
    const qreal detail = QFontMetricsF(detailFont()).horizontalAdvance(HomeFigures::modeTileDetail(m_mode));
    m_minimumSizeHint = QSize(std::max(148, qCeil(detail + 2 * (padding + growthRoom)) + 1), m_sizeHint.height());
}

QString ModeChip::shownDetail() const
{
    // The same insets as the content rectangle in paintEvent(), so this is the text as drawn: a
    // tile 180 wide leaves 144 for it.
    const qreal room = width() - 2 * (padding + growthRoom);
    return QFontMetricsF(detailFont()).elidedText(HomeFigures::modeTileDetail(m_mode), Qt::ElideRight, room);
}

bool ModeChip::event(QEvent *event)
{
    // Colours are read from the palette while painting, so a repaint is all that a new look needs.
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

void ModeChip::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The base class presses on Space; Return and Enter are added here. animateClick() shows
        // the press and then emits clicked like a mouse click.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ModeChip::refreshAccessibleName()
{
    // Uses the whole detail line, not the elided one from shownDetail(), so a narrow tile still
    // reads out in full.
    QString name = m_mode.name + QStringLiteral(", ") + HomeFigures::modeTileDetail(m_mode);
    if (m_active)
        name += QStringLiteral(", активный режим");
    setAccessibleName(name);
}

void ModeChip::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(rect()).adjusted(growthRoom, growthRoom, -growthRoom, -growthRoom);
    const qreal scale = hoverScale();
    // Moving the centre to the origin and back makes the tile grow evenly on all sides; scaling
    // alone would push it to the right and down. At a width of 180 the tile is 176 wide and gains
    // 1.32 on each side.
    painter.translate(tile.center());
    painter.scale(scale, scale);
    painter.translate(-tile.center());
    m_feedback->transform(painter, tile);

    // Secondary at rest, tertiary while hovered or active, the aurora over it while active.
    const QPainterPath shape = ContinuousShape::roundedRect(tile, cornerRadius);
    // The larger of the two levels, so that hovering the active tile does not lay the fill on
    // twice.
    const qreal filled = std::max(hoverProgress(), m_activeProgress);
    painter.fillPath(shape, tokens.backgroundSecondary);
    if (filled > 0) {
        painter.save();
        painter.setOpacity(painter.opacity() * filled);
        painter.fillPath(shape, tokens.backgroundTertiary);
        painter.restore();
    }
    if (m_activeProgress > 0) {
        painter.save();
        // The clip keeps the aurora inside the rounded corners. restore() lifts it again before
        // the edge is drawn, which would otherwise be cut.
        painter.setClipPath(shape);
        painter.setOpacity(painter.opacity() * m_activeProgress);
        QuorvelAuroraGradient::paint(painter, tile, 0.16);
        painter.restore();
    }
    const bool ring = m_focus->shows();
    paintCardEdge(
        painter, tile, Outline::rounded(cornerRadius), m_active || ring ? tokens.borderStrong : tokens.borderPrimary);
    if (ring)
        paintFocusRing(painter, tile, Outline::rounded(cornerRadius), tokens.borderStrong);

    const QRectF content = tile.adjusted(padding, padding, -padding, -padding);
    const qreal symbolEdge = SymbolImages::edgeForPointSize(symbolPointSize);
    SymbolImages::paint(painter, QRectF(content.left(), content.top(), symbolEdge, symbolEdge), m_mode.symbol,
        symbolPointSize, QFont::Medium, tokens.textPrimary);
    if (m_activeProgress > 0) {
        painter.save();
        // Held between 0 and 1, the range of an opacity, even if the spring runs past its goal.
        painter.setOpacity(painter.opacity() * std::clamp(m_activeProgress, 0.0, 1.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.textPrimary);
        // A dot 6 wide at the right edge, centred on the symbol's height: for a symbol edge of 20
        // it starts 7 below the top.
        painter.drawEllipse(QRectF(content.right() - 6, content.top() + symbolEdge / 2 - 3, 6, 6));
        painter.restore();
    }

    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF detailMetrics(detailFont());
    const qreal nameTop = content.top() + symbolEdge + 14;
    painter.setFont(nameFont());
    painter.setPen(tokens.textPrimary);
    // The name may be cut here, since the minimum width makes room only for the detail line.
    painter.drawText(QRectF(content.left(), nameTop, content.width(), nameMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        nameMetrics.elidedText(m_mode.name, Qt::ElideRight, content.width()));
    painter.setFont(detailFont());
    painter.setPen(tokens.textSecondary);
    painter.drawText(
        QRectF(content.left(), nameTop + nameMetrics.height() + 2, content.width(), detailMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownDetail());
}

} // namespace Quorvel
