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
    if (m_previousDisplay.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", m_previousDisplay);
}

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
    const QByteArray windowClass = instance + '\0' + className + '\0';
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
        std::uint32_t(windowClass.size()), windowClass.constData());
    xcb_map_window(connection, m_window);
    xcb_flush(connection);
}

TestWindow::~TestWindow()
{
    if (m_window && m_connection->connection) {
        xcb_destroy_window(m_connection->connection, m_window);
        xcb_flush(m_connection->connection);
    }
}

bool TestWindow::activate()
{
    if (!m_connection->ewmhReady)
        return false;
    xcb_ewmh_connection_t *ewmh = &m_connection->ewmh;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        xcb_ewmh_request_change_active_window(
            ewmh, 0, m_window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_WINDOW_NONE);
        xcb_flush(m_connection->connection);
        QThread::msleep(30);
        xcb_window_t active = XCB_WINDOW_NONE;
        if (xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, 0), &active, nullptr)
            && active == m_window)
            return true;
    }
    return false;
}

} // namespace QuorvelTest
