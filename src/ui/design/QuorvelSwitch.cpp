#include "ui/design/QuorvelSwitch.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Motion.h"
#include "ui/design/Theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace Quorvel {

QuorvelSwitch::QuorvelSwitch(const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
    , m_slide(new QVariantAnimation(this))
{
    setCheckable(true);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_slide->setDuration(140);
    m_slide->setEasingCurve(Motion::easeOut());
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toReal();
        update();
    });
}

void QuorvelSwitch::checkStateSet()
{
    // Set from code: the screen shows the state it already has, without a slide.
    m_slide->stop();
    m_position = isChecked() ? 1 : 0;
    update();
}

void QuorvelSwitch::nextCheckState()
{
    QAbstractButton::nextCheckState();
    follow();
}

void QuorvelSwitch::follow()
{
    const qreal target = isChecked() ? 1 : 0;
    m_slide->stop();
    if (Theme::reducesMotionFor(this)) {
        m_position = target;
        update();
        return;
    }
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(target);
    m_slide->start();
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
        painter.setPen(QPen(tokens.borderControl, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ContinuousShape::capsule(track.adjusted(0.75, 0.75, -0.75, -0.75)));
        painter.restore();
    }
    if (m_focus->shows()) {
        // Inside the track (the switch has no room around it), in a colour that stands out on its
        // fill; the knob then sits on top.
        painter.setPen(QPen(m_position > 0.5 ? tokens.textInverse : tokens.textPrimary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ContinuousShape::capsule(track.adjusted(1.75, 1.75, -1.75, -1.75)));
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
