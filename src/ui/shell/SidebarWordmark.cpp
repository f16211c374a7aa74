/*
 * Paints a still sidebar top, a filled column with the wordmark, for screens that have no
 * SidebarView.
 */
#include "ui/shell/SidebarWordmark.h"

#include "ui/shell/ShellMetrics.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace Quorvel {

qreal paintSidebarWordmark(
    QPainter &painter, const QFont &base, qreal height, const QColor &background, const QColor &text)
{
    const qreal sidebar = ShellMetrics::sidebarWidth;
    painter.fillRect(QRectF(0, 0, sidebar, height), background);
    QFont wordmark = base;
    wordmark.setPixelSize(26);
    wordmark.setWeight(QFont::Medium);
    wordmark.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    // The painter keeps this font and pen after the return, so a caller must set its own before
    // drawing more text.
    painter.setFont(wordmark);
    painter.setPen(text);
    const qreal wordmarkHeight = QFontMetricsF(wordmark).height();
    painter.drawText(
        QRectF(16, 16, sidebar - 32, wordmarkHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("quorvel"));
    // The 16 px above the text are not included: for a height of 31 the wordmark ends at y = 47.
    return wordmarkHeight;
}

} // namespace Quorvel
