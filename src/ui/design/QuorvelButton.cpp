#include "ui/design/QuorvelButton.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Motion.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/QuorvelType.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

namespace Quorvel {

QuorvelButton::QuorvelButton(const QString &text, Kind kind, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_press(new QVariantAnimation(this))
{
    setText(text);
    setFont(QuorvelType::sans(14, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_press->setDuration(110);
    m_press->setEasingCurve(Motion::easeOut());
    connect(m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    const auto follow = [this](bool pressed) {
        m_press->stop();
        m_press->setStartValue(m_progress);
        m_press->setEndValue(pressed ? 1.0 : 0.0);
        m_press->start();
        update();
    };
    connect(this, &QAbstractButton::pressed, this, [follow] { follow(true); });
    connect(this, &QAbstractButton::released, this, [follow] { follow(false); });
}

QSize QuorvelButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(qCeil(metrics.horizontalAdvance(text())) + 2 * horizontalPadding,
        qCeil(metrics.height()) + 2 * verticalPadding);
}

bool QuorvelButton::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

void QuorvelButton::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const qreal scale = 1.0 - 0.025 * m_progress;
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
    // A button that cannot act now recedes; its label stays legible.
    painter.setOpacity((isEnabled() ? 1.0 : 0.4) * (1.0 - 0.16 * m_progress));

    const bool down = isDown();
    QColor fill;
    if (down)
        fill = tokens.backgroundTertiary;
    else if (m_kind == Kind::primary)
        fill = tokens.backgroundInverse;
    else if (m_kind == Kind::secondary)
        fill = tokens.backgroundSecondary;
    const QPainterPath shape = ContinuousShape::roundedRect(bounds, cornerRadius);
    if (fill.isValid())
        painter.fillPath(shape, fill);
    if (m_kind == Kind::secondary) {
        painter.setPen(QPen(tokens.borderPrimary, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ContinuousShape::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius));
    }
    painter.setPen(m_kind == Kind::primary ? tokens.textInverse : tokens.textPrimary);
    painter.setFont(font());
    painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        painter.setPen(QPen(tokens.borderStrong, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ContinuousShape::roundedRect(bounds.adjusted(1, 1, -1, -1), cornerRadius));
    }
}

} // namespace Quorvel
