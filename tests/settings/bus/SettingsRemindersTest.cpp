// The reminder switch against the notification service of a private bus: it shows what the store
// holds, so it stays off while nobody can show notifications and turns on only once the service
// has answered.

#include "FakeNotificationServer.h"
#include "SettingsFixture.h"

#include "platform/DBusNotifications.h"

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

TEST(SettingsReminders, TheSwitchFollowsTheAnswerOfTheNotificationService)
{
    DBusNotifications notifications;
    SettingsFixture fixture;
    fixture.harness.notifications = &notifications;
    fixture.open();
    QAbstractButton *inbox = fixture.switchOf(QStringLiteral("Напоминать о временных вкладках"));
    QStringList toasts;
    QObject::connect(fixture.store.get(), &AppStore::toastChanged, [&] { toasts.append(fixture.store->toast()); });

    click(inbox);
    EXPECT_FALSE(inbox->isChecked()) << "nothing is on before the answer";
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_FALSE(inbox->isChecked());
    EXPECT_FALSE(fixture.store->inboxRemindersEnabled());

    FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    toasts.clear();
    click(inbox);
    EXPECT_FALSE(inbox->isChecked());
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts.last(), QStringLiteral("Ежедневное напоминание включено"));
    EXPECT_TRUE(inbox->isChecked());
    EXPECT_TRUE(Preferences(XdgPaths::preferencesFile()).value(PreferenceKeys::inboxRemindersEnabled));

    click(inbox);
    ASSERT_TRUE(waitUntil([&] { return !inbox->isChecked(); }));
    EXPECT_FALSE(fixture.store->inboxRemindersEnabled());
}

} // namespace
