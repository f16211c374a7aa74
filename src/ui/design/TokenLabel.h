#pragma once

#include <QLabel>

namespace Quorvel {

// Plain text in one of the application's faces, coloured by a palette token or by whatever its
// surroundings set. Never interprets the text as markup: user data shows exactly as typed, and
// only its bounded start (boundedText), so that a name of megabytes lays out as fast as a short one.
class TokenLabel : public QLabel {
    Q_OBJECT

public:
    enum class Colour { inherited, primary, secondary, tertiary, inverse, hierarchicalSecondary, red, green };

    TokenLabel(const QString &text, const QFont &font, Colour colour, QWidget *parent = nullptr);

    // Hides QLabel's: every text this label shows goes through the bound.
    void setText(const QString &text);
    void setColour(Colour colour);
    // Extra space between letters, in logical pixels.
    void setTracking(qreal tracking);

protected:
    bool event(QEvent *event) override;

private:
    void refresh();

    Colour m_colour;
    bool m_refreshing = false;
};

} // namespace Quorvel
