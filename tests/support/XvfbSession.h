#pragma once

#include <QProcess>
#include <QString>

#include <cstdint>
#include <memory>

namespace QuorvelTest {

class X11Session;

// A private X11 desktop (see X11Session) that this test process itself uses: DISPLAY points at it
// while the session lives, for code that connects to "the" display. isReady() is false (and the
// test should skip) when the desktop could not be started.
class XvfbSession {
public:
    XvfbSession();
    ~XvfbSession();

    XvfbSession(const XvfbSession &) = delete;
    XvfbSession &operator=(const XvfbSession &) = delete;

    bool isReady() const { return m_ready; }
    QString display() const { return m_display; }
    // Why the session is not ready.
    QString problem() const { return m_problem; }

private:
    std::unique_ptr<X11Session> m_session;
    QString m_display;
    QString m_problem;
    QByteArray m_previousDisplay;
    bool m_ready = false;
};

// Asks the window manager to make window the active one and waits until the root window says it
// is: a request that returns says nothing about when the window manager gets to it, and on its way
// it may announce no active window at all. The request is repeated while waiting, since a window
// manager drops one for a window it does not manage yet. False after timeoutMs.
bool activateWindow(std::uint32_t window, int timeoutMs = 30000);

// A top-level window of a made-up program, with the WM_CLASS it is given, mapped and then made
// the active window through the window manager.
class TestWindow {
public:
    TestWindow(const QByteArray &instance, const QByteArray &className);
    ~TestWindow();

    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    // Asks the window manager to activate the window and waits until the root window says so.
    bool activate();
    std::uint32_t id() const { return m_window; }

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
    std::uint32_t m_window = 0;
};

} // namespace QuorvelTest
