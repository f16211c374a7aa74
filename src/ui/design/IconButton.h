#pragma once

#include "ui/design/KeyboardFocus.h"

#include <QAbstractButton>

namespace Quorvel {

class ButtonFeedback;

// A 36 × 36 symbol button on the card fill; hovering brings the tertiary fill in over 0.14 s
// (at once under reduce motion). help is both its tooltip and its accessible name. A focus ring
// shows only when the focus came from the keyboard.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    IconButton(const QString &systemName, const QString &help, QWidget *parent = nullptr);

    QString systemName() const { return m_systemName; }
    void setSystemName(const QString &systemName);
    // Draws these keys on a key outline in place of the symbol (empty: the symbol again).
    void setKeycap(const QString &keys);
    QString keycap() const { return m_keycap; }
    // A plain button shows only its symbol at rest, on whatever lies beneath (a selected row's
    // fill); hovering still brings the tertiary fill in.
    void setPlain(bool plain);
    bool isPlain() const { return m_plain; }
    bool isHovered() const;
    const ButtonFeedback &feedback() const { return *m_feedback; }

    QSize sizeHint() const override { return QSize(edge, edge); }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int edge = 36;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    KeyboardFocus *m_focus = new KeyboardFocus(this);
    QString m_systemName;
    QString m_keycap;
    bool m_plain = false;
    ButtonFeedback *m_feedback;
};

} // namespace Quorvel
