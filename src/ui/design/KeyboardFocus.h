#pragma once

class QFocusEvent;
class QWidget;

namespace Quorvel {

// Whether a painted control shows its focus ring: for focus that came from the keyboard (Tab,
// Backtab, a shortcut, or code handing focus on after a keyboard command), not after a click and not
// because the window became active at launch. A window or popup that comes and goes leaves it as it
// was. The control feeds it its focus events and asks it while painting.
class KeyboardFocus {
public:
    void focusIn(const QFocusEvent *event);
    void focusOut(const QFocusEvent *event);
    bool shows(const QWidget *widget) const;

private:
    bool m_fromKeyboard = false;
};

} // namespace Quorvel
