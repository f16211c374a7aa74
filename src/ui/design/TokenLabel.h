#pragma once

#include <QLabel>

class QTextLayout;

#include <optional>

namespace Quorvel {

// Plain text in one of the application's faces, coloured by a palette token or by whatever its
// surroundings set. Never interprets the text as markup: user data shows exactly as typed, and
// only its bounded start (boundedText), so that a title of thousands of characters lays out as fast
// as a short one.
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
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    // A wrapping label whose text has a run longer than any word lays it out itself, breaking
    // such a run where a line ends: Qt's label breaks lines only between words, and marking
    // places to break inside the run with a character the face lacks makes every first layout
    // in a face search the system's fonts for it. A label whose text can be selected keeps the
    // marks, as Qt lays its text out in a document.
    bool laysOutItself() const;
    // What the label measures at a width, -1 for the width it would like, as QLabel measures.
    QSize sizeForWidth(int width) const;
    // Lays the text out in `layout` within `width`, never narrower than its widest piece that may
    // not be broken: the size it takes.
    QSizeF layOut(QTextLayout &layout, int width) const;
    QSize textSize(int width) const;
    // Drops what was measured when anything it depends on has changed since.
    void forgetIfChanged() const;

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
        bool selectable = false;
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
    // For a label that lays its text out itself: whether it does, its widest unbreakable piece and
    // its hints, as measured for m_measured.
    struct OwnLayout {
        bool applies = false;
        qreal widestPiece = 0;
        std::optional<QSize> sizeHint;
        std::optional<QSize> minimumSizeHint;
    };
    mutable std::optional<OwnLayout> m_ownLayout;
};

} // namespace Quorvel
