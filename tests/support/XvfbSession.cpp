/*
 * Gives a test process a private desktop by pointing its own DISPLAY at an X11Session, and puts
 * back the old value when the object goes. The window helpers connect through DISPLAY too, so an
 * XvfbSession has to be built before them and outlive them. Activation goes through the EWMH
 * window manager and is confirmed by reading the root window back, over a connection separate from
 * the one that owns the window.
 */
#include "XvfbSession.h"

#include "X11Session.h"

#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>

namespace QuorvelTest {

XvfbSession::XvfbSession()
    : m_session(X11Session::start())
{
    // m_ready stays false and DISPLAY is left as it was, so the test can skip and print the
    // problem.
    if (!m_session) {
        m_problem
            = QStringLiteral("no X11 desktop: Xvfb, openbox and xprop are needed (scripts/setup.sh installs them)");
        return;
    }
    m_display = m_session->display();
    m_previousDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", m_display.toLocal8Bit());
    m_ready = true;
}

XvfbSession::~XvfbSession()
{
    // This runs before m_session is destroyed, so DISPLAY no longer names the private server by
    // the time that server stops.
    if (m_previousDisplay.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", m_previousDisplay);
}

namespace {

// A connection of its own to DISPLAY, with the EWMH atoms.
struct EwmhConnection {
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    xcb_ewmh_connection_t ewmh {};
    bool ready = false;

    EwmhConnection()
    {
        if (!xcb_connection_has_error(connection))
            ready = xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr);
    }
    ~EwmhConnection()
    {
        // The atoms are wiped only if they were set up, but the connection is always released:
        // xcb_connect returns an object to disconnect even when it fails.
        if (ready)
            xcb_ewmh_connection_wipe(&ewmh);
        xcb_disconnect(connection);
    }
    EwmhConnection(const EwmhConnection &) = delete;
    EwmhConnection &operator=(const EwmhConnection &) = delete;

    xcb_window_t active()
    {
        xcb_window_t window = XCB_WINDOW_NONE;
        if (!xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, 0), &window, nullptr))
            return XCB_WINDOW_NONE;
        return window;
    }
};

} // namespace

bool activateWindow(std::uint32_t window, int timeoutMs)
{
    EwmhConnection x;
    if (!x.ready || window == XCB_WINDOW_NONE)
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    // Already expired, so the first pass sends the request at once; later ones follow at least 500
    // ms apart, while the answer is polled about every 20 ms.
    QDeadlineTimer again(0);
    while (!deadline.hasExpired()) {
        if (x.active() == window)
            return true;
        if (again.hasExpired()) {
            // As a pager asks: the window manager does not weigh it against the user's last input.
            xcb_ewmh_request_change_active_window(
                &x.ewmh, 0, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_WINDOW_NONE);
            xcb_flush(x.connection);
            again.setRemainingTime(500);
        }
        QThread::msleep(20);
    }
    return false;
}

// Kept open as long as the TestWindow lives, because the X server destroys a client's windows when
// it disconnects.
struct TestWindow::Connection {
    xcb_connection_t *connection = nullptr;
    xcb_ewmh_connection_t ewmh {};
    bool ewmhReady = false;

    ~Connection()
    {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
        if (connection)
            xcb_disconnect(connection);
    }
};

TestWindow::TestWindow(const QByteArray &instance, const QByteArray &className)
    : m_connection(std::make_unique<Connection>())
{
    m_connection->connection = xcb_connect(nullptr, nullptr);
    xcb_connection_t *connection = m_connection->connection;
    if (xcb_connection_has_error(connection))
        return;
    m_connection->ewmhReady = xcb_ewmh_init_atoms_replies(
        &m_connection->ewmh, xcb_ewmh_init_atoms(connection, &m_connection->ewmh), nullptr);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    m_window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 400, 300, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // WM_CLASS is two strings, each ended by a zero byte: "ab" and "Cd" make 6 bytes.
    const QByteArray windowClass = instance + '\0' + className + '\0';
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
        std::uint32_t(windowClass.size()), windowClass.constData());
    xcb_map_window(connection, m_window);
    xcb_flush(connection);
}

TestWindow::~TestWindow()
{
    // m_window is still 0 when the constructor could not connect.
    if (m_window && m_connection->connection) {
        xcb_destroy_window(m_connection->connection, m_window);
        xcb_flush(m_connection->connection);
    }
}

bool TestWindow::activate()
{
    return m_connection->ewmhReady && activateWindow(m_window);
}

} // namespace QuorvelTest
