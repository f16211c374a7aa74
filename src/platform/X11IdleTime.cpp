/*
 * Asks the X server how long ago the last input came, over a connection the constructor keeps only
 * if the display opens and has the screen saver extension. In every other case m_connection stays
 * null, isConnected() is false and idleSeconds() returns 0.
 */
#include "X11IdleTime.h"

#include "WindowSystem.h"
#include "X11Display.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace Quorvel {

namespace {

Q_LOGGING_CATEGORY(lcIdle, "quorvel.idle")

} // namespace

struct X11IdleTime::Connection : X11Display { };

X11IdleTime::X11IdleTime()
{
    if (WindowSystem::isWaylandSession())
        return;
    auto connection = std::make_unique<Connection>();
    if (!connection->open())
        return;
    // xcb caches this answer and owns it, so it must not be freed.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection->connection, &xcb_screensaver_id);
    if (!extension || !extension->present) {
        qCInfo(lcIdle, "The X server has no MIT-SCREEN-SAVER extension: idle time reads 0");
        return;
    }
    m_connection = std::move(connection);
}

X11IdleTime::~X11IdleTime() = default;

bool X11IdleTime::isConnected() const
{
    return m_connection && !xcb_connection_has_error(m_connection->connection);
}

double X11IdleTime::idleSeconds()
{
    if (!isConnected())
        return 0;
    xcb_connection_t *connection = m_connection->connection;
    xcb_screensaver_query_info_reply_t *info = xcb_screensaver_query_info_reply(
        connection, xcb_screensaver_query_info(connection, m_connection->root), nullptr);
    if (!info)
        return 0;
    // The server counts in milliseconds: 2500 becomes 2.5 seconds. The value is copied out before
    // the reply is freed.
    const double seconds = info->ms_since_user_input / 1000.0;
    std::free(info);
    return seconds;
}

} // namespace Quorvel
