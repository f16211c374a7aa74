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

    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;

private:
    void refresh();

    // What the height of the text at a width depends on.
    struct Measure {
        QString text;
        QFont font;
        Qt::Alignment alignment;
        bool wordWrap = false;
        int indent = -1;
        int margin = 0;
        QMargins contents;
        int frame = 0;
        bool operator==(const Measure &) const = default;
    };
    Measure measure() const;

    Colour m_colour;
    bool m_refreshing = false;
    // QLabel lays its whole text out again whenever a layout asks its height at a width, and one
    // pass of a page's layouts asks many times: the last few answers are kept.
    struct Height {
        int width;
        int height;
    };
    mutable Measure m_measured;
    mutable QList<Height> m_heights;
};

} // namespace Quorvel
