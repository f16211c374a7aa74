#include "X11WindowSystem.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <cstring>

namespace Quorvel {

struct X11WindowSystem::Connection {
    xcb_connection_t *connection = nullptr;
    xcb_ewmh_connection_t ewmh {};
    bool ewmhReady = false;
    int screen = 0;

    ~Connection()
    {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
        if (connection)
            xcb_disconnect(connection);
    }
};

X11WindowSystem::X11WindowSystem()
{
    if (isWaylandSession() || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    auto connection = std::make_unique<Connection>();
    connection->connection = xcb_connect(nullptr, &connection->screen);
    if (!connection->connection || xcb_connection_has_error(connection->connection))
        return;
    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(connection->connection, &connection->ewmh);
    if (!cookies || !xcb_ewmh_init_atoms_replies(&connection->ewmh, cookies, nullptr))
        return;
    connection->ewmhReady = true;
    m_connection = std::move(connection);
}

X11WindowSystem::~X11WindowSystem() = default;

bool X11WindowSystem::isConnected() const
{
    return m_connection && !xcb_connection_has_error(m_connection->connection);
}

std::optional<WindowClass> X11WindowSystem::activeWindowClass()
{
    if (!isConnected())
        return std::nullopt;
    xcb_window_t active = XCB_WINDOW_NONE;
    if (!xcb_ewmh_get_active_window_reply(&m_connection->ewmh,
            xcb_ewmh_get_active_window(&m_connection->ewmh, m_connection->screen), &active, nullptr)
        || active == XCB_WINDOW_NONE)
        return std::nullopt;

    // WM_CLASS holds two NUL-terminated strings: the instance name, then the class name.
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(m_connection->connection, 0, active, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection->connection, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    const int length = xcb_get_property_value_length(reply);
    const char *value = static_cast<const char *>(xcb_get_property_value(reply));
    std::optional<WindowClass> result;
    if (reply->format == 8 && length > 0) {
        const char *end = value + length;
        const char *instanceEnd = static_cast<const char *>(std::memchr(value, '\0', std::size_t(length)));
        WindowClass windowClass;
        windowClass.instance = QString::fromLocal8Bit(value, (instanceEnd ? instanceEnd : end) - value);
        if (instanceEnd && instanceEnd + 1 < end) {
            const char *className = instanceEnd + 1;
            const char *classEnd
                = static_cast<const char *>(std::memchr(className, '\0', std::size_t(end - className)));
            windowClass.className = QString::fromLocal8Bit(className, (classEnd ? classEnd : end) - className);
        }
        result = windowClass;
    }
    std::free(reply);
    return result;
}

} // namespace Quorvel
