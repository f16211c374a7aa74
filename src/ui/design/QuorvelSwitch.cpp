#include "ui/design/QuorvelSwitch.h"

#include "ui/design/AnimatedValue.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"

#include <QPainter>

namespace Quorvel {

QuorvelSwitch::QuorvelSwitch(const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
    , m_slide(new AnimatedValue(this, Timing::easeOut(0.14)))
{
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_slide, &AnimatedValue::valueChanged, this, [this](qreal value) {
        m_position = value;
        update();
    });
}

void QuorvelSwitch::checkStateSet()
{
    // Set from code: the screen shows the state it already has, without a slide.
    m_slide->setValue(isChecked() ? 1 : 0);
    m_position = m_slide->value();
    update();
}

void QuorvelSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    follow();
}

void QuorvelSwitch::follow()
{
    m_slide->animateTo(isChecked() ? 1 : 0);
}

bool QuorvelSwitch::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

void QuorvelSwitch::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    if (!isEnabled())
        painter.setOpacity(0.5);
    painter.fillPath(ContinuousShape::capsule(track), tokens.backgroundTertiary);
    painter.save();
    painter.setOpacity(painter.opacity() * m_position);
    painter.fillPath(ContinuousShape::capsule(track), tokens.backgroundInverse);
    painter.restore();
    if (m_position < 1) {
        // Off, the edge is all that tells the switch from its background: it takes the controls'
        // edge colour, which stands 3:1 from any of them, a little over a pixel wide so that the
        // round ends read as strongly as the straight sides.
        painter.save();
        painter.setOpacity(painter.opacity() * (1 - m_position));
        paintCardEdge(painter, track, Outline::capsule(), tokens.borderControl, 1.5);
        painter.restore();
    }
    if (m_focus->shows()) {
        // Inside the track (the switch has no room around it), in a colour that stands out on its
        // fill; the knob then sits on top.
        paintFocusRing(painter, track.adjusted(1, 1, -1, -1), Outline::capsule(),
            m_position > 0.5 ? tokens.textInverse : tokens.textPrimary);
    }
    const qreal inset = 2;
    const qreal knob = trackHeight - 2 * inset;
    const qreal x = track.left() + inset + (trackWidth - knob - 2 * inset) * m_position;
    const QRectF knobRect(x, track.top() + inset, knob, knob);
    painter.setPen(QPen(m_position > 0.5 ? tokens.borderStrong : tokens.borderControl, m_position > 0.5 ? 0.5 : 1));
    painter.setBrush(m_position > 0.5 ? tokens.textInverse : tokens.backgroundPrimary);
    painter.drawEllipse(knobRect);
}

} // namespace Quorvel
