/*
 * Shows a captioned figure in a card and rolls the figure over when its text changes. The figure
 * holds the outgoing and incoming texts with one progress value: a new text starts an animation
 * from 0 to 1, each change stores the progress and repaints, and painting blends the two texts by
 * it. The card passes new values and details on to its child widgets.
 */
#include "ui/design/MetricCard.h"

#include "ui/design/AnimatedValue.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

namespace Quorvel {

NumericText::NumericText(const QString &text, const QFont &font, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_roll(new AnimatedValue(this, Timing::easeOut(0.35), 1))
{
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Under reduced motion the figures still cross-fade, in place.
    m_roll->setReducedTiming(m_roll->timing());
    connect(m_roll, &AnimatedValue::valueChanged, this, [this](qreal value) {
        m_progress = value;
        update();
    });
}

void NumericText::setText(const QString &text)
{
    // Setting the same text again starts no roll, so callers may refresh freely.
    if (text == m_text)
        return;
    // During a roll the text coming in becomes the one going out, and the older one is dropped.
    m_previous = m_text;
    m_text = text;
    setAccessibleName(text);
    // The size hint follows the new text from here on, not from the end of the roll.
    updateGeometry();
    m_roll->animate(0, 1);
    // Taken over directly, so a paint before the next valueChanged does not use the progress left
    // by the previous roll.
    m_progress = m_roll->value();
}

bool NumericText::isAnimating() const
{
    return m_roll->isRunning();
}

QSize NumericText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up, since a text 41.2 wide would lose its edge in 41 pixels.
    return QSize(qCeil(metrics.horizontalAdvance(m_text)), qCeil(metrics.height()));
}

QSize NumericText::minimumSizeHint() const
{
    // A figure is never cut: the card around it asks for its width.
    return sizeHint();
}

bool NumericText::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QWidget::event(event);
}

void NumericText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(Theme::paletteFor(this).textPrimary);
    painter.setClipRect(rect());
    const bool moves = !Theme::reducesMotionFor(this);
    // In a widget 34 high the travel is 20.4: at progress 0.5 the old text is 10 pixels above its
    // place and the new one 10 below, both at half opacity. With no travel they cross-fade in
    // place.
    const qreal travel = moves ? height() * 0.6 : 0;
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // Nothing goes out once the roll is complete or when there was no earlier text.
    if (m_progress < 1 && !m_previous.isEmpty()) {
        painter.setOpacity(1 - m_progress);
        painter.drawText(rect().translated(0, qRound(-travel * m_progress)), flags, m_previous);
    }
    painter.setOpacity(m_progress);
    painter.drawText(rect().translated(0, qRound(travel * (1 - m_progress))), flags, m_text);
}

MetricCard::MetricCard(const QString &eyebrow, const QString &value, const QString &detail, QWidget *parent)
    : SurfaceCard(24, parent)
    , m_value(new NumericText(value, QuorvelType::sans(28, QFont::Medium), this))
    , m_detail(new TokenLabel(detail, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, this))
{
    auto *caption
        = new TokenLabel(eyebrow.toUpper(), QuorvelType::sans(11, QFont::DemiBold), TokenLabel::Colour::tertiary, this);
    caption->setTracking(0.8);
    // A narrow card breaks its caption between words rather than cutting it.
    caption->setWordWrap(true);
    m_detail->setWordWrap(true);
    contentLayout()->setSpacing(16);
    contentLayout()->addWidget(caption);
    contentLayout()->addWidget(m_value);
    contentLayout()->addWidget(m_detail);
    // Takes up the spare height, so the texts stay together at the top of a card taller than they
    // need.
    contentLayout()->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void MetricCard::setValue(const QString &value)
{
    m_value->setText(value);
}

void MetricCard::setDetail(const QString &detail)
{
    m_detail->setText(detail);
}

} // namespace Quorvel
