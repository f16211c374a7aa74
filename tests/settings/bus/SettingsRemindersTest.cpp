// The reminder switch against the notification service of a private bus: it shows what the store
// holds, so it stays off while nobody can show notifications, and an answer that comes late moves
// it when it comes.

#include "FakeNotificationServer.h"
#include "SettingsFixture.h"
#include "core/edits/InboxEdits.h"
#include "core/runtime/Reminders.h"

#include "platform/DBusNotifications.h"
#include "platform/SignalWait.h"

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// The bus's notifications, whose answer to "allowed?" waits while the test holds it.
class HeldNotifications final : public QObject, public DesktopNotifications {
    Q_OBJECT

public:
    OwnedTask<bool> isAuthorised() override
    {
        const bool answer = co_await real.isAuthorised();
        if (holding) {
            waiting = true;
            co_await SignalWait(this, &HeldNotifications::released);
        }
        co_return answer;
    }
    OwnedTask<bool> notify(QString identifier, QString title, QString body) override
    {
        co_return co_await real.notify(identifier, title, body);
    }
    void release()
    {
        holding = false;
        Q_EMIT released();
    }

    DBusNotifications real;
    bool holding = false;
    bool waiting = false; // an answer is in and held

Q_SIGNALS:
    void released();
};

TEST(SettingsReminders, TheSwitchFollowsTheAnswerOfTheNotificationService)
{
    HeldNotifications notifications;
    SettingsFixture fixture;
    fixture.harness.notifications = &notifications;
    fixture.open();
    QAbstractButton *inbox = fixture.switchOf(QStringLiteral("Напоминать о временных вкладках"));
    QStringList toasts;
    QObject::connect(fixture.store.get(), &AppStore::toastChanged, [&] { toasts.append(fixture.store->toast()); });

    // Nobody owns the notification service: the switch never comes on.
    click(inbox);
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_FALSE(inbox->isChecked());
    EXPECT_FALSE(fixture.store->reminders().inboxRemindersEnabled());

    FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    toasts.clear();
    notifications.holding = true;
    click(inbox);
    ASSERT_TRUE(waitUntil([&] { return notifications.waiting; }));
    EXPECT_FALSE(inbox->isChecked()) << "still the previous state while the answer is out";
    notifications.release();
    ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts.last(), QStringLiteral("Ежедневное напоминание включено"));
    EXPECT_TRUE(inbox->isChecked());
    EXPECT_TRUE(Preferences(XdgPaths::preferencesFile()).value(PreferenceKeys::inboxRemindersEnabled));

    click(inbox);
    ASSERT_TRUE(waitUntil([&] { return !inbox->isChecked(); }));
    EXPECT_FALSE(fixture.store->reminders().inboxRemindersEnabled());
}

} // namespace

#include "SettingsRemindersTest.moc"
#include "core/runtime/Reminders.h"
