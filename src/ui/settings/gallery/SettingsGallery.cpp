// quorvel_settings_gallery <output folder>: writes settings-<section>-[min-]<light|dark>-<density>.png
// for each section of the settings window at its default and its smallest size, the end of the
// toolbar section, the store's messages over the backup section, and the hot-key and toolbar sections
// of a Wayland session without global keys (…-wayland-…), the hot-key section where the mode keys
// can be written into GNOME's keyboard settings and the first mode's is (…-gnome-…), rendered offscreen over a
// throw-away home folder and a library with long Russian names.

#include "core/connections/StoreConnections.h"
#include "core/library/LibraryExchange.h"
#include "core/services/ModeShortcutRegistration.h"
#include "platform/GlobalKeys.h"
#include "storage/EmptyStateFactory.h"
#include "storage/JSONStateRepository.h"
#include "ui/gallery/GalleryKit.h"
#include "ui/gallery/GalleryWindow.h"
#include "ui/settings/SettingsRootView.h"
#include "ui/settings/SettingsWindowFactory.h"
#include "ui/shell/ShellMetrics.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>

#include <functional>
#include <optional>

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

// The desktop's keyboard settings, held in memory for the picture.
class HeldShortcuts final : public DesktopShortcuts {
public:
    QList<Shortcut> registered() const override { return m_held; }
    void replace(const QList<Shortcut> &shortcuts) override { m_held = shortcuts; }

private:
    QList<Shortcut> m_held;
};

int render(const QString &output)
{
    JSONStateRepository::create().save(library());

    GalleryKit::GalleryWindow gallery([](BrowserKind selected) {
        QList<BrowserConnection> found;
        for (const EnumCase<BrowserKind> &kind : enumCases<BrowserKind>()) {
            BrowserConnection connection;
            connection.kind = kind.value;
            connection.isSelected = kind.value == selected;
            connection.isInstalled = kind.value != BrowserKind::safari && kind.value != BrowserKind::edge;
            found.append(connection);
        }
        return found;
    });
    AppStore &store = gallery.store();
    store.bootstrap();
    QPointer<SettingsRootView> window = qobject_cast<SettingsRootView *>(makeSettingsWindow(store, gallery.context()));
    window->show();
    // The same window as a Wayland session without global keys shows it: a section reads the
    // session when it is built, as it is selected.
    NoGlobalKeys noKeys;
    ScreenContext waylandContext = gallery.context();
    waylandContext.globalKeys = &noKeys;
    QPointer<SettingsRootView> wayland = qobject_cast<SettingsRootView *>(makeSettingsWindow(store, waylandContext));
    const auto asWaylandSession = [](const std::function<void()> &run) {
        const std::optional<QByteArray> sessionType
            = qEnvironmentVariableIsSet("XDG_SESSION_TYPE") ? std::optional(qgetenv("XDG_SESSION_TYPE")) : std::nullopt;
        qputenv("XDG_SESSION_TYPE", "wayland");
        run();
        if (sessionType)
            qputenv("XDG_SESSION_TYPE", *sessionType);
        else
            qunsetenv("XDG_SESSION_TYPE");
    };
    wayland->show();
    HeldShortcuts held;
    const WorkMode &first = store.state().modes.constFirst();
    held.replace({ { first.id, first.name, ModeShortcutRegistration::switchCommand(first.id), first.shortcut } });
    ModeShortcutRegistration registration(store.libraryState(), held);
    ScreenContext gnomeContext = waylandContext;
    gnomeContext.shortcutRegistration = &registration;
    QPointer<SettingsRootView> gnome = qobject_cast<SettingsRootView *>(makeSettingsWindow(store, gnomeContext));
    gnome->show();
    for (int round = 0; round < 50 && store.browserConnections().isRefreshing(); ++round) {
        QThread::msleep(20);
        GalleryKit::settle();
    }

    GalleryKit::Saver saver(output, QStringLiteral("settings"));
    const QList<GalleryKit::WindowSize> sizes
        = GalleryKit::windowSizes(QSize(SettingsRootView::defaultWidth, SettingsRootView::defaultHeight),
            QSize(ShellMetrics::settingsMinimumWidth, ShellMetrics::settingsMinimumHeight));
    for (const GalleryKit::WindowSize &size : sizes) {
        window->resize(size.size);
        wayland->resize(size.size);
        gnome->resize(size.size);
        for (const GalleryKit::Look &look : GalleryKit::looks()) {
            // The window itself writes these when the user picks them; the gallery stands in.
            look.applyTo(gallery.preferences());
            saver.setSuffix(size.tag + look.suffix);
            for (const auto &[section, name] : sections) {
                window->select(section);
                saver.grab(window, QString::fromLatin1(name));
            }
            for (const auto &[section, name] : { std::pair { SettingsSection::hotkeys, "hotkeys-wayland" },
                     std::pair { SettingsSection::toolbar, "toolbar-wayland" } }) {
                asWaylandSession([&, section = section, name = name] {
                    wayland->select(section);
                    saver.grab(wayland, QString::fromLatin1(name));
                });
            }
            gnome->select(SettingsSection::hotkeys);
            saver.grab(gnome, QStringLiteral("hotkeys-gnome"));
            // The end of the longest section, below the fold at the default size.
            window->select(SettingsSection::toolbar);
            GalleryKit::settle();
            window->scrollArea()->verticalScrollBar()->setValue(window->scrollArea()->verticalScrollBar()->maximum());
            saver.grab(window, QStringLiteral("toolbar-end"));
            // The store's answers as the window shows them: a message and an error.
            window->select(SettingsSection::backup);
            const QList<QLineEdit *> passphrase = window->column()->findChildren<QLineEdit *>();
            for (QLineEdit *field : passphrase)
                field->setText(QStringLiteral("пароль"));
            GalleryKit::settle();
            store.exchange().setICloudSync(true);
            // No sync folder here: the refusal comes back from the worker that looked for it, and
            // is dismissed before the next picture.
            GalleryKit::waitUntil([&] { return !store.lastError().isEmpty(); });
            GalleryKit::settle();
            saver.grab(window, QStringLiteral("backup-error"));
            store.dismissLastError();
            store.dismissToast(store.toast());
            // The export waits for the passphrase typed twice alike.
            passphrase.last()->setText(QStringLiteral("пароль1"));
            saver.grab(window, QStringLiteral("backup-mismatch"));
            for (QLineEdit *field : passphrase)
                field->clear();
        }
    }
    return saver.exitCode();
}

} // namespace

int main(int argc, char **argv)
{
    return GalleryKit::run(argc, argv, render);
}
