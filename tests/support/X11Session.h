#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <optional>

namespace QuorvelTest {

// Waits until the window manager of display (DISPLAY when empty) takes charge of new windows. It
// announces itself before it does, and a window mapped in between may never be framed or shown: a
// probe window is mapped (a fresh one each time it goes unmanaged for a while) until the window
// manager lists it among its clients, and is then destroyed.
bool waitForWindowManager(const QByteArray &display = {}, int timeoutMs = 60000);

// A private X11 desktop for one test: Xvfb on a display number of its own choosing and openbox as
// the EWMH window manager. Ready once the window manager has announced itself on the root window
// (_NET_SUPPORTING_WM_CHECK) and manages a first window. Both are stopped when the session ends.
class X11Session {
public:
    enum class WindowManager {
        openbox,
        // A bare server: window properties stay exactly as their clients wrote them, where a
        // window manager would rewrite states it does not support.
        none,
    };

    // Nothing when Xvfb, openbox or xprop is missing or the desktop does not come up in time.
    static std::unique_ptr<X11Session> start(WindowManager windowManager = WindowManager::openbox);
    ~X11Session();

    // ":N"
    const QString &display() const { return m_display; }
    // The test's own environment with DISPLAY set to this session and no platform forced, so that
    // a Qt program started with it picks X11 by itself.
    QProcessEnvironment environment() const;

    // Runs an X11 client tool (xprop, xdotool, …) against this session; its standard output, or
    // nothing when it fails.
    std::optional<QString> run(const QString &program, const QStringList &arguments, int timeoutMs = 10000) const;

private:
    X11Session() = default;

    QString m_display;
    QProcess m_server;
    QProcess m_windowManager;
};

} // namespace QuorvelTest
