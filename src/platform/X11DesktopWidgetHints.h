#pragma once

#include "platform/DesktopWidgetHints.h"

struct xcb_connection_t;

namespace Quorvel {

// The EWMH and ICCCM properties of a desktop widget's window, on the connection the toolkit
// opened (so the window that the toolkit has just created exists on it).
class X11DesktopWidgetHints final : public DesktopWidgetHints {
public:
    X11DesktopWidgetHints(xcb_connection_t *connection, int screen);

    bool apply(quintptr window, const QString &title, const QString &className) override;
    bool hasCompositor() const override;

private:
    xcb_connection_t *m_connection;
    int m_screen;
};

} // namespace Quorvel
