// quorvel_settings_gallery <output folder>: writes settings-<section>-<light|dark>-<density>.png for
// each section of the settings window at its default size, the end of the toolbar section, and the
// store's messages over the backup section,
// rendered offscreen over a throw-away home folder and a library with long Russian names.

#include "core/AppStore.h"
#include "core/UpdateService.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/SystemAppearance.h"
#include "platform/XdgPaths.h"
#include "storage/EmptyStateFactory.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"
#include "storage/StateRepository.h"
#include "ui/design/InterfaceDensity.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/FontRegistration.h"
#include "ui/settings/SettingsRootView.h"
#include "ui/settings/SettingsWindowFactory.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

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
        QStringLiteral("Архив проектов"), QStringLiteral("Дизайн-ревью"), QStringLiteral("Почта и календарь"),
        QStringLiteral("Аналитика"), QStringLiteral("Созвоны"), QStringLiteral("Обучение"),
        QStringLiteral("Свой значок") };
    const QStringList symbols { QStringLiteral("magnifyingglass"), QStringLiteral("briefcase"), QStringLiteral("book"),
        QStringLiteral("star"), QStringLiteral("archivebox"), QStringLiteral("paintbrush"), QStringLiteral("envelope"),
        QStringLiteral("chart.bar"), QStringLiteral("video"), QStringLiteral("graduationcap"),
        QStringLiteral("значок-которого-нет") };
    for (qsizetype index = 0; index < names.size(); ++index) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.name = names[index];
        mode.symbol = symbols[index];
        mode.updatedAt = now;
        mode.isArchived = index == 4;
        state.modes.append(mode);
    }
    state.activeModeID = state.modes.front().id;
    state.selectedBrowser = BrowserKind::firefox;
    return state;
}

void settle()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

const std::pair<SettingsSection, const char *> sections[] = {
    { SettingsSection::general, "general" },
    { SettingsSection::appearance, "appearance" },
    { SettingsSection::browsers, "browsers" },
    { SettingsSection::hotkeys, "hotkeys" },
    { SettingsSection::toolbar, "toolbar" },
    { SettingsSection::switching, "switching" },
    { SettingsSection::memory, "memory" },
    { SettingsSection::focus, "focus" },
    { SettingsSection::backup, "backup" },
    { SettingsSection::privacy, "privacy" },
    { SettingsSection::advanced, "advanced" },
};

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
    services.discoverBrowsers = [](BrowserKind selected) {
        QList<BrowserConnection> found;
        for (const EnumCase<BrowserKind> &kind : enumCases<BrowserKind>()) {
            BrowserConnection connection;
            connection.kind = kind.value;
            connection.isSelected = kind.value == selected;
            connection.isInstalled = kind.value != BrowserKind::safari && kind.value != BrowserKind::edge;
            found.append(connection);
        }
        return found;
    };
    AppStore store(std::move(services));
    store.bootstrap();
    UpdateService updates;
    const ScreenContext context { store, preferences, clock, theme, updates, {} };
    QPointer<SettingsRootView> window = qobject_cast<SettingsRootView *>(makeSettingsWindow(context));
    window->show();
    for (int round = 0; round < 50 && store.isRefreshingConnections(); ++round) {
        QThread::msleep(20);
        settle();
    }

    int failures = 0;
    const auto save = [&](const QString &name) {
        settle();
        const QString file = QStringLiteral("%1/settings-%2.png").arg(output, name);
        if (!window->grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            ++failures;
        }
    };

    for (const bool dark : { false, true }) {
        for (const InterfaceDensity density : allInterfaceDensities()) {
            // The window itself writes these when the user picks them; the gallery stands in.
            preferences.setValue(
                PreferenceKeys::appearanceMode, dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
            preferences.setValue(PreferenceKeys::interfaceDensity, rawValue(density));
            const QString suffix = QStringLiteral("%1-%2").arg(
                dark ? QStringLiteral("dark") : QStringLiteral("light"), rawValue(density));
            for (const auto &[section, name] : sections) {
                window->select(section);
                save(QString::fromLatin1(name) + QLatin1Char('-') + suffix);
            }
            // The end of the longest section, below the fold at the default size.
            window->select(SettingsSection::toolbar);
            settle();
            window->scrollArea()->verticalScrollBar()->setValue(window->scrollArea()->verticalScrollBar()->maximum());
            save(QStringLiteral("toolbar-end-") + suffix);
            // The store's answers as the window shows them: a message and an error.
            window->select(SettingsSection::backup);
            window->column()->findChild<QLineEdit *>()->setText(QStringLiteral("пароль"));
            store.setICloudSync(true);
            save(QStringLiteral("backup-error-") + suffix);
            store.dismissLastError();
            store.dismissToast(store.toast());
        }
    }
    return failures == 0 ? 0 : 1;
}
