// quorvel_shell_gallery <output folder>: writes shell-<state>-<light|dark>-<density>.png for the
// main window's states and pages, the palette, the notices, the settings window and the tray menu,
// rendered offscreen over a throw-away home folder and a library with long Russian names.

#include "core/AppStore.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/SystemAppearance.h"
#include "core/UpdateService.h"
#include "platform/XdgPaths.h"
#include "storage/EmptyStateFactory.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"
#include "storage/StateRepository.h"
#include "ui/design/InterfaceDensity.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/FontRegistration.h"
#include "ui/shell/CommandPaletteView.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/MenuBarContent.h"
#include "ui/onboarding/OnboardingPage.h"
#include "ui/screens/ScreenPages.h"
#include "ui/settings/SettingsWindowFactory.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdio>

using namespace Quorvel;

namespace {

PersistedState library()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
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

void settle()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    for (const char *variable : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR" })
        qputenv(variable, QFile::encodeName(home.path() + QLatin1Char('/') + QString::fromLatin1(variable)));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", qPrintable(args.value(0)));
        return 2;
    }
    const QString output = args[1];
    QDir().mkpath(output);
    QuorvelFontRegistration::registerBundledFonts();
    QDir().mkpath(XdgPaths::runtimeDirectory());
    JSONStateRepository::create().save(library());

    Preferences preferences;
    FixedSystemAppearance system;
    Theme theme(preferences, system);
    theme.applyTo(app);
    ManualClock clock;
    AppStoreServices services;
    services.preferences = &preferences;
    services.clock = &clock;
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection> {}; };
    AppStore store(std::move(services));
    UpdateService updates;
    MainWindow window(store, preferences, updates, clock);
    theme.attach(&window);
    const ScreenContext context { store, preferences, clock, theme, updates, {} };
    window.shell()->setPageFactory(screenPages(context));
    window.shell()->setOnboardingFactory([context] { return makeOnboardingPage(context); });
    MenuBarContent tray(store, preferences, {});
    theme.attach(tray.menu());

    int failures = 0;
    QString suffix;
    const auto save = [&](QWidget *widget, const QString &name) {
        settle();
        const QString file = QStringLiteral("%1/shell-%2-%3.png").arg(output, name, suffix);
        if (!widget->grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            ++failures;
        }
    };

    window.show();
    bool bootstrapped = false;
    for (const bool dark : { false, true }) {
        preferences.setValue(PreferenceKeys::appearanceMode, dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
        for (const InterfaceDensity density : allInterfaceDensities()) {
            preferences.setValue(PreferenceKeys::interfaceDensity, rawValue(density));
            suffix = (dark ? QStringLiteral("dark-") : QStringLiteral("light-")) + rawValue(density);
            if (!bootstrapped) {
                // The first round also shows the states before the library is read.
                save(&window, QStringLiteral("loading"));
                store.bootstrap();
                bootstrapped = true;
            }
            preferences.setValue(PreferenceKeys::onboardingVersion, qint64(0));
            save(&window, QStringLiteral("onboarding"));
            preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
            for (const AppDestination destination : allDestinations()) {
                window.shell()->select(destination);
                save(&window, QStringLiteral("page-") + rawValue(destination));
            }
            window.shell()->select(AppDestination::home);

            store.setCommandPalettePresented(true);
            save(&window, QStringLiteral("palette"));
            window.shell()->commandPalette()->searchField()->setText(QStringLiteral("конкурент"));
            save(&window, QStringLiteral("palette-query"));
            store.setCommandPalettePresented(false);

            store.undo(); // "Нечего отменять"
            BrowserTab tab = store.activeMode().tabs.front();
            store.activateLiveChromeTab(tab); // no channel to the browser: an error
            save(&window, QStringLiteral("notices"));
            store.dismissLastError();
            store.dismissToast(store.toast());

            {
                QWidget *settings = makeSettingsWindow(context);
                theme.attach(settings);
                settings->resize(820, 560);
                settings->show();
                save(settings, QStringLiteral("settings"));
                delete settings;
            }

            tray.rebuild();
            tray.menu()->popup(QPoint(0, 0));
            save(tray.menu(), QStringLiteral("tray"));
            tray.menu()->hide();
        }
    }
    return failures == 0 ? 0 : 1;
}
