#include "ui/design/TokenLabel.h"

#include "model/BoundedText.h"
#include "ui/design/Theme.h"

#include <QTextBoundaryFinder>

namespace Quorvel {

namespace {

// A wrapping label breaks lines only where the text allows it, so one long run without a break
// (a name pasted as one word) would make the label as wide as the whole run and push its page
// past the window. A run longer than any word gets invisible break opportunities (zero-width
// spaces) between its graphemes every few letters; text of ordinary words is left as it is.
QString breakable(const QString &text)
{
    constexpr qsizetype longestWord = 40;
    constexpr qsizetype piece = 6;
    if (text.size() <= longestWord)
        return text;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    QString shown;
    qsizetype copied = 0;
    // The grapheme boundaries since the last place a line may break.
    QList<qsizetype> run;
    const auto closeRun = [&] {
        if (run.size() > longestWord) {
            for (qsizetype at = piece - 1; at < run.size() - 1; at += piece) {
                shown += QStringView(text).sliced(copied, run[at] - copied);
                shown += QChar(0x200B);
                copied = run[at];
            }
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
    if (copied == 0)
        return text;
    shown += QStringView(text).sliced(copied);
    return shown;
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
    QLabel::setText(breakable(boundedText(text)));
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
    return { text(), font(), alignment(), wordWrap(), indent(), margin(), contentsMargins(), frameWidth() };
}

int TokenLabel::heightForWidth(int width) const
{
    constexpr qsizetype kept = 4;
    Measure now = measure();
    if (now != m_measured) {
        m_measured = std::move(now);
        m_heights.clear();
    }
    for (const Height &known : std::as_const(m_heights)) {
        if (known.width == width)
            return known.height;
    }
    const int height = QLabel::heightForWidth(width);
    if (m_heights.size() == kept)
        m_heights.removeFirst();
    m_heights.append({ width, height });
    return height;
}

bool TokenLabel::event(QEvent *event)
{
    // Another style, or a screen of another density, measures the same text differently.
    if (event->type() == QEvent::ScreenChangeInternal || event->type() == QEvent::StyleChange)
        m_heights.clear();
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
