#pragma once

#include "connectors/NativeBridgeError.h"
#include "connectors/NativeFrame.h"
#include "model/Enums.h"
#include "platform/Clock.h"
#include "platform/OwnedTask.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace Quorvel {

class PendingReply;

// The application's end of native messaging. It listens on a loopback port, publishes the port and
// a per-launch token in "native-bridge.json" for QuorvelNativeHost, keeps one authenticated host
// connection, runs the "connector.hello" handshake with the extension behind it, and sends requests
// that wait for their replies with a time-out. Destroying it removes the file it wrote. Main thread
// only.
//
// A new connection does not disturb the current one until it has passed the hello: a local process
// that merely connects (or a host that never authenticates, which is closed after helloTimeout)
// cannot break a switch in progress. Its first frame must be a hello of at most
// NativeProtocol::maximumHelloLength bytes; anything else closes it. Everything a replaced
// connection still reports is ignored.
class NativeMessagingBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hostConnected READ isHostConnected NOTIFY hostConnectedChanged)
    Q_PROPERTY(bool extensionConnected READ isExtensionConnected NOTIFY extensionConnectedChanged)
    Q_PROPERTY(QString extensionVersion READ extensionVersion NOTIFY extensionVersionChanged)
    Q_PROPERTY(QString hostVersion READ hostVersion NOTIFY hostVersionChanged)
    Q_PROPERTY(QString compatibilityIssue READ compatibilityIssue NOTIFY compatibilityIssueChanged)
    Q_PROPERTY(QString browserUserAgent READ browserUserAgent NOTIFY browserUserAgentChanged)
    Q_PROPERTY(QString browserKindName READ browserKindName NOTIFY browserKindChanged)
    Q_PROPERTY(bool listening READ isListening NOTIFY listeningChanged)
    Q_PROPERTY(QString listenerIssue READ listenerIssue NOTIFY listenerIssueChanged)

public:
    static constexpr std::chrono::milliseconds helloTimeout { 5000 };
    // Connections waiting for their hello at once; the oldest is dropped beyond this.
    static constexpr std::size_t maximumWaitingConnections = 8;

    // The system clock and the application's data folder.
    explicit NativeMessagingBridge(QObject *parent = nullptr);
    NativeMessagingBridge(Clock &clock, QString configurationDirectory, QObject *parent = nullptr);
    ~NativeMessagingBridge() override;

    // Starts listening and writes the configuration file. Does nothing while a listener exists; after
    // a failure it tries again.
    void start();

    // Sends one request and resolves with the reply's "result" object. Throws NativeBridgeError:
    // unavailable without an authenticated host (or when the connection goes away), remote,
    // invalidResponse, timeout, requestTooLarge (above the largest frame; nothing was sent) or
    // transport. The reply is awaited for the method's time-out (NativeProtocol::timeoutFor) unless
    // the caller gives a bound of its own.
    QCoro::Task<QJsonObject> request(
        QString method, QJsonObject params = {}, std::optional<std::chrono::milliseconds> replyBound = std::nullopt);

    // Empty texts stand for "none".
    bool isHostConnected() const { return m_hostConnected; }
    bool isExtensionConnected() const { return m_extensionConnected; }
    QString extensionVersion() const { return m_extensionVersion; }
    QString hostVersion() const { return m_hostVersion; }
    QString compatibilityIssue() const { return m_compatibilityIssue; }
    QString browserUserAgent() const { return m_browserUserAgent; }
    std::optional<BrowserKind> browserKind() const { return m_browserKind; }
    QString browserKindName() const;
    bool isListening() const;
    // Why the bridge is not reachable by a host: the port could not be opened or the configuration
    // file could not be written. Empty while all is well.
    QString listenerIssue() const { return m_listenerIssue; }

    quint16 port() const;
    QString configurationFile() const;

signals:
    void hostConnectedChanged(bool connected);
    void extensionConnectedChanged(bool connected);
    void extensionVersionChanged();
    void hostVersionChanged();
    void compatibilityIssueChanged();
    void browserUserAgentChanged();
    void browserKindChanged();
    void listeningChanged();
    void listenerIssueChanged();
    // A request that had already failed with its time-out was answered after all, on the same
    // connection. Its caller has moved on; whoever the request opened something for (a transaction)
    // can close it now. Reported once per request; error replies are not reported.
    void replyAfterTimeout(const QString &method, const QJsonObject &result);

private:
    struct Peer {
        QTcpSocket *socket = nullptr;
        NativeFrame::Reader reader; // replies; a waiting connection's hello is read whole instead
        std::unique_ptr<ClockTimer> helloDeadline;
    };

    void acceptConnections();
    void onReadyRead(QTcpSocket *socket);
    // A waiting connection's first frame, which must be its hello.
    void readHello(QTcpSocket *socket);
    // The current connection's frames.
    void readReplies();
    void onDisconnected(QTcpSocket *socket);
    Peer *findPeer(QTcpSocket *socket);
    // Runs a waiting connection's first payload through the hello checks: it is promoted or dropped.
    void processHello(QTcpSocket *socket, QByteArrayView payload);
    void promote(QTcpSocket *socket, const QString &hostVersion);
    void processReply(QByteArrayView payload);
    void dropCandidate(QTcpSocket *socket);
    void dropCurrent();
    static void discard(QTcpSocket *socket);

    OwnedTask<> handshake(quint64 connection);
    std::shared_ptr<PendingReply> send(
        const QString &method, const QJsonObject &params, std::chrono::milliseconds replyBound);
    // Whether the id was still waiting.
    bool resolve(const QString &id, std::optional<QJsonObject> result, std::optional<NativeBridgeError> error);
    void timeOut(const QString &id, const QString &method);
    // A reply no request waits for: reported when it answers one that timed out.
    void settleLate(const QString &id, const std::optional<QJsonObject> &result);
    void failAllPending(const NativeBridgeError &error);
    bool writeConfiguration(quint16 port);
    // Removes the configuration file if it is still the one this bridge wrote.
    void removeConfiguration();
    void stopListening(const QString &issue);

    void setHostConnected(bool value);
    void setExtensionConnected(bool value);
    void setText(QString &field, const QString &value, void (NativeMessagingBridge::*changed)());
    void setBrowserKind(std::optional<BrowserKind> kind);
    void setListenerIssue(const QString &issue);

    Clock &m_clock;
    const QString m_configurationDirectory;
    const QString m_token;
    // The bytes of the configuration file as last written; empty before.
    QByteArray m_writtenConfiguration;
    QTcpServer *m_server = nullptr;
    std::unique_ptr<Peer> m_current;
    std::vector<std::unique_ptr<Peer>> m_candidates;
    // Counts authenticated connections, so a handshake that outlives its connection changes nothing.
    quint64 m_connectionSerial = 0;
    std::map<QString, std::shared_ptr<PendingReply>> m_pending;
    // Requests of the current connection that timed out, oldest first, with their methods; only
    // the latest few are kept.
    static constexpr std::size_t rememberedTimeOuts = 32;
    std::deque<std::pair<QString, QString>> m_timedOut;

    bool m_hostConnected = false;
    bool m_extensionConnected = false;
    QString m_extensionVersion;
    QString m_hostVersion;
    QString m_compatibilityIssue;
    QString m_browserUserAgent;
    std::optional<BrowserKind> m_browserKind;
    QString m_listenerIssue;
};

} // namespace Quorvel
