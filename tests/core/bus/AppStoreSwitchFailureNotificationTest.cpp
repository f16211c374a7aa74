#include "FakeNotificationServer.h"
#include "StoreHarness.h"

#include "core/switching/ModeSwitcher.h"
#include "platform/DBusNotifications.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// A browser program on PATH that says why it cannot start and ends with status 1.
void installFailingBrowser()
{
    const QString bin = QuorvelTest::homeDirectory() + "/bin";
    QDir().mkpath(bin);
    QFile program(bin + "/google-chrome-stable");
    program.open(QIODevice::WriteOnly);
    program.write("#!/bin/sh\nif [ \"$1\" = --version ]; then echo \"Browser 131.0.1\"; exit 0; fi\n"
                  "echo 'Missing X server or $DISPLAY' >&2\nexit 1\n");
    program.close();
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());
}

// Lets a notification under way reach the server: each call of ours is answered after the ones
// sent before it.
void settleBus()
{
    for (int i = 0; i < 3; ++i) {
        const QDBusPendingCall pending
            = QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "GetCapabilities"));
        ASSERT_TRUE(waitUntil([&] { return pending.isFinished(); }));
    }
}

} // namespace

// A hot key pressed in the browser switches behind Quorvel's windows: a failure goes out as a
// notification too, unless a window of ours that shows the error is in front.
TEST(AppStoreSwitchFailureNotification, AFailureOutOfSightIsNotified)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    DBusNotifications notifications;
    installFailingBrowser();
    StoreHarness harness;
    harness.processLauncher = nullptr;
    harness.notifications = &notifications;
    harness.errorBannerInView = false;
    harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    const PersistedState library = twoModeLibrary(harness.clock.now());
    writeSealedState(library);
    auto store = harness.bootstrapped();
    ASSERT_TRUE(harness.hotKeys.action);

    const QString failure
        = QStringLiteral("Браузер закрылся, не открыв окно (код выхода 1): Missing X server or $DISPLAY.");
    harness.hotKeys.action(library.modes[1].id);
    ASSERT_TRUE(waitUntil([&] { return !server.received().isEmpty(); }));
    EXPECT_EQ(store->lastError(), failure);
    EXPECT_EQ(store->state().activeModeID, library.modes[0].id);
    ASSERT_EQ(server.received().size(), 1);
    EXPECT_EQ(server.received()[0].summary, QStringLiteral("Режим не переключён"));
    EXPECT_EQ(server.received()[0].body, DBusNotifications::escapedBody(failure));

    // In front of the user, the banner says it: no notification.
    harness.errorBannerInView = true;
    store->dismissLastError();
    harness.hotKeys.action(library.modes[1].id);
    ASSERT_TRUE(waitUntil([&] { return store->lastError() == failure && !store->switcher().isSwitching(); }));
    settleBus();
    EXPECT_EQ(server.received().size(), 1);
}
