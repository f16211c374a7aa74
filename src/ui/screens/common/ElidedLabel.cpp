/*
 * Shows one cut line of a text while keeping the bounded whole beside it. A different text, a
 * resize or a font change leads to refit(), which cuts afresh from the whole for the present
 * width; the size hint also measures the whole, so cutting never lowers the width asked for.
 */
#include "ui/screens/common/ElidedLabel.h"

#include "model/BoundedText.h"

#include <QEvent>
#include <QFontMetrics>

namespace Quorvel {

ElidedLabel::ElidedLabel(const QString &text, const QFont &font, Colour colour, QWidget *parent)
    : TokenLabel(text, font, colour, parent)
    , m_fullText(boundedText(text))
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAccessibleName(m_fullText);
}

void ElidedLabel::setFullText(const QString &text)
{
    const QString bounded = boundedText(text);
    if (bounded == m_fullText)
        return;
    m_fullText = bounded;
    setAccessibleName(bounded);
    // The hint follows the whole text, so the layout is told even when the cut line comes out the
    // same.
    updateGeometry();
    refit();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    // As tall as a plain label of the same font, so that it lines up with one.
    return QSize(
        metrics.horizontalAdvance(m_fullText) + margins.left() + margins.right() + 1, TokenLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("…")) * 3, sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    TokenLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    TokenLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refit();
}

void ElidedLabel::refit()
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    // Newlines in user data would make a second line; a row has room for one.
    QString line = m_fullText;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = metrics.elidedText(line, Qt::ElideRight, width() - margins.left() - margins.right());
    if (shown != text())
        setText(shown);
    // Compared with the whole text, not with the line: "a\nb" shown as "a b" gets a tooltip too,
    // and isElided() is then true.
    setToolTip(shown == m_fullText ? QString() : plainToolTip(m_fullText));
}

QString plainToolTip(const QString &text)
{
    // Bounded before it is escaped, so that no entity is cut in half; pre-wrap keeps newlines and
    // runs of spaces.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(boundedText(text).toHtmlEscaped());
}

} // namespace Quorvel
