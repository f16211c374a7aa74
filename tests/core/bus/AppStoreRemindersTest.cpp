#include "EditsHarness.h"
#include "FakeNotificationServer.h"
#include "core/edits/InboxEdits.h"
#include "core/runtime/Reminders.h"

#include "core/runtime/ReminderService.h"
#include "platform/DBusNotifications.h"
#include "platform/SignalWait.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QSignalSpy>

#include <qcoro/qcorotask.h>

#include <optional>

using namespace Quorvel;
using namespace QuorvelTest;
using namespace std::chrono_literals;

namespace {

const QString enabledText = QStringLiteral("Ежедневное напоминание включено");
const QString disabledText = QStringLiteral("Напоминание отключено");
const QString unavailableText
    = QStringLiteral("Уведомления Quorvel недоступны: в сеансе не запущена служба уведомлений");
const QString inboxTitle = QStringLiteral("Разобрать временные вкладки");

// Local time three hours ahead of UTC: the clock's start, 09:30 UTC, is 12:30 local.
constexpr const char *zone = "QRV-3";

QDateTime local(int daysAfterStart, int hour, int minute)
{
    return QDateTime(QDate(2025, 3, 1).addDays(daysAfterStart), QTime(hour, minute), Qt::LocalTime);
}

PersistedState libraryWithInbox(int inboxTabs)
{
    PersistedState library = libraryOf({ makeMode("Работа"), makeMode("Чтение") });
    for (int i = 0; i < inboxTabs; ++i)
        library.inbox.append(makeTab(QStringLiteral("https://example.com/inbox/") + QString::number(i)));
    return library;
}

// The bus's own notifications, whose answers to "allowed?" wait while the test holds them: the bus
// alone answers too fast to show a slow answer landing late.
class HeldNotifications final : public QObject, public DesktopNotifications {
    Q_OBJECT

public:
    OwnedTask<bool> isAuthorised() override
    {
        const bool held = holding;
        const bool answer = co_await real.isAuthorised();
        if (held && !opened)
            co_await SignalWait(this, &HeldNotifications::released);
        co_return answer;
    }
    OwnedTask<bool> notify(QString identifier, QString title, QString body) override
    {
        co_return co_await real.notify(identifier, title, body);
    }
    void release()
    {
        opened = true;
        Q_EMIT released();
    }

    DBusNotifications real;
    bool holding = false; // calls made while set wait for release()
    bool opened = false;

Q_SIGNALS:
    void released();
};

// A store whose notifications go to the fake server of the private bus.
struct ReminderStore {
    PinnedZone pinned { zone };
    std::optional<FakeNotificationServer> server;
    HeldNotifications notifications;
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    QStringList toasts;

    explicit ReminderStore(int inboxTabs = 0, bool withServer = true)
    {
        if (withServer)
            startServer();
        writeSealedState(libraryWithInbox(inboxTabs));
        harness.notifications = &notifications;
    }

    void startServer()
    {
        server.emplace();
        ASSERT_TRUE(server->start());
    }

    AppStore &open()
    {
        store = harness.bootstrapped();
        QObject::connect(store.get(), &AppStore::toastChanged, [this] { toasts.append(store->toast()); });
        return *store;
    }

    // Lets a notification under way reach the server: it takes two calls on our connection, and
    // each call of ours to the server is answered after the ones sent before it.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(
                QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                    "org.freedesktop.Notifications", "GetCapabilities"));
            ASSERT_TRUE(waitUntil([&] { return pending.isFinished(); }));
        }
    }

    void advanceTo(const QDateTime &time)
    {
        harness.clock.advance(std::chrono::milliseconds(harness.clock.now().msecsTo(time)));
        settle();
    }

    // Waits for the expected number to arrive, then makes sure no more follow.
    qsizetype delivered(qsizetype expected = 0)
    {
        waitUntil([&] { return !server || server->received().size() >= expected; }, 3000);
        settle();
        return server ? server->received().size() : 0;
    }
};

TEST(Reminders, TheDailyReminderComesAtSixAndCountsTheInboxWhenItGoesOut)
{
    ReminderStore fixture(3);
    AppStore &store = fixture.open();
    store.reminders().setInboxReminders(true);
    ASSERT_TRUE(waitUntil([&] { return !fixture.toasts.isEmpty(); }));
    EXPECT_EQ(fixture.toasts, QStringList { enabledText });
    EXPECT_TRUE(store.reminders().inboxRemindersEnabled());
    EXPECT_TRUE(store.preferences().value(PreferenceKeys::inboxRemindersEnabled));

    fixture.advanceTo(local(0, 17, 59));
    EXPECT_EQ(fixture.delivered(0), 0);
    fixture.advanceTo(local(0, 18, 0));
    ASSERT_EQ(fixture.delivered(1), 1);
    const FakeNotificationServer::Notification first = fixture.server->received().front();
    EXPECT_EQ(first.summary, inboxTitle);
    EXPECT_EQ(first.body, QStringLiteral("3 вкладки ждёт решения в Quorvel."));

    // The inbox emptied during the next day: the next evening's body says so, in place of the last.
    for (const BrowserTab &tab : QList<BrowserTab>(store.state().inbox))
        store.inboxEdits().close(tab);
    fixture.advanceTo(local(1, 17, 59));
    EXPECT_EQ(fixture.delivered(1), 1);
    fixture.advanceTo(local(1, 18, 1));
    ASSERT_EQ(fixture.delivered(2), 2);
    const FakeNotificationServer::Notification second = fixture.server->received().back();
    EXPECT_EQ(
        second.body, QStringLiteral("Временные вкладки разобраны — можно начать новый день с чистого контекста."));
    EXPECT_EQ(second.replacesID, first.id);
}

TEST(Reminders, TurningOffStopsTheReminderAndCannotFail)
{
    ReminderStore fixture(1);
    AppStore &store = fixture.open();
    store.reminders().setInboxReminders(true);
    ASSERT_TRUE(waitUntil([&] { return store.reminders().inboxRemindersEnabled(); }));
    fixture.server.reset(); // turning off asks nothing of the desktop
    store.reminders().setInboxReminders(false);
    EXPECT_EQ(fixture.toasts.back(), disabledText);
    EXPECT_FALSE(store.reminders().inboxRemindersEnabled());
    EXPECT_FALSE(store.preferences().value(PreferenceKeys::inboxRemindersEnabled));

    fixture.startServer();
    fixture.advanceTo(local(1, 18, 30));
    EXPECT_EQ(fixture.delivered(0), 0);
}

TEST(Reminders, WithoutANotificationServiceTheReminderStaysOff)
{
    ReminderStore fixture(1, false);
    AppStore &store = fixture.open();
    QSignalSpy flag(&store.reminders(), &Reminders::inboxRemindersEnabledChanged);
    store.reminders().setInboxReminders(true);
    ASSERT_TRUE(waitUntil([&] { return !fixture.toasts.isEmpty(); }));
    EXPECT_EQ(fixture.toasts, QStringList { unavailableText });
    EXPECT_FALSE(store.reminders().inboxRemindersEnabled());
    EXPECT_FALSE(store.preferences().value(PreferenceKeys::inboxRemindersEnabled));
    // The toggle the user flipped goes back.
    EXPECT_EQ(flag.size(), 1);

    fixture.startServer();
    fixture.advanceTo(local(0, 18, 0));
    EXPECT_EQ(fixture.delivered(0), 0);
}

TEST(Reminders, OnlyTheLatestRequestCounts)
{
    // The first request's answer is held until every request was made.
    const struct {
        QList<bool> requests;
        bool on;
        QStringList toasts;
    } cases[] = {
        // The enable's answer lands after the disable was applied: it shows nothing and changes nothing.
        { { true, false }, false, { disabledText } },
        { { true, false, true }, true, { disabledText, enabledText } },
        { { true, true }, true, { enabledText } },
        // Turning off needs no answer, so it is done before the next request.
        { { false, true }, true, { disabledText, enabledText } },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(testing::Message() << each.requests.size() << " requests, first " << each.requests.front());
        ReminderStore fixture(2);
        AppStore &store = fixture.open();
        fixture.notifications.holding = true;
        for (const bool enabled : each.requests) {
            store.reminders().setInboxReminders(enabled);
            fixture.notifications.holding = false;
        }
        fixture.notifications.release();
        ASSERT_TRUE(waitUntil([&] { return fixture.toasts.size() >= each.toasts.size(); }));
        // The bus answers our questions in order: once this one is answered, so are the earlier.
        QCoro::waitFor(fixture.notifications.real.isAuthorised());
        EXPECT_EQ(fixture.toasts, each.toasts);
        EXPECT_EQ(store.reminders().inboxRemindersEnabled(), each.on);
        EXPECT_EQ(store.preferences().value(PreferenceKeys::inboxRemindersEnabled), each.on);

        // The timer agrees with the flag, and one request's timer never doubles another's.
        fixture.advanceTo(local(0, 18, 5));
        EXPECT_EQ(fixture.delivered(each.on ? 1 : 0), each.on ? 1 : 0);
    }
}

TEST(Reminders, ACheckOfTheWallClockNeitherLosesNorDoublesTheEvening)
{
    const struct {
        const char *name;
        QDateTime wakeUp; // the wall time after a suspend: monotonic time did not move
        QDateTime thenUntil;
        int delivered;
    } cases[] = {
        { "woken the same evening", local(0, 18, 30), local(0, 23, 59), 1 },
        { "woken the next morning: that evening is lost", local(1, 8, 0), local(1, 17, 59), 0 },
        { "woken the next morning, then its evening", local(1, 8, 0), local(1, 18, 0), 1 },
        { "woken days later in the evening", local(3, 19, 0), local(3, 23, 0), 1 },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        ReminderStore fixture(1);
        AppStore &store = fixture.open();
        store.reminders().setInboxReminders(true);
        ASSERT_TRUE(waitUntil([&] { return store.reminders().inboxRemindersEnabled(); }));
        fixture.advanceTo(local(0, 13, 0));

        fixture.harness.clock.setNow(each.wakeUp.toUTC());
        fixture.harness.clock.advance(60s);
        fixture.settle();
        fixture.advanceTo(each.thenUntil);
        EXPECT_EQ(fixture.delivered(each.delivered), each.delivered);
    }
}

TEST(Reminders, AClockSetBackAfterTheEveningDoesNotRepeatIt)
{
    ReminderStore fixture(1);
    AppStore &store = fixture.open();
    store.reminders().setInboxReminders(true);
    ASSERT_TRUE(waitUntil([&] { return store.reminders().inboxRemindersEnabled(); }));
    fixture.advanceTo(local(0, 18, 0));
    ASSERT_EQ(fixture.delivered(1), 1);

    fixture.harness.clock.setNow(local(0, 17, 0).toUTC());
    fixture.advanceTo(local(0, 18, 30));
    EXPECT_EQ(fixture.delivered(1), 1);
    // Set back by days, the coming evenings are not skipped.
    fixture.harness.clock.setNow(local(-2, 12, 0).toUTC());
    fixture.advanceTo(local(-2, 18, 0));
    EXPECT_EQ(fixture.delivered(2), 2);
}

TEST(Reminders, EachStartArmsTheReminderWhileItIsOn)
{
    for (const bool on : { true, false }) {
        SCOPED_TRACE(on);
        ReminderStore fixture(4);
        fixture.harness.preferences.setValue(PreferenceKeys::inboxRemindersEnabled, on);
        AppStore &store = fixture.open();
        EXPECT_EQ(store.reminders().inboxRemindersEnabled(), on);
        fixture.advanceTo(local(0, 18, 0));
        ASSERT_EQ(fixture.delivered(on ? 1 : 0), on ? 1 : 0);
        if (on) {
            EXPECT_EQ(fixture.server->received().front().body, QStringLiteral("4 вкладки ждёт решения в Quorvel."));
        }
    }
}

TEST(Reminders, TheContextReminderGoesOutOnlyWhileNotificationsAreAllowed)
{
    PinnedZone pinned { zone };
    ManualClock clock;
    DBusNotifications notifications;
    ReminderService reminders(clock, notifications, [] { return 0; });
    QCoro::waitFor(reminders.deliverContextReminder("R&D <x>", 45));

    FakeNotificationServer server({ "body", "body-markup" });
    ASSERT_TRUE(server.start());
    QCoro::waitFor(reminders.deliverContextReminder("R&D <x>", 45));
    QCoro::waitFor(reminders.deliverContextReminder("Чтение", 10));
    QCoro::waitFor(reminders.deliverContextReminder("R&D <x>", 45));
    ASSERT_EQ(server.received().size(), 3);
    const auto &first = server.received().at(0);
    EXPECT_EQ(first.summary, QStringLiteral("Проверить текущий контекст"));
    EXPECT_EQ(
        first.body, QStringLiteral("Вы работаете в «R&amp;D &lt;x&gt;» уже 45 мин. Продолжить или сменить режим?"));
    EXPECT_EQ(server.received().at(1).replacesID, 0u);
    // Reminders of one mode name share their place.
    EXPECT_EQ(server.received().at(2).replacesID, first.id);
}

} // namespace

#include "AppStoreRemindersTest.moc"
#include "core/edits/InboxEdits.h"
#include "core/runtime/Reminders.h"
