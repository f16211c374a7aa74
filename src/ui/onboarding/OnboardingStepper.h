#pragma once

#include <QWidget>

class QAbstractButton;

namespace Quorvel {

// A small count stepped down and up by two full-size buttons, − and +, side by side; the count
// itself is shown by the caller's label. With the keyboard focus, the arrow keys step it too.
class OnboardingStepper : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingStepper(const QString &accessibleName, QWidget *parent = nullptr);

    // Shows a value and its range without reporting them. A value outside the range is shown as it
    // is; a step brings it back in.
    void show(int value, int minimum, int maximum);
    int value() const { return m_value; }
    QAbstractButton *decrementButton() const { return m_down; }
    QAbstractButton *incrementButton() const { return m_up; }

Q_SIGNALS:
    // Only a step by the user.
    void stepped(int value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void step(int by);
    void updateButtons();

    QAbstractButton *m_down;
    QAbstractButton *m_up;
    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 0;
};

} // namespace Quorvel
