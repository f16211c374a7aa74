/*
 * Draws a row of equal-width buttons on a rounded track and lets one of them be checked at a time.
 * Adding a segment puts a button into both the exclusive group and the row layout, then evens out
 * the widths. The checked state lives in the buttons, and callers watch or bind it through the
 * group. The track is painted by the parent and the segments, being its children, paint over it.
 * Colours are fetched at each paint, so a look change needs only a repaint.
 */
#include "ui/settings/SegmentedPicker.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/QuorvelType.h"

#include <QButtonGroup>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QtMath>

namespace Quorvel {

namespace {

// Serves as the track's margin, the gap between segments and the difference between the two corner
// radii: 9 outside less 2 gives 7 inside, which keeps the curves parallel.
constexpr int inset = 2;
constexpr int segmentHeight = 28;
constexpr int segmentPadding = 14;
constexpr qreal trackRadius = 9;

} // namespace

PickerSegment::PickerSegment(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(QuorvelType::sans(13, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PickerSegment::sizeHint() const
{
    // The fractional text width is rounded up so that the last letter is not cut: a text 50.3 wide
    // asks for 51 + 2 * 14 = 79.
    const QFontMetricsF metrics(font());
    return QSize(qCeil(metrics.horizontalAdvance(text())) + 2 * segmentPadding, segmentHeight);
}

bool PickerSegment::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

void PickerSegment::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the one-pixel outline falls on whole pixels and stays
    // inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked()) {
        const QPainterPath shape = ContinuousShape::roundedRect(bounds, trackRadius - inset);
        painter.fillPath(shape, tokens.backgroundPrimary);
        painter.strokePath(shape, QPen(tokens.borderPrimary, 1));
    }
    // Painted after the card so the fill cannot cover it, and independent of the checked state.
    if (m_focus->shows())
        paintFocusRing(painter, bounds, Outline::rounded(trackRadius - inset), tokens.borderStrong);
    painter.setPen(isChecked() ? tokens.textPrimary : tokens.textSecondary);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

SegmentedPicker::SegmentedPicker(const QString &accessibleName, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
    , m_layout(new QHBoxLayout(this))
{
    setAccessibleName(accessibleName);
    m_group->setExclusive(true);
    m_layout->setContentsMargins(inset, inset, inset, inset);
    m_layout->setSpacing(inset);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QAbstractButton *SegmentedPicker::addSegment(const QString &text)
{
    // Has no parent until addWidget below gives it to the picker, which then owns it; the button
    // group does not.
    auto *segment = new PickerSegment(text);
    m_group->addButton(segment);
    m_layout->addWidget(segment, 1);
    // Equal segments: each as wide as the widest.
    int widest = 0;
    // Every segment is measured again on each addition, as a longer text widens the earlier ones
    // too: with hints of 60 and 80 both get 80, and a third of 95 raises all to 95.
    for (QAbstractButton *each : m_group->buttons())
        widest = qMax(widest, each->sizeHint().width());
    for (QAbstractButton *each : m_group->buttons())
        each->setMinimumWidth(widest);
    return segment;
}

QSize SegmentedPicker::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    // The width comes from the layout, the height is fixed at 28 + 2 * 2 = 32.
    return QSize(hint.width(), segmentHeight + 2 * inset);
}

bool SegmentedPicker::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QWidget::event(event);
}

void SegmentedPicker::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), trackRadius), tokens.backgroundTertiary);
}

} // namespace Quorvel
