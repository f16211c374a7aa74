#include "XvfbSession.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>

namespace QuorvelTest {

namespace {

// Whether the root window names a supporting window manager (EWMH's announcement).
bool windowManagerAnnounced(const QString &display)
{
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_ewmh_connection_t ewmh {};
    bool announced = false;
    if (xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr)) {
        xcb_window_t check = XCB_WINDOW_NONE;
        announced = xcb_ewmh_get_supporting_wm_check_reply(
                        &ewmh, xcb_ewmh_get_supporting_wm_check(&ewmh, ewmh.screens[0]->root), &check, nullptr)
            && check != XCB_WINDOW_NONE;
        xcb_ewmh_connection_wipe(&ewmh);
    }
    xcb_disconnect(connection);
    return announced;
}

} // namespace

XvfbSession::XvfbSession()
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString manager = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (server.isEmpty() || manager.isEmpty()) {
        m_problem = QStringLiteral("Xvfb and openbox are needed (scripts/setup.sh installs them)");
        return;
    }
    // Xvfb picks a free display number itself and writes it to the descriptor given.
    m_server.setProgram(server);
    m_server.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
        QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    m_server.start();
    // The first start on a machine compiles the keyboard map, which can take a while.
    if (!m_server.waitForReadyRead(30000)) {
        m_problem = QStringLiteral("Xvfb did not start");
        return;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
    m_previousDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", m_display.toLocal8Bit());

    m_windowManager.setProgram(manager);
    m_windowManager.setArguments({ QStringLiteral("--sm-disable") });
    m_windowManager.start();
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (windowManagerAnnounced(m_display)) {
            m_ready = true;
            return;
        }
        QThread::msleep(20);
    }
    m_problem = QStringLiteral("openbox did not announce itself on %1: %2")
                    .arg(m_display, QString::fromLocal8Bit(m_windowManager.readAllStandardError()));
}

XvfbSession::~XvfbSession()
{
    for (QProcess *process : { &m_windowManager, &m_server }) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(3000);
        }
    }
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
