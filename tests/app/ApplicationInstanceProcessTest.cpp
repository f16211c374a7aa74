// The application's instance socket as a peer sees it: well-formed lines are answered and
// delivered, anything else is refused without reaching the application.

#include "StoreHarness.h"

#include "platform/ApplicationInstance.h"

#include <QLocalSocket>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// What the instance answers to bytes sent over a fresh connection; empty when it only hangs up.
QByteArray answerTo(const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(ApplicationInstance::socketPath());
    if (!socket.waitForConnected(2000))
        return "no connection";
    socket.write(bytes);
    QByteArray answer;
    waitUntil([&] {
        answer += socket.readAll();
        return answer.endsWith('\n') || socket.state() == QLocalSocket::UnconnectedState;
    });
    return answer.trimmed();
}

} // namespace

TEST(ApplicationInstanceSocket, AnswersWellFormedLinesAndDropsTheRest)
{
    ApplicationInstance instance;
    ASSERT_EQ(instance.claim(QJsonObject {}), ApplicationInstance::Claim::primary);
    ASSERT_TRUE(instance.listen());
    QSignalSpy received(&instance, &ApplicationInstance::messageReceived);

    EXPECT_EQ(answerTo("{\"url\":\"quorvel://continue\"}\n"), QByteArray("{\"ok\":true}"));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front().front().toJsonObject().value(QStringLiteral("url")).toString(),
        QStringLiteral("quorvel://continue"));

    const struct {
        const char *name;
        QByteArray bytes;
        QByteArray answer;
    } refused[] = {
        { "not JSON", "show\n", "{\"ok\":false}" },
        { "not an object", "[1,2]\n", "{\"ok\":false}" },
        { "longer than the cap", QByteArray(ApplicationInstance::maxLineBytes + 10, 'x'), QByteArray() },
    };
    for (const auto &each : refused)
        EXPECT_EQ(answerTo(each.bytes), each.answer) << each.name;
    EXPECT_EQ(received.size(), 1);
}
