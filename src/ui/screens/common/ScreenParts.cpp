#include "ui/screens/common/ScreenParts.h"

#include "ui/design/Theme.h"
#include "ui/design/assets/SymbolImages.h"

#include <QLayout>
#include <QPainter>

namespace Quorvel {

void discardLayoutItems(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            discardLayoutItems(inner);
        }
        delete item;
    }
}

QString plainToolTip(const QString &text)
{
    // "<qt>" makes the tooltip rich text, so the escaped entities show as the characters they stand for.
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

ElidedLabel::ElidedLabel(const QString &text, const QFont &font, Colour colour, QWidget *parent)
    : TokenLabel(text, font, colour, parent)
    , m_fullText(text)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setWordWrap(false);
    setToolTip(plainToolTip(text));
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_fullText), fontMetrics().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, fontMetrics().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    TokenLabel::resizeEvent(event);
    elide();
}

bool ElidedLabel::event(QEvent *event)
{
    const bool handled = TokenLabel::event(event);
    if (event->type() == QEvent::FontChange)
        elide();
    return handled;
}

void ElidedLabel::elide()
{
    // One line: line breaks in data would otherwise start a second one.
    QString line = m_fullText;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, qMax(0, width()));
    if (shown != text())
        setText(shown);
}

RowDivider::RowDivider(int leadingIndent, QWidget *parent)
    : QWidget(parent)
    , m_indent(leadingIndent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RowDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int start = layoutDirection() == Qt::RightToLeft ? 0 : m_indent;
    painter.fillRect(QRect(start, 0, width() - m_indent, 1), Theme::paletteFor(this).borderPrimary);
}

PlainSymbolButton::PlainSymbolButton(const QString &systemName, const QString &help, QWidget *parent)
    : QAbstractButton(parent)
    , m_systemName(systemName)
{
    setToolTip(plainToolTip(help));
    setAccessibleName(help);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainSymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    const bool lit = underMouse() || isDown();
    SymbolImages::paint(painter, QRectF(rect()), m_systemName, 12, QFont::Medium,
        lit ? tokens.textPrimary : tokens.textSecondary);
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 7, this);
}

void paintFocusRing(QPainter &painter, const QRectF &box, qreal radius, const QWidget *widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Theme::paletteFor(widget).borderStrong, 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}

} // namespace Quorvel
