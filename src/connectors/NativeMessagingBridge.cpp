#include "connectors/NativeMessagingBridge.h"

#include "connectors/NativeProtocol.h"
#include "model/ModelCodec.h"
#include "platform/AtomicFile.h"
#include "platform/SignalWait.h"
#include "platform/XdgPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

#include <algorithm>

namespace Quorvel {

Q_LOGGING_CATEGORY(lcBridge, "quorvel.bridge")

// One request waiting for its reply. Whoever takes it out of the bridge's table first (reply, time-out,
// failed connection) decides its outcome; the awaiting coroutine holds it and wakes on resolved().
class PendingReply : public QObject {
    Q_OBJECT
public:
    bool done = false;
    std::optional<QJsonObject> result;
    std::optional<NativeBridgeError> error;
    std::unique_ptr<ClockTimer> timeout;

signals:
    void resolved();
};

namespace {

constexpr qint64 readChunk = 65536;
const QString configurationFileName = QStringLiteral("native-bridge.json");

// Two fresh UUIDs in upper-case hyphenated form, joined: 72 characters, new at every launch.
QString makeToken()
{
    return formatUuid(QUuid::createUuid()) + formatUuid(QUuid::createUuid());
}

} // namespace

NativeMessagingBridge::NativeMessagingBridge(QObject *parent)
    : NativeMessagingBridge(Clock::system(), XdgPaths::applicationDataDirectory(), parent)
{
}

NativeMessagingBridge::NativeMessagingBridge(Clock &clock, QString configurationDirectory, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_configurationDirectory(std::move(configurationDirectory))
    , m_token(makeToken())
{
}

NativeMessagingBridge::~NativeMessagingBridge()
{
    // Sockets are our children and die after this body; none of their last reports may reach us.
    if (m_current)
        m_current->socket->disconnect(this);
    for (const auto &candidate : m_candidates)
        candidate->socket->disconnect(this);
    failAllPending(NativeBridgeError::unavailable());
    removeConfiguration();
}

void NativeMessagingBridge::start()
{
    if (m_server)
        return;
    m_server = new QTcpServer(this);
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        qCWarning(lcBridge, "Cannot listen on the loopback interface: %s", qPrintable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        setHostConnected(false);
        setListenerIssue(QStringLiteral("Не удалось открыть порт моста Native Messaging."));
        return;
    }
    connect(m_server, &QTcpServer::newConnection, this, &NativeMessagingBridge::acceptConnections);
    emit listeningChanged();
    if (!writeConfiguration(m_server->serverPort())) {
        stopListening(QStringLiteral("Не удалось записать файл настроек моста Native Messaging."));
        return;
    }
    setListenerIssue({});
}

QString NativeMessagingBridge::browserKindName() const
{
    return m_browserKind ? enumText(*m_browserKind) : QString();
}

bool NativeMessagingBridge::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 NativeMessagingBridge::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString NativeMessagingBridge::configurationFile() const
{
    return m_configurationDirectory + u'/' + configurationFileName;
}

bool NativeMessagingBridge::writeConfiguration(quint16 port)
{
    if (!XdgPaths::ensurePrivateDirectory(m_configurationDirectory)) {
        qCWarning(lcBridge, "Cannot create the private folder %s for the bridge configuration",
            qPrintable(m_configurationDirectory));
        return false;
    }
    QString appVersion = QCoreApplication::applicationVersion();
    if (appVersion.isEmpty())
        appVersion = QStringLiteral("development");
    QJsonObject configuration; // QJsonObject keeps its keys sorted, which is the order the file wants
    configuration.insert(QLatin1String("appVersion"), appVersion);
    configuration.insert(QLatin1String("pid"), qint64(QCoreApplication::applicationPid()));
    configuration.insert(QLatin1String("port"), int(port));
    configuration.insert(QLatin1String("protocolVersion"), NativeProtocol::protocolVersion);
    configuration.insert(QLatin1String("token"), m_token);
    const QByteArray bytes = QJsonDocument(configuration).toJson(QJsonDocument::Compact);

    // The token is a secret: the file is owner-only from its first byte and lands whole.
    try {
        AtomicFile::write(configurationFile(), bytes);
    } catch (const FileError &error) {
        qCWarning(lcBridge, "Cannot write the bridge configuration: %s", qPrintable(error.description()));
        return false;
    }
    m_writtenConfiguration = bytes;
    return true;
}

void NativeMessagingBridge::removeConfiguration()
{
    // Once we stop listening, the port the file names is anybody's to take. A later launch may have
    // written its own file over ours by now; that one still points at a live listener and stays.
    if (m_writtenConfiguration.isEmpty())
        return;
    QFile file(configurationFile());
    if (file.open(QIODevice::ReadOnly) && file.read(m_writtenConfiguration.size() + 1) == m_writtenConfiguration) {
        file.close();
        if (!file.remove())
            qCWarning(lcBridge, "Cannot remove the bridge configuration: %s", qPrintable(file.errorString()));
    }
    m_writtenConfiguration.clear();
}

void NativeMessagingBridge::stopListening(const QString &issue)
{
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
        emit listeningChanged();
    }
    setListenerIssue(issue);
}

void NativeMessagingBridge::acceptConnections()
{
    if (!m_server)
        return;
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        if (!socket->peerAddress().isLoopback()) {
            discard(socket);
            continue;
        }
        if (m_candidates.size() >= maximumWaitingConnections)
            dropCandidate(m_candidates.front()->socket);
        // Until its hello passes, a connection is owed no more than one small frame: Qt stops
        // reading from the system once that much is waiting, so a stranger cannot make us buffer more.
        socket->setReadBufferSize(qint64(NativeFrame::headerLength + NativeProtocol::maximumHelloLength));
        auto peer = std::make_unique<Peer>();
        peer->socket = socket;
        peer->helloDeadline = m_clock.singleShot(helloTimeout, [this, socket] {
            qCInfo(lcBridge, "A connection sent no hello in time; closing it");
            dropCandidate(socket);
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); });
        m_candidates.push_back(std::move(peer));
        // Bytes may have arrived before the signals were connected.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

NativeMessagingBridge::Peer *NativeMessagingBridge::findPeer(QTcpSocket *socket)
{
    if (m_current && m_current->socket == socket)
        return m_current.get();
    for (const auto &candidate : m_candidates) {
        if (candidate->socket == socket)
            return candidate.get();
    }
    return nullptr;
}

void NativeMessagingBridge::onReadyRead(QTcpSocket *socket)
{
    if (m_current && m_current->socket == socket)
        readReplies();
    else if (findPeer(socket))
        readHello(socket);
}

void NativeMessagingBridge::readHello(QTcpSocket *socket)
{
    // The first frame decides: a hello that passes, or the end of the connection. Its length is
    // judged from the header before any of the body is read, so a stranger can make this thread
    // neither buffer nor parse more than a hello's worth.
    constexpr auto headerLength = qint64(NativeFrame::headerLength);
    char header[NativeFrame::headerLength];
    if (socket->bytesAvailable() < headerLength || socket->peek(header, headerLength) != headerLength)
        return;
    const std::uint32_t length = NativeFrame::readLength(header);
    if (length > NativeProtocol::maximumHelloLength) {
        qCWarning(
            lcBridge, "A connection opened with a %u-byte frame instead of a hello; closing it", unsigned(length));
        dropCandidate(socket);
        return;
    }
    if (socket->bytesAvailable() < headerLength + qint64(length))
        return;
    const QByteArray frame = socket->read(headerLength + qint64(length));
    processHello(socket, QByteArrayView(frame).sliced(headerLength));
    // Whatever came right behind an accepted hello is the host's first traffic.
    if (m_current && m_current->socket == socket && socket->bytesAvailable() > 0)
        readReplies();
}

void NativeMessagingBridge::readReplies()
{
    QTcpSocket *socket = m_current->socket;
    QByteArray chunk;
    while (socket->bytesAvailable() > 0) {
        chunk = socket->read(readChunk);
        if (chunk.isEmpty())
            break;
        m_current->reader.append(chunk.constData(), std::size_t(chunk.size()));
    }
    // A reply wakes its caller, which may end or replace this connection: look again every time.
    while (m_current && m_current->socket == socket) {
        NativeFrame::Reader::Frame frame;
        const auto status = m_current->reader.next(frame);
        if (status == NativeFrame::Reader::Status::needMore)
            return;
        if (status == NativeFrame::Reader::Status::oversize) {
            qCWarning(lcBridge, "A frame above the size limit arrived; closing the connection");
            dropCurrent();
            return;
        }
        processReply(QByteArrayView(frame.payload.data(), qsizetype(frame.payload.size())));
    }
}

void NativeMessagingBridge::onDisconnected(QTcpSocket *socket)
{
    if (m_current && m_current->socket == socket)
        dropCurrent();
    else if (findPeer(socket))
        dropCandidate(socket);
}

void NativeMessagingBridge::processHello(QTcpSocket *socket, QByteArrayView payload)
{
    const NativeProtocol::HostHelloCheck check = NativeProtocol::checkHostHello(payload, m_token);
    using Verdict = NativeProtocol::HostHelloCheck::Verdict;
    switch (check.verdict) {
    case Verdict::ignored:
    case Verdict::wrongToken:
        dropCandidate(socket);
        return;
    case Verdict::incompatibleProtocol:
    case Verdict::outdatedHost:
        qCWarning(lcBridge, "Refused a host hello: %s", qPrintable(check.issue()));
        dropCandidate(socket);
        // A working host keeps its place and its state; the refusal only shows while none is there.
        if (!m_hostConnected)
            setText(m_compatibilityIssue, check.issue(), &NativeMessagingBridge::compatibilityIssueChanged);
        return;
    case Verdict::accepted:
        promote(socket, check.hostVersion);
        return;
    }
}

void NativeMessagingBridge::promote(QTcpSocket *socket, const QString &hostVersion)
{
    auto it = std::find_if(m_candidates.begin(), m_candidates.end(),
        [socket](const auto &candidate) { return candidate->socket == socket; });
    if (it == m_candidates.end())
        return;
    std::unique_ptr<Peer> peer = std::move(*it);
    m_candidates.erase(it);
    peer->helloDeadline.reset();
    // Replies of up to the frame limit are expected from an authenticated host.
    socket->setReadBufferSize(0);

    failAllPending(NativeBridgeError::unavailable());
    if (m_current)
        discard(m_current->socket);
    m_current = std::move(peer);
    m_timedOut.clear();
    ++m_connectionSerial;
    setHostConnected(false);
    setExtensionConnected(false);
    setText(m_compatibilityIssue, {}, &NativeMessagingBridge::compatibilityIssueChanged);

    setText(m_hostVersion, hostVersion, &NativeMessagingBridge::hostVersionChanged);
    setHostConnected(true);
    qCInfo(lcBridge, "Native host %s connected", qPrintable(hostVersion));
    handshake(m_connectionSerial);
}

void NativeMessagingBridge::processReply(QByteArrayView payload)
{
    NativeProtocol::Reply reply = NativeProtocol::parseReply(payload);
    switch (reply.kind) {
    case NativeProtocol::Reply::Kind::ignored:
        return;
    case NativeProtocol::Reply::Kind::result:
        if (!resolve(reply.id, reply.result, std::nullopt))
            settleLate(reply.id, reply.result);
        return;
    case NativeProtocol::Reply::Kind::error:
        if (!resolve(reply.id, std::nullopt, std::move(reply.error)))
            settleLate(reply.id, std::nullopt);
        return;
    case NativeProtocol::Reply::Kind::invalid:
        if (!resolve(reply.id, std::nullopt, NativeBridgeError::invalidResponse()))
            settleLate(reply.id, std::nullopt);
        return;
    }
}

void NativeMessagingBridge::discard(QTcpSocket *socket)
{
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

void NativeMessagingBridge::dropCandidate(QTcpSocket *socket)
{
    auto it = std::find_if(m_candidates.begin(), m_candidates.end(),
        [socket](const auto &candidate) { return candidate->socket == socket; });
    if (it == m_candidates.end())
        return;
    // The hello deadline may be the caller: keep its timer alive until this call has returned.
    std::shared_ptr<Peer> peer(std::move(*it));
    m_candidates.erase(it);
    discard(socket);
    QMetaObject::invokeMethod(
        this, [peer] {}, Qt::QueuedConnection);
}

void NativeMessagingBridge::dropCurrent()
{
    if (!m_current)
        return;
    discard(m_current->socket);
    m_current.reset();
    // A reconnected extension reports what it still holds open itself.
    m_timedOut.clear();
    setHostConnected(false);
    setExtensionConnected(false);
    setText(m_hostVersion, {}, &NativeMessagingBridge::hostVersionChanged);
    failAllPending(NativeBridgeError::unavailable());
}

QCoro::Task<QJsonObject> NativeMessagingBridge::request(
    QString method, QJsonObject params, std::optional<std::chrono::milliseconds> replyBound)
{
    const std::shared_ptr<PendingReply> reply
        = send(method, params, replyBound.value_or(NativeProtocol::timeoutFor(method)));
    if (!reply->done)
        co_await SignalWait(reply.get(), &PendingReply::resolved);
    if (reply->error)
        throw *reply->error;
    co_return *reply->result;
}

std::shared_ptr<PendingReply> NativeMessagingBridge::send(
    const QString &method, const QJsonObject &params, std::chrono::milliseconds replyBound)
{
    if (!m_current || !m_hostConnected)
        throw NativeBridgeError::unavailable();
    const QString id = formatUuid(QUuid::createUuid());
    const QByteArray payload = NativeProtocol::requestEnvelope(id, method, params);
    // The host carries a frame above the browser's own limit in parts; the frame itself is bounded.
    if (payload.size() > qsizetype(NativeFrame::maximumPayloadLength)) {
        qCWarning(lcBridge, "Not sending %s: its %lld bytes exceed the largest frame", qPrintable(method),
            qint64(payload.size()));
        throw NativeBridgeError::requestTooLarge(payload.size());
    }
    QByteArray frame(qsizetype(NativeFrame::headerLength), Qt::Uninitialized);
    NativeFrame::writeLength(frame.data(), std::uint32_t(payload.size()));
    frame.append(payload);

    auto reply = std::make_shared<PendingReply>();
    if (m_current->socket->write(frame) != frame.size()) {
        qCWarning(lcBridge, "Cannot send %s: %s", qPrintable(method), qPrintable(m_current->socket->errorString()));
        throw NativeBridgeError::transport(m_current->socket->errorString());
    }
    m_pending.emplace(id, reply);
    reply->timeout = m_clock.singleShot(replyBound, [this, id, method] { timeOut(id, method); });
    return reply;
}

void NativeMessagingBridge::timeOut(const QString &id, const QString &method)
{
    if (!resolve(id, std::nullopt, NativeBridgeError::timeout()))
        return;
    m_timedOut.emplace_back(id, method);
    if (m_timedOut.size() > rememberedTimeOuts)
        m_timedOut.pop_front();
}

void NativeMessagingBridge::settleLate(const QString &id, const std::optional<QJsonObject> &result)
{
    const auto it = std::find_if(
        m_timedOut.begin(), m_timedOut.end(), [&id](const auto &timedOut) { return timedOut.first == id; });
    if (it == m_timedOut.end())
        return;
    const QString method = it->second;
    m_timedOut.erase(it);
    qCInfo(lcBridge, "%s was answered after its time-out", qPrintable(method));
    if (result)
        emit replyAfterTimeout(method, *result);
}

bool NativeMessagingBridge::resolve(
    const QString &id, std::optional<QJsonObject> result, std::optional<NativeBridgeError> error)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return false;
    const std::shared_ptr<PendingReply> reply = it->second;
    m_pending.erase(it);
    // The timer stays with the reply (it may be the caller); a fired single shot never fires again.
    reply->done = true;
    reply->result = std::move(result);
    reply->error = std::move(error);
    emit reply->resolved();
    return true;
}

void NativeMessagingBridge::failAllPending(const NativeBridgeError &error)
{
    std::map<QString, std::shared_ptr<PendingReply>> taken;
    taken.swap(m_pending);
    for (auto &[id, reply] : taken) {
        // Time-outs must not call into a bridge that may be gone by the time the caller wakes.
        reply->timeout.reset();
        reply->done = true;
        reply->error = error;
        emit reply->resolved();
    }
}

OwnedTask<> NativeMessagingBridge::handshake(quint64 connection)
{
    std::optional<NativeProtocol::ExtensionHello> hello;
    QString failure;
    try {
        const QJsonObject result = co_await request(QString::fromLatin1(NativeProtocol::Method::hello));
        hello = NativeProtocol::checkExtensionHello(result);
    } catch (const NativeBridgeError &error) {
        failure = error.description();
    }
    // A handshake that outlived its connection has nothing to say about the current one.
    if (connection != m_connectionSerial)
        co_return;
    if (hello) {
        setText(m_extensionVersion, hello->extensionVersion, &NativeMessagingBridge::extensionVersionChanged);
        setText(
            m_browserUserAgent, hello->browser.value_or(QString()), &NativeMessagingBridge::browserUserAgentChanged);
        setBrowserKind(hello->browserKind);
        setText(m_compatibilityIssue, {}, &NativeMessagingBridge::compatibilityIssueChanged);
        setExtensionConnected(true);
        qCInfo(lcBridge, "Connector extension %s connected", qPrintable(hello->extensionVersion));
    } else {
        setExtensionConnected(false);
        setText(m_browserUserAgent, {}, &NativeMessagingBridge::browserUserAgentChanged);
        setBrowserKind(std::nullopt);
        setText(m_compatibilityIssue, failure, &NativeMessagingBridge::compatibilityIssueChanged);
        qCWarning(lcBridge, "Connector handshake failed: %s", qPrintable(failure));
    }
}

void NativeMessagingBridge::setHostConnected(bool value)
{
    if (m_hostConnected == value)
        return;
    m_hostConnected = value;
    emit hostConnectedChanged(value);
}

void NativeMessagingBridge::setExtensionConnected(bool value)
{
    if (m_extensionConnected == value)
        return;
    m_extensionConnected = value;
    emit extensionConnectedChanged(value);
}

void NativeMessagingBridge::setText(QString &field, const QString &value, void (NativeMessagingBridge::*changed)())
{
    if (field == value && field.isNull() == value.isNull())
        return;
    field = value;
    emit(this->*changed)();
}

void NativeMessagingBridge::setBrowserKind(std::optional<BrowserKind> kind)
{
    if (m_browserKind == kind)
        return;
    m_browserKind = kind;
    emit browserKindChanged();
}

void NativeMessagingBridge::setListenerIssue(const QString &issue)
{
    setText(m_listenerIssue, issue, &NativeMessagingBridge::listenerIssueChanged);
}

} // namespace Quorvel

#include "NativeMessagingBridge.moc"
