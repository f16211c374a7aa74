#pragma once

#include <xcb/xcb.h>

namespace Quorvel {

// A connection of our own to the X display DISPLAY names, and the root window of its default
// screen: the global keys, the idle time and the window list each keep one, so that none reads
// another's events or replies. Private to the X11 services.
struct X11Display {
    X11Display() = default;
    X11Display(const X11Display &) = delete;
    X11Display &operator=(const X11Display &) = delete;
    ~X11Display();

    // Connects and finds the root window; false when there is no display, the server refuses, or
    // the screen it names does not exist.
    bool open();

    xcb_connection_t *connection = nullptr;
    // The default screen's number, as requests that name a screen want it.
    int screen = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
};

} // namespace Quorvel
