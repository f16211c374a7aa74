#pragma once

#include <QLabel>

namespace Quorvel {

// Plain text in one of the application's faces, coloured by a palette token or by whatever its
// surroundings set. Never interprets the text as markup: user data shows exactly as typed.
class TokenLabel : public QLabel {
    Q_OBJECT

public:
    enum class Colour { inherited, primary, secondary, tertiary, inverse, hierarchicalSecondary, red, green };

    TokenLabel(const QString &text, const QFont &font, Colour colour, QWidget *parent = nullptr);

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
