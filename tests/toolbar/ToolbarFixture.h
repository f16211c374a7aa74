/*
 * Builds windows, modes and libraries for toolbar tests, and a fixture that runs a toolbar
 * controller on them. Constructing the fixture writes the library and bootstraps the store from
 * the harness, but makes no controller. That happens in start(), so a test can set preferences,
 * windows or screens first; panel() and toolbar() may be called only afterwards. From then on a
 * test acts through the fake windows and the manual clock, which the controller was given too.
 */
#pragma once

// The toolbar over a real store in the test's temporary HOME, a made-up desktop (the fake window
// system) and a clock moved by hand. The browser window is 1000 × 700 at (200, 100): its bottom
// edge is at 800.

#include "StoreHarness.h"

#include "platform/SystemAppearance.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/FontRegistration.h"
#include "ui/toolbar/FloatingToolbarController.h"
#include "ui/toolbar/FloatingToolbarRootView.h"
#include "ui/toolbar/FloatingToolbarView.h"
#include "ui/toolbar/QuorvelToolbarPanel.h"
#include "ui/toolbar/ToolbarButtons.h"
#include "ui/toolbar/ToolbarSearchNotices.h"

#include <memory>

namespace QuorvelTest {

inline ClientWindow browserWindow(QRect frame = QRect(200, 100, 1000, 700), std::uint32_t id = 0x400001,
    WindowClass windowClass = { QStringLiteral("google-chrome"), QStringLiteral("Google-chrome") })
{
    ClientWindow window;
    window.id = id;
    window.windowClass = windowClass;
    // Derived from the window id, so windows given different ids also belong to different
    // processes.
    window.processID = qint64(id);
    window.frame = frame;
    return window;
}

inline WorkMode toolbarMode(const QString &name, const QDateTime &now, int tabs = 1)
{
    WorkMode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.symbol = QStringLiteral("briefcase");
    mode.updatedAt = now;
    // Titles count from 1 and URLs from 0: with name "A" and two tabs, "A 2" has the URL ending in
    // /1. Zero tabs leaves the mode empty.
    for (int index = 0; index < tabs; ++index) {
        BrowserTab tab;
        tab.id = QUuid::createUuid();
        tab.title = name + QStringLiteral(" ") + QString::number(index + 1);
        tab.domain = QStringLiteral("example.com");
        tab.url = QStringLiteral("https://example.com/") + QString::number(index);
        tab.lastActiveAt = now;
        mode.tabs.append(tab);
    }
    return mode;
}

// A library of count modes named "Режим 1"…, the first active, Chrome selected.
inline PersistedState toolbarLibrary(int count, const QDateTime &now)
{
    PersistedState library = EmptyStateFactory::make();
    library.modes.clear();
    for (int index = 0; index < count; ++index)
        library.modes.append(toolbarMode(QStringLiteral("Режим ") + QString::number(index + 1), now));
    // With a count of 0 there is no front() to read, so activeModeID stays as the factory set it.
    if (!library.modes.isEmpty())
        library.activeModeID = library.modes.front().id;
    library.selectedBrowser = BrowserKind::chrome;
    return library;
}

// Member order matters: theme is built from harness and system, and controller, declared last, is
// destroyed before the store and theme it was given.
struct ToolbarFixture {
    StoreHarness harness;
    FixedSystemAppearance system;
    Theme theme;
    std::unique_ptr<AppStore> store;
    int mainWindowPresented = 0;
    // Read anew on each call of the callback passed in start(), so a test may change it while the
    // controller runs.
    QList<QRectF> screens { QRectF(0, 0, 1600, 1000) };
    std::unique_ptr<FloatingToolbarController> controller;

    // reduceMotion: reveals and hides land at once, so frames can be read right away.
    explicit ToolbarFixture(const PersistedState &library, bool reduceMotion = true)
        : system(false, reduceMotion)
        , theme(harness.preferences, system)
    {
        // A function-local static, so the fonts are registered once per process, however many
        // fixtures are made.
        static const bool fonts = !QuorvelFontRegistration::registerBundledFonts().isEmpty();
        Q_UNUSED(fonts);
        // The library and the onboarding preference have to be in place before bootstrapped()
        // makes the store.
        writeSealedState(library);
        harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
        store = harness.bootstrapped();
    }

    Preferences &preferences() { return harness.preferences; }
    FakeWindowSystem &windows() { return harness.windows; }
    ManualClock &clock() { return harness.clock; }

    FloatingToolbarController &start()
    {
        // Both callbacks capture this, so the fixture must stay where it is while the controller
        // lives. On a second start() the new controller is built before the old one is destroyed.
        controller = std::make_unique<FloatingToolbarController>(
            FloatingToolbarController::Services { *store, harness.preferences, harness.windows, harness.clock, &theme,
                [this] { ++mainWindowPresented; }, [this] { return screens; } });
        controller->startMonitoring();
        return *controller;
    }

    QuorvelToolbarPanel &panel() { return *controller->panel(); }
    FloatingToolbarView *toolbar() { return controller->panel()->content()->toolbar(); }

    // Moves the pointer once the throttle lets the move through.
    void movePointer(QPoint position, bool buttonHeld = false)
    {
        // Each move also spends pointerThrottle of clock time, which counts towards any delay the
        // test is measuring.
        harness.clock.advance(FloatingToolbarController::pointerThrottle);
        harness.windows.movePointer(position, buttonHeld);
    }
    void advance(int milliseconds) { harness.clock.advance(std::chrono::milliseconds(milliseconds)); }
};

} // namespace QuorvelTest
