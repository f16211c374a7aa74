// quorvel_shell_gallery <output folder>: writes shell-<state>-<light|dark>-<density>.png for the
// main window's states and pages, the palette (also as a session without global keys shows it,
// …-palette-wayland-…), the notices, the offer of redirected addresses, the
// settings window and the tray menu, a library the keyring did not open and a save it refused,
// rendered offscreen over a throw-away home folder and a
// library with long Russian names; the windows again at their smallest sizes as
// shell-<state>-min-<light|dark>-<density>.png. At the first size also the palette and a page
// change caught half-way (shell-<…>-moving-…).

#include "core/library/LibraryState.h"
#include "core/switching/ModeSwitcher.h"
#include "platform/Clock.h"
#include "platform/GlobalKeys.h"
#include "storage/EmptyStateFactory.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"
#include "storage/KeyStore.h"
#include "storage/RandomSource.h"
#include "storage/StateKeychain.h"
#include "storage/StateRepository.h"
#include "ui/gallery/GalleryKit.h"
#include "ui/gallery/GalleryWindow.h"
#include "ui/onboarding/OnboardingPage.h"
#include "ui/settings/SettingsRootView.h"
#include "ui/settings/SettingsWindowFactory.h"
#include "ui/shell/CommandPaletteView.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/MenuBarContent.h"
#include "ui/shell/ShellMetrics.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QThread>

#include <atomic>

using namespace Quorvel;

namespace {

PersistedState library()
{
    // The gallery's held clock: times of the library are then a few minutes back, whenever the
    // pictures are made.
    const QDateTime now = ManualClock().now().addSecs(-10 * 60);
    PersistedState state = EmptyStateFactory::make();
    state.modes.clear();
    const QStringList names { QStringLiteral("Исследование конкурентов и подготовка квартального отчёта"),
        QStringLiteral("Разработка"), QStringLiteral("Чтение & заметки"), QStringLiteral("Личные дела"),
        QStringLiteral("Архив проектов") };
    const QStringList symbols { QStringLiteral("magnifyingglass"), QStringLiteral("briefcase"), QStringLiteral("book"),
        QStringLiteral("star"), QStringLiteral("archivebox") };
    for (int index = 0; index < names.size(); ++index) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.name = names[index];
        mode.symbol = symbols[index];
        mode.updatedAt = now;
        mode.isArchived = index == 4;
        for (int tab = 0; tab < (index == 0 ? 21 : 3); ++tab) {
            BrowserTab each;
            each.id = QUuid::createUuid();
            each.title = tab == 0 ? QStringLiteral("Сравнительная таблица тарифов конкурентов за третий квартал")
                                  : QStringLiteral("Документ %1").arg(tab);
            each.domain = tab % 2 ? QStringLiteral("github.com") : QStringLiteral("docs.google.com");
            each.url = QStringLiteral("https://") + each.domain + QStringLiteral("/") + QString::number(tab);
            each.lastActiveAt = now;
            mode.tabs.append(each);
        }
        state.modes.append(mode);
    }
    state.activeModeID = state.modes.front().id;
    state.selectedBrowser = BrowserKind::firefox;
    for (int index = 0; index < 12; ++index) {
        BrowserTab tab;
        tab.id = QUuid::createUuid();
        tab.title = QStringLiteral("Входящая вкладка %1").arg(index);
        tab.domain = QStringLiteral("example.com");
        tab.url = QStringLiteral("https://example.com/") + QString::number(index);
        tab.lastActiveAt = now;
        state.inbox.append(tab);
    }
    return state;
}

// Runs events until the store's reading on a worker came back (bounded).
void settleUntil(const std::function<bool()> &done)
{
    const QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    GalleryKit::settle();
}

// The library saved in the home folder, read through a keyring that says no while refusing is set.
void renderRefusals(GalleryKit::Saver &saver)
{
    const auto refusing = std::make_shared<std::atomic<bool>>(true);
    auto keys = [refusing](KeyAccess access) -> QByteArray {
        if (*refusing)
            throw KeyStoreError(KeyStoreError::interactionNotAllowed);
        return StateKeychain::key(access);
    };
    GalleryKit::GalleryWindow gallery({}, ManualClock().now(), nullptr,
        std::make_unique<JSONStateRepository>(
            JSONStateRepository::create().filePath(), std::move(keys), RandomSource::system()));
    Preferences &preferences = gallery.preferences();
    AppStore &store = gallery.store();
    preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    MainWindow &window = gallery.window();
    window.show();
    const auto everyLook = [&](const QString &name) {
        for (const GalleryKit::WindowSize &size : GalleryKit::mainWindowSizes()) {
            window.resize(size.size);
            for (const GalleryKit::Look &look : GalleryKit::looks()) {
                look.applyTo(preferences);
                saver.setSuffix(size.tag + look.suffix);
                saver.grab(&window, name);
            }
        }
    };
    store.bootstrap();
    everyLook(QStringLiteral("closed-library"));

    *refusing = false;
    store.reopenLibrary();
    settleUntil([&] { return store.libraryState().isBootstrapped(); });
    store.waitForPendingSaves();
    *refusing = true;
    store.changeState([](PersistedState &library) { library.modes.front().name += QStringLiteral(" (черновик)"); });
    store.persist();
    store.waitForPendingSaves();
    everyLook(QStringLiteral("save-held"));
}

int render(const QString &output)
{
    using namespace std::chrono_literals;
    JSONStateRepository::create().save(library());

    GalleryKit::GalleryWindow gallery;
    Preferences &preferences = gallery.preferences();
    AppStore &store = gallery.store();
    MainWindow &window = gallery.window();
    const ScreenContext &context = gallery.context();
    window.shell()->setOnboardingFactory([context] { return makeOnboardingPage(context); });
    MenuBarContent tray(store, preferences, {});
    gallery.theme().attach(tray.menu());

    GalleryKit::Saver saver(output, QStringLiteral("shell"));
    window.show();
    bool bootstrapped = false;
    const QList<GalleryKit::WindowSize> settingsSizes
        = GalleryKit::windowSizes(QSize(SettingsRootView::defaultWidth, SettingsRootView::defaultHeight),
            QSize(ShellMetrics::settingsMinimumWidth, ShellMetrics::settingsMinimumHeight));
    for (const GalleryKit::WindowSize &size : GalleryKit::mainWindowSizes()) {
        const bool smallest = !size.tag.isEmpty();
        window.resize(size.size);
        for (const GalleryKit::Look &look : GalleryKit::looks()) {
            look.applyTo(preferences);
            saver.setSuffix(size.tag + look.suffix);
            if (!bootstrapped) {
                // The first round also shows the states before the library is read.
                saver.grab(&window, QStringLiteral("loading"));
                store.bootstrap();
                bootstrapped = true;
            }
            preferences.setValue(PreferenceKeys::onboardingVersion, qint64(0));
            saver.grab(&window, QStringLiteral("onboarding"));
            preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
            for (const AppDestination destination : allDestinations()) {
                window.shell()->select(destination);
                saver.grab(&window, QStringLiteral("page-") + rawValue(destination));
            }
            window.shell()->select(AppDestination::home);

            store.setCommandPalettePresented(true);
            saver.grab(&window, QStringLiteral("palette"));
            window.shell()->commandPalette()->searchField()->setText(QStringLiteral("конкурент"));
            saver.grab(&window, QStringLiteral("palette-query"));
            store.setCommandPalettePresented(false);
            // As a session without global keys shows it: the mode switches name no key.
            NoGlobalKeys noKeys;
            window.shell()->setSessionKeys(&noKeys, nullptr);
            store.setCommandPalettePresented(true);
            saver.grab(&window, QStringLiteral("palette-wayland"));
            store.setCommandPalettePresented(false);
            window.shell()->setSessionKeys(nullptr, nullptr);

            if (!smallest) {
                // Half-way: the palette on its ease-out (0.16 s), and the modes page coming in on
                // its spring (response 0.24 s).
                saver.grabHalfway(
                    &window, QStringLiteral("palette-moving"), 80ms, [&] { store.setCommandPalettePresented(true); });
                GalleryKit::runToEnd([&] { store.setCommandPalettePresented(false); });
                saver.grabHalfway(&window, QStringLiteral("page-moving"), 120ms,
                    [&] { window.shell()->select(AppDestination::modes); });
                GalleryKit::runToEnd([&] { window.shell()->select(AppDestination::home); });
            }

            // An error, said by its banner alone, and then a message of another text beside it.
            BrowserTab tab = store.activeMode().tabs.front();
            store.switcher().activateLiveTab(tab); // no channel to the browser: an error
            store.undo(); // "Нечего отменять"
            saver.grab(&window, QStringLiteral("notices"));
            store.dismissLastError();
            store.dismissToast(store.toast());

            // After a switch whose pages went elsewhere: three listed, two counted, one address
            // far too long to show whole.
            {
                const WorkMode &mode = store.activeMode();
                AddressOffer offer { mode.id, {} };
                for (int index = 0; index < 5; ++index) {
                    const BrowserTab &each = mode.tabs[index];
                    offer.tabs.append({ each.id, each.url,
                        index == 1 ? QStringLiteral("https://accounts.google.com/v3/signin/identifier?continue=")
                                + QString(3000, u'x')
                                   : each.url + QStringLiteral("/") });
                }
                store.setAddressOffer(offer);
                saver.grab(&window, QStringLiteral("address-offer"));
                store.dismissAddressOffer();
            }

            {
                QWidget *settings = makeSettingsWindow(store, context);
                gallery.theme().attach(settings);
                settings->resize(settingsSizes[smallest ? 1 : 0].size);
                settings->show();
                saver.grab(settings, QStringLiteral("settings"));
                delete settings;
            }

            if (!smallest) {
                // The menu has one size.
                tray.rebuild();
                tray.menu()->popup(QPoint(0, 0));
                saver.grab(tray.menu(), QStringLiteral("tray"));
                tray.menu()->hide();
            }
        }
    }
    renderRefusals(saver);
    return saver.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    return GalleryKit::run(argc, argv, render);
}
