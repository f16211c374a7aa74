/*
 * Builds an app store and main window around a manual clock and preferences of its own, for
 * rendering screens in a gallery. The constructor makes the store and the shared screen context;
 * window() makes the window once and gives it pages built from that context; showOnboarded() runs
 * the whole sequence. A QApplication has to exist first, since the constructor applies the theme
 * to it.
 */
#include "GalleryWindow.h"

#include "ui/screens/ScreenPages.h"
#include "ui/shell/MainShellView.h"

#include <QApplication>

namespace Quorvel::GalleryKit {

namespace {

std::unique_ptr<AppStore> makeStore(Preferences &preferences, Clock &clock, BrowserDiscovery discover,
    ProcessLauncher *launcher, std::unique_ptr<StateRepository> repository)
{
    AppStoreServices services;
    services.repository = std::move(repository);
    services.preferences = &preferences;
    services.clock = &clock;
    // Without a launcher the field keeps whatever default AppStoreServices gives it.
    if (launcher)
        services.launcher = launcher;
    services.discoverBrowsers
        = discover ? std::move(discover) : [](BrowserKind) { return QList<BrowserConnection> {}; };
    return std::make_unique<AppStore>(std::move(services));
}

} // namespace

// The store is made from m_preferences and m_clock, so both have to stay declared before it.
GalleryWindow::GalleryWindow(BrowserDiscovery discover, const QDateTime &now, ProcessLauncher *launcher,
    std::unique_ptr<StateRepository> repository)
    : m_theme(m_preferences, m_system)
    , m_clock(now)
    , m_store(makeStore(m_preferences, m_clock, std::move(discover), launcher, std::move(repository)))
    , m_context { *m_store, m_preferences, m_clock, m_theme, m_updates, {} }
{
    m_theme.applyTo(*qApp);
}

MainWindow &GalleryWindow::window()
{
    if (!m_window) {
        m_window = std::make_unique<MainWindow>(*m_store, m_preferences, m_updates, m_clock);
        m_theme.attach(m_window.get());
        m_window->shell()->setPageFactory(screenPages(m_context));
    }
    return *m_window;
}

void GalleryWindow::setGlobalKeys(const GlobalKeys *keys)
{
    m_context.globalKeys = keys;
    if (m_window) {
        // An existing window needs a new factory, as its present one was made before the context
        // had these keys.
        m_window->shell()->setPageFactory(screenPages(m_context));
        m_window->shell()->setSessionKeys(keys, nullptr);
    }
}

MainWindow &GalleryWindow::showOnboarded(const QSize &size)
{
    m_preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    MainWindow &shown = window();
    shown.resize(size);
    shown.show();
    m_store->bootstrap();
    return shown;
}

} // namespace Quorvel::GalleryKit
