/*
 * Checks desktop notifications over D-Bus against a fake server that records what it receives.
 * Sending is a coroutine, so most cases run it to its end with QCoro::waitFor and then compare the
 * recorded fields. Between calls the notifier keeps the last number the server gave for each
 * identifier, which is what lets a new notification replace the old one. The last case destroys
 * the notifier in the middle of a call.
 */
#include "platform/DBusNotifications.h"

#include "FakeNotificationServer.h"
#include "OwnerGone.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

TEST(DBusNotifications, AllowedWhileTheServiceHasAnOwner)
{
    // One notifier lives through all three states, so it has to notice the server coming and going
    // by itself.
    DBusNotifications notifications;
    EXPECT_FALSE(QCoro::waitFor(notifications.isAuthorised()));
    EXPECT_FALSE(QCoro::waitFor(notifications.notify("a", "title", "body")));
    {
        FakeNotificationServer server;
        ASSERT_TRUE(server.start());
        EXPECT_TRUE(QCoro::waitFor(notifications.isAuthorised()));
    }
    EXPECT_FALSE(QCoro::waitFor(notifications.isAuthorised()));
}

TEST(DBusNotifications, EachIdentifierReplacesItsOwnLastNotification)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    DBusNotifications notifications;
    // The order mixes the identifiers on purpose: a notifier that remembered only the very last
    // number would replace the wrong notification in the fourth and fifth calls.
    for (const char *identifier : { "quorvel.inbox.daily", "quorvel.inbox.daily", "quorvel.context.A",
             "quorvel.inbox.daily", "quorvel.context.A" })
        ASSERT_TRUE(QCoro::waitFor(notifications.notify(QString::fromUtf8(identifier), "title", "body")));

    QList<uint> replaced;
    for (const FakeNotificationServer::Notification &each : server.received()) {
        replaced.append(each.replacesID);
        EXPECT_EQ(each.appName, "Quorvel");
    }
    const uint daily = server.received().at(0).id;
    const uint context = server.received().at(2).id;
    EXPECT_NE(daily, context);
    // A zero means that nothing is replaced, so it marks the first use of each identifier: calls
    // one and three. Calls two and four carry the daily number, call five the context one.
    EXPECT_EQ(replaced, QList<uint>({ 0, daily, 0, daily, context }));
}

TEST(DBusNotifications, ANewServerStartsTheNumbersAfresh)
{
    DBusNotifications notifications;
    std::optional<FakeNotificationServer> server;
    server.emplace();
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(QCoro::waitFor(notifications.notify("a", "title", "body")));
    // The old server goes first, leaving the service without an owner before the next one takes
    // the name.
    server.reset();
    server.emplace();
    ASSERT_TRUE(server->start());
    // Let the owner change reach us before the next notification.
    QCoro::waitFor(notifications.isAuthorised());
    ASSERT_TRUE(QCoro::waitFor(notifications.notify("a", "title", "body")));
    // The number from the first server means nothing to the second, where it could belong to
    // another notification.
    EXPECT_EQ(server->received().at(0).replacesID, 0u);
}

TEST(DBusNotifications, BodiesAreEscapedForServersThatReadMarkup)
{
    const struct {
        QStringList capabilities;
        // The ampersand has to be escaped before the angle brackets; the other way round, "<"
        // would end up as "&amp;lt;".
        QString body;
    } cases[] = {
        { { "body", "body-markup" }, "Вы работаете в «R&amp;D &lt;x&gt;» уже 45 мин." },
        { { "body" }, "Вы работаете в «R&D <x>» уже 45 мин." },
        { {}, "Вы работаете в «R&D <x>» уже 45 мин." },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.capabilities.join(',').toStdString());
        // Server and notifier are new for each row, so capabilities learnt in one row cannot carry
        // over to the next.
        FakeNotificationServer server(each.capabilities);
        ASSERT_TRUE(server.start());
        DBusNotifications notifications;
        ASSERT_TRUE(QCoro::waitFor(notifications.notify("c", "R&D <x>", "Вы работаете в «R&D <x>» уже 45 мин.")));
        // Asserted, not just expected, because front() on an empty list is undefined.
        ASSERT_EQ(server.received().size(), 1);
        EXPECT_EQ(server.received().front().body, each.body);
        // The summary is plain text for every server.
        EXPECT_EQ(server.received().front().summary, "R&D <x>");
    }
}

// The server answers on this thread's event loop, so the notifier is surely waiting when it goes.
TEST(DBusNotifications, ANotifierDestroyedWhileItWaitsSendsNothingAndGivesNoAnswer)
{
    FakeNotificationServer server;
    ASSERT_TRUE(server.start());
    auto notifications = std::make_unique<DBusNotifications>();
    OwnedTask<bool> notifying = notifications->notify("a", "title", "body");
    // Proves that the call is still suspended; had it finished already, destroying the notifier
    // would test nothing.
    ASSERT_FALSE(notifying.isReady());
    notifications.reset();

    // The task outlives its notifier and must end by reporting the owner gone, not with a false
    // that reads as a refused notification.
    EXPECT_TRUE(QCoro::waitFor(seesOwnerGone(std::move(notifying))));
    EXPECT_TRUE(server.received().isEmpty());
}

} // namespace
