#pragma once

#include "platform/WindowSystem.h"
#include "ui/toolbar/ToolbarSettings.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Quorvel {

class AppStore;
class Clock;
class ClockTimer;
class Preferences;
class QuorvelToolbarPanel;
class Theme;
class ToolbarSearchNotices;

// The floating toolbar over the browser window: finds the front window of the browser in front
// (through the window system only), keeps a small panel centred 10 above its bottom edge, reveals
// the panel when the pointer nears that edge and hides it again after a delay. It never takes the
// keyboard from the browser, except while the user types into the toolbar's search. Created once,
// after the library has been read; main thread only.
class FloatingToolbarController : public QObject {
    Q_OBJECT

public:
    struct Services {
        AppStore &store;
        Preferences &preferences;
        WindowSystem &windows;
        Clock &clock;
        // The look of the panel; none: light, with motion.
        Theme *theme = nullptr;
        // Shows and activates the main window (the palette button).
        std::function<void()> presentMainWindow;
        // The screens' frames in logical coordinates; the desktop's screens when left empty.
        std::function<QList<QRectF>()> screens;
    };

    explicit FloatingToolbarController(Services services, QObject *parent = nullptr);
    ~FloatingToolbarController() override;

    // Starts following the pointer and the windows. Only the first call does anything.
    void startMonitoring();
    // Another process wrote the preferences file (an intent): read the toolbar's settings again.
    void preferencesChangedElsewhere();

    QuorvelToolbarPanel *panel() const;
    ToolbarSearchNotices &notices() const { return *m_notices; }

    // For tests and the benchmark.
    bool isRevealed() const { return m_revealed; }
    bool isRevealPending() const { return m_pendingReveal != nullptr; }
    bool isHidePending() const { return m_pendingHide != nullptr; }
    int transitionGeneration() const { return m_transitionGeneration; }
    QRectF targetPanelFrame() const { return m_targetPanelFrame; }
    std::optional<ClientWindow> activeBrowserWindow() const { return m_activeBrowserWindow; }
    const ToolbarSettings &settings() const { return m_settings; }

    // Minimum time between two updates driven by the pointer.
    static constexpr std::chrono::milliseconds pointerThrottle { 17 };
    // How often the browser window's frame is read again where the window system does not report
    // its changes.
    static constexpr std::chrono::milliseconds trackingInterval { 180 };
    // A timer is waiting to read the frame again (for tests).
    bool isPollingFrames() const { return m_trackingTimer != nullptr; }

private:
    void updateTracking(bool refreshGeometry);
    void track(bool refreshGeometry);
    // Whether the window's process was started by Quorvel's own start of an address or a folder.
    bool startedByQuorvel(const ClientWindow &window);
    void stampAndUpdate(bool refreshGeometry);
    void onPointerMoved();
    void onActiveWindowChanged();
    void updateTrackingTick();
    void switchOff();
    void position(const ClientWindow &window);
    void scheduleReveal();
    void scheduleHide();
    void reveal();
    void hide(bool immediately);
    void beginSearchInput();
    void endSearchInput();
    void handFocusBack();
    QSizeF toolbarSize() const;
    QRectF logical(const QRect &deviceRect) const;
    qreal devicePixelRatio() const;
    bool reducesMotion() const;
    qsizetype availableModeCount() const;
    std::optional<ClientWindow> frontmost();
    std::uint32_t panelWindowID() const;

    Services m_services;
    std::unique_ptr<ToolbarSearchNotices> m_notices;
    QPointer<QuorvelToolbarPanel> m_panel;
    ToolbarSettings m_settings;
    std::unique_ptr<ClockTimer> m_trackingTimer;
    std::unique_ptr<ClockTimer> m_pendingHide;
    std::unique_ptr<ClockTimer> m_pendingReveal;
    bool m_monitoring = false;
    // The front window of the browser in front, and the active window of that program.
    std::optional<ClientWindow> m_activeBrowserWindow;
    std::optional<ClientWindow> m_activeBrowserOwner;
    // The panel was last placed against this window.
    std::optional<std::uint32_t> m_placedAgainst;
    // The browser window that had the keyboard before the search took it.
    std::optional<ClientWindow> m_rememberedBrowser;
    // The last browser process asked whether Quorvel started it, and the answer.
    std::optional<std::pair<qint64, bool>> m_startedByQuorvel;
    QRectF m_targetPanelFrame;
    QSizeF m_lastToolbarSize;
    std::chrono::milliseconds m_lastTrackingUpdate { 0 };
    int m_transitionGeneration = 0;
    bool m_revealed = false;
    qsizetype m_modeCount = -1;
};

} // namespace Quorvel
