// On a real X server: the application's shortcuts reach it from a focused line edit, and the tray
// shows its menu. Started by tests/support/x11-session.sh.

#include "StoreHarness.h"
#include "X11Session.h"

#include "core/UpdateService.h"
#include "ui/shell/CommandMenu.h"
#include "ui/shell/MenuBarContent.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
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
