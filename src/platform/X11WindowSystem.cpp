/*
 * Answers questions about windows, pointer and compositor with X requests, and turns X events into
 * signals. Queries wait for their replies and then call takeQueuedEvents(), because reading a
 * reply can move events into xcb's queue and leave the socket with nothing to report. From there
 * or from readEvents(), events pass through handle(), which only sets flags; announce() then emits
 * one signal per set flag, so a burst collapses into one. Pointer movement comes from a timer
 * instead. If the constructor returns early, m_connection, the notifier and the timer stay null,
 * and each public method checks isConnected() before touching them.
 */
#include "X11WindowSystem.h"

#include "X11Display.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace Quorvel {

namespace {

// xcb allocates replies with malloc and hands them to the caller, so they need free() and not
// delete.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeReply>;

// WM_CLASS holds two NUL-terminated strings: the instance name, then the class name.
std::optional<WindowClass> parseWindowClass(const xcb_get_property_reply_t *reply)
{
    // WM_CLASS is a byte string, hence format 8. A window without the property still gets a reply,
    // but with format 0, and ends here too.
    if (!reply || reply->format != 8)
        return std::nullopt;
    const int length = xcb_get_property_value_length(reply);
    if (length <= 0)
        return std::nullopt;
    const char *value = static_cast<const char *>(xcb_get_property_value(reply));
    const char *end = value + length;
    // For the 12 bytes "xterm\0XTerm\0" the first NUL is at offset 5, the class name starts at 6
    // and its NUL is at 11. The value need not end in a NUL, so both searches are bounded by the
    // length and fall back to the end of the value.
    const char *instanceEnd = static_cast<const char *>(std::memchr(value, '\0', std::size_t(length)));
    WindowClass windowClass;
    windowClass.instance = QString::fromLocal8Bit(value, (instanceEnd ? instanceEnd : end) - value);
    // With just "xterm\0" the byte after the NUL is already the end: the class name stays empty
    // and nothing past the value is read.
    if (instanceEnd && instanceEnd + 1 < end) {
        const char *className = instanceEnd + 1;
        const char *classEnd = static_cast<const char *>(std::memchr(className, '\0', std::size_t(end - className)));
        windowClass.className = QString::fromLocal8Bit(className, (classEnd ? classEnd : end) - className);
    }
    return windowClass;
}

bool holds(const xcb_ewmh_get_atoms_reply_t &atoms, xcb_atom_t atom)
{
    for (std::uint32_t index = 0; index < atoms.atoms_len; ++index) {
        if (atoms.atoms[index] == atom)
            return true;
    }
    return false;
}

// The _NET_WM_DESKTOP value of a window that is shown on all desktops (EWMH); it matches no real
// desktop number, so listWindows() tests for it separately.
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

} // namespace

// The display connection with its EWMH atoms, and the description of a window in two halves:
// request() sends without waiting, collect() waits for the replies. Keeping them apart lets
// listWindows() ask about many windows before it waits for the first answer.
struct X11WindowSystem::Connection : X11Display {
    xcb_ewmh_connection_t ewmh {};
    // Set once the atoms have been read, so that the destructor wipes only an ewmh that was
    // filled.
    bool ewmhReady = false;
    // The first event number of XFixes; 0 where the server lacks it.
    std::uint8_t xfixesEvents = 0;

    // Before the display's own destructor closes the connection.
    ~Connection()
    {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
    }

    // The requests for one window's description, sent together.
    struct Pending {
        // Every cookie below stands for one reply that can be fetched once, so a Pending goes to
        // collect() exactly once.
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t windowClass;
        xcb_get_property_cookie_t processID;
        xcb_get_property_cookie_t extents;
        xcb_get_property_cookie_t state;
        xcb_get_property_cookie_t type;
        xcb_get_property_cookie_t desktop;
    };

    Pending request(xcb_window_t window)
    {
        // The values must stand in the order of Pending's fields. The last six cookies share one
        // type, so swapping two of them would still compile and mix up the properties. The length
        // of 256 counts four-byte units, so up to 1024 bytes of WM_CLASS are fetched.
        return Pending {
            window,
            xcb_get_window_attributes(connection, window),
            xcb_get_geometry(connection, window),
            xcb_translate_coordinates(connection, window, root, 0, 0),
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            xcb_ewmh_get_wm_pid(&ewmh, window),
            xcb_ewmh_get_frame_extents(&ewmh, window),
            xcb_ewmh_get_wm_state(&ewmh, window),
            xcb_ewmh_get_wm_window_type(&ewmh, window),
            xcb_ewmh_get_wm_desktop(&ewmh, window),
        };
    }

    // What listWindows() needs to filter by, next to the window it hands out.
    struct Described {
        ClientWindow window;
        bool viewable = false;
        bool hidden = false;
        bool normal = true;
        // Empty when the window names no desktop; listWindows() then does not filter it by
        // desktop.
        std::optional<std::uint32_t> desktop;
    };

    // Collects every reply of pending, so that none is left behind; nothing when the window has
    // gone in the meantime.
    std::optional<Described> collect(const Pending &pending)
    {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, pending.attributes, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, pending.geometry, nullptr));
        // The window's own corner in root coordinates. The x and y of the geometry reply are
        // relative to the parent, which may be a window manager's frame, so they are not used.
        Reply<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(connection, pending.origin, nullptr));
        Reply<xcb_get_property_reply_t> windowClass(xcb_get_property_reply(connection, pending.windowClass, nullptr));
        std::uint32_t processID = 0;
        const bool hasProcessID = xcb_ewmh_get_wm_pid_reply(&ewmh, pending.processID, &processID, nullptr);
        xcb_ewmh_get_extents_reply_t extents {};
        const bool hasExtents = xcb_ewmh_get_frame_extents_reply(&ewmh, pending.extents, &extents, nullptr);
        xcb_ewmh_get_atoms_reply_t state {};
        const bool hasState = xcb_ewmh_get_wm_state_reply(&ewmh, pending.state, &state, nullptr);
        xcb_ewmh_get_atoms_reply_t type {};
        const bool hasType = xcb_ewmh_get_wm_window_type_reply(&ewmh, pending.type, &type, nullptr);
        std::uint32_t desktop = 0;
        const bool hasDesktop = xcb_ewmh_get_wm_desktop_reply(&ewmh, pending.desktop, &desktop, nullptr);

        std::optional<Described> result;
        // A live window answers these three, so a missing one means it has gone or the connection
        // failed. A missing property only leaves its field at the default.
        if (attributes && geometry && origin) {
            Described described;
            described.window.id = pending.window;
            described.window.windowClass = parseWindowClass(windowClass.get()).value_or(WindowClass {});
            if (hasProcessID && processID > 0)
                described.window.processID = qint64(processID);
            // The client area first, then widened by the decorations. A client at (105, 130) of
            // 800x600 with extents left 5, top 30, right 5 and bottom 5 gives a frame at (100,
            // 100) of 810x635. The extents are unsigned, hence the casts before the minus signs.
            QRect frame(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            if (hasExtents)
                frame.adjust(-int(extents.left), -int(extents.top), int(extents.right), int(extents.bottom));
            described.window.frame = frame;
            described.window.isFullscreen = hasState && holds(state, ewmh._NET_WM_STATE_FULLSCREEN);
            described.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            described.hidden = hasState && holds(state, ewmh._NET_WM_STATE_HIDDEN);
            // A window without a type is a normal one (EWMH); a dialog or dock is not followed.
            described.normal = !hasType || type.atoms_len == 0 || holds(type, ewmh._NET_WM_WINDOW_TYPE_NORMAL);
            if (hasDesktop)
                described.desktop = desktop;
            result = described;
        }
        // The atom arrays belong to replies held inside these structs. They are released here,
        // after the last use by holds(), and also when the window has gone and the result is
        // empty.
        if (hasState)
            xcb_ewmh_get_atoms_reply_wipe(&state);
        if (hasType)
            xcb_ewmh_get_atoms_reply_wipe(&type);
        return result;
    }
};

X11WindowSystem::X11WindowSystem()
{
    if (isWaylandSession())
        return;
    auto connection = std::make_unique<Connection>();
    if (!connection->open())
        return;
    // The first call sends the requests for all atoms, the second waits for them. Nothing below
    // works without the atoms, so a failure leaves the object unconnected.
    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(connection->connection, &connection->ewmh);
    if (!cookies || !xcb_ewmh_init_atoms_replies(&connection->ewmh, cookies, nullptr))
        return;
    connection->ewmhReady = true;
    xcb_connection_t *c = connection->connection;

    // Root property changes say when another window becomes active or the stacking changes; the
    // root's structure events, when a top-level window (a window manager's frame) moves, is
    // resized, shown or hidden.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Several clients may select these events on the root window at once, so this does not compete
    // with the window manager, which holds the exclusive redirect selection.
    xcb_change_window_attributes(c, connection->root, XCB_CW_EVENT_MASK, &rootEvents);
    // A compositing manager may start after us (both autostarted) or stop at any time: the owner of
    // its selection is followed, since nothing else tells.
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // XFixes expects a client to negotiate the version before it sends any other XFixes
        // request.
        Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
        if (version && version->major_version >= 1) {
            // The server assigns extension event numbers when it runs, so the base is kept for
            // handle() to compare with.
            connection->xfixesEvents = xfixes->first_event;
            xcb_xfixes_select_selection_input(c, connection->root, connection->ewmh._NET_WM_CM_Sn[connection->screen],
                XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                    | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                    | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        }
    }
    xcb_flush(c);
    // Handed over only when set up completely: a non-null m_connection implies usable atoms, a
    // notifier and a timer. The pointer c stays valid, since only ownership of the Connection
    // moves.
    m_connection = std::move(connection);

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11WindowSystem::readEvents);
    // Created stopped; setPointerWatched() starts it.
    m_pointerPoll = new QTimer(this);
    m_pointerPoll->setInterval(movingPollMs);
    connect(m_pointerPoll, &QTimer::timeout, this, &X11WindowSystem::pollPointer);
}

X11WindowSystem::~X11WindowSystem() = default;

bool X11WindowSystem::isConnected() const
{
    // An xcb connection error is permanent, so once the server is lost this stays false.
    return m_connection && !xcb_connection_has_error(m_connection->connection);
}

std::optional<WindowClass> X11WindowSystem::activeWindowClass()
{
    const std::optional<ClientWindow> active = activeWindow();
    // One of the two names is enough; only a window with neither counts as unknown.
    if (!active || (active->windowClass.instance.isEmpty() && active->windowClass.className.isEmpty()))
        return std::nullopt;
    return active->windowClass;
}

std::optional<ClientWindow> X11WindowSystem::activeWindow()
{
    if (!isConnected())
        return std::nullopt;
    Connection &x = *m_connection;
    xcb_window_t active = XCB_WINDOW_NONE;
    const bool known
        = xcb_ewmh_get_active_window_reply(&x.ewmh, xcb_ewmh_get_active_window(&x.ewmh, x.screen), &active, nullptr);
    std::optional<ClientWindow> result;
    // The window manager sets the property to None when no window is active. A window can also
    // close between this reply and its description, and collect() then returns nothing.
    if (known && active != XCB_WINDOW_NONE) {
        if (const std::optional<Connection::Described> described = x.collect(x.request(active)))
            result = described->window;
    }
    takeQueuedEvents();
    return result;
}

bool X11WindowSystem::listsWindows()
{
    if (!isConnected())
        return false;
    Connection &x = *m_connection;
    xcb_ewmh_get_windows_reply_t stacking {};
    // What counts is whether the property can be read, not how many windows it lists.
    const bool listed = xcb_ewmh_get_client_list_stacking_reply(
        &x.ewmh, xcb_ewmh_get_client_list_stacking(&x.ewmh, x.screen), &stacking, nullptr);
    if (listed)
        xcb_ewmh_get_windows_reply_wipe(&stacking);
    takeQueuedEvents();
    return listed;
}

QList<ClientWindow> X11WindowSystem::stackedWindows()
{
    return listWindows(false);
}

QList<ClientWindow> X11WindowSystem::managedWindows()
{
    return listWindows(true);
}

QList<ClientWindow> X11WindowSystem::listWindows(bool everyOne)
{
    if (!isConnected())
        return {};
    Connection &x = *m_connection;
    ++m_windowListQueries;
    // Both requests go out before either reply is awaited, which saves a round trip.
    const xcb_get_property_cookie_t stackingCookie = xcb_ewmh_get_client_list_stacking(&x.ewmh, x.screen);
    const xcb_get_property_cookie_t desktopCookie = xcb_ewmh_get_current_desktop(&x.ewmh, x.screen);
    xcb_ewmh_get_windows_reply_t stacking {};
    const bool hasStacking = xcb_ewmh_get_client_list_stacking_reply(&x.ewmh, stackingCookie, &stacking, nullptr);
    std::uint32_t currentDesktop = 0;
    const bool hasDesktop = xcb_ewmh_get_current_desktop_reply(&x.ewmh, desktopCookie, &currentDesktop, nullptr);
    QList<ClientWindow> windows;
    if (hasStacking) {
        // The list runs bottom to top: ask about every window at once, then read from the top.
        std::vector<Connection::Pending> pending;
        pending.reserve(stacking.windows_len);
        // The index is unsigned, so it runs from the length down to 1 and reads one below: three
        // windows are asked about as 2, 1, 0. A condition of index >= 0 would never end.
        for (std::uint32_t index = stacking.windows_len; index > 0; --index)
            pending.push_back(x.request(stacking.windows[index - 1]));
        // Each Pending has its own copy of the window id, so the list is no longer needed.
        xcb_ewmh_get_windows_reply_wipe(&stacking);
        for (const Connection::Pending &each : pending) {
            // Collected before any filter is applied, since a skipped Pending would leave its
            // replies waiting in xcb.
            const std::optional<Connection::Described> described = x.collect(each);
            if (!described || !described->normal)
                continue;
            if (!everyOne && (!described->viewable || described->hidden))
                continue;
            // Filters only when both desktops are known. With desktop 0 current, a window on
            // desktop 2 is left out, while one on desktop 0 or on all desktops stays.
            if (!everyOne && hasDesktop && described->desktop && *described->desktop != currentDesktop
                && *described->desktop != allDesktops)
                continue;
            windows.append(described->window);
        }
    }
    takeQueuedEvents();
    return windows;
}

std::optional<PointerState> X11WindowSystem::pointer()
{
    if (!isConnected())
        return std::nullopt;
    Reply<xcb_query_pointer_reply_t> reply(xcb_query_pointer_reply(
        m_connection->connection, xcb_query_pointer(m_connection->connection, m_connection->root), nullptr));
    takeQueuedEvents();
    // On another screen of the display the coordinates would refer to that screen's root window.
    if (!reply || !reply->same_screen)
        return std::nullopt;
    // X reports wheel steps as buttons 4 and 5; leaving them out keeps scrolling from looking like
    // a pressed button.
    const std::uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;
    return PointerState { QPoint(reply->root_x, reply->root_y), (reply->mask & buttons) != 0 };
}

void X11WindowSystem::setPointerWatched(bool watched)
{
    // Repeating the current state changes nothing, so it does not put a slowed poll back to the
    // fast rate.
    if (!isConnected() || watched == m_pointerWatched)
        return;
    m_pointerWatched = watched;
    // With no last state to compare with, the first poll that gets an answer differs and emits
    // pointerMoved(), even if the pointer has not moved.
    m_lastPolled.reset();
    m_stillPolls = 0;
    m_pointerPoll->setInterval(movingPollMs);
    if (watched)
        m_pointerPoll->start();
    else
        m_pointerPoll->stop();
}

bool X11WindowSystem::hasCompositor()
{
    if (!isConnected())
        return false;
    Connection &x = *m_connection;
    // A compositing manager owns the selection named after its screen, _NET_WM_CM_S0 on screen 0,
    // for as long as it runs.
    Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        x.connection, xcb_get_selection_owner(x.connection, x.ewmh._NET_WM_CM_Sn[x.screen]), nullptr));
    takeQueuedEvents();
    return owner && owner->owner != XCB_WINDOW_NONE;
}

void X11WindowSystem::activate(std::uint32_t window)
{
    if (!isConnected() || window == XCB_WINDOW_NONE)
        return;
    // As a pager asks: window managers follow such requests even when they refuse focus stealing.
    xcb_ewmh_request_change_active_window(&m_connection->ewmh, m_connection->screen, window,
        XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_WINDOW_NONE);
    // No reply is awaited here, so without the flush the request could sit in xcb's output buffer.
    xcb_flush(m_connection->connection);
}

// Replaces the part of the window that takes pointer input, in the window's own coordinates;
// clicks elsewhere go to whatever lies below. An empty list leaves the window no input area at
// all. Without the Shape extension nothing changes.
void X11WindowSystem::setInputRegion(std::uint32_t window, const QList<QRect> &rectangles)
{
    if (!isConnected() || window == XCB_WINDOW_NONE)
        return;
    xcb_connection_t *c = m_connection->connection;
    const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present)
        return;
    std::vector<xcb_rectangle_t> shapes;
    for (const QRect &rectangle : rectangles) {
        // An empty QRect can have a negative width, and -1 would become 65535 in the unsigned
        // 16-bit field.
        if (!rectangle.isEmpty())
            shapes.push_back({ qint16(rectangle.x()), qint16(rectangle.y()), quint16(rectangle.width()),
                quint16(rectangle.height()) });
    }
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
        std::uint32_t(shapes.size()), shapes.data());
    xcb_flush(c);
}

void X11WindowSystem::readEvents()
{
    if (!isConnected())
        return;
    // One wake-up of the notifier may stand for many events, so the queue is drained before
    // anything is announced. Each event is the caller's to free.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection->connection)) {
        handle(event);
        std::free(event);
    }
    announce();
}

// Replies read by a query may have brought events along; the socket notifier will not see those.
void X11WindowSystem::takeQueuedEvents()
{
    bool any = false;
    // Looks only at events xcb has already read and does not touch the socket.
    while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_connection->connection)) {
        handle(event);
        std::free(event);
        any = true;
    }
    // At most one announcement is queued at a time; events taken before it runs just set flags
    // that it will emit. With this object as the context, the call is dropped if the object is
    // destroyed first.
    if (any && !m_announcing) {
        m_announcing = true;
        // Announced from the event loop, never from inside the caller's query.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before announce(), so that events taken by a query inside a slot can
                // queue the next announcement.
                m_announcing = false;
                announce();
            },
            Qt::QueuedConnection);
    }
}

void X11WindowSystem::handle(void *generic)
{
    const auto *event = static_cast<xcb_generic_event_t *>(generic);
    // The top bit only marks events sent by another client with SendEvent; without the mask their
    // types would not match.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        // A new stacking order raises the same flag as a new active window, so
        // activeWindowChanged() also goes out when windows are only restacked.
        if (property->window == m_connection->root
            && (property->atom == m_connection->ewmh._NET_ACTIVE_WINDOW
                || property->atom == m_connection->ewmh._NET_CLIENT_LIST_STACKING))
            m_activeChanged = true;
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        // Pop-up menus, tooltips and the toolbar's own panel place themselves (override-redirect):
        // nothing follows them, and the panel's own moves must not set off another placement.
        const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (configure->event == m_connection->root && !configure->override_redirect)
            m_framesChanged = true;
    } else if (type == XCB_MAP_NOTIFY) {
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if (map->event == m_connection->root && !map->override_redirect)
            m_framesChanged = true;
    } else if (type == XCB_UNMAP_NOTIFY) {
        const auto *unmap = reinterpret_cast<const xcb_unmap_notify_event_t *>(event);
        // Unmap events carry no override-redirect field, so a closing menu or tooltip sets the
        // flag as well.
        if (unmap->event == m_connection->root)
            m_framesChanged = true;
    } else if (m_connection->xfixesEvents
        && type == std::uint8_t(m_connection->xfixesEvents + XCB_XFIXES_SELECTION_NOTIFY)) {
        // Extension events are numbered from the base: with a base of 87, the selection notice
        // arrives as 87 + 0. The test for a non-zero base matters because X errors come through
        // the same queue with type 0, which would otherwise match on a server without XFixes.
        const auto *selection = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        if (selection->selection == m_connection->ewmh._NET_WM_CM_Sn[m_connection->screen])
            m_compositorChanged = true;
    }
}

void X11WindowSystem::announce()
{
    // Each flag is cleared before its signal goes out. A slot may query this object and take in
    // new events, and a flag set during the emit must survive for the next announcement.
    if (std::exchange(m_activeChanged, false))
        emit activeWindowChanged();
    if (std::exchange(m_framesChanged, false))
        emit windowFramesChanged();
    if (std::exchange(m_compositorChanged, false))
        emit compositorChanged();
}

// Sixty times a second while the pointer moves; a still pointer is looked at ten times a second,
// which costs a sixth and still notices the next movement within a tenth of a second.
void X11WindowSystem::pollPointer()
{
    const std::optional<PointerState> now = pointer();
    // The state includes the buttons, so a press or release without movement also counts as a
    // change, as does the pointer leaving for another screen.
    if (now != m_lastPolled) {
        m_lastPolled = now;
        m_stillPolls = 0;
        // Setting the interval restarts a running timer, so it is done only when the rate really
        // changes.
        if (m_pointerPoll->interval() != movingPollMs)
            m_pointerPoll->setInterval(movingPollMs);
        emit pointerMoved();
        return;
    }
    // Equality makes the switch happen once per still period, after 30 unchanged polls of 16 ms,
    // or 480 ms. Later polls count on without touching the timer.
    if (++m_stillPolls == stillAfterPolls)
        m_pointerPoll->setInterval(stillPollMs);
}

} // namespace Quorvel
