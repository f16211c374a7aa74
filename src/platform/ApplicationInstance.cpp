#include "ApplicationInstance.h"

#include "platform/XdgPaths.h"

#include <QDir>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "quorvel.instance")

namespace Quorvel {

namespace {

QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Waits for fd to become ready for events, within the time left until deadline.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry { fd, events, 0 };
        const int ready = ::poll(&entry, 1, int(left.count()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool peerIsThisUser(qintptr descriptor)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

} // namespace

QString ApplicationInstance::socketDirectory()
{
    const QString runtime = XdgPaths::runtimeDirectory();
    const QString folder = runtime.isEmpty() ? XdgPaths::applicationDataDirectory() + QStringLiteral("/run")
                                             : runtime + QStringLiteral("/quorvel");
    XdgPaths::ensurePrivateDirectory(folder);
    return folder;
}

QString ApplicationInstance::socketPath()
{
    return socketDirectory() + QStringLiteral("/instance.sock");
}

bool ApplicationInstance::send(const QJsonObject &message, int timeoutMs)
{
    const QByteArray path = QFile::encodeName(socketPath());
    sockaddr_un address {};
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto close = qScopeGuard([fd] { ::close(fd); });
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return false;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const QByteArray request = line(message);
    qsizetype written = 0;
    while (written < request.size()) {
        if (!waitFor(fd, POLLOUT, deadline))
            return false;
        const ssize_t n = ::send(fd, request.constData() + written, size_t(request.size() - written), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }

    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < maxLineBytes) {
        if (!waitFor(fd, POLLIN, deadline))
            return false;
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        answer.append(buffer, n);
    }
    const QJsonObject reply = QJsonDocument::fromJson(answer.left(answer.indexOf('\n'))).object();
    return reply.value(QStringLiteral("ok")).toBool();
}

ApplicationInstance::ApplicationInstance(QObject *parent)
    : QObject(parent)
{
}

ApplicationInstance::~ApplicationInstance() = default;

ApplicationInstance::Claim ApplicationInstance::claim(const QJsonObject &message)
{
    m_lock = std::make_unique<QLockFile>(socketDirectory() + QStringLiteral("/instance.lock"));
    // The lock is held only while a start decides; a holder killed meanwhile leaves a stale file
    // that QLockFile recognises by its process id.
    m_lock->setStaleLockTime(std::chrono::seconds(30));
    if (!m_lock->tryLock(std::chrono::seconds(10))) {
        m_error = QStringLiteral("the instance lock is held by another start");
        m_lock.reset();
        // A start that holds the lock this long is itself hung; a running instance may still
        // answer.
        return send(message) ? Claim::handedOver : Claim::failed;
    }
    if (send(message)) {
        m_lock.reset();
        return Claim::handedOver;
    }
    return Claim::primary;
}

bool ApplicationInstance::listen()
{
    const QString path = socketPath();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nothing answered under the lock, so a socket file left here belongs to a dead instance.
    QLocalServer::removeServer(path);
    const bool listening = m_server->listen(path);
    if (!listening) {
        m_error = m_server->errorString();
        qCWarning(lcInstance) << "Cannot listen for other starts:" << m_error;
    }
    connect(m_server, &QLocalServer::newConnection, this, &ApplicationInstance::accept);
    m_lock.reset();
    return listening;
}

bool ApplicationInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void ApplicationInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            qCWarning(lcInstance) << "Refused a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        readFrom(socket);
    }
}

void ApplicationInstance::readFrom(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxLineBytes) {
            qCWarning(lcInstance) << "Dropped an over-long request";
            socket->abort();
        }
        return;
    }
    const QByteArray request = socket->readLine(maxLineBytes + 1);
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(request.trimmed(), &error);
    const bool wellFormed
        = error.error == QJsonParseError::NoError && document.isObject() && request.size() <= maxLineBytes;
    socket->write(line(QJsonObject { { QStringLiteral("ok"), wellFormed } }));
    socket->disconnectFromServer();
    if (wellFormed)
        emit messageReceived(document.object());
    else
        qCWarning(lcInstance) << "Dropped a malformed request";
}

} // namespace Quorvel
