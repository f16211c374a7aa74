// A private desktop must stay usable by every client of the test until the test ends, however
// its clients come and go.

#include "X11Session.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstring>

using QuorvelTest::X11Session;

namespace {

// One short-lived client, as xprop or xdotool is: connects, does one thing, leaves.
struct Client {
    xcb_connection_t *connection;
    xcb_window_t root = XCB_WINDOW_NONE;

    explicit Client(const QString &display)
        : connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (!xcb_connection_has_error(connection))
            root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    }
    ~Client() { xcb_disconnect(connection); }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    bool connected() const { return root != XCB_WINDOW_NONE; }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    // The root window's text property name, or empty.
    QByteArray rootText(const char *name)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, atom(name), XCB_ATOM_STRING, 0, 64), nullptr);
        QByteArray text;
        if (reply)
            text = QByteArray(
                static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        free(reply);
        return text;
    }
};

} // namespace

// Left to itself the server starts afresh whenever its last client leaves, and refuses the
// connections that arrive meanwhile: on a bare desktop, where no client stays, a program started
// beside a few probes then finds no display. What one client left on the root window is still
// there for every later one: the server never started afresh.
TEST(X11SessionTest, ABareDesktopOutlivesEachOfItsClients)
{
    const std::unique_ptr<X11Session> session = X11Session::start(X11Session::WindowManager::none);
    if (!session)
        GTEST_SKIP() << "no Xvfb here";
    {
        Client first(session->display());
        ASSERT_TRUE(first.connected());
        const QByteArray mark("kept");
        xcb_change_property(first.connection, XCB_PROP_MODE_REPLACE, first.root, first.atom("QUORVEL_TEST_MARK"),
            XCB_ATOM_STRING, 8, uint32_t(mark.size()), mark.constData());
        ASSERT_EQ(first.rootText("QUORVEL_TEST_MARK"), mark);
    }
    for (int visit = 0; visit < 20; ++visit) {
        Client next(session->display());
        ASSERT_TRUE(next.connected()) << "visit " << visit;
        ASSERT_EQ(next.rootText("QUORVEL_TEST_MARK"), QByteArray("kept")) << "visit " << visit;
    }
}
