#include "ui/design/TokenLabel.h"

#include "model/BoundedText.h"
#include "ui/design/Theme.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Quorvel {

namespace {

// A run longer than this many graphemes without a place to break a line is no word: it may be
// broken anywhere, and is never wider than its pieces of `piece` graphemes need.
constexpr qsizetype longestWord = 40;
constexpr qsizetype piece = 6;

// Where a text may be broken besides where its words allow: inside each run longer than any word,
// after every few graphemes. Empty for a text of ordinary words.
QList<qsizetype> breaksInsideRuns(const QString &text)
{
    QList<qsizetype> breaks;
    if (text.size() <= longestWord)
        return breaks;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // The grapheme boundaries since the last place a line may break.
    QList<qsizetype> run;
    const auto closeRun = [&] {
        if (run.size() > longestWord) {
            for (qsizetype at = piece - 1; at < run.size() - 1; at += piece)
                breaks.append(run[at]);
        }
        run.clear();
    };
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        run.append(at);
        lines.setPosition(at);
        if (lines.isAtBoundary())
            closeRun();
    }
    closeRun();
    return breaks;
}

// The text with an invisible break opportunity (a zero-width space) at each of those places, for
// Qt's own layout of a selectable label.
QString breakable(const QString &text)
{
    const QList<qsizetype> breaks = breaksInsideRuns(text);
    if (breaks.isEmpty())
        return text;
    QString shown;
    shown.reserve(text.size() + breaks.size());
    qsizetype copied = 0;
    for (const qsizetype at : breaks) {
        shown += QStringView(text).sliced(copied, at - copied);
        shown += QChar(0x200B);
        copied = at;
    }
    shown += QStringView(text).sliced(copied);
    return shown;
}

// The widest piece of the text a line may not break: a word, or a few graphemes of a longer run.
// `cuts` are where such runs are broken (breaksInsideRuns); the words' own ends are added here.
qreal widestPiece(const QString &text, QList<qsizetype> cuts, const QFont &font)
{
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    for (qsizetype at = lines.toNextBoundary(); at > 0; at = lines.toNextBoundary())
        cuts.append(at);
    std::sort(cuts.begin(), cuts.end());
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    qsizetype from = 0;
    for (const qsizetype to : std::as_const(cuts)) {
        if (to <= from)
            continue;
        // What a line ends with beyond its last letter takes no room.
        widest = std::max(widest, metrics.horizontalAdvance(QStringView(text).sliced(from, to - from).trimmed().toString()));
        from = to;
    }
    return widest;
}

bool selectable(Qt::TextInteractionFlags flags)
{
    return flags & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable);
}

} // namespace

TokenLabel::TokenLabel(const QString &text, const QFont &font, Colour colour, QWidget *parent)
    : QLabel(parent)
    , m_colour(colour)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
}

void TokenLabel::setText(const QString &text)
{
    const QString bounded = boundedText(text);
    QLabel::setText(selectable(textInteractionFlags()) ? breakable(bounded) : bounded);
}

void TokenLabel::setColour(Colour colour)
{
    m_colour = colour;
    refresh();
}

void TokenLabel::setTracking(qreal tracking)
{
    QFont spaced = font();
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    setFont(spaced);
}

TokenLabel::Measure TokenLabel::measure() const
{
    return { text(), font(), alignment(), wordWrap(), indent(), margin(), contentsMargins(), frameWidth(),
        selectable(textInteractionFlags()) };
}

void TokenLabel::forgetIfChanged() const
{
    Measure now = measure();
    if (now != m_measured) {
        m_measured = std::move(now);
        m_heights.clear();
        m_ownLayout.reset();
    }
}

bool TokenLabel::laysOutItself() const
{
    forgetIfChanged();
    if (!m_ownLayout) {
        m_ownLayout.emplace();
        if (wordWrap() && !selectable(textInteractionFlags()) && indent() <= 0 && frameWidth() == 0) {
            QList<qsizetype> breaks = breaksInsideRuns(text());
            m_ownLayout->applies = !breaks.isEmpty();
            if (m_ownLayout->applies)
                m_ownLayout->widestPiece = widestPiece(text(), std::move(breaks), font());
        }
    }
    return m_ownLayout->applies;
}

QSizeF TokenLabel::layOut(QTextLayout &layout, int width) const
{
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal lineWidth = std::max<qreal>(width, m_ownLayout->widestPiece);
    // Lines as Qt's label places them: each on a whole pixel, the face's leading between them.
    const qreal leading = QFontMetricsF(font()).leading();
    qreal height = -leading;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(widest, height);
}

QSize TokenLabel::textSize(int width) const
{
    QTextLayout layout(text(), font());
    const QSizeF laid = layOut(layout, width);
    return QSize(qCeil(laid.width()), qCeil(std::max<qreal>(laid.height(), 0)));
}

QSize TokenLabel::sizeForWidth(int width) const
{
    const QMargins contents = contentsMargins();
    const int across = 2 * margin() + contents.left() + contents.right();
    const int down = 2 * margin() + contents.top() + contents.bottom();
    if (minimumWidth() > 0)
        width = std::max(width, minimumWidth());
    QSize text;
    if (width < 0) {
        // QLabel's choice of a width for a wrapping text: some eighty characters, narrower while
        // the text would take few lines.
        const QFontMetrics metrics(font());
        const int tried = std::min(metrics.averageCharWidth() * 80, maximumWidth()) - across;
        text = textSize(tried);
        if (text.height() < 4 * metrics.lineSpacing() && text.width() > tried / 2)
            text = textSize(tried / 2);
        if (text.height() < 2 * metrics.lineSpacing() && text.width() > tried / 4)
            text = textSize(tried / 4);
    } else {
        text = textSize(width - across);
    }
    return QSize(text.width() + across, text.height() + down).expandedTo(minimumSize());
}

QSize TokenLabel::sizeHint() const
{
    if (!laysOutItself())
        return QLabel::sizeHint();
    if (!m_ownLayout->sizeHint)
        m_ownLayout->sizeHint = sizeForWidth(-1);
    return *m_ownLayout->sizeHint;
}

QSize TokenLabel::minimumSizeHint() const
{
    if (!laysOutItself())
        return QLabel::minimumSizeHint();
    if (!m_ownLayout->minimumSizeHint) {
        // As narrow as the widest piece, and no taller than one line or the wished-for size.
        const QSize least(sizeForWidth(0).width(), std::min(sizeForWidth(QWIDGETSIZE_MAX).height(), sizeHint().height()));
        m_ownLayout->minimumSizeHint = least;
    }
    return *m_ownLayout->minimumSizeHint;
}

void TokenLabel::paintEvent(QPaintEvent *event)
{
    if (!laysOutItself()) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextLayout layout(text(), font());
    const qreal height = layOut(layout, area.width()).height();
    qreal top = area.top();
    if (alignment() & Qt::AlignBottom)
        top += area.height() - height;
    else if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    QPainter painter(this);
    painter.setPen(QPen(palette().brush(foregroundRole()), 1));
    layout.draw(&painter, QPointF(area.left(), top));
}

int TokenLabel::heightForWidth(int width) const
{
    constexpr qsizetype kept = 4;
    forgetIfChanged();
    for (const Height &known : std::as_const(m_heights)) {
        if (known.width == width)
            return known.height;
    }
    const int height = laysOutItself() ? sizeForWidth(width).height() : QLabel::heightForWidth(width);
    if (m_heights.size() == kept)
        m_heights.removeFirst();
    m_heights.append({ width, height });
    return height;
}

bool TokenLabel::event(QEvent *event)
{
    // Another style, or a screen of another density, measures the same text differently.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::StyleChange) {
        m_heights.clear();
        m_ownLayout.reset();
    }
    // The surrounding colour reaches this label only once Qt has passed the new palette down, which
    // may be after the theme's own change: follow it then too.
    if (Theme::isLookChange(event)
        || (event->type() == QEvent::PaletteChange && m_colour == Colour::hierarchicalSecondary && !m_refreshing))
        refresh();
    return QLabel::event(event);
}

void TokenLabel::refresh()
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QColor colour;
    switch (m_colour) {
    case Colour::inherited:
        setPalette(QPalette());
        return;
    case Colour::primary:
        colour = tokens.textPrimary;
        break;
    case Colour::secondary:
        colour = tokens.textSecondary;
        break;
    case Colour::tertiary:
        colour = tokens.textTertiary;
        break;
    case Colour::inverse:
        colour = tokens.textInverse;
        break;
    case Colour::red:
        colour = tokens.red;
        break;
    case Colour::green:
        colour = tokens.green;
        break;
    case Colour::hierarchicalSecondary: {
        // The surrounding text colour, receded: follows whatever the context sets.
        colour = parentWidget() ? parentWidget()->palette().color(QPalette::WindowText) : tokens.textPrimary;
        colour.setAlphaF(colour.alphaF() * 0.55f);
        break;
    }
    }
    QPalette own = palette();
    own.setColor(QPalette::WindowText, colour);
    m_refreshing = true;
    setPalette(own);
    m_refreshing = false;
}

} // namespace Quorvel
