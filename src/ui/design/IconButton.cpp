#include "ui/design/IconButton.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Keycap.h"
#include "ui/design/Motion.h"
#include "ui/design/QuorvelInteractiveButtonStyle.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/SymbolImages.h"

#include <QPainter>
#include <QVariantAnimation>

namespace Quorvel {

namespace {

QColor mixed(const QColor &from, const QColor &to, qreal amount)
{
    const auto channel = [amount](float a, float b) { return a + (b - a) * float(amount); };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
        channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

} // namespace

IconButton::IconButton(const QString &systemName, const QString &help, QWidget *parent)
    : QAbstractButton(parent)
    , m_systemName(systemName)
    , m_pressStyle(new QuorvelInteractiveButtonStyle(this))
    , m_hover(new QVariantAnimation(this))
{
    setToolTip(help);
    setAccessibleName(help);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_hover->setDuration(140);
    m_hover->setEasingCurve(Motion::easeOut());
    connect(m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverProgress = value.toReal();
        update();
    });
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

bool IconButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        setHovered(true);
        break;
    case QEvent::HoverLeave:
        setHovered(false);
        break;
    default:
        if (Theme::isLookChange(event))
            update();
        break;
    }
    return QAbstractButton::event(event);
}

void IconButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_hover->stop();
    const qreal target = hovered ? 1 : 0;
    if (Theme::reducesMotionFor(this)) {
        m_hoverProgress = target;
        update();
        return;
    }
    m_hover->setStartValue(m_hoverProgress);
    m_hover->setEndValue(target);
    m_hover->start();
}

void IconButton::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    m_pressStyle->transform(painter, bounds);
    if (!isEnabled())
        painter.setOpacity(0.4);
    painter.fillPath(ContinuousShape::roundedRect(bounds, 8),
        mixed(tokens.backgroundSecondary, tokens.backgroundTertiary, m_hoverProgress));
    if (m_keycap.isEmpty())
        SymbolImages::paint(painter, bounds, m_systemName, 13, QFont::Medium, tokens.textPrimary);
    else
        Keycap::paint(painter, bounds, m_keycap, 1, tokens.textPrimary);
    if (m_focus->shows()) {
        painter.setPen(QPen(tokens.textSecondary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ContinuousShape::roundedRect(bounds.adjusted(1, 1, -1, -1), 8));
    }
}

} // namespace Quorvel
