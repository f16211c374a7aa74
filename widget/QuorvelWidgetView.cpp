/*
 * Draws the widget's face in two steps: layoutFor turns the family, the entry and the presentation
 * into placed texts, symbols and bars, and paintEvent draws these over the background inside a
 * rounded clip. No layout is kept between paints, so the setters only store their value and ask
 * for a repaint. Both sizes and the redacted state go through the same layout code, which keeps
 * their rows in the same order.
 */
#include "QuorvelWidgetView.h"

#include "AuroraWidgetBackground.h"
#include "WidgetTheme.h"

#include "model/BoundedText.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace Quorvel {

namespace {

constexpr qreal brandPointSize = 17;
constexpr qreal entrySymbolPointSize = 15;
constexpr qreal counterPointSize = 12;
constexpr qreal brandSpacing = 8;
constexpr qreal labelSpacing = 4;
constexpr qreal counterSpacing = 12;
constexpr int maximumNameLines = 2;

// AbsoluteSpacing adds the value in pixels to the gap between letters, so the negative values
// passed here draw the letters closer together.
QFont tracked(QFont font, qreal tracking)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QFont brandFont()
{
    return tracked(QuorvelType::system(brandPointSize, QFont::DemiBold), -0.5);
}

QFont nameFont(WidgetFamily family)
{
    return tracked(QuorvelType::system(family == WidgetFamily::small ? 22 : 26, QFont::DemiBold), -0.7);
}

QFont counterFont(QFont::Weight weight = QFont::Medium)
{
    return QuorvelType::system(counterPointSize, weight);
}

// The name as at most two lines at width, the second cut with an ellipsis when more follows. Only
// the name's bounded start is laid out: two lines never hold more.
QStringList nameLines(const QString &name, const QFont &font, qreal width)
{
    QString text = boundedText(name);
    // QTextLayout breaks a line at a LineSeparator, not at a plain newline.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where it can and inside a word otherwise, so a single long word still
    // wraps within the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With a maximum of 2, the first line finds an empty list and is taken as laid out; the
        // second finds one line there, takes the rest and ends the loop.
        if (lines.size() == maximumNameLines - 1) {
            // The last line that fits takes the rest of the name, elided at its end.
            QString rest = text.mid(line.textStart());
            // The rest is drawn as a single line, so the forced breaks left in it become spaces.
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // A line's range includes the space or separator it broke at; trimming drops it.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // The caller multiplies the number of lines by the line height, so at least one line keeps the
    // name's row from collapsing.
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

} // namespace

QuorvelWidgetView::QuorvelWidgetView(QWidget *parent)
    : QWidget(parent)
{
    // The presentation starts as redacted, so until the first setEntry the widget is announced by
    // its own name alone.
    updateAccessibleName();
}

void QuorvelWidgetView::setFamily(WidgetFamily family)
{
    if (m_family == family)
        return;
    m_family = family;
    // sizeHint depends on the family, so an enclosing layout has to ask for it again.
    updateGeometry();
    update();
}

void QuorvelWidgetView::setEntry(const QuorvelWidgetEntry &entry, Presentation presentation)
{
    m_entry = entry;
    m_presentation = presentation;
    // Reads both the entry and the presentation, so it has to come after they are stored.
    updateAccessibleName();
    update();
}

QSize QuorvelWidgetView::sizeHint() const
{
    return sizeOf(m_family);
}

// For "Рабочий режим" with 5 and 2 this gives "Рабочий режим, 5 вкладок, 2 временных". Both counts
// are named in the small size too, where only the first is drawn.
QString QuorvelWidgetView::accessibleNameFor(const QuorvelWidgetEntry &entry)
{
    return entry.modeName + QStringLiteral(", ") + QString::number(entry.tabCount) + QStringLiteral(" вкладок, ")
        + QString::number(entry.inboxCount) + QStringLiteral(" временных");
}

void QuorvelWidgetView::updateAccessibleName()
{
    // Nothing read means nothing to name but the widget itself.
    setAccessibleName(m_presentation == Presentation::redacted ? QStringLiteral("Текущий режим Quorvel")
                                                               : accessibleNameFor(m_entry));
}

// Goes from the top down with x and y as a cursor over three rows. The row heights are worked out
// before anything is placed, because centring the stack needs their total. It changes no member,
// so it can be called without painting.
WidgetViewLayout QuorvelWidgetView::layoutFor(const QRectF &rect) const
{
    const bool small = m_family == WidgetFamily::small;
    const bool redacted = m_presentation == Presentation::redacted;
    const qreal spacing = small ? 10 : 14;
    const QRectF content
        = rect.adjusted(WidgetTheme::margin, WidgetTheme::margin, -WidgetTheme::margin, -WidgetTheme::margin);

    const QFont brand = brandFont();
    const QFont name = nameFont(m_family);
    const QFont counter = counterFont();
    const QFontMetricsF brandMetrics(brand);
    const QFontMetricsF nameMetrics(name);
    const QFontMetricsF counterMetrics(counter);
    const qreal brandEdge = SymbolImages::edgeForPointSize(brandPointSize);
    const qreal counterEdge = SymbolImages::edgeForPointSize(counterPointSize);

    // Redacted counts as one empty line, which reserves the height of a one-line name for the bar.
    const QStringList lines = redacted ? QStringList { QString() } : nameLines(m_entry.modeName, name, content.width());
    // A row is as tall as the taller of its text and its symbol.
    const qreal brandHeight = std::max(brandMetrics.height(), brandEdge);
    const qreal nameHeight = lines.size() * nameMetrics.lineSpacing();
    const qreal counterHeight = std::max(counterMetrics.height(), counterEdge);
    // With content 110 high and a total of 90, y starts 10 below the content's top. A total above
    // the content's height starts at the top and runs on below.
    const qreal total = brandHeight + spacing + nameHeight + spacing + counterHeight;
    // The stack sits in the middle of the widget, as a short name leaves room above and below.
    qreal y = content.top() + std::max<qreal>(0, (content.height() - total) / 2);

    WidgetViewLayout layout;
    // Centres vertically only; x stays the left edge. A piece 14 high in a row 20 high starts 3
    // below the row's top.
    const auto centred = [](qreal x, qreal rowTop, qreal rowHeight, qreal width, qreal height) {
        return QRectF(x, rowTop + (rowHeight - height) / 2, width, height);
    };

    // Brand row.
    qreal x = content.left();
    layout.symbols.append({ QStringLiteral("square.stack.3d.up.fill"), brandPointSize, QFont::DemiBold,
        centred(x, y, brandHeight, brandEdge, brandEdge) });
    x += brandEdge + brandSpacing;
    const QString wordmark = QStringLiteral("quorvel");
    layout.texts.append({ wordmark, brand,
        centred(x, y, brandHeight, brandMetrics.horizontalAdvance(wordmark), brandMetrics.height()) });
    const qreal entryEdge = SymbolImages::edgeForPointSize(entrySymbolPointSize);
    // One rectangle serves both cases, so the bar lands exactly where the symbol would.
    const QRectF entrySymbol = centred(content.right() - entryEdge, y, brandHeight, entryEdge, entryEdge);
    if (redacted)
        layout.bars.append(entrySymbol);
    else
        layout.symbols.append({ m_entry.symbol, entrySymbolPointSize, QFont::Medium, entrySymbol });
    y += brandHeight + spacing;

    // Mode name.
    if (redacted) {
        // The bar follows the height of a capital letter, not the full line height, and sits in
        // the middle of the line it replaces.
        const qreal barHeight = nameMetrics.capHeight() + 6;
        layout.bars.append(QRectF(content.left(), y + (nameMetrics.lineSpacing() - barHeight) / 2,
            content.width() * (small ? 0.78 : 0.55), barHeight));
    } else {
        for (qsizetype i = 0; i < lines.size(); ++i)
            layout.texts.append({ lines[i], name,
                QRectF(
                    content.left(), y + i * nameMetrics.lineSpacing(), content.width(), nameMetrics.lineSpacing()) });
    }
    y += nameHeight + spacing;

    // Counter row.
    x = content.left();
    // Captures x by reference: each call moves the cursor past what it placed, so the next counter
    // starts after the real width of the number before it.
    const auto label = [&](const QString &symbol, qint64 count) {
        layout.symbols.append(
            { symbol, counterPointSize, QFont::Medium, centred(x, y, counterHeight, counterEdge, counterEdge) });
        x += counterEdge + labelSpacing;
        const QString number = QString::number(count);
        if (redacted) {
            // The same width whatever the count, so the bar tells nothing about it.
            const qreal barWidth = 22;
            layout.bars.append(centred(x, y, counterHeight, barWidth, counterMetrics.capHeight() + 4));
            x += barWidth;
        } else {
            const qreal width = counterMetrics.horizontalAdvance(number);
            layout.texts.append({ number, counter, centred(x, y, counterHeight, width, counterMetrics.height()) });
            x += width;
        }
        x += counterSpacing;
    };
    label(QStringLiteral("rectangle.on.rectangle"), m_entry.tabCount);
    if (!small) {
        label(QStringLiteral("tray"), m_entry.inboxCount);
        const QFont action = counterFont(QFont::DemiBold);
        const QFontMetricsF actionMetrics(action);
        const QString proceed = QStringLiteral("Продолжить");
        // This end of the row is placed from the right edge leftwards: the arrow first, then the
        // text ending labelSpacing before it.
        const qreal arrowLeft = content.right() - counterEdge;
        layout.symbols.append({ QStringLiteral("arrow.right"), counterPointSize, QFont::Medium,
            centred(arrowLeft, y, counterHeight, counterEdge, counterEdge) });
        const qreal width = actionMetrics.horizontalAdvance(proceed);
        layout.texts.append({ proceed, action,
            centred(arrowLeft - labelSpacing - width, y, counterHeight, width, actionMetrics.height()) });
    }
    return layout;
}

void QuorvelWidgetView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, WidgetTheme::cornerRadius, WidgetTheme::cornerRadius);
    // Set before the background is painted, as that fills the whole rectangle, corners included.
    painter.setClipPath(shape);
    AuroraWidgetBackground::paint(painter, bounds);

    const WidgetViewLayout layout = layoutFor(bounds);
    painter.setPen(WidgetTheme::foreground());
    for (const WidgetViewLayout::Text &text : layout.texts) {
        painter.setFont(text.font);
        painter.drawText(
            text.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, text.text);
    }
    for (const WidgetViewLayout::Symbol &symbol : layout.symbols)
        SymbolImages::paint(
            painter, symbol.rect, symbol.name, symbol.pointSize, symbol.weight, WidgetTheme::foreground());
    // Bars are filled without an outline, and a radius of half the height makes their ends round.
    painter.setPen(Qt::NoPen);
    painter.setBrush(WidgetTheme::redaction());
    for (const QRectF &bar : layout.bars)
        painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
}

} // namespace Quorvel
