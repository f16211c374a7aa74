// On a real X server: the application's shortcuts reach it from a focused line edit, and the tray
// shows its menu. Started by tests/support/x11-session.sh.

#include "QuorvelApplication.h"
#include "StoreHarness.h"
#include "X11Session.h"
#include "XvfbSession.h"

#include "core/library/LibraryState.h"
#include "core/services/UpdateService.h"
#include "platform/ApplicationInstance.h"
#include "platform/XdgPaths.h"
#include "ui/shell/CommandMenu.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/MenuBarContent.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace Quorvel;
using namespace QuorvelTest;

TEST(X11Shell, ThePaletteAndUndoShortcutsWorkFromAFocusedLineEdit)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(waitForWindowManager());
    StoreHarness harness;
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    auto store = harness.bootstrapped();
    UpdateService updates;
    ApplicationShortcutGuard guard;
    qApp->installEventFilter(&guard);

    QMainWindow window;
    window.menuBar()->addMenu(new CommandMenu(*store, updates, &window));
    auto *field = new QLineEdit(QStringLiteral("текст до конца строки"));
    window.setCentralWidget(field);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    field->setCursorPosition(0);

    // Real key presses through the X server, as a user makes them; each is waited for by what it
    // does, however long a loaded machine takes to deliver it.
    const auto press = [](const char *keys) {
        return QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("key"), QString::fromLatin1(keys) }) == 0;
    };
    ASSERT_TRUE(press("ctrl+k"));
    EXPECT_TRUE(waitUntil([&] { return store->isCommandPalettePresented(); }, 30000));
    EXPECT_EQ(field->text(), QStringLiteral("текст до конца строки")) << "the line edit did not take the key";

    ASSERT_TRUE(press("ctrl+alt+z"));
    EXPECT_TRUE(waitUntil([&] { return store->toast() == QStringLiteral("Нечего отменять"); }, 30000))
        << store->toast().toStdString();
    qApp->removeEventFilter(&guard);
}

TEST(X11Shell, TheTrayShowsItsMenuOnALeftClick)
{
    ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 30000)) << "trayer runs";
    StoreHarness harness;
    auto store = harness.bootstrapped();
    MenuBarContent content(*store, harness.preferences, {});
    TrayController tray(content);
    EXPECT_TRUE(tray.icon()->isVisible());
    EXPECT_EQ(tray.icon()->toolTip(), QStringLiteral("Quorvel — ") + store->activeMode().name.toHtmlEscaped());
    emit tray.icon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(waitUntil([&] { return content.menu()->isVisible(); }, 30000));
    content.menu()->hide();
}

// The settings window belongs to the main window: the window manager keeps it above that window
// (WM_TRANSIENT_FOR), it opens over the main window's centre, and however low the main window sits
// its frame stays on the screen.
TEST(X11Shell, TheSettingsWindowOpensOverTheMainWindowAndStaysOnTheScreen)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(waitForWindowManager());
    Preferences(XdgPaths::preferencesFile()).setValue(PreferenceKeys::onboardingVersion, qint64(2));
    ApplicationInstance instance;
    AppStoreServices services;
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection> {}; };
    QuorvelApplication application(instance, std::move(services));
    application.start();
    ASSERT_TRUE(waitUntil([&] { return application.store().libraryState().isBootstrapped(); }, 30000));
    MainWindow &main = application.mainWindow();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    // The frame once the window manager has framed the window where it was asked to be.
    // The main window where it was asked to be, framed by the window manager. The move is asked
    // again now and then: one that comes while the window manager is still taking the window on
    // may be overridden by its own placement.
    const auto mainAt = [&](const QRect &frame) {
        main.resize(frame.size());
        main.present();
        return waitUntil(
            [&, again = std::make_shared<QDeadlineTimer>(0)] {
                if (main.isVisible() && main.frameGeometry() != main.geometry()
                    && main.frameGeometry().topLeft() == frame.topLeft())
                    return true;
                if (again->hasExpired()) {
                    main.move(frame.topLeft());
                    again->setRemainingTime(2000);
                }
                return false;
            },
            60000);
    };
    const auto opened = [&](const QRect &mainFrame) -> QWidget * {
        if (!mainAt(mainFrame))
            return nullptr;
        application.presentSettings();
        QWidget *settings = application.settingsWindow();
        // Placed once the window manager has said how wide its frame is.
        const bool placed = settings
            && waitUntil(
                [&] { return settings->isVisible() && settings->frameGeometry() != settings->geometry(); }, 60000);
        return placed ? settings : nullptr;
    };

    QPointer<QWidget> settings = opened(QRect(300, 200, 1000, 600));
    ASSERT_TRUE(settings);
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(settings->winId()), QStringLiteral("WM_TRANSIENT_FOR") });
    ASSERT_TRUE(xprop.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(xprop.readAllStandardOutput()).trimmed().toStdString(),
        QStringLiteral("WM_TRANSIENT_FOR(WINDOW): window id # 0x%1").arg(main.winId(), 0, 16).toStdString());
    EXPECT_LE((settings->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 4)
        << "settings " << settings->frameGeometry().x() << "," << settings->frameGeometry().y();
    EXPECT_TRUE(available.contains(settings->frameGeometry()));
    settings->close();
    ASSERT_TRUE(waitUntil([&] { return settings.isNull(); }, 30000));

    // Low on the screen: the window rises until its frame is on the screen.
    settings = opened(QRect(300, available.bottom() - 460, 1000, 400));
    ASSERT_TRUE(settings);
    EXPECT_TRUE(available.contains(settings->frameGeometry()))
        << settings->frameGeometry().y() << " + " << settings->frameGeometry().height() << " past "
        << available.bottom();
    EXPECT_EQ(settings->frameGeometry().bottom(), available.bottom());
    EXPECT_LE(std::abs(settings->frameGeometry().center().x() - main.frameGeometry().center().x()), 2);
    settings->close();
}

// A tap on the desktop widget while the browser is minimised: the browser's window comes back into
// view. With no window of the browser to show, Quorvel's own window does.
TEST(X11Shell, ContinuingFromTheWidgetShowsTheMinimisedBrowserOrQuorvel)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(waitForWindowManager());
    PersistedState library = EmptyStateFactory::make();
    library.selectedBrowser = BrowserKind::chromium;
    writeSealedState(library);
    Preferences(XdgPaths::preferencesFile()).setValue(PreferenceKeys::onboardingVersion, qint64(2));
    ApplicationInstance instance;
    AppStoreServices services;
    // No browser is found: the switch itself opens nothing, only what the tap shows is seen.
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection> {}; };
    QuorvelApplication application(instance, std::move(services));
    application.start();
    ASSERT_TRUE(waitUntil([&] { return application.store().libraryState().isBootstrapped(); }, 30000));
    application.mainWindow().hide();

    const auto xprop = [](const QStringList &arguments) {
        QProcess process;
        process.start(QStringLiteral("xprop"), arguments);
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    const auto activeWindow = [&] { return xprop({ QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW") }); };
    const auto minimised = [&](std::uint32_t window) {
        return xprop({ QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE") })
            .contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    };
    QString browserID;
    {
        TestWindow browser("chromium", "Chromium");
        ASSERT_TRUE(browser.activate());
        browserID = QStringLiteral("0x%1").arg(browser.id(), 0, 16);
        ASSERT_EQ(QProcess::execute(
                      QStringLiteral("xdotool"), { QStringLiteral("windowminimize"), QString::number(browser.id()) }),
            0);
        ASSERT_TRUE(waitUntil([&] { return minimised(browser.id()) && !activeWindow().contains(browserID); }, 30000));

        application.deliver(QJsonObject { { QStringLiteral("url"), QStringLiteral("quorvel://continue") } });
        EXPECT_TRUE(waitUntil([&] { return !minimised(browser.id()) && activeWindow().contains(browserID); }, 30000))
            << activeWindow().toStdString();
        EXPECT_FALSE(application.mainWindow().isVisible());
    }

    // The browser has no window left, once the window manager has let it go. Quorvel's window comes
    // up; whether it also takes the keyboard is the window manager's call.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !xprop({ QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST") }).contains(browserID);
        },
        30000));
    application.deliver(QJsonObject { { QStringLiteral("url"), QStringLiteral("quorvel://continue") } });
    EXPECT_TRUE(waitUntil(
        [&] {
            const QWindow *window = application.mainWindow().windowHandle();
            return window && window->isExposed() && !application.mainWindow().isMinimized();
        },
        30000));
}
