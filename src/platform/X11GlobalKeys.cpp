/*
 * Grabs Ctrl+Alt+digit keys on the X root window and reports their presses as positions 1 to 9.
 * The constructor opens a private connection, finds the NumLock modifier and watches the socket;
 * on Wayland or without a display it leaves m_connection empty, and the other methods then do
 * nothing. grab replaces the whole set of keys and records position to keycode in m_grabbed, which
 * readEvents searches the other way round and releaseAll uses to undo the grabs.
 */
#include "X11GlobalKeys.h"

#include "WindowSystem.h"
#include "X11Display.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <vector>

namespace Quorvel {

namespace {

Q_LOGGING_CATEGORY(lcKeys, "quorvel.hotkeys")

constexpr xcb_keysym_t digitKeysym(int position)
{
    // Keysyms of Latin digits equal their ASCII codes, so position 3 gives '3', 0x33. Only 1 to 9
    // make sense here; grab filters the rest.
    return xcb_keysym_t('0' + position); // XK_1 … XK_9
}
constexpr xcb_keysym_t numLockKeysym = 0xff7f; // XK_Num_Lock

} // namespace

// This destructor body runs before the X11Display base's, so the symbol table is freed while its
// connection is still open.
struct X11GlobalKeys::Connection : X11Display {
    xcb_key_symbols_t *symbols = nullptr;
    uint16_t numLock = 0;

    ~Connection()
    {
        if (symbols)
            xcb_key_symbols_free(symbols);
    }

    // The modifier bit that carries NumLock here, from the server's modifier map.
    uint16_t findNumLockMask() const
    {
        // The list is malloc'ed, ends with XCB_NO_SYMBOL, and is null when no key carries NumLock;
        // a mask of 0 then means there is no such modifier.
        xcb_keycode_t *numLockCodes = xcb_key_symbols_get_keycode(symbols, numLockKeysym);
        if (!numLockCodes)
            return 0;
        uint16_t mask = 0;
        if (xcb_get_modifier_mapping_reply_t *map
            = xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr)) {
            const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map);
            const int perModifier = map->keycodes_per_modifier;
            // The map is one flat array: eight modifiers, each with perModifier keycodes. With
            // four per modifier, row 4 starts at index 16, and a match there gives the mask 1 << 4
            // = 0x10.
            for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
                for (int i = 0; i < perModifier && !mask; ++i) {
                    for (const xcb_keycode_t *code = numLockCodes; *code != XCB_NO_SYMBOL; ++code) {
                        if (codes[modifier * perModifier + i] == *code)
                            mask = uint16_t(1u << modifier);
                    }
                }
            }
            std::free(map);
        }
        std::free(numLockCodes);
        return mask;
    }

    // A grab matches the exact modifier state, so Ctrl+Alt alone would miss presses made with
    // CapsLock or NumLock on. This lists each mix of the two locks: four masks, or two when
    // NumLock has no modifier. Grabbing and ungrabbing must both walk this same list, or some
    // grabs would stay behind.
    std::vector<uint16_t> modifierCombinations() const
    {
        const uint16_t base = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        std::vector<uint16_t> combinations { base, uint16_t(base | XCB_MOD_MASK_LOCK) };
        if (numLock)
            combinations.insert(
                combinations.end(), { uint16_t(base | numLock), uint16_t(base | numLock | XCB_MOD_MASK_LOCK) });
        return combinations;
    }
};

X11GlobalKeys::X11GlobalKeys(QObject *parent)
    : GlobalKeys(parent)
{
    if (WindowSystem::isWaylandSession()) {
        qCInfo(lcKeys, "Wayland session: no global keys through X11");
        return;
    }
    auto connection = std::make_unique<Connection>();
    if (!connection->open())
        return;
    connection->symbols = xcb_key_symbols_alloc(connection->connection);
    connection->numLock = connection->findNumLockMask();
    // Stored only once it is open and fully set up, so a non-null m_connection comes with its
    // symbol table looked up and the NumLock mask settled.
    m_connection = std::move(connection);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection->connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11GlobalKeys::readEvents);
}

X11GlobalKeys::~X11GlobalKeys()
{
    releaseAll();
}

bool X11GlobalKeys::isConnected() const
{
    return m_connection && !xcb_connection_has_error(m_connection->connection);
}

void X11GlobalKeys::releaseAll()
{
    // Also covers a connection that broke later: nothing can be sent on it any more.
    if (!isConnected())
        return;
    for (const int keycode : std::as_const(m_grabbed)) {
        for (const uint16_t modifiers : m_connection->modifierCombinations())
            xcb_ungrab_key(m_connection->connection, xcb_keycode_t(keycode), m_connection->root, modifiers);
    }
    m_grabbed.clear();
    xcb_flush(m_connection->connection);
}

QList<int> X11GlobalKeys::grab(const QList<int> &positions)
{
    // The new list replaces the old one. An empty list therefore just releases everything.
    releaseAll();
    if (!isConnected())
        return {};
    xcb_connection_t *connection = m_connection->connection;
    QList<int> taken;
    for (const int position : positions) {
        if (position < 1 || position > 9)
            continue;
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_connection->symbols, digitKeysym(position));
        // The current keyboard layout may have no key for this digit; that position is skipped and
        // is absent from the result.
        if (!codes || *codes == XCB_NO_SYMBOL) {
            std::free(codes);
            continue;
        }
        const xcb_keycode_t keycode = codes[0];
        std::free(codes);
        std::vector<xcb_void_cookie_t> cookies;
        // All the requests are sent before any is checked, so the server can work on them
        // together. The checked form ties each error to its own cookie instead of putting it in
        // the event queue.
        for (const uint16_t modifiers : m_connection->modifierCombinations())
            cookies.push_back(xcb_grab_key_checked(
                connection, 0, m_connection->root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        bool refused = false;
        // Goes through all the cookies even after a refusal, so that each error is collected and
        // freed.
        for (const xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
                refused = true;
                std::free(error);
            }
        }
        if (refused) {
            // Another program holds the key: the position stays without a mode.
            qCWarning(lcKeys, "Ctrl+Alt+%d is held by another program", position);
            // Some combinations may have been granted before another was refused. Ungrabbing all
            // of them leaves no half-taken key; the server ignores those this client does not
            // hold.
            for (const uint16_t modifiers : m_connection->modifierCombinations())
                xcb_ungrab_key(connection, keycode, m_connection->root, modifiers);
            continue;
        }
        m_grabbed.insert(position, keycode);
        taken.append(position);
    }
    xcb_flush(connection);
    return taken;
}

void X11GlobalKeys::readEvents()
{
    if (!isConnected())
        return;
    xcb_connection_t *connection = m_connection->connection;
    // Events are gathered first because a release can be told from a key repeat only by looking at
    // the one after it. They stay allocated until the loop at the end frees them.
    std::vector<xcb_generic_event_t *> events;
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
        events.push_back(event);
    for (std::size_t i = 0; i < events.size(); ++i) {
        // The top bit marks events sent by another client through SendEvent; masking it leaves the
        // plain type.
        const uint8_t type = events[i]->response_type & 0x7f;
        if (type == XCB_KEY_RELEASE && i + 1 < events.size()
            && (events[i + 1]->response_type & 0x7f) == XCB_KEY_PRESS) {
            // A held key repeats as a release and a press at the same moment: neither counts.
            const auto *release = reinterpret_cast<xcb_key_release_event_t *>(events[i]);
            const auto *press = reinterpret_cast<xcb_key_press_event_t *>(events[i + 1]);
            if (release->detail == press->detail && release->time == press->time) {
                // Steps over the press as well; the loop's own increment then passes the release.
                ++i;
                continue;
            }
        }
        if (type != XCB_KEY_PRESS)
            continue;
        const auto *press = reinterpret_cast<xcb_key_press_event_t *>(events[i]);
        // The event carries only a keycode, so the position is found by value; with at most nine
        // entries a scan is enough.
        for (auto it = m_grabbed.cbegin(); it != m_grabbed.cend(); ++it) {
            if (it.value() == press->detail) {
                emit pressed(it.key());
                break;
            }
        }
    }
    for (xcb_generic_event_t *event : events)
        std::free(event);
}

} // namespace Quorvel
