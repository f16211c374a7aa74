// On a real X server: the application's shortcuts reach it from a focused line edit, and the tray
// shows its menu. Started by tests/support/x11-session.sh.

#include "QuorvelApplication.h"
#include "StoreHarness.h"
#include "X11Session.h"

#include "core/UpdateService.h"
#include "platform/ApplicationInstance.h"
#include "platform/XdgPaths.h"
#include "ui/shell/CommandMenu.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/MenuBarContent.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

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
    ASSERT_TRUE(waitUntil([&] { return application.store().isBootstrapped(); }, 30000));
    MainWindow &main = application.mainWindow();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    // The frame once the window manager has framed the window where it was asked to be.
    const auto framed = [](QWidget &window, const QPoint &at) {
        return waitUntil(
            [&] {
                return window.isVisible() && window.frameGeometry() != window.geometry()
                    && window.frameGeometry().topLeft() == at;
            },
            30000);
    };
    const auto opened = [&](int x, int y, int width, int height) -> QWidget * {
        main.hide();
        main.resize(width, height);
        main.move(x, y);
        main.present();
        if (!framed(main, QPoint(x, y)))
            return nullptr;
        application.presentSettings();
        QWidget *settings = application.settingsWindow();
        // Placed once the window manager has said how wide its frame is.
        const bool placed = settings
            && waitUntil(
                [&] { return settings->isVisible() && settings->frameGeometry() != settings->geometry(); }, 30000);
        return placed ? settings : nullptr;
    };

    QPointer<QWidget> settings = opened(300, 200, 1000, 600);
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
    settings = opened(300, available.bottom() - 460, 1000, 400);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(available.contains(settings->frameGeometry()))
        << settings->frameGeometry().y() << " + " << settings->frameGeometry().height() << " past "
        << available.bottom();
    EXPECT_EQ(settings->frameGeometry().bottom(), available.bottom());
    EXPECT_LE(std::abs(settings->frameGeometry().center().x() - main.frameGeometry().center().x()), 2);
    settings->close();
}
