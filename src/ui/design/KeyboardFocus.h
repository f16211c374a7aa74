#pragma once

#include <QObject>

class QWidget;

namespace Quorvel {

// Whether a painted control shows its focus ring: for focus that came from the keyboard (Tab,
// Backtab, a shortcut, or code handing focus on after a keyboard command), not after a click and not
// because the window became active at launch. A window or popup that comes and goes leaves it as it
// was. Made by the control it watches (and owned by it); the control asks it while painting.
class KeyboardFocus : public QObject {
public:
    explicit KeyboardFocus(QWidget *control);

    bool shows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_control;
    bool m_fromKeyboard = false;
};

} // namespace Quorvel
