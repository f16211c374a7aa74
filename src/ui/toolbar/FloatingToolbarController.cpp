/*
 * Turns window, screen, preference, library and pointer events into one decision about a small
 * panel over a browser window. Pointer events arrive throttled, the others at once; both note the
 * time and run track(), after which updateTrackingTick() decides whether the frame must be polled.
 * track() switches the toolbar off, hides it, or places it and schedules a reveal or a hide.
 * reveal() and hide() share m_revealed and a generation counter, so the end of an old animation
 * cannot hide a panel that has come back. The remembered browser window gets the keyboard back
 * when the toolbar's search ends.
 */
#include "ui/toolbar/FloatingToolbarController.h"

#include "connectors/BrowserWindowClass.h"
#include "core/AppStore.h"
#include "core/connections/StoreConnections.h"
#include "core/library/LibraryState.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/ProcessLauncher.h"
#include "ui/design/Theme.h"
#include "ui/toolbar/FloatingToolbarRootView.h"
#include "ui/toolbar/QuorvelToolbarPanel.h"
#include "ui/toolbar/ToolbarGeometry.h"
#include "ui/toolbar/ToolbarSearchNotices.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcBrowserToolbar, "quorvel.browser-toolbar")

namespace Quorvel {

namespace {

using std::chrono::milliseconds;

// Position and size are rounded separately, so the size does not flicker while the panel moves by
// fractions: a width of 20.4 stays 20 at x = 10.4 and at x = 10.6.
QRect pixels(const QRectF &frame)
{
    return QRect(qRound(frame.x()), qRound(frame.y()), qRound(frame.width()), qRound(frame.height()));
}

QList<QRectF> desktopScreens()
{
    QList<QRectF> frames;
    for (const QScreen *screen : QGuiApplication::screens())
        frames.append(QRectF(screen->geometry()));
    return frames;
}

} // namespace

// The parameter is moved from first, so the later initialisers must read m_services, which the
// class declares before them.
FloatingToolbarController::FloatingToolbarController(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_notices(std::make_unique<ToolbarSearchNotices>())
    , m_settings(ToolbarSettings::read(m_services.preferences))
{
    // track() calls this without a check, so it must be filled before the first update at the end
    // of the constructor.
    if (!m_services.screens)
        m_services.screens = desktopScreens;

    auto *content = new FloatingToolbarRootView(ToolbarViewContext {
        m_services.store, m_services.preferences, m_services.clock, *m_notices, m_services.presentMainWindow });
    m_panel = new QuorvelToolbarPanel(content, m_services.windows.hasCompositor());
    m_panel->setBarGeometry(QRect(0, 0, 780, 64));
    // Around the bar lies only its shadow: the pointer there reaches the browser beneath.
    m_panel->setInputShaper([this](const QRegion &region) {
        // A zero ID means the panel has no native window yet, and the region is then not passed
        // on.
        if (const std::uint32_t window = panelWindowID())
            m_services.windows.setInputRegion(window, QList<QRect>(region.begin(), region.end()));
    });
    if (m_services.theme)
        m_services.theme->attach(m_panel);

    // Under a plain QCoreApplication the cast gives null and no screen signals are followed.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const auto follow = [this](QScreen *screen) {
            connect(screen, &QScreen::geometryChanged, this, [this] { stampAndUpdate(true); });
        };
        for (QScreen *screen : QGuiApplication::screens())
            follow(screen);
        // The lambda holds follow by copy, because the local is gone when a screen is added later.
        connect(application, &QGuiApplication::screenAdded, this, [this, follow](QScreen *screen) {
            follow(screen);
            stampAndUpdate(true);
        });
        connect(application, &QGuiApplication::screenRemoved, this, [this] { stampAndUpdate(true); });
        connect(application, &QGuiApplication::primaryScreenChanged, this, [this] { stampAndUpdate(true); });
    }
    connect(&m_services.windows, &WindowSystem::activeWindowChanged, this,
        &FloatingToolbarController::onActiveWindowChanged);
    connect(&m_services.windows, &WindowSystem::compositorChanged, this,
        [this] { m_panel->setTranslucent(m_services.windows.hasCompositor()); });
    connect(&m_services.preferences, &Preferences::valueChanged, this, [this](const QString &key) {
        if (!ToolbarSettings::follows(key))
            return;
        m_settings = ToolbarSettings::read(m_services.preferences);
        stampAndUpdate(true);
    });
    connect(m_notices.get(), &ToolbarSearchNotices::searchBegan, this, &FloatingToolbarController::beginSearchInput);
    connect(m_notices.get(), &ToolbarSearchNotices::searchEnded, this, &FloatingToolbarController::endSearchInput);
    // The panel's size depends on the number of unarchived modes, so a library change that leaves
    // that number alone, such as a rename, costs no new placement.
    connect(&m_services.store.libraryState(), &LibraryState::stateChanged, this, [this] {
        const qsizetype count = availableModeCount();
        if (count == m_modeCount)
            return;
        m_modeCount = count;
        stampAndUpdate(true);
    });
    // Must come before the first update: toolbarSize() would otherwise be given the initial -1.
    m_modeCount = availableModeCount();
    stampAndUpdate(true);
}

FloatingToolbarController::~FloatingToolbarController()
{
    // The timers' callbacks use this object and its panel, so they go first. The panel is deleted
    // here, before the members are destroyed, because its content was handed *m_notices.
    m_trackingTimer.reset();
    m_pendingHide.reset();
    m_pendingReveal.reset();
    m_services.windows.setPointerWatched(false);
    delete m_panel;
}

QuorvelToolbarPanel *FloatingToolbarController::panel() const
{
    return m_panel;
}

void FloatingToolbarController::startMonitoring()
{
    // A second pass would connect the signals again and run each update twice.
    if (m_monitoring)
        return;
    m_monitoring = true;
    connect(&m_services.windows, &WindowSystem::pointerMoved, this, &FloatingToolbarController::onPointerMoved);
    connect(&m_services.windows, &WindowSystem::windowFramesChanged, this, [this] { stampAndUpdate(true); });
    stampAndUpdate(true);
}

void FloatingToolbarController::preferencesChangedElsewhere()
{
    m_settings = ToolbarSettings::read(m_services.preferences);
    stampAndUpdate(true);
}

// A browser window may move or change size without any other window changing. Where the window
// system says so, its events are enough; elsewhere the frame is read again every trackingInterval,
// but only while a browser is in front with the toolbar on: nothing wakes the application to look
// when there is nothing to follow.
void FloatingToolbarController::updateTrackingTick()
{
    if (!m_monitoring || !m_activeBrowserOwner || m_services.windows.reportsWindowFrames()) {
        m_trackingTimer.reset();
        return;
    }
    // A waiting timer keeps its deadline, so frequent pointer updates cannot keep pushing the next
    // reading back.
    if (m_trackingTimer)
        return;
    m_trackingTimer = m_services.clock.singleShot(trackingInterval, [this] {
        // Cleared before the update, because updateTrackingTick() at its end arms a new timer only
        // when none is held; otherwise polling would stop after one round.
        m_trackingTimer.reset();
        stampAndUpdate(true);
    });
}

void FloatingToolbarController::stampAndUpdate(bool refreshGeometry)
{
    // Every update is stamped, not just those from the pointer, so a pointer move right after a
    // window event is throttled too.
    m_lastTrackingUpdate = m_services.clock.monotonic();
    updateTracking(refreshGeometry);
}

void FloatingToolbarController::onPointerMoved()
{
    const milliseconds now = m_services.clock.monotonic();
    // With the last update at 1000 ms, a move at 1010 ms is dropped and one at 1017 ms goes
    // through.
    if (now - m_lastTrackingUpdate < pointerThrottle)
        return;
    m_lastTrackingUpdate = now;
    // A held button is a drag: the window may be moving with it.
    const std::optional<PointerState> pointer = m_services.windows.pointer();
    // Without a held button the stored window frame is reused, which spares a query to the window
    // system on ordinary moves.
    updateTracking(pointer && pointer->buttonHeld);
}

void FloatingToolbarController::onActiveWindowChanged()
{
    if (m_panel->isVisible())
        m_panel->raise();
    stampAndUpdate(true);
}

std::uint32_t FloatingToolbarController::panelWindowID() const
{
    // winId() would create the native window as a side effect; the attribute test and
    // internalWinId() only look.
    return m_panel->testAttribute(Qt::WA_WState_Created) ? std::uint32_t(m_panel->internalWinId()) : 0;
}

// The window in front. While the search holds the keyboard the window manager may report no
// active window, or the panel itself: the browser that had the keyboard still counts as in front.
std::optional<ClientWindow> FloatingToolbarController::frontmost()
{
    const std::optional<ClientWindow> active = m_services.windows.activeWindow();
    const bool ownWindow = active && panelWindowID() != 0 && active->id == panelWindowID();
    if ((ownWindow || (!active && m_panel->acceptsSearchInput())) && m_rememberedBrowser)
        return m_rememberedBrowser;
    // The panel itself is in front and no browser is remembered: an empty result makes track()
    // switch off instead of treating the panel as a candidate.
    if (ownWindow)
        return std::nullopt;
    return active;
}

bool FloatingToolbarController::startedByQuorvel(const ClientWindow &window)
{
    if (!window.processID)
        return false;
    // The answer is kept for one process at a time, so repeated updates over the same browser do
    // not ask again; another process ID replaces it.
    if (!m_startedByQuorvel || m_startedByQuorvel->first != *window.processID)
        m_startedByQuorvel = std::pair { *window.processID, isStartedByQuorvel(*window.processID) };
    return m_startedByQuorvel->second;
}

void FloatingToolbarController::updateTracking(bool refreshGeometry)
{
    // The order matters: the tick reads m_activeBrowserOwner, which track() has just set or
    // cleared.
    track(refreshGeometry);
    updateTrackingTick();
}

void FloatingToolbarController::track(bool refreshGeometry)
{
    if (m_settings.onboardingVersion < 2 || !m_settings.enabled || m_settings.managementPaused) {
        switchOff();
        return;
    }
    const std::optional<ClientWindow> front = frontmost();
    const std::optional<BrowserKind> kind = front ? browserKindOfWindow(front->windowClass) : std::nullopt;
    if (!kind) {
        switchOff();
        return;
    }
    // With detection off the toolbar shows only over the browser the user chose. A browser that
    // Quorvel's own start brought up (an address or a folder handed to the desktop's opener) is no
    // choice of the user's either.
    if ((!m_settings.autoDetectBrowser || startedByQuorvel(*front))
        && *kind != m_services.store.state().selectedBrowser) {
        switchOff();
        return;
    }
    m_services.store.browserConnections().selectDetectedBrowser(*kind);
    m_rememberedBrowser = front;
    m_services.windows.setPointerWatched(true);

    // The stored window is reused only while the window in front belongs to the same program. The
    // tests for empty values come first because the last one dereferences the owner.
    if (refreshGeometry || !m_activeBrowserOwner || !m_activeBrowserWindow
        || !front->sharesProgramWith(*m_activeBrowserOwner)) {
        // The smallest sizes are logical while the window system counts device pixels. Rounding up
        // keeps the limit from shrinking: a logical 401 at ratio 1.5 is 601.5 and becomes 602.
        const qreal ratio = devicePixelRatio();
        m_activeBrowserWindow = m_services.windows.frontWindowOf(*front,
            QSize(int(std::ceil(ToolbarGeometry::smallestWidth * ratio)),
                int(std::ceil(ToolbarGeometry::smallestHeight * ratio))));
        // Stored even when no window was found: with an owner set, polling goes on where it is
        // needed, and the empty window makes the next update search again.
        m_activeBrowserOwner = front;
        if (!m_activeBrowserWindow) {
            hide(true);
            return;
        }
    }
    const ClientWindow window = *m_activeBrowserWindow;
    const QRectF frame = logical(window.frame);
    // Fullscreen is recognised by the window's own flag or by a frame that covers a screen. Only
    // the panel is hidden; the tracked window stays, so the toolbar can return when fullscreen
    // ends.
    if (!m_settings.showInFullscreen
        && (window.isFullscreen || ToolbarGeometry::coversAScreen(frame, m_services.screens()))) {
        hide(true);
        return;
    }
    // Placed before the zones are tested, since the keep zone is built from m_targetPanelFrame.
    position(window);

    const std::optional<PointerState> pointer = m_services.windows.pointer();
    const qreal ratio = devicePixelRatio();
    // Without a known pointer the point lies infinitely far left, outside both zones, so only
    // pinning or an open popup of a revealed panel keeps the toolbar.
    const QPointF at
        = pointer ? QPointF(pointer->position) / ratio : QPointF(-std::numeric_limits<double>::infinity(), 0);
    const bool inRevealZone
        = ToolbarGeometry::contains(ToolbarGeometry::revealZone(frame, m_settings.revealDistanceClamped()), at);
    // An open overflow menu belongs to the panel: hiding would close it under the user.
    const bool inKeepZone = ToolbarGeometry::contains(ToolbarGeometry::keepZone(m_targetPanelFrame), at)
        || m_panel->content()->holdsPopup();
    // The keep zone counts only once the panel is revealed: a pointer resting where the panel
    // would be does not bring it up unless it is in the reveal zone too.
    if (m_settings.pinned || inRevealZone || (m_revealed && inKeepZone)) {
        scheduleReveal();
    } else {
        // A pointer that leaves before the reveal delay has run out cancels the reveal.
        m_pendingReveal.reset();
        scheduleHide();
    }
}

void FloatingToolbarController::switchOff()
{
    hide(true);
    // Clearing the owner also ends polling in the tick that follows, and clearing m_placedAgainst
    // forces a fresh placement next time. m_rememberedBrowser is kept.
    m_activeBrowserWindow.reset();
    m_activeBrowserOwner.reset();
    m_placedAgainst.reset();
    m_services.windows.setPointerWatched(false);
}

void FloatingToolbarController::position(const ClientWindow &window)
{
    const QRectF frame = ToolbarGeometry::panelFrame(logical(window.frame), toolbarSize());
    // Skipping a near-equal frame leaves a running animation alone; otherwise each pointer update
    // would restart or stop it.
    if (m_placedAgainst == window.id && ToolbarGeometry::isNearlyEqual(m_targetPanelFrame, frame, 0.5))
        return;
    // Compared before m_lastToolbarSize is overwritten below.
    const bool sizeChanged = std::abs(frame.width() - m_lastToolbarSize.width()) > 0.5
        || std::abs(frame.height() - m_lastToolbarSize.height()) > 0.5;
    m_placedAgainst = window.id;
    m_targetPanelFrame = frame;
    m_lastToolbarSize = frame.size();
    // A revealed panel glides only when its size changes or it is already moving; a plain move of
    // the browser window is followed at once. The target opacity of 1.0 lets an interrupted
    // fade-in finish.
    if (m_revealed && !reducesMotion() && (sizeChanged || m_panel->isAnimating())) {
        const double seconds = m_settings.motionStyle == OnboardingMotionStyle::expressive ? 0.3 : 0.22;
        m_panel->animate(pixels(frame), 1.0, Timing::curve(seconds, 0.2, 0.82, 0.24, 1.0));
        return;
    }
    // A panel on its way out lands on the new place when its slide ends.
    if (!m_revealed && m_panel->isAnimating())
        return;
    m_panel->stopAnimation();
    m_panel->setBarGeometry(pixels(frame));
}

void FloatingToolbarController::scheduleReveal()
{
    // Done before the early return, so a pointer that comes back in time keeps a revealed panel
    // open.
    m_pendingHide.reset();
    if (m_revealed || m_pendingReveal)
        return;
    if (m_settings.revealDelay <= 0) {
        reveal();
        return;
    }
    m_pendingReveal = m_services.clock.singleShot(m_settings.revealDelayTime(), [this] {
        m_pendingReveal.reset();
        reveal();
    });
}

void FloatingToolbarController::scheduleHide()
{
    // The first scheduled hide keeps its deadline.
    if (m_pendingHide)
        return;
    m_pendingHide = m_services.clock.singleShot(m_settings.hideDelayTime(), [this] {
        m_pendingHide.reset();
        hide(false);
    });
}

void FloatingToolbarController::reveal()
{
    m_pendingReveal.reset();
    m_pendingHide.reset();
    if (m_revealed)
        return;
    m_revealed = true;
    // Makes the end callback of a hide that is still running out of date.
    ++m_transitionGeneration;
    const QRect target = pixels(m_targetPanelFrame);
    // A panel still sliding out is visible and turns round from where it stands. A hidden one is
    // moved to its offset and made transparent before show(), so it does not flash at full
    // opacity.
    if (!m_panel->isVisible()) {
        m_panel->stopAnimation();
        m_panel->setBarGeometry(target.translated(0, int(std::lround(m_settings.revealOffset()))));
        m_panel->setOpacity(0);
        m_panel->show();
    }
    m_panel->raise();
    qCDebug(lcBrowserToolbar, "Панель показана у окна %u", unsigned(m_placedAgainst.value_or(0)));
    if (reducesMotion()) {
        m_panel->stopAnimation();
        m_panel->setBarGeometry(target);
        m_panel->setOpacity(1);
        return;
    }
    // A springiness of 0.4 gives 0.88 + 0.12 = 1.0; a higher one exceeds 1, which carries the
    // curve past its target before it settles.
    const float overshoot = 0.88f + 0.3f * float(m_settings.springinessClamped());
    m_panel->animate(target, 1.0, Timing::curve(m_settings.revealDuration(), 0.18, overshoot, 0.24, 1.0));
}

void FloatingToolbarController::hide(bool immediately)
{
    m_pendingHide.reset();
    m_pendingReveal.reset();
    // track() may ask for a hide on every update; with nothing shown, only the timers are cleared
    // and the generation stays.
    if (!m_revealed && !m_panel->isVisible())
        return;
    // Read before the next line clears it. Only a panel that held the keyboard hands it back, so
    // other hides leave the active window alone.
    const bool hadKeyboard = m_panel->acceptsSearchInput();
    m_panel->setAcceptsSearchInput(false);
    emit m_notices->searchReset();
    m_revealed = false;
    const int generation = ++m_transitionGeneration;
    if (hadKeyboard)
        handFocusBack();
    if (!immediately && !reducesMotion()) {
        const QRect target = pixels(m_targetPanelFrame);
        m_panel->animate(target.translated(0, 8), 0.0, Timing::curve(0.22, 0.4, 0, 0.6, 1.0), [this, generation] {
            // A reveal or a later hide has raised the generation, so this callback no longer
            // speaks for the panel.
            if (m_revealed || m_transitionGeneration != generation)
                return;
            m_panel->hide();
            // Takes the current target, not the captured one, because position() may have changed
            // it during the slide.
            m_panel->setBarGeometry(pixels(m_targetPanelFrame));
        });
        return;
    }
    // Stopped first, so that a running animation does not overwrite the final geometry and
    // opacity.
    m_panel->stopAnimation();
    m_panel->setBarGeometry(pixels(m_targetPanelFrame));
    m_panel->setOpacity(0);
    m_panel->hide();
}

void FloatingToolbarController::beginSearchInput()
{
    // Set before activation: frontmost() relies on it to keep counting the browser as in front
    // when no window is reported active.
    m_panel->setAcceptsSearchInput(true);
    m_panel->raise();
    m_panel->activateWindow();
    // Once more after the window system has seen the panel raised.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The search may have ended before this queued call runs; activating then would take
            // the keyboard again.
            if (m_panel->acceptsSearchInput())
                m_panel->activateWindow();
        },
        Qt::QueuedConnection);
}

void FloatingToolbarController::endSearchInput()
{
    // hide() clears this flag before it emits searchReset, so an end of search that follows does
    // not hand the focus back twice.
    if (!m_panel->acceptsSearchInput())
        return;
    m_panel->setAcceptsSearchInput(false);
    handFocusBack();
}

// Window managers differ in whether the keyboard goes back to the browser by itself once the
// panel lets go of it; some give it to nobody. Ask for it explicitly.
void FloatingToolbarController::handFocusBack()
{
    if (m_rememberedBrowser)
        m_services.windows.activate(m_rememberedBrowser->id);
}

QSizeF FloatingToolbarController::toolbarSize() const
{
    return ToolbarGeometry::toolbarSize(m_settings.compact, m_modeCount, m_settings.panelScale());
}

QRectF FloatingToolbarController::logical(const QRect &deviceRect) const
{
    // At ratio 2, a device frame of 3000 by 1500 at (200, 100) becomes 1500 by 750 at (100, 50);
    // fractions are kept until pixels() rounds them.
    const qreal ratio = devicePixelRatio();
    return QRectF(QPointF(deviceRect.topLeft()) / ratio, QSizeF(deviceRect.size()) / ratio);
}

qreal FloatingToolbarController::devicePixelRatio() const
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Held at 1 or more, so the divisions by it are never by zero.
    return application ? std::max<qreal>(application->devicePixelRatio(), 1) : 1;
}

bool FloatingToolbarController::reducesMotion() const
{
    return Theme::reducesMotionFor(m_panel);
}

qsizetype FloatingToolbarController::availableModeCount() const
{
    const QList<WorkMode> &modes = m_services.store.state().modes;
    // Archived modes are left out: five modes with one archived count as four.
    return std::count_if(modes.begin(), modes.end(), [](const WorkMode &mode) { return !mode.isArchived; });
}

} // namespace Quorvel
