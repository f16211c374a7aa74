#include "ui/design/TokenLabel.h"

#include "model/BoundedText.h"
#include "ui/design/Theme.h"

namespace Quorvel {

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
    QLabel::setText(boundedText(text));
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

bool TokenLabel::event(QEvent *event)
{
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
