#include "ui/design/QuorvelButton.h"

#include "ui/design/ContinuousShape.h"
#include "ui/design/Motion.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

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

namespace {

constexpr qreal symbolPointSize = 12;
constexpr qreal symbolSpacing = 7;

} // namespace

void QuorvelButton::setSymbol(const QString &systemName)
{
    m_symbol = systemName;
    updateGeometry();
    update();
}

void QuorvelButton::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize QuorvelButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal symbol = m_symbol.isEmpty() ? 0 : SymbolImages::edgeForPointSize(symbolPointSize) + symbolSpacing;
    return QSize(qCeil(metrics.horizontalAdvance(text()) + symbol) + 2 * horizontalPadding,
        qCeil(metrics.height()) + 2 * verticalPadding);
}

bool QuorvelButton::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

void QuorvelButton::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    update();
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
    painter.setOpacity((1.0 - 0.16 * m_progress) * (isEnabled() ? 1.0 : 0.45));

    const bool down = isDown();
    QColor fill;
    if (down)
        fill = tokens.backgroundTertiary;
    else if (m_kind == Kind::primary)
        fill = tokens.backgroundInverse;
    else if (m_kind == Kind::secondary || m_kind == Kind::destructive)
        fill = tokens.backgroundSecondary;
    const QPainterPath shape = ContinuousShape::roundedRect(bounds, cornerRadius);
    if (fill.isValid())
        painter.fillPath(shape, fill);
    if (m_kind == Kind::secondary || m_kind == Kind::destructive) {
        painter.setPen(QPen(tokens.borderPrimary, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ContinuousShape::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius));
    }
    const QColor ink = m_kind == Kind::primary ? tokens.textInverse
        : m_kind == Kind::destructive          ? tokens.red
                                               : tokens.textPrimary;
    painter.setPen(ink);
    painter.setFont(font());
    const qreal edge = m_symbol.isEmpty() ? 0 : SymbolImages::edgeForPointSize(symbolPointSize);
    const qreal textWidth = QFontMetricsF(font()).horizontalAdvance(text());
    const qreal labelWidth = m_symbol.isEmpty() ? textWidth : edge + symbolSpacing + textWidth;
    const qreal left = (m_alignment & Qt::AlignLeft) ? bounds.left() + horizontalPadding
                                                     : bounds.center().x() - labelWidth / 2;
    if (!m_symbol.isEmpty()) {
        SymbolImages::paint(painter, QRectF(left, bounds.center().y() - edge / 2, edge, edge), m_symbol,
            symbolPointSize, QFont::Medium, ink);
    }
    painter.drawText(QRectF(left + labelWidth - textWidth, bounds.top(), textWidth + 1, bounds.height()),
        Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    if (m_focus->shows()) {
        // Inside the button, in a colour that stands out on its fill.
        painter.setPen(QPen(m_kind == Kind::primary ? tokens.textInverse : tokens.textSecondary, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ContinuousShape::roundedRect(bounds.adjusted(2, 2, -2, -2), cornerRadius - 2));
    }
}

} // namespace Quorvel
