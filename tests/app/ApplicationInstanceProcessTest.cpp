// The application's instance socket as a peer sees it: well-formed lines are answered and
// delivered, anything else is refused without reaching the application. And a start's claim
// against every kind of instance it may find: only one proven gone is replaced.

#include "StoreHarness.h"

#include "platform/ApplicationInstance.h"
#include "platform/InstanceLock.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// What the instance answers to bytes sent over a fresh connection; empty when it only hangs up.
QByteArray answerTo(const QByteArray &bytes, ApplicationInstance::Program program)
{
    QLocalSocket socket;
    socket.connectToServer(ApplicationInstance::socketPath(program));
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

// What a start finds on the socket.
enum class Peer {
    none, // no socket file
    stale, // a socket file nobody accepts on, as a killed instance leaves it
    accepts, // a listener that takes the request
    refuses, // one that answers no
    hangsUp, // one that closes the connection without a word
    silent, // one that never answers (its event loop is stalled)
};

// A socket file with nobody behind it: bound, then closed without removing the name.
void leaveStaleSocket()
{
    const QByteArray path = QFile::encodeName(ApplicationInstance::socketPath());
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
}

// A listener on the instance's socket that answers as told.
void listenAs(QLocalServer &server, Peer peer)
{
    ASSERT_TRUE(server.listen(ApplicationInstance::socketPath())) << qPrintable(server.errorString());
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, peer] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, peer] {
                if (!socket->canReadLine())
                    return;
                if (peer == Peer::accepts || peer == Peer::refuses)
                    socket->write(peer == Peer::accepts ? "{\"ok\":true}\n" : "{\"ok\":false}\n");
                if (peer != Peer::silent)
                    socket->disconnectFromServer();
            });
        }
    });
}

// Claims on a worker thread while this one serves the stand-in listener.
ApplicationInstance::Claim claimServed(
    ApplicationInstance &instance, const QJsonObject &message, std::chrono::milliseconds patience)
{
    std::future<ApplicationInstance::Claim> claimed
        = std::async(std::launch::async, [&] { return instance.claim(message, patience); });
    EXPECT_TRUE(
        waitUntil([&] { return claimed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000));
    return claimed.get();
}

} // namespace

TEST(ApplicationInstanceClaim, OnlyAnInstanceProvenGoneIsReplaced)
{
    using Claim = ApplicationInstance::Claim;
    const QJsonObject show { { QStringLiteral("show"), true } };
    const QJsonObject overLong { { QStringLiteral("url"),
        QString(QStringLiteral("quorvel://continue/") + QString(ApplicationInstance::maxLineBytes, u'a')) } };
    const struct {
        const char *name;
        bool lockHeldElsewhere;
        Peer peer;
        QJsonObject message;
        Claim expected;
        bool lockGoesMeanwhile = false;
    } rows[] = {
        { "nobody ran here", false, Peer::none, show, Claim::primary },
        { "a killed instance's socket", false, Peer::stale, show, Claim::primary },
        { "a live instance that takes the request", true, Peer::accepts, show, Claim::handedOver },
        { "a live instance that refuses it", true, Peer::refuses, show, Claim::refused },
        { "a live instance that is stalled", true, Peer::silent, show, Claim::unanswered },
        { "a live instance that hangs up", true, Peer::hangsUp, show, Claim::unanswered },
        { "a live instance not listening yet", true, Peer::none, show, Claim::unanswered },
        // One that quits: it stopped listening and lets its lock go once its last save is written.
        { "an instance that leaves within the patience", true, Peer::none, show, Claim::primary, true },
        { "a live instance's socket that refuses connections", true, Peer::stale, show, Claim::unanswered },
        { "a listener without the lock", false, Peer::accepts, show, Claim::handedOver },
        { "a request too long to hand over", false, Peer::none, overLong, Claim::refused },
        { "a request too long, to a live instance", true, Peer::accepts, overLong, Claim::refused },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(ApplicationInstance::socketPath());
        std::optional<InstanceLock> elsewhere;
        if (row.lockHeldElsewhere) {
            elsewhere.emplace(ApplicationInstance::lockPath());
            ASSERT_EQ(elsewhere->state(), InstanceLock::State::held);
        }
        QLocalServer peer;
        if (row.peer == Peer::stale)
            leaveStaleSocket();
        else if (row.peer != Peer::none)
            listenAs(peer, row.peer);
        int requests = 0;
        QObject::connect(&peer, &QLocalServer::newConnection, [&] { ++requests; });

        if (row.lockGoesMeanwhile)
            QTimer::singleShot(500, &peer, [&] { elsewhere.reset(); });
        ApplicationInstance instance;
        const Claim claimed = claimServed(instance, row.message, std::chrono::milliseconds(1500));
        EXPECT_EQ(claimed, row.expected);
        if (claimed != Claim::primary && claimed != Claim::handedOver) {
            EXPECT_FALSE(instance.errorString().isEmpty());
        }
        if (row.message == overLong) {
            EXPECT_EQ(requests, 0) << "nothing is sent";
        }
        if (claimed == Claim::primary) {
            // The dead instance's socket is replaced, and the lock is this instance's from now on.
            ASSERT_TRUE(instance.listen()) << qPrintable(instance.errorString());
            EXPECT_EQ(InstanceLock(ApplicationInstance::lockPath()).state(), InstanceLock::State::heldElsewhere);
        } else {
            // Nothing of the running instance's is touched, and nobody listens in its place.
            EXPECT_EQ(QFile::exists(ApplicationInstance::socketPath()), row.peer != Peer::none);
            EXPECT_FALSE(instance.isListening());
        }
    }
}

// The application's socket and the widget's are one implementation with the same cap and checks.
TEST(ApplicationInstanceSocket, AnswersWellFormedLinesAndDropsTheRest)
{
    using Program = ApplicationInstance::Program;
    for (const Program program : { Program::application, Program::widget }) {
        SCOPED_TRACE(program == Program::widget ? "widget" : "application");
        ApplicationInstance instance(program);
        ASSERT_EQ(instance.claim(QJsonObject {}), ApplicationInstance::Claim::primary);
        ASSERT_TRUE(instance.listen());
        QSignalSpy received(&instance, &ApplicationInstance::messageReceived);

        EXPECT_EQ(answerTo("{\"url\":\"quorvel://continue\"}\n", program), QByteArray("{\"ok\":true}"));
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
            EXPECT_EQ(answerTo(each.bytes, program), each.answer) << each.name;
        EXPECT_EQ(received.size(), 1);
    }
}

// A start asks who listens before it says anything: a listener of another account (one that got
// its socket into our folder somehow) learns nothing of the request.
TEST(ApplicationInstanceClaim, AListenerOfAnotherAccountIsToldNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "listening as another account takes root";
    const QByteArray path = QFile::encodeName(ApplicationInstance::socketPath());
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // The credentials a client sees are those of the process that listened.
    ASSERT_EQ(::seteuid(65534), 0);
    const int listening = ::listen(fd, 8);
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(listening, 0);

    ApplicationInstance instance;
    EXPECT_EQ(instance.claim(QJsonObject { { QStringLiteral("show"), true } }, std::chrono::milliseconds(1500)),
        ApplicationInstance::Claim::refused);
    EXPECT_TRUE(instance.errorString().contains(QStringLiteral("другого пользователя")))
        << qPrintable(instance.errorString());
    EXPECT_FALSE(ApplicationInstance::send(QJsonObject {}, 1000));
    EXPECT_FALSE(instance.listen());

    int connections = 0;
    for (int accepted; (accepted = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; ++connections) {
        char byte;
        EXPECT_EQ(::recv(accepted, &byte, 1, 0), 0) << "the start hung up without a word";
        ::close(accepted);
    }
    EXPECT_EQ(connections, 2);
}
