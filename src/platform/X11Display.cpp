#include "X11Display.h"

#include <QtGlobal>

namespace Quorvel {

X11Display::~X11Display()
{
    // A failed connection is an object of its own too, freed the same way.
    if (connection)
        xcb_disconnect(connection);
}

bool X11Display::open()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection))
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.data)
        return false;
    root = screens.data->root;
    return true;
}

} // namespace Quorvel
