#pragma once

// The store, the theme and the main window with the real screens, as a gallery renders them: over
// the library saved in the (isolated) home folder, with no browser channel and no updates.

#include "core/AppStore.h"
#include "core/services/UpdateService.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemAppearance.h"
// The store owns these; its destructor needs them whole.
#include "storage/EncryptedICloudSyncService.h"
#include "storage/StateRepository.h"
#include "ui/design/Theme.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ScreenContext.h"

#include <functional>
#include <memory>

namespace Quorvel::GalleryKit {

// A launcher that starts nothing: a gallery's switches must not open a browser.
class NoLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString &, const QStringList &) override { return true; }
};

using BrowserDiscovery = std::function<QList<BrowserConnection>(BrowserKind selected)>;

class GalleryWindow {
public:
    // No browsers found when discover is empty. The theme is applied to the application. The
    // state file of the home folder when repository is empty.
    explicit GalleryWindow(BrowserDiscovery discover = {}, const QDateTime &now = ManualClock().now(),
        ProcessLauncher *launcher = nullptr, std::unique_ptr<StateRepository> repository = {});

    Preferences &preferences() { return m_preferences; }
    Theme &theme() { return m_theme; }
    ManualClock &clock() { return m_clock; }
    AppStore &store() { return *m_store; }
    const ScreenContext &context() const { return m_context; }
    // The screens made from now on see these keys, as a session without them would (none: the keys work).
    void setGlobalKeys(const GlobalKeys *keys);
    // Made on the first call, themed and with the real screens for its pages; shown by the caller.
    MainWindow &window();
    // The onboarded window at the given size, shown, then the library read: a screen's usual start.
    MainWindow &showOnboarded(const QSize &size);

private:
    Preferences m_preferences;
    FixedSystemAppearance m_system;
    Theme m_theme;
    ManualClock m_clock;
    std::unique_ptr<AppStore> m_store;
    UpdateService m_updates;
    ScreenContext m_context;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace Quorvel::GalleryKit
