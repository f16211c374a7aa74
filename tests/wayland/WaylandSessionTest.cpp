// The application natively in a Wayland session: a headless compositor and a private session bus
// with no tray host, no idle monitor and no global shortcuts, as stock GNOME leaves a program.
// Started by tests/support/wayland-session.sh, each case in a process of its own.

#include "ConnectedStore.h"
#include "FakeIdleMonitor.h"
#include "FakeNotificationServer.h"
#include "FakeStatusNotifierWatcher.h"
#include "QuorvelApplication.h"
#include "StoreHarness.h"
#include "TestEnvironment.h"

#include "core/connections/StoreConnections.h"
#include "core/library/LibraryState.h"
#include "core/runtime/AutomationEngine.h"
#include "core/switching/ModeSwitcher.h"
#include "platform/ApplicationInstance.h"
#include "platform/AutostartEntry.h"
#include "platform/XdgPaths.h"
#include "storage/EmptyStateFactory.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/TokenLabel.h"
#include "ui/settings/SettingsRootView.h"
#include "ui/settings/SettingsRows.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Quorvel;
using namespace QuorvelTest;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace WaylandSessionTest {

namespace {

// Every warning the process logs while the object lives (passed on to the handler before it).
class WarningLog {
public:
    WarningLog()
    {
        const QMutexLocker locker(&s_mutex);
        s_lines.clear();
        s_previous = qInstallMessageHandler(&WarningLog::record);
    }
    ~WarningLog() { qInstallMessageHandler(s_previous); }
    QStringList lines() const
    {
        const QMutexLocker locker(&s_mutex);
        return s_lines;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg) {
            const QMutexLocker locker(&s_mutex);
            s_lines.append(text);
        }
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// The application as a user starts it once onboarding is done, with this desktop's own services
// (only browser discovery is scripted: no browser is found).
struct RunningApplication {
    ApplicationInstance instance;
    std::unique_ptr<QuorvelApplication> application;

    explicit RunningApplication(std::optional<PersistedState> library = std::nullopt,
        const std::function<void(AppStoreServices &)> &adjust = {})
    {
        if (library)
            writeSealedState(*library);
        Preferences(XdgPaths::preferencesFile()).setValue(PreferenceKeys::onboardingVersion, qint64(2));
        EXPECT_EQ(instance.claim({}), ApplicationInstance::Claim::primary);
        EXPECT_TRUE(instance.listen());
        AppStoreServices services;
        services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection> {}; };
        if (adjust)
            adjust(services);
        application = std::make_unique<QuorvelApplication>(instance, std::move(services));
        application->start();
        EXPECT_TRUE(waitUntil([&] { return application->store().libraryState().isBootstrapped(); }, 30000));
    }
    MainWindow &main() { return application->mainWindow(); }
};

} // namespace

TEST(WaylandSession, QuorvelStartsNativelyAndShowsItsWindowWithoutATray)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    const WarningLog warnings;
    RunningApplication running;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&running.main(), 30000));
    EXPECT_TRUE(running.main().isVisible());
    EXPECT_FALSE(running.application->trayShown()) << "no tray host on the bus";
    for (const QString &line : warnings.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("tray"), Qt::CaseInsensitive)) << line.toStdString();
}

// Closing the main window where no tray icon shows the way back: the desktop's notification says
// once how to get back; later closes say nothing more.
TEST(WaylandSession, ClosingTheWindowWithoutATrayTellsOnceHowToGetBack)
{
    FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.start());
    RunningApplication running;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&running.main(), 30000));
    running.main().close();
    ASSERT_TRUE(waitUntil([&] { return notifications.received().size() == 1; }, 30000));
    EXPECT_EQ(notifications.received().front().summary, QStringLiteral("Quorvel продолжает работать"));
    EXPECT_TRUE(notifications.received().front().body.contains(QStringLiteral("меню приложений")));
    EXPECT_FALSE(running.main().isVisible());

    running.main().present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&running.main(), 30000));
    running.main().close();
    QTest::qWait(500);
    EXPECT_EQ(notifications.received().size(), 1);
    EXPECT_FALSE(running.main().isVisible());
}

// Without a notification service either, closing leaves the window on the desktop, minimised
// instead of hidden, from then on too. (A Wayland compositor never tells a program that its window
// is minimised, so what is seen here is the window staying mapped.)
TEST(WaylandSession, WithoutTrayAndNotificationsClosingKeepsTheWindowReachable)
{
    RunningApplication running;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&running.main(), 30000));
    running.main().close();
    QTest::qWait(300);
    ASSERT_TRUE(waitUntil([&] { return running.main().isVisible(); }, 30000)) << "hidden with no way back";
    running.main().present();
    running.main().close();
    QTest::qWait(300);
    EXPECT_TRUE(running.main().isVisible());
}

// A tray host that comes after start (a shell extension switched on) takes the icon, and closing
// then hides the window into the tray; once the host goes (the panel restarting), the window is
// back on the desktop, minimised, and closing minimises it again. No notification service here.
TEST(WaylandSession, TheTrayFollowsAHostThatComesAndGoes)
{
    const WarningLog warnings;
    RunningApplication running;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&running.main(), 30000));
    running.main().close();
    QTest::qWait(300);
    ASSERT_TRUE(waitUntil([&] { return running.main().isVisible(); }, 30000)) << "no tray yet: minimised";

    FakeStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.start());
    ASSERT_TRUE(waitUntil([&] { return running.application->trayShown(); }, 30000));
    EXPECT_TRUE(waitUntil([&] { return !watcher.items().isEmpty(); }, 30000)) << "the icon is in the host's tray";
    running.main().close();
    EXPECT_FALSE(running.main().isVisible()) << "closed into the tray";

    watcher.stop();
    ASSERT_TRUE(waitUntil([&] { return !running.application->trayShown(); }, 30000));
    EXPECT_TRUE(waitUntil([&] { return running.main().isVisible(); }, 30000)) << "left hidden in a tray that went";
    running.main().close();
    QTest::qWait(300);
    EXPECT_TRUE(running.main().isVisible());
    for (const QString &line : warnings.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("tray"), Qt::CaseInsensitive)) << line.toStdString();
}

// A tray host already there at start takes the icon, and closing hides the window into it without
// a word; when the host goes, the hidden window is out of reach, and the desktop's notification
// says once how to get back.
TEST(WaylandSession, AHostThatGoesLeavesTheWayBackToldOnce)
{
    FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.start());
    FakeStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.start());
    RunningApplication running;
    EXPECT_TRUE(running.application->trayShown());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&running.main(), 30000));
    running.main().close();
    QTest::qWait(300);
    EXPECT_FALSE(running.main().isVisible());
    EXPECT_TRUE(notifications.received().isEmpty()) << "the tray is the way back";

    watcher.stop();
    ASSERT_TRUE(waitUntil([&] { return notifications.received().size() == 1; }, 30000));
    EXPECT_EQ(notifications.received().front().summary, QStringLiteral("Quorvel продолжает работать"));
    EXPECT_FALSE(running.application->trayShown());
}

// Settings as the session allows: the portal offers no global shortcuts here, so the hot keys say
// so and show each mode's command; the toolbar is off, disabled, with its reason.
TEST(WaylandSession, SettingsShowHotKeysAndTheToolbarAsTheSessionAllows)
{
    RunningApplication running;
    running.application->presentSettings();
    auto *settings = qobject_cast<SettingsRootView *>(running.application->settingsWindow());
    ASSERT_TRUE(settings);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings, 30000));
    settings->select(SettingsSection::hotkeys);
    EXPECT_TRUE(waitUntil(
        [&] { return settings->column()->findChild<QWidget *>(QStringLiteral("hotKeysUnavailable")) != nullptr; },
        30000));
    const WorkMode &first = running.application->store().state().modes.front();
    QStringList commands;
    for (const TokenLabel *label : settings->column()->findChildren<TokenLabel *>()) {
        if (label->objectName() == QStringLiteral("switchCommand"))
            commands.append(label->text());
    }
    EXPECT_TRUE(commands.contains(QStringLiteral("Quorvel --intent switch ") + first.id.toString(QUuid::WithoutBraces)))
        << commands.join(u'\n').toStdString();

    settings->select(SettingsSection::toolbar);
    QCoreApplication::processEvents();
    auto *toolbar = settings->column()->findChild<SettingToggle *>(QStringLiteral("toolbarUnavailable"));
    ASSERT_TRUE(toolbar);
    EXPECT_FALSE(toolbar->isEnabled());
    EXPECT_FALSE(toolbar->toggle()->isChecked());
}

// A second start from the launcher while the window is hidden: the running instance shows its
// window and activates it with the launcher's token. Weston asks for no token, so what is seen
// here is the token reaching the toolkit for that activation: a stale one left beforehand is
// replaced (a compositor that offers xdg-activation takes the token up, and it is gone).
TEST(WaylandSession, ASecondStartRaisesTheWindowWithTheLaunchersToken)
{
    RunningApplication running;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&running.main(), 30000));
    running.main().hide();
    qputenv("XDG_ACTIVATION_TOKEN", "stale");

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("launcher-token-1"));
    second.setProcessEnvironment(environment);
    second.start(builtProgram(QStringLiteral("Quorvel")), {});
    ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return running.main().isVisible(); }, 30000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&running.main(), 30000));
    const QByteArray left = qgetenv("XDG_ACTIVATION_TOKEN");
    EXPECT_TRUE(left == "launcher-token-1" || left.isEmpty()) << left.toStdString();
}

// XWayland cannot tell how long the user has been away in a Wayland session; GNOME's idle monitor
// can: an idle rule fires from its answer, as a user who left for six minutes would see.
TEST(WaylandSession, AnIdleRuleFiresFromTheDesktopsIdleMonitor)
{
    FakeIdleMonitor monitor;
    monitor.setIdleMilliseconds(6 * 60 * 1000);
    ASSERT_TRUE(monitor.start());
    PersistedState library = EmptyStateFactory::make();
    AutomationRule rule;
    rule.id = QUuid::createUuid();
    rule.title = QStringLiteral("Пауза");
    rule.trigger = AutomationTrigger::idle;
    rule.enabled = true;
    rule.requiresApproval = true;
    rule.idleMinutes = 5;
    library.automations = { rule };
    RunningApplication running(library);
    AppStore &store = running.application->store();
    // The monitor is asked as the application starts; a pass reads its answer.
    ASSERT_TRUE(waitUntil([&] { return monitor.questions() >= 1; }, 30000));
    QTest::qWait(200);
    QCoro::waitFor(store.automations().evaluate());
    ASSERT_TRUE(store.pendingAutomation());
    EXPECT_EQ(store.pendingAutomation()->id, rule.id);
}

// The widget's tap twice without the extension: no window of another program can be seen or
// fronted here, so the first tap opens the mode's window by starting the browser and the second
// opens nothing; Quorvel's window says, once, why the browser's window is not brought forward.
TEST(WaylandSession, TwoWidgetTapsWithoutTheExtensionOpenOneBrowserWindow)
{
    const QString bin = QDir::homePath() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    QFile browser(bin + QStringLiteral("/google-chrome-stable"));
    ASSERT_TRUE(browser.open(QIODevice::WriteOnly));
    browser.write("#!/bin/sh\necho 'Google Chrome 131.0.1'\n");
    browser.close();
    browser.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", (bin + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
    RecordingLauncher launcher;
    PersistedState library = twoModeLibrary(QDateTime::currentDateTimeUtc());
    library.selectedBrowser = BrowserKind::chrome;
    RunningApplication running(library, [&](AppStoreServices &services) {
        services.launcher = &launcher;
        services.discoverBrowsers = [](BrowserKind selected) {
            BrowserConnection chrome;
            chrome.kind = BrowserKind::chrome;
            chrome.isSelected = selected == BrowserKind::chrome;
            chrome.isInstalled = true;
            return QList<BrowserConnection> { chrome };
        };
    });
    AppStore &store = running.application->store();
    QStringList notices;
    QObject::connect(&store, &AppStore::toastChanged, &store, [&] { notices.append(store.toast()); });
    for (int tap = 0; tap < 2; ++tap) {
        running.application->deliver({ { QStringLiteral("url"), QStringLiteral("quorvel://continue") } });
        ASSERT_TRUE(waitUntil([&] { return !store.switcher().isSwitching(); }, 30000));
    }
    QTest::qWait(300);
    ASSERT_EQ(launcher.launches.size(), 1) << "one window, not two";
    EXPECT_TRUE(launcher.launches[0].contains(QStringLiteral("--new-window")));
    EXPECT_EQ(notices.filter(QStringLiteral("не может вывести его вперёд")).size(), 1)
        << notices.join(u'\n').toStdString();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&running.main(), 30000)) << "the notice shows in Quorvel's window";
}

// A widget tap with the extension connected: the extension brings the mode's window forward as
// it re-applies the mode, and Quorvel's own window, which the desktop would put above it, stays
// where it was.
TEST(WaylandSession, AWidgetTapWithTheExtensionLeavesQuorvelsWindowWhereItIs)
{
    PersistedState library = twoModeLibrary(QDateTime::currentDateTimeUtc());
    library.selectedBrowser = BrowserKind::chrome;
    RunningApplication running(library, [](AppStoreServices &services) {
        services.discoverBrowsers = [](BrowserKind selected) {
            BrowserConnection chrome;
            chrome.kind = BrowserKind::chrome;
            chrome.isSelected = selected == BrowserKind::chrome;
            chrome.isInstalled = true;
            return QList<BrowserConnection> { chrome };
        };
    });
    AppStore &store = running.application->store();
    const std::unique_ptr<ScriptedHost> host = connectScriptedHost(store, extensionHello("chrome", chromeAgent));
    ASSERT_TRUE(store.browserConnections().connectedExtensionMatchesSelectedBrowser());
    running.main().hide();
    QCoreApplication::processEvents();

    running.application->deliver({ { QStringLiteral("url"), QStringLiteral("quorvel://continue") } });
    ManualClock clock;
    const QStringList methods = methodsOf(serve(*host, clock, {}, [&] { return !store.switcher().isSwitching(); }));
    EXPECT_TRUE(methods.contains(applyPlan)) << methods.join(u' ').toStdString();
    QTest::qWait(300);
    EXPECT_FALSE(running.main().isVisible());
}

// The widget where no XWayland runs: the compositor places it, so it says so once, by the
// desktop's notification, and stores no place of its own; the next start says nothing more.
TEST(WaylandSession, TheWidgetWithoutXWaylandSaysOnceThatItKeepsNoPlace)
{
    FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.start());
    const QString autostart = AutostartEntry::path(QStringLiteral("quorvel-widget.desktop"));
    const QString placement = XdgPaths::configHome() + QStringLiteral("/Quorvel/QuorvelWidget.conf");
    const auto run = [&](const std::function<void()> &whileRunning) {
        QFile::remove(autostart);
        QProcess widget;
        widget.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        widget.start(builtProgram(QStringLiteral("QuorvelWidgetExtension")), {});
        ASSERT_TRUE(widget.waitForStarted());
        // The entry is written as the widget starts, before its window shows.
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(autostart); }, 60000));
        whileRunning();
        EXPECT_EQ(widget.state(), QProcess::Running);
        widget.terminate();
        EXPECT_TRUE(widget.waitForFinished(30000));
    };

    run([&] {
        ASSERT_TRUE(waitUntil([&] { return !notifications.received().isEmpty(); }, 60000));
        EXPECT_EQ(notifications.received().front().summary, QStringLiteral("Виджет Quorvel не сохраняет своё место"));
        // Longer than the widget waits before it stores a moved window's place.
        QTest::qWait(1500);
    });
    const QSettings stored(placement, QSettings::IniFormat);
    EXPECT_FALSE(stored.contains(QStringLiteral("position")));

    run([] { QTest::qWait(3000); });
    EXPECT_EQ(notifications.received().size(), 1);
}

} // namespace WaylandSessionTest
