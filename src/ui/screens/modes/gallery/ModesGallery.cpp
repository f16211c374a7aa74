// quorvel_modes_gallery <output folder>: writes modes-<state>-<light|dark>-<density>.png for the
// library (a deep tree with archived, long-named and empty modes), its delete confirmation and the
// mode editor's cards and tab list, rendered offscreen inside the main window over a throw-away
// home folder.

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
#include "ui/screens/ScreenPages.h"
#include "ui/screens/modes/ModeEditorModel.h"
#include "ui/screens/modes/ModeEditorTabSection.h"
#include "ui/screens/modes/ModeEditorView.h"
#include "ui/screens/modes/ModeOverviewCard.h"
#include "ui/screens/modes/ModesView.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace Quorvel;

namespace {

BrowserTab tab(const QString &title, const QString &domain, TabRole role, const QDateTime &now)
{
    BrowserTab each;
    each.id = QUuid::createUuid();
    each.title = title;
    each.domain = domain;
    each.url = QStringLiteral("https://") + domain + QStringLiteral("/") + QString::number(qHash(title) % 1000);
    each.role = role;
    each.isPinned = role == TabRole::core || role == TabRole::global;
    each.lastActiveAt = now;
    return each;
}

WorkMode mode(const QString &name, const QString &symbol, const std::optional<QUuid> &parent, const QDateTime &now)
{
    WorkMode each;
    each.id = QUuid::createUuid();
    each.name = name;
    each.symbol = symbol;
    each.shortcut = QStringLiteral("—");
    each.strategy = SwitchingStrategy::sleep;
    each.sessionGoal = QStringLiteral("Собрать материалы и закончить черновик к пятнице");
    each.memoryPolicy.sleepAfterMinutes = 30;
    each.memoryPolicy.keepCoreActive = true;
    each.focusPolicy.disableAutoplay = true;
    each.focusPolicy.blockedDomains = { QStringLiteral("youtube.com"), QStringLiteral("vk.com") };
    each.parentModeID = parent;
    each.updatedAt = now;
    return each;
}

PersistedState library()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    PersistedState state = EmptyStateFactory::make();
    state.modes.clear();
    WorkMode work = mode(QStringLiteral("Работа"), QStringLiteral("briefcase"), std::nullopt, now);
    work.accentHex = QStringLiteral("#4158D0");
    work.tabs = { tab(QStringLiteral("Почта — входящие"), QStringLiteral("mail.google.com"), TabRole::core, now),
        tab(QStringLiteral("Задачи команды на неделю"), QStringLiteral("github.com"), TabRole::session, now),
        tab(QStringLiteral("Сравнительная таблица тарифов конкурентов за третий квартал"),
            QStringLiteral("docs.google.com"), TabRole::reference, now),
        tab(QStringLiteral("Календарь"), QStringLiteral("calendar.google.com"), TabRole::global, now),
        tab(QStringLiteral("Черновик отчёта"), QStringLiteral("notion.so"), TabRole::temporary, now) };
    work.tabs[4].groupName = QStringLiteral("Отчёт");
    WorkMode project = mode(QStringLiteral("Исследование конкурентов и подготовка квартального отчёта"),
        QStringLiteral("magnifyingglass"), work.id, now);
    project.tabs = { tab(QStringLiteral("Обзор рынка"), QStringLiteral("habr.com"), TabRole::session, now) };
    WorkMode deeper = mode(QStringLiteral("Интервью"), QStringLiteral("book"), project.id, now);
    WorkMode deepest = mode(QStringLiteral("Расшифровки"), QStringLiteral("book"), deeper.id, now);
    WorkMode fifth = mode(QStringLiteral("Цитаты"), QStringLiteral("scope"), deepest.id, now);
    WorkMode reading = mode(QStringLiteral("Чтение & заметки"), QStringLiteral("book"), std::nullopt, now);
    reading.tabs = { tab(QStringLiteral("Статья"), QStringLiteral("medium.com"), TabRole::reference, now) };
    WorkMode empty = mode(QStringLiteral("Новый режим"), QStringLiteral("circle.grid.2x2"), std::nullopt, now);
    empty.sessionGoal = QStringLiteral("Определите цель сессии");
    WorkMode archived
        = mode(QStringLiteral("Архив проектов 2023"), QStringLiteral("square.and.arrow.down"), std::nullopt, now);
    archived.isArchived = true;
    archived.tabs = { tab(QStringLiteral("Старый отчёт"), QStringLiteral("docs.google.com"), TabRole::session, now) };
    state.modes = { work, project, deeper, deepest, fifth, reading, empty, archived };
    state.activeModeID = work.id;
    state.selectedBrowser = BrowserKind::firefox;
    return state;
}

void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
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
    preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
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
    window.resize(1240, 820);
    window.show();
    store.bootstrap();

    int failures = 0;
    QString suffix;
    const auto save = [&](const QPixmap &picture, const QString &name) {
        const QString file = QStringLiteral("%1/modes-%2-%3.png").arg(output, name, suffix);
        if (!picture.save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            ++failures;
        }
    };
    // A window-modal dialog is a window of its own offscreen: drawn over the main window where the
    // desktop would put it.
    const auto over = [&](QWidget *dialog) {
        QPixmap picture = window.grab();
        QPainter painter(&picture);
        const QPixmap top = dialog->grab();
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 60));
        painter.drawPixmap((picture.width() - top.width()) / 2, 40, top);
        return picture;
    };

    for (const bool dark : { false, true }) {
        preferences.setValue(PreferenceKeys::appearanceMode, dark ? QStringLiteral("Dark") : QStringLiteral("Light"));
        for (const InterfaceDensity density : allInterfaceDensities()) {
            preferences.setValue(PreferenceKeys::interfaceDensity, rawValue(density));
            suffix = (dark ? QStringLiteral("dark-") : QStringLiteral("light-")) + rawValue(density);
            window.shell()->select(AppDestination::home);
            wait(100);
            window.shell()->select(AppDestination::modes);
            wait(450);
            auto *view = window.findChild<ModesView *>();
            if (!view) {
                std::fprintf(stderr, "no modes page\n");
                return 1;
            }
            save(window.grab(), QStringLiteral("library"));

            view->select(store.state().modes[6].id); // the empty mode
            wait(50);
            save(window.grab(), QStringLiteral("library-empty-mode"));

            view->select(store.state().modes[5].id);
            view->overview()->deleteAction()->trigger();
            wait(50);
            if (QMessageBox *box = view->deleteConfirmation()) {
                save(over(box), QStringLiteral("delete"));
                box->reject();
            }
            wait(50);

            view->select(store.state().modes[0].id);
            view->openEditor();
            wait(100);
            if (ModeEditorView *editor = view->editor()) {
                save(over(editor), QStringLiteral("editor"));
                editor->model()->toggleSelection(store.state().modes[0].tabs[1].id);
                editor->model()->toggleSelection(store.state().modes[0].tabs[4].id);
                wait(100);
                auto *scroll = editor->findChild<QScrollArea *>();
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                wait(50);
                save(over(editor), QStringLiteral("editor-tabs"));
                editor->reject();
            }
            wait(50);
        }
    }
    return failures == 0 ? 0 : 1;
}
