#include "X11Session.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>

#include <optional>

namespace QuorvelTest {

namespace {
// Generous: on a loaded machine the server and the window manager take their time to come up.
constexpr int startTimeoutMs = 60000;

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}
bool listsClient(xcb_ewmh_connection_t &ewmh, xcb_window_t window)
{
    xcb_ewmh_get_windows_reply_t clients {};
    if (!xcb_ewmh_get_client_list_reply(&ewmh, xcb_ewmh_get_client_list(&ewmh, 0), &clients, nullptr))
        return false;
    const bool listed = std::find(clients.windows, clients.windows + clients.windows_len, window)
        != clients.windows + clients.windows_len;
    xcb_ewmh_get_windows_reply_wipe(&clients);
    return listed;
}

bool acceptsClients(const QByteArray &display)
{
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    const bool accepted = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return accepted;
}

} // namespace

bool waitForWindowManager(const QByteArray &display, int timeoutMs)
{
    xcb_connection_t *connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    xcb_ewmh_connection_t ewmh {};
    bool managed = false;
    if (!xcb_connection_has_error(connection)
        && xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(connection, &ewmh), nullptr)) {
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const QDeadlineTimer deadline(timeoutMs);
        while (!managed && !deadline.hasExpired()) {
            const xcb_window_t probe = xcb_generate_id(connection);
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            xcb_map_window(connection, probe);
            xcb_flush(connection);
            const QDeadlineTimer patience(std::min<qint64>(2000, deadline.remainingTime()));
            while (!(managed = listsClient(ewmh, probe)) && !patience.hasExpired())
                QThread::msleep(20);
            xcb_destroy_window(connection, probe);
            xcb_flush(connection);
            if (managed) {
                // Gone again before the test's own windows come.
                while (listsClient(ewmh, probe) && !deadline.hasExpired())
                    QThread::msleep(20);
            }
        }
        xcb_ewmh_connection_wipe(&ewmh);
    }
    xcb_disconnect(connection);
    return managed;
}

std::unique_ptr<X11Session> X11Session::start(WindowManager windowManager)
{
    for (const char *tool : { "Xvfb", "openbox", "xprop" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return nullptr;
    }
    std::unique_ptr<X11Session> session(new X11Session);

    // -displayfd: the server picks a free display and writes its number once it accepts clients.
    // -noreset: by default the server resets whenever its last client leaves, and drops every
    // connection still being set up while it does; a bare desktop has no client that stays (each
    // xprop or xdotool is the last one when it leaves), so a program starting beside such probes
    // would be refused now and then. A server that still accepts no client is started again.
    session->m_server.setProgram(QStringLiteral("Xvfb"));
    session->m_server.setArguments(
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
            QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    session->m_server.setProcessChannelMode(QProcess::SeparateChannels);
    QDeadlineTimer deadline(startTimeoutMs);
    for (int attempt = 1; session->m_display.isEmpty(); ++attempt) {
        if (attempt > 3 || deadline.hasExpired())
            return nullptr;
        stop(session->m_server);
        session->m_server.start();
        QByteArray number;
        while (!number.endsWith('\n') && !deadline.hasExpired()) {
            if (!session->m_server.waitForReadyRead(int(deadline.remainingTime())))
                break;
            number += session->m_server.readAllStandardOutput();
        }
        const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        if (number.endsWith('\n') && acceptsClients(display.toLocal8Bit()))
            session->m_display = display;
        else
            qWarning("Xvfb on %s accepts no client after attempt %d", qPrintable(display), attempt);
    }
    if (windowManager == WindowManager::none)
        return session;

    session->m_windowManager.setProgram(QStringLiteral("openbox"));
    session->m_windowManager.setArguments({ QStringLiteral("--sm-disable") });
    session->m_windowManager.setProcessEnvironment(session->environment());
    session->m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    session->m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    // Now and then the window manager dies while it starts on a loaded machine, after it has
    // announced itself: it is started again until one manages a first window.
    const QByteArray display = session->m_display.toLocal8Bit();
    for (int attempt = 1; attempt <= 3 && !deadline.hasExpired(); ++attempt) {
        stop(session->m_windowManager);
        session->m_windowManager.start();
        const qint64 share
            = attempt == 3 ? deadline.remainingTime() : std::min<qint64>(20000, deadline.remainingTime());
        if (waitForWindowManager(display, int(share)))
            return session;
        qWarning("openbox on %s manages no window after attempt %d", display.constData(), attempt);
    }
    return nullptr;
}

X11Session::~X11Session()
{
    stop(m_windowManager);
    stop(m_server);
}

QProcessEnvironment X11Session::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

std::optional<QString> X11Session::run(const QString &program, const QStringList &arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace QuorvelTest
