#pragma once

#include "ui/design/KeyboardFocus.h"

#include <QAbstractButton>

namespace Quorvel {

class ButtonFeedback;

// The application's text button in its kinds: primary (inverse fill), secondary (card fill with an
// outline), quiet (no fill at rest) and destructive (the secondary look with a red label, for an
// action that removes something). Pressed, every kind takes the tertiary fill, shrinks
// to 0.975 and dims to 0.84 with a 0.11 s ease-out, whatever the reduce-motion setting. Focus
// reached from the keyboard shows as a ring around the button.
class QuorvelButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Kind { primary, secondary, quiet, destructive };

    QuorvelButton(const QString &text, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // A symbol before the label, in the label's colour; empty for none.
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &systemName);
    // Where the label sits when the button is wider than it: centred, or at the leading edge.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    // For chips whose kind marks the current choice.
    void setKind(Kind kind);
    const ButtonFeedback &feedback() const { return *m_feedback; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Paddings around the label.
    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 10;
    static constexpr qreal cornerRadius = 9;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    Kind m_kind;
    QString m_symbol;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    // Reached with the keyboard: the focus ring shows.
    KeyboardFocus *m_focus = new KeyboardFocus(this);
    ButtonFeedback *m_feedback;
};

} // namespace Quorvel
