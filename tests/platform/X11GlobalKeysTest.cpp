/*
 * Checks system-wide Ctrl+Alt+digit keys against an Xvfb server, skipping a test when that server
 * is not ready. Key strokes come from xdotool and are read back through a signal spy as digit
 * positions, while a second, raw xcb connection plays another program after the same keys. The
 * server grants a key combination on a window to one client at a time, so what that connection can
 * take shows what the tested object really holds.
 */
#include "platform/X11GlobalKeys.h"

#include "TestEnvironment.h"
#include "XvfbSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Waits for presses to arrive through the event loop: up to the bound for the first, which a
// loaded machine may take long to deliver, then briefly for any that follow it.
QList<int> pressesWithin(QSignalSpy &spy, int milliseconds = 30000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired() && spy.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One press may be followed by an unwanted second one; this pass collects it, so that a double
    // report fails the caller's comparison.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    QList<int> positions;
    for (const QList<QVariant> &arguments : spy)
        positions.append(arguments.front().toInt());
    // Emptied so that the next call on the same spy sees only later presses.
    spy.clear();
    return positions;
}

// Whether another X client can grab Ctrl+Alt+digit right now.
bool anotherClientCanGrab(int position)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // A grab on the root window catches the key whichever window has the focus, so both sides have
    // to compete there.
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    // The keysyms of the digits equal their ASCII codes: position 2 gives '0' + 2 = '2'.
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, xcb_keysym_t('0' + position));
    xcb_generic_error_t *error = xcb_request_check(connection,
        xcb_grab_key_checked(connection, 0, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, codes[0], XCB_GRAB_MODE_ASYNC,
            XCB_GRAB_MODE_ASYNC));
    // A checked request yields no error when it succeeded; free() below accepts that null.
    const bool granted = !error;
    std::free(error);
    std::free(codes);
    xcb_key_symbols_free(symbols);
    // Closing the connection also drops a grab just granted, so asking leaves the key as it was.
    xcb_disconnect(connection);
    return granted;
}

} // namespace

TEST(X11GlobalKeys, CtrlAltDigitReachesUsWhateverTheLocks)
{
    XvfbSession session;
    if (!session.isReady())
        GTEST_SKIP() << session.problem().toStdString();
    X11GlobalKeys keys;
    ASSERT_TRUE(keys.isConnected());
    QSignalSpy pressed(&keys, &GlobalKeys::pressed);
    EXPECT_EQ(keys.grab({ 1, 2 }), QList<int>({ 1, 2 }));

    ASSERT_TRUE(xdotool({ "key", "ctrl+alt+1" }));
    EXPECT_EQ(pressesWithin(pressed), QList<int>({ 1 }));
    ASSERT_TRUE(xdotool({ "key", "ctrl+alt+3" }));
    // No press is expected, so the whole bound is spent waiting; hence 300 ms and not the default
    // 30 s.
    EXPECT_TRUE(pressesWithin(pressed, 300).isEmpty());

    // X matches a grab's modifiers exactly and Num Lock counts as one, so a grab of plain
    // Ctrl+Alt+2 alone would miss this press.
    ASSERT_TRUE(xdotool({ "key", "Num_Lock" }));
    ASSERT_TRUE(xdotool({ "key", "ctrl+alt+2" }));
    EXPECT_EQ(pressesWithin(pressed), QList<int>({ 2 }));
    ASSERT_TRUE(xdotool({ "key", "Num_Lock" }));

    // While we hold a key nobody else gets it; once released, it is free again.
    EXPECT_FALSE(anotherClientCanGrab(2));
    // Each call gives the whole set wanted: the empty list lets go of 1 and 2.
    EXPECT_TRUE(keys.grab({}).isEmpty());
    EXPECT_TRUE(anotherClientCanGrab(2));
}

TEST(X11GlobalKeys, AKeyHeldByAnotherProgramIsNotTaken)
{
    XvfbSession session;
    if (!session.isReady())
        GTEST_SKIP() << session.problem().toStdString();
    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, xcb_keysym_t('2'));
    // Waiting for the check puts this grab in place before the tested object asks. Its result is
    // not looked at: had it failed, 2 would turn up in the list below.
    std::free(xcb_request_check(other,
        xcb_grab_key_checked(other, 0, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, codes[0], XCB_GRAB_MODE_ASYNC,
            XCB_GRAB_MODE_ASYNC)));
    X11GlobalKeys keys;
    EXPECT_EQ(keys.grab({ 1, 2, 3 }), QList<int>({ 1, 3 }));
    std::free(codes);
    xcb_key_symbols_free(symbols);
    xcb_disconnect(other);
}

TEST(X11GlobalKeys, NothingIsGrabbedInAWaylandSession)
{
    XvfbSession session;
    if (!session.isReady())
        GTEST_SKIP() << session.problem().toStdString();
    // The X server still answers, so it is this variable alone that must keep the object from
    // connecting; it has to be set before the object is made.
    qputenv("XDG_SESSION_TYPE", "wayland");
    X11GlobalKeys keys;
    EXPECT_FALSE(keys.isConnected());
    EXPECT_TRUE(keys.grab({ 1 }).isEmpty());
    qunsetenv("XDG_SESSION_TYPE");
    EXPECT_TRUE(anotherClientCanGrab(1));
}
