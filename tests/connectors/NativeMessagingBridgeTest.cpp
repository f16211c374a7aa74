#include "connectors/NativeMessagingBridge.h"
#include "connectors/NativeProtocol.h"
#include "platform/XdgPaths.h"

#include "NativeTestPeer.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace Quorvel;
using namespace QuorvelTest;
using namespace std::chrono_literals;

namespace {

int modeOf(const QString &path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

const QJsonObject goodExtensionHello { { "protocolVersion", 2 }, { "extensionVersion", "0.4.0" },
    { "browser", "Chromium 120 on Linux" }, { "browserKind", "chromium" } };

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bridge = std::make_unique<NativeMessagingBridge>(clock, XdgPaths::applicationDataDirectory());
        bridge->start();
        ASSERT_TRUE(bridge->isListening());
    }

    QString token() const
    {
        return QJsonDocument::fromJson(readFile(bridge->configurationFile())).object().value("token").toString();
    }

    // A host that has passed its hello; the handshake request it received is returned.
    std::unique_ptr<ScriptedHost> authenticatedHost(QJsonObject *handshake = nullptr)
    {
        auto host = std::make_unique<ScriptedHost>(bridge->port());
        host->sendHello(token());
        const auto hello = host->nextRequest();
        EXPECT_TRUE(hello);
        EXPECT_TRUE(bridge->isHostConnected());
        if (hello && handshake)
            *handshake = *hello;
        return host;
    }

    // A host whose extension has also answered the handshake.
    std::unique_ptr<ScriptedHost> connectedHost()
    {
        QJsonObject hello;
        auto host = authenticatedHost(&hello);
        host->reply(hello.value("id").toString(), goodExtensionHello);
        EXPECT_TRUE(waitUntil([&] { return bridge->isExtensionConnected(); }));
        return host;
    }

    ManualClock clock;
    std::unique_ptr<NativeMessagingBridge> bridge;
};

} // namespace

TEST_F(BridgeTest, WritesTheConfigurationFilePrivatelyWithSortedKeys)
{
    const QString file = bridge->configurationFile();
    EXPECT_EQ(file, XdgPaths::applicationDataDirectory() + "/native-bridge.json");
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(modeOf(XdgPaths::applicationDataDirectory()), 0700);

    const QByteArray bytes = readFile(file);
    const QString expected
        = QString(R"({"appVersion":"development","pid":%1,"port":%2,"protocolVersion":2,"token":"%3"})")
              .arg(QCoreApplication::applicationPid())
              .arg(bridge->port())
              .arg(token());
    EXPECT_EQ(QString::fromUtf8(bytes), expected);
    EXPECT_NE(bridge->port(), 0);
    EXPECT_TRUE(QRegularExpression("^([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}){2}$")
                    .match(token())
                    .hasMatch());

    // Every launch has its own token; the newest listener's file wins.
    const QString first = token();
    NativeMessagingBridge next(clock, XdgPaths::applicationDataDirectory());
    next.start();
    EXPECT_NE(token(), first);
    EXPECT_EQ(QJsonDocument::fromJson(readFile(file)).object().value("port").toInt(), next.port());

    // start() on a listening bridge changes nothing.
    const quint16 port = next.port();
    next.start();
    EXPECT_EQ(next.port(), port);
}

// Once a bridge stops listening, its port is anybody's; its file must not keep pointing there. The
// file of a later launch, which points at a live listener, stays.
TEST_F(BridgeTest, RemovesItsOwnConfigurationFileWhenItGoes)
{
    const QString file = bridge->configurationFile();
    auto next = std::make_unique<NativeMessagingBridge>(clock, XdgPaths::applicationDataDirectory());
    next->start();
    const QByteArray written = readFile(file);
    bridge.reset();
    EXPECT_EQ(readFile(file), written);
    next.reset();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(BridgeTest, AFailedConfigurationWriteIsVisibleAndRetried)
{
    const QString folder = QuorvelTest::homeDirectory() + "/blocked";
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be

    NativeMessagingBridge blocked(clock, folder);
    QSignalSpy issues(&blocked, &NativeMessagingBridge::listenerIssueChanged);
    blocked.start();
    EXPECT_FALSE(blocked.isListening());
    EXPECT_EQ(blocked.listenerIssue(), QStringLiteral("Не удалось записать файл настроек моста Native Messaging."));
    EXPECT_EQ(issues.count(), 1);

    blocker.remove();
    blocked.start();
    EXPECT_TRUE(blocked.isListening());
    EXPECT_TRUE(blocked.listenerIssue().isEmpty());
    EXPECT_TRUE(QFile::exists(folder + "/native-bridge.json"));
}

TEST_F(BridgeTest, HelloVerdictsOnRealConnections)
{
    struct Case {
        const char *name;
        QJsonValue auth; // undefined: the right token
        QJsonValue protocol;
        QJsonValue version;
        bool accepted;
        const char *issue;
    };
    const Case cases[] = {
        { "wrong token", "0000", 2, "0.3.0", false, "" },
        { "token of another type", 42, 2, "0.3.0", false, "" },
        { "other protocol", QJsonValue::Undefined, 3, "0.3.0", false,
            "Native Host использует несовместимый протокол." },
        { "no host version", QJsonValue::Undefined, 2, QJsonValue::Undefined, false, "Обновите Native Host Quorvel." },
        { "old host", QJsonValue::Undefined, 2, "0.2.9", false, "Обновите Native Host Quorvel." },
        { "short version", QJsonValue::Undefined, 2, "0.3", true, "" },
        { "newer major", QJsonValue::Undefined, 2, "1", true, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost host(bridge->port());
        host.sendHello(c.auth.isUndefined() ? QJsonValue(token()) : c.auth, c.protocol, c.version);
        if (c.accepted) {
            const auto handshake = host.nextRequest();
            ASSERT_TRUE(handshake);
            EXPECT_EQ(handshake->value("method").toString(), "connector.hello");
            EXPECT_TRUE(bridge->isHostConnected());
            EXPECT_EQ(bridge->hostVersion(), c.version.toString());
        } else {
            EXPECT_TRUE(host.waitClosed());
            EXPECT_FALSE(bridge->isHostConnected());
        }
        EXPECT_EQ(bridge->compatibilityIssue(), QString::fromUtf8(c.issue));
        host.close();
        waitUntil([&] { return !bridge->isHostConnected(); });
    }
}

// A stranger's first frame decides at once: a hello that passes, or the end of the connection. One
// too large for a hello is refused by its header alone, without waiting for a byte of its body.
TEST_F(BridgeTest, AFirstFrameThatIsNoHelloClosesTheConnection)
{
    const auto header = [](std::uint32_t length) {
        char bytes[4];
        NativeFrame::writeLength(bytes, length);
        return QByteArray(bytes, 4);
    };
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "not JSON", framed("hello?") },
        { "an empty frame", framed(QByteArray()) },
        { "JSON that is no object", framed("[\"bridgeAuth\"]") },
        { "request-shaped", framed(json({ { "id", "X" }, { "result", QJsonObject {} } })) },
        { "an HTTP request", QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") },
        { "one byte over the hello limit, header only", header(NativeProtocol::maximumHelloLength + 1) },
        { "the frame limit, header only", header(NativeFrame::maximumPayloadLength) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost stranger(bridge->port());
        stranger.sendRaw(c.bytes);
        EXPECT_TRUE(stranger.waitClosed());
        EXPECT_FALSE(bridge->isHostConnected());
        EXPECT_TRUE(bridge->compatibilityIssue().isEmpty());
    }

    // A hello padded to exactly the limit still passes.
    ScriptedHost host(bridge->port());
    QJsonObject hello { { "bridgeAuth", token() }, { "protocolVersion", 2 }, { "hostVersion", "0.3.0" },
        { "pad", "" } };
    hello.insert("pad", QString(qsizetype(NativeProtocol::maximumHelloLength) - json(hello).size(), 'p'));
    ASSERT_EQ(json(hello).size(), qsizetype(NativeProtocol::maximumHelloLength));
    host.send(hello);
    EXPECT_TRUE(host.nextRequest());
    EXPECT_TRUE(bridge->isHostConnected());

    // A stranger that comes while a host is connected leaves it alone.
    ScriptedHost intruder(bridge->port());
    intruder.send(QJsonObject { { "id", "X" }, { "result", QJsonObject {} } });
    EXPECT_TRUE(intruder.waitClosed());
    EXPECT_TRUE(bridge->isHostConnected());
    EXPECT_TRUE(bridge->compatibilityIssue().isEmpty());
}

// Eight strangers each send 8 MB of valid JSON that is no hello while a real host connects. Had
// any of it been read and parsed, the connections would stay open waiting for a hello.
TEST_F(BridgeTest, FloodingStrangersAreClosedAtTheirFirstFrameAndTheHostGetsIn)
{
    const QByteArray flood = framed('"' + QByteArray(8'000'000, 'x') + '"');
    std::vector<std::unique_ptr<ScriptedHost>> strangers;
    for (int i = 0; i < 8; ++i) {
        strangers.push_back(std::make_unique<ScriptedHost>(bridge->port()));
        strangers.back()->sendRaw(flood);
    }
    QJsonObject handshake;
    auto host = authenticatedHost(&handshake);
    for (std::size_t i = 0; i < strangers.size(); ++i)
        EXPECT_TRUE(strangers[i]->waitClosed()) << i;
    host->reply(handshake.value("id").toString(), goodExtensionHello);
    EXPECT_TRUE(waitUntil([&] { return bridge->isExtensionConnected(); }));
    EXPECT_TRUE(host->isOpen());
}

TEST_F(BridgeTest, HandshakeOutcomes)
{
    QJsonObject handshake;
    auto host = authenticatedHost(&handshake);
    EXPECT_EQ(handshake.value("protocol").toInt(), 2);
    EXPECT_EQ(handshake.value("params").toObject(), QJsonObject {});
    EXPECT_EQ(handshake.value("id").toString().size(), 36);
    EXPECT_EQ(handshake.value("id").toString(), handshake.value("id").toString().toUpper());

    QSignalSpy connected(bridge.get(), &NativeMessagingBridge::extensionConnectedChanged);
    host->reply(handshake.value("id").toString(), goodExtensionHello);
    ASSERT_TRUE(waitUntil([&] { return bridge->isExtensionConnected(); }));
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(bridge->extensionVersion(), "0.4.0");
    EXPECT_EQ(bridge->browserUserAgent(), "Chromium 120 on Linux");
    EXPECT_EQ(bridge->browserKind(), BrowserKind::chromium);
    EXPECT_EQ(bridge->browserKindName(), "chromium");

    struct Failure {
        const char *name;
        QJsonObject reply; // empty: no reply at all
        const char *issue;
    };
    const Failure failures[] = {
        { "other protocol", { { "result", QJsonObject { { "protocolVersion", 3 }, { "extensionVersion", "0.4.0" } } } },
            "Расширение использует несовместимый протокол." },
        { "old extension", { { "result", QJsonObject { { "protocolVersion", 2 }, { "extensionVersion", "0.2" } } } },
            "Обновите расширение Quorvel до версии 0.3.0 или новее." },
        { "remote error", { { "error", QJsonObject { { "message", "Расширение занято" } } } }, "Расширение занято" },
        { "no answer", {}, "Браузерный коннектор не ответил вовремя." },
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.name);
        ScriptedHost next(bridge->port());
        next.sendHello(token());
        const auto request = next.nextRequest();
        ASSERT_TRUE(request);
        if (f.reply.isEmpty()) {
            clock.advance(9999ms);
            settle();
            EXPECT_TRUE(bridge->compatibilityIssue().isEmpty());
            clock.advance(1ms);
        } else {
            QJsonObject reply = f.reply;
            reply.insert("id", request->value("id"));
            next.send(reply);
        }
        ASSERT_TRUE(waitUntil([&] { return !bridge->compatibilityIssue().isEmpty(); }));
        EXPECT_EQ(bridge->compatibilityIssue(), QString::fromUtf8(f.issue));
        EXPECT_FALSE(bridge->isExtensionConnected());
        EXPECT_TRUE(bridge->browserUserAgent().isEmpty());
        EXPECT_EQ(bridge->browserKind(), std::nullopt);
        EXPECT_EQ(bridge->extensionVersion(), "0.4.0"); // kept from the last good handshake
        // The host stays: requests still go through it.
        EXPECT_TRUE(bridge->isHostConnected());
        EXPECT_TRUE(next.isOpen());
    }

    // A kind that names no browser leaves the extension connected without one.
    ScriptedHost unknown(bridge->port());
    unknown.sendHello(token());
    const auto request = unknown.nextRequest();
    ASSERT_TRUE(request);
    QJsonObject hello = goodExtensionHello;
    hello.insert("browserKind", "netscape");
    unknown.reply(request->value("id").toString(), hello);
    ASSERT_TRUE(waitUntil([&] { return bridge->isExtensionConnected(); }));
    EXPECT_EQ(bridge->browserKind(), std::nullopt);
    EXPECT_TRUE(bridge->compatibilityIssue().isEmpty());
}

TEST_F(BridgeTest, RepliesSettleTheirOwnRequestOnly)
{
    auto host = connectedHost();
    struct Case {
        const char *name;
        QJsonObject reply; // "id" is added
        std::optional<QJsonObject> result;
        NativeBridgeError::Kind kind;
        const char *description;
    };
    const Case cases[] = {
        { "result", { { "result", QJsonObject { { "matches", true } } } }, QJsonObject { { "matches", true } },
            NativeBridgeError::Kind::remote, "" },
        { "error first",
            { { "error", QJsonObject { { "code", "E" }, { "message", "нет" } } }, { "result", QJsonObject {} } },
            std::nullopt, NativeBridgeError::Kind::remote, "нет" },
        { "result not an object", { { "result", QJsonArray { 1 } } }, std::nullopt,
            NativeBridgeError::Kind::invalidResponse, "Коннектор вернул некорректный ответ." },
        { "error not an object", { { "error", "boom" }, { "result", QJsonObject {} } }, QJsonObject {},
            NativeBridgeError::Kind::remote, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto outcome = call(*bridge, "browser.verify", QJsonObject { { "modeID", "M" } });
        const auto request = host->nextRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->value("method").toString(), "browser.verify");
        EXPECT_EQ(request->value("params").toObject(), (QJsonObject { { "modeID", "M" } }));
        // Replies for ids nobody waits for, or without a usable id, change nothing.
        host->send(QJsonObject { { "id", "SOMEONE-ELSE" }, { "result", QJsonObject {} } });
        host->send(QJsonObject { { "result", QJsonObject {} } });
        host->send(QByteArray("[]"));
        settle();
        EXPECT_FALSE(outcome->done);

        QJsonObject reply = c.reply;
        reply.insert("id", request->value("id"));
        host->send(reply);
        ASSERT_TRUE(settled(outcome));
        EXPECT_EQ(outcome->result, c.result);
        if (!c.result) {
            ASSERT_TRUE(outcome->error);
            EXPECT_EQ(outcome->error->kind(), c.kind);
            EXPECT_EQ(outcome->error->description(), QString::fromUtf8(c.description));
        }
    }
    EXPECT_TRUE(bridge->isExtensionConnected());
}

// A late reply settles nothing, but is reported once, so that what it opened can be closed.
TEST_F(BridgeTest, TimeOutsFollowTheMethodOrTheCallersBoundAndLateRepliesAreReportedOnce)
{
    auto host = connectedHost();
    QSignalSpy late(bridge.get(), &NativeMessagingBridge::replyAfterTimeout);
    const auto rollback = call(*bridge, "browser.rollback", QJsonObject { { "transactionID", "T" } });
    const auto commit = call(*bridge, "browser.commitTransaction", QJsonObject { { "transactionID", "T" } });
    const auto rollbackRequest = host->nextRequest();
    const auto commitRequest = host->nextRequest();
    ASSERT_TRUE(rollbackRequest && commitRequest);

    clock.advance(10s);
    ASSERT_TRUE(settled(commit));
    EXPECT_EQ(commit->error->kind(), NativeBridgeError::Kind::timeout);
    EXPECT_EQ(commit->error->description(), "Браузерный коннектор не ответил вовремя.");
    clock.advance(19999ms);
    settle();
    EXPECT_FALSE(rollback->done);

    // The late answer to the commit settles nothing; the rollback still gets its own.
    host->reply(commitRequest->value("id").toString(), QJsonObject { { "late", true } });
    host->reply(commitRequest->value("id").toString(), QJsonObject { { "late", true } });
    host->reply(rollbackRequest->value("id").toString(), QJsonObject { { "rolledBack", true } });
    ASSERT_TRUE(settled(rollback));
    EXPECT_EQ(rollback->result, (QJsonObject { { "rolledBack", true } }));
    EXPECT_EQ(commit->error->kind(), NativeBridgeError::Kind::timeout);
    ASSERT_EQ(late.count(), 1);
    EXPECT_EQ(late[0][0].toString(), "browser.commitTransaction");
    EXPECT_EQ(late[0][1].toJsonObject(), (QJsonObject { { "late", true } }));
    clock.advance(1h);
    EXPECT_EQ(clock.pendingTimers(), 0);

    // Nor is one that comes on a later connection, which knows nothing of the request.
    const auto snapshot = call(*bridge, "browser.snapshot");
    const auto snapshotRequest = host->nextRequest();
    ASSERT_TRUE(snapshotRequest);
    clock.advance(10s);
    ASSERT_TRUE(settled(snapshot));
    auto replaced = connectedHost();
    replaced->reply(snapshotRequest->value("id").toString(), QJsonObject { { "tabs", QJsonArray() } });
    // A request answered behind it shows that the stray reply was read.
    const auto probe = call(*bridge, "browser.snapshot");
    const auto probeRequest = replaced->nextRequest();
    ASSERT_TRUE(probeRequest);
    replaced->reply(probeRequest->value("id").toString(), QJsonObject {});
    ASSERT_TRUE(settled(probe));
    EXPECT_EQ(late.count(), 1);

    // A bound the caller gives replaces the method's own.
    const auto patient = call(*bridge, "browser.verify", QJsonObject {}, 60s);
    ASSERT_TRUE(replaced->nextRequest());
    clock.advance(59999ms);
    settle();
    EXPECT_FALSE(patient->done);
    clock.advance(1ms);
    ASSERT_TRUE(settled(patient));
    EXPECT_EQ(patient->error->kind(), NativeBridgeError::Kind::timeout);
}

TEST_F(BridgeTest, RequestsNeedAnAuthenticatedHost)
{
    const auto none = call(*bridge, "browser.snapshot");
    ASSERT_TRUE(settled(none));
    EXPECT_EQ(none->error->kind(), NativeBridgeError::Kind::unavailable);
    EXPECT_EQ(none->error->description(), "Мост Native Messaging не подключён.");

    // Connected but not yet authenticated: still unavailable.
    ScriptedHost waiting(bridge->port());
    settle();
    const auto early = call(*bridge, "browser.snapshot");
    ASSERT_TRUE(settled(early));
    EXPECT_EQ(early->error->kind(), NativeBridgeError::Kind::unavailable);

    // Authenticated with the handshake still open: requests go out.
    auto host = authenticatedHost();
    EXPECT_FALSE(bridge->isExtensionConnected());
    const auto sent = call(*bridge, "browser.snapshot");
    const auto request = host->nextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->value("method").toString(), "browser.snapshot");
    EXPECT_FALSE(sent->done);
}

TEST_F(BridgeTest, ARequestAboveTheLargestFrameFailsAloneAndSendsNothing)
{
    auto host = connectedHost();
    // Size the padding so the whole request is exactly the largest frame, then one byte over.
    const qsizetype base
        = NativeProtocol::requestEnvelope(QString(36, 'X'), "browser.applyPlan", QJsonObject { { "pad", "" } }).size();
    const qsizetype limit = qsizetype(NativeFrame::maximumPayloadLength);
    const QJsonObject fits { { "pad", QString(limit - base, 'a') } };
    const QJsonObject tooLarge { { "pad", QString(limit - base + 1, 'a') } };

    const auto refused = call(*bridge, "browser.applyPlan", tooLarge);
    ASSERT_TRUE(settled(refused));
    EXPECT_EQ(refused->error->kind(), NativeBridgeError::Kind::requestTooLarge);
    EXPECT_EQ(refused->error->requestSize(), limit + 1);
    EXPECT_FALSE(refused->error->description().isEmpty());

    const auto accepted = call(*bridge, "browser.applyPlan", fits);
    const auto request = host->nextRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->value("params").toObject(), fits); // the first frame out is the one that fits
    host->reply(request->value("id").toString(), QJsonObject { { "transactionID", "T" } });
    ASSERT_TRUE(settled(accepted));
    EXPECT_TRUE(accepted->result);
    EXPECT_TRUE(bridge->isHostConnected());
}

TEST_F(BridgeTest, BadFramesAndLostHosts)
{
    {
        auto host = connectedHost();
        const auto waiting = call(*bridge, "browser.snapshot");
        ASSERT_TRUE(host->nextRequest());
        host->send(QByteArray()); // an empty frame is not JSON: ignored
        settle();
        EXPECT_TRUE(bridge->isHostConnected());
        char header[4];
        NativeFrame::writeLength(header, NativeFrame::maximumPayloadLength + 1);
        host->sendRaw(QByteArray(header, 4));
        ASSERT_TRUE(settled(waiting));
        EXPECT_EQ(waiting->error->kind(), NativeBridgeError::Kind::unavailable);
        EXPECT_TRUE(host->waitClosed());
        EXPECT_FALSE(bridge->isHostConnected());
        EXPECT_FALSE(bridge->isExtensionConnected());
        EXPECT_TRUE(bridge->hostVersion().isEmpty());
    }
    {
        auto host = connectedHost();
        const auto waiting = call(*bridge, "browser.snapshot");
        ASSERT_TRUE(host->nextRequest());
        host->close();
        ASSERT_TRUE(settled(waiting));
        EXPECT_EQ(waiting->error->kind(), NativeBridgeError::Kind::unavailable);
        EXPECT_FALSE(bridge->isHostConnected());
        EXPECT_FALSE(bridge->isExtensionConnected());
    }
}

TEST_F(BridgeTest, ANewcomerDoesNotDisturbTheHostUntilItsHelloPasses)
{
    auto first = connectedHost();
    const auto switching = call(*bridge, "browser.applyPlan", QJsonObject { { "modeID", "M" } });
    const auto plan = first->nextRequest();
    ASSERT_TRUE(plan);
    QSignalSpy hostFlag(bridge.get(), &NativeMessagingBridge::hostConnectedChanged);

    // A process that connects and says something that is no hello is sent away at once, one that
    // says nothing after a few seconds; neither changes anything.
    ScriptedHost silent(bridge->port());
    ScriptedHost chatty(bridge->port());
    chatty.send(QByteArray("GET / HTTP/1.1"));
    EXPECT_TRUE(chatty.waitClosed());
    settle();
    EXPECT_TRUE(silent.isOpen());
    EXPECT_TRUE(bridge->isHostConnected());
    EXPECT_TRUE(bridge->isExtensionConnected());
    clock.advance(NativeMessagingBridge::helloTimeout);
    EXPECT_TRUE(silent.waitClosed());
    EXPECT_TRUE(first->isOpen());
    EXPECT_FALSE(switching->done);
    EXPECT_EQ(hostFlag.count(), 0);

    // A too old host with the right token is sent away too; the working one keeps its state.
    ScriptedHost outdated(bridge->port());
    outdated.sendHello(token(), 2, "0.1.0");
    EXPECT_TRUE(outdated.waitClosed());
    EXPECT_TRUE(bridge->compatibilityIssue().isEmpty());

    first->reply(plan->value("id").toString(), QJsonObject { { "transactionID", "T1" } });
    ASSERT_TRUE(settled(switching));
    EXPECT_EQ(switching->result, (QJsonObject { { "transactionID", "T1" } }));
    EXPECT_TRUE(bridge->isExtensionConnected());
}

TEST_F(BridgeTest, AnAuthenticatedNewcomerReplacesTheHostAndTheOldOneIsIgnored)
{
    // The first host never finishes its handshake, and a request is waiting on it.
    QJsonObject firstHandshake;
    auto first = authenticatedHost(&firstHandshake);
    const auto waiting = call(*bridge, "browser.snapshot");
    const auto request = first->nextRequest();
    ASSERT_TRUE(request);

    ScriptedHost second(bridge->port());
    second.sendHello(token(), 2, "0.4.0");
    const auto secondHandshake = second.nextRequest();
    ASSERT_TRUE(secondHandshake);
    ASSERT_TRUE(settled(waiting));
    EXPECT_EQ(waiting->error->kind(), NativeBridgeError::Kind::unavailable);
    EXPECT_EQ(waiting->error->description(), "Мост Native Messaging не подключён.");
    EXPECT_TRUE(first->waitClosed());
    EXPECT_TRUE(bridge->isHostConnected());
    EXPECT_EQ(bridge->hostVersion(), "0.4.0");

    // The first handshake failed with the replacement; that must not show on the new connection,
    // and the old connection's replies reach nobody.
    settle();
    EXPECT_TRUE(bridge->compatibilityIssue().isEmpty());
    first->reply(firstHandshake.value("id").toString(), goodExtensionHello);
    settle();
    EXPECT_FALSE(bridge->isExtensionConnected());

    second.reply(secondHandshake->value("id").toString(), goodExtensionHello);
    ASSERT_TRUE(waitUntil([&] { return bridge->isExtensionConnected(); }));
    EXPECT_TRUE(bridge->compatibilityIssue().isEmpty());
    // The first handshake's time-out was for a request that is gone already.
    clock.advance(10s);
    settle();
    EXPECT_TRUE(bridge->isExtensionConnected());
    EXPECT_TRUE(bridge->compatibilityIssue().isEmpty());
}

TEST_F(BridgeTest, PendingRequestsEndWhenTheBridgeGoes)
{
    auto host = connectedHost();
    const auto waiting = call(*bridge, "browser.snapshot");
    ASSERT_TRUE(host->nextRequest());
    bridge.reset();
    ASSERT_TRUE(settled(waiting));
    EXPECT_EQ(waiting->error->kind(), NativeBridgeError::Kind::unavailable);
    clock.advance(1h); // no time-out may call into the bridge that is gone
}

TEST_F(BridgeTest, AFloodOfSilentConnectionsCannotCrowdOutARealHost)
{
    std::vector<std::unique_ptr<ScriptedHost>> flood;
    for (std::size_t i = 0; i <= NativeMessagingBridge::maximumWaitingConnections; ++i)
        flood.push_back(std::make_unique<ScriptedHost>(bridge->port()));
    // One over the limit: the oldest waiting connection makes room.
    EXPECT_TRUE(flood.front()->waitClosed());
    settle();
    for (std::size_t i = 1; i < flood.size(); ++i)
        EXPECT_TRUE(flood[i]->isOpen()) << i;

    // A real host gets in all the same: the oldest silent connection makes room for it.
    auto host = connectedHost();
    EXPECT_TRUE(bridge->isExtensionConnected());
    EXPECT_TRUE(flood[1]->waitClosed());
}
