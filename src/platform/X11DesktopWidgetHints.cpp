#include "platform/X11DesktopWidgetHints.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace Quorvel {

namespace {

// The zero argument lets the server create a name it does not know yet, so XCB_ATOM_NONE comes
// back only when the request itself failed. The reply is malloc'ed by xcb and is the caller's to
// free.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

} // namespace

std::unique_ptr<DesktopWidgetHints> DesktopWidgetHints::forThisDisplay()
{
    class NoHints final : public DesktopWidgetHints {
    public:
        bool apply(quintptr, const QString &, const QString &) override { return false; }
        // Without X11 there is no selection to ask about, so translucency is assumed to work.
        bool hasCompositor() const override { return true; }
    };
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (xcb_connection_t *connection = x11->connection()) {
            const QByteArray display = qgetenv("DISPLAY");
            // The screen number follows a dot after the last colon: ":0.1" gives 1, ":0" gives 0.
            // In "host.lan:0" the dot comes before the colon and belongs to the host name, so the
            // screen is 0.
            const int dot = display.lastIndexOf('.');
            const int colon = display.lastIndexOf(':');
            const int screen = dot > colon ? display.mid(dot + 1).toInt() : 0;
            return std::make_unique<X11DesktopWidgetHints>(connection, screen);
        }
    }
    return std::make_unique<NoHints>();
}

X11DesktopWidgetHints::X11DesktopWidgetHints(xcb_connection_t *connection, int screen)
    : m_connection(connection)
    , m_screen(screen)
{
}

bool X11DesktopWidgetHints::apply(quintptr window, const QString &title, const QString &className)
{
    const xcb_window_t id = xcb_window_t(window);
    const xcb_atom_t utf8 = atom(m_connection, "UTF8_STRING");
    const xcb_atom_t state = atom(m_connection, "_NET_WM_STATE");
    const xcb_atom_t desktop = atom(m_connection, "_NET_WM_DESKTOP");
    const xcb_atom_t name = atom(m_connection, "_NET_WM_NAME");
    const std::vector<xcb_atom_t> states {
        atom(m_connection, "_NET_WM_STATE_SKIP_TASKBAR"),
        atom(m_connection, "_NET_WM_STATE_SKIP_PAGER"),
        atom(m_connection, "_NET_WM_STATE_STICKY"),
    };
    // Checked before the first property is written, so this failure leaves the window as it was.
    if (utf8 == XCB_ATOM_NONE || state == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE)
        return false;

    // The toolkit merges its own states (BELOW for a window kept at the bottom) into this list
    // when it maps the window, so these survive the first show.
    xcb_change_property(
        m_connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()), states.data());
    // EWMH reads all bits set in _NET_WM_DESKTOP as "on every desktop"; it goes with the sticky
    // state above.
    const uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &everyDesktop);

    const QByteArray titleBytes = title.toUtf8();
    xcb_change_property(
        m_connection, XCB_PROP_MODE_REPLACE, id, name, utf8, 8, uint32_t(titleBytes.size()), titleBytes.constData());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, utf8, 8, uint32_t(titleBytes.size()),
        titleBytes.constData());
    // WM_CLASS: instance and class, each ending in a zero byte.
    const QByteArray classBytes = className.toLatin1();
    // For "Widget" this makes "widget", a zero byte, "Widget", a zero byte: 14 bytes. The size is
    // passed explicitly, since a C string would end at the first zero.
    const QByteArray wmClass = classBytes.toLower() + '\0' + classBytes + '\0';
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
        uint32_t(wmClass.size()), wmClass.constData());
    // The changes above only sit in xcb's output buffer until this. True means they were sent, not
    // that the server accepted them.
    xcb_flush(m_connection);
    return true;
}

bool X11DesktopWidgetHints::hasCompositor() const
{
    // Each screen has its own selection, so screen 0 asks for _NET_WM_CM_S0. A running compositing
    // manager owns it, and no owner means none runs.
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(m_screen);
    const xcb_atom_t manager = atom(m_connection, selection.constData());
    if (manager == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *reply
        = xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, manager), nullptr);
    if (!reply)
        return false;
    const bool owned = reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

} // namespace Quorvel
