#include "ApplicationInstance.h"

#include "platform/InstanceLock.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QScopeGuard>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "quorvel.instance")

namespace Quorvel {

namespace {

using SteadyClock = std::chrono::steady_clock;

QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Waits for fd to become ready for events, within the time left until deadline.
bool waitFor(int fd, short events, SteadyClock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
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

// What became of one attempt to hand a request over.
enum class Delivery {
    accepted, // the instance took it
    refused, // the instance answered no
    noListener, // nothing accepts on the socket: no file, or one that refuses connections
    dropped, // it hung up without an answer (shutting down, or gone just now)
    noAnswer, // no answer before the deadline, or no descriptor left here to ask with
};

// Connects without blocking: a listener whose queue is full (its event loop stalled) makes
// connect() fail with EAGAIN rather than wait, so the deadline holds.
Delivery connectTo(int fd, const sockaddr_un &address, SteadyClock::time_point deadline)
{
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return Delivery::accepted;
        switch (errno) {
        case EINTR:
            continue;
        case EAGAIN:
            if (SteadyClock::now() >= deadline)
                return Delivery::noAnswer;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        case EINPROGRESS: {
            if (!waitFor(fd, POLLOUT, deadline))
                return Delivery::noAnswer;
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            return error == 0 ? Delivery::accepted : Delivery::noListener;
        }
        default:
            // ENOENT, ECONNREFUSED and the like: nobody listens there.
            return Delivery::noListener;
        }
    }
}

Delivery deliver(const QByteArray &request, SteadyClock::time_point deadline)
{
    const QByteArray path = QFile::encodeName(ApplicationInstance::socketPath());
    sockaddr_un address {};
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return Delivery::noListener;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Delivery::noAnswer;
    const auto close = qScopeGuard([fd] { ::close(fd); });
    if (const Delivery connected = connectTo(fd, address, deadline); connected != Delivery::accepted)
        return connected;

    qsizetype written = 0;
    while (written < request.size()) {
        if (!waitFor(fd, POLLOUT, deadline))
            return Delivery::noAnswer;
        const ssize_t n = ::send(fd, request.constData() + written, size_t(request.size() - written), MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return Delivery::dropped;
        written += n;
    }

    QByteArray answer;
    while (!answer.contains('\n')) {
        if (answer.size() > ApplicationInstance::maxLineBytes)
            return Delivery::refused;
        if (!waitFor(fd, POLLIN, deadline))
            return Delivery::noAnswer;
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return Delivery::dropped;
        answer.append(buffer, n);
    }
    const QJsonObject reply = QJsonDocument::fromJson(answer.left(answer.indexOf('\n'))).object();
    return reply.value(QStringLiteral("ok")).toBool() ? Delivery::accepted : Delivery::refused;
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

QString ApplicationInstance::lockPath()
{
    return socketPath() + QStringLiteral(".lock");
}

bool ApplicationInstance::send(const QJsonObject &message, int timeoutMs)
{
    return deliver(line(message), SteadyClock::now() + std::chrono::milliseconds(timeoutMs)) == Delivery::accepted;
}

ApplicationInstance::ApplicationInstance(QObject *parent)
    : QObject(parent)
{
}

ApplicationInstance::~ApplicationInstance() = default;

ApplicationInstance::Claim ApplicationInstance::claim(const QJsonObject &message, std::chrono::milliseconds patience)
{
    const QByteArray request = line(message);
    if (request.size() > maxLineBytes) {
        m_error = QStringLiteral("Запрос длиннее %1 КБ: Quorvel такие не принимает, приложение не запущено.")
                      .arg(maxLineBytes / 1024);
        return Claim::refused;
    }
    const SteadyClock::time_point deadline = SteadyClock::now() + patience;
    for (;;) {
        // Looked at before asking, so that "free" means free for the whole attempt: a start that
        // finds the lock free holds it from here on.
        auto lock = std::make_unique<InstanceLock>(lockPath());
        const bool heldElsewhere = lock->state() == InstanceLock::State::heldElsewhere;
        switch (deliver(request, deadline)) {
        case Delivery::accepted:
            return Claim::handedOver;
        case Delivery::refused:
            m_error = QStringLiteral("Запущенный Quorvel отклонил запрос.");
            return Claim::refused;
        case Delivery::noListener:
            if (!heldElsewhere) {
                // Proven gone: no live process holds the lock and nothing accepts on the socket.
                if (lock->state() == InstanceLock::State::unavailable)
                    qCWarning(lcInstance) << "No instance lock, going by the socket alone:" << lock->errorString();
                else
                    m_lock = std::move(lock);
                m_provenAlone = true;
                return Claim::primary;
            }
            // A live instance that does not listen yet: it is still starting.
            break;
        case Delivery::dropped:
        case Delivery::noAnswer:
            break;
        }
        if (SteadyClock::now() >= deadline) {
            m_error = QStringLiteral("Quorvel уже запущен, но не ответил за %1 с. Второе окно не открыто.")
                          .arg(std::chrono::duration_cast<std::chrono::seconds>(patience).count());
            return Claim::unanswered;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool ApplicationInstance::listen()
{
    const QString path = socketPath();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Only a socket proven dead by claim() is removed; a live instance's would be taken over.
    if (m_provenAlone)
        QLocalServer::removeServer(path);
    const bool listening = m_server->listen(path);
    if (!listening) {
        m_error = m_server->errorString();
        qCWarning(lcInstance) << "Cannot listen for other starts:" << m_error;
    }
    connect(m_server, &QLocalServer::newConnection, this, &ApplicationInstance::accept);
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
