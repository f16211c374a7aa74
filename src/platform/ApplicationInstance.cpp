#include "ApplicationInstance.h"

#include "platform/InstanceLock.h"
#include "platform/XdgPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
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
#include <sys/stat.h>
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

// Asked of both ends: the instance accepts only this user's starts, and a start hands its request
// only to this user's instance, wherever the socket file came from.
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
    foreignListener, // another account's process listens there: nothing was sent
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

Delivery deliver(const QString &socketPath, const QByteArray &request, SteadyClock::time_point deadline)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address {};
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return Delivery::noListener;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Delivery::noAnswer;
    const auto close = qScopeGuard([fd] { ::close(fd); });
    if (const Delivery connected = connectTo(fd, address, deadline); connected != Delivery::accepted)
        return connected;
    if (!peerIsThisUser(fd))
        return Delivery::foreignListener;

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

QString whyNot(XdgPaths::OwnDirectory found)
{
    switch (found) {
    case XdgPaths::OwnDirectory::usable:
        break;
    case XdgPaths::OwnDirectory::cannotCreate:
        return QStringLiteral("её не удаётся создать");
    case XdgPaths::OwnDirectory::notADirectory:
        return QStringLiteral("под этим именем не папка");
    case XdgPaths::OwnDirectory::link:
        return QStringLiteral("это символическая ссылка");
    case XdgPaths::OwnDirectory::foreignOwner:
        return QStringLiteral("она принадлежит другому пользователю");
    case XdgPaths::OwnDirectory::openToOthers:
        return QStringLiteral("доступ к ней есть не только у владельца");
    }
    return QString();
}

// The session's runtime folder as the freedesktop rules have it: there, this user's, and nobody
// else may add to it (in a shared folder such as /tmp another account could have made our folder
// first). Empty when it is fit, else why not, for the log.
QString runtimeFolderProblem(const QString &runtime)
{
    if (runtime.isEmpty())
        return QStringLiteral("XDG_RUNTIME_DIR is not set");
    QDir().mkpath(runtime);
    struct stat info { };
    if (::stat(QFile::encodeName(runtime).constData(), &info) != 0)
        return QStringLiteral("XDG_RUNTIME_DIR %1 is missing and cannot be created").arg(runtime);
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("XDG_RUNTIME_DIR %1 is not a folder").arg(runtime);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("XDG_RUNTIME_DIR %1 belongs to another account").arg(runtime);
    if ((info.st_mode & 022) != 0)
        return QStringLiteral("XDG_RUNTIME_DIR %1 is writable by others").arg(runtime);
    return QString();
}

QString socketFileName(ApplicationInstance::Program program)
{
    return program == ApplicationInstance::Program::widget ? QStringLiteral("widget.sock")
                                                           : QStringLiteral("instance.sock");
}

// Whether every socket of ours in folder has a name the system can bind: sun_path holds it with
// its terminating zero.
bool holdsSocketAddresses(const QString &folder)
{
    const qsizetype longest
        = QFile::encodeName(folder + QLatin1Char('/') + socketFileName(ApplicationInstance::Program::application))
              .size();
    return longest < qsizetype(sizeof(sockaddr_un::sun_path));
}

// The same for every spelling of the data folder (it exists by now), and 16 characters whatever its
// length.
QString shortName(const QString &dataFolder)
{
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    return QString::fromLatin1(QCryptographicHash::hash(
        QFile::encodeName(canonical.isEmpty() ? dataFolder : canonical), QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(16));
}

QString programName(ApplicationInstance::Program program)
{
    return program == ApplicationInstance::Program::widget ? QStringLiteral("Виджет Quorvel")
                                                           : QStringLiteral("Quorvel");
}

} // namespace

ApplicationInstance::Location ApplicationInstance::locate()
{
    const QString runtime = XdgPaths::runtimeDirectory();
    QString fallback = runtimeFolderProblem(runtime);
    if (fallback.isEmpty() && !holdsSocketAddresses(runtime + QStringLiteral("/quorvel")))
        fallback = QStringLiteral("XDG_RUNTIME_DIR %1 is too long for a socket address").arg(runtime);
    QString folder = runtime + QStringLiteral("/quorvel");
    XdgPaths::OwnDirectory found = XdgPaths::OwnDirectory::cannotCreate;
    if (fallback.isEmpty()) {
        found = XdgPaths::ensureOwnDirectory(folder);
    } else if (const QString data = XdgPaths::applicationDataDirectory(); XdgPaths::ensurePrivateDirectory(data)) {
        folder = data + QStringLiteral("/run");
        if (!holdsSocketAddresses(folder)) {
            // A socket name cannot be that long: a short folder of this user's in /tmp, one for each
            // data folder, so that the starts that could write the same library still meet there.
            const QString parent = QStringLiteral("/tmp/quorvel-%1").arg(::geteuid());
            fallback += QStringLiteral("; the data folder %1 is too long for a socket address").arg(data);
            folder = parent;
            found = XdgPaths::ensureOwnDirectory(parent);
            if (found == XdgPaths::OwnDirectory::usable) {
                folder = parent + QLatin1Char('/') + shortName(data);
                found = XdgPaths::ensureOwnDirectory(folder);
            }
        } else {
            found = XdgPaths::ensureOwnDirectory(folder);
        }
    } else {
        folder = data + QStringLiteral("/run");
    }
    if (found == XdgPaths::OwnDirectory::usable)
        return { folder, QString(), fallback };
    QString error = QStringLiteral("папка «%1» не подходит для сокета Quorvel: %2.")
                        .arg(QDir::toNativeSeparators(folder), whyNot(found));
    if (fallback.isEmpty())
        error[0] = error[0].toUpper();
    else if (runtime.isEmpty())
        error.prepend(QStringLiteral("Переменная XDG_RUNTIME_DIR не задана, а "));
    else
        error.prepend(
            QStringLiteral("Папка XDG_RUNTIME_DIR «%1» недоступна, а ").arg(QDir::toNativeSeparators(runtime)));
    return { QString(), error, fallback };
}

QString ApplicationInstance::socketDirectory()
{
    return locate().directory;
}

QString ApplicationInstance::socketPath(Program program)
{
    const QString folder = socketDirectory();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + socketFileName(program);
}

QString ApplicationInstance::lockPath(Program program)
{
    const QString socket = socketPath(program);
    return socket.isEmpty() ? QString() : socket + QStringLiteral(".lock");
}

bool ApplicationInstance::send(const QJsonObject &message, int timeoutMs, Program program)
{
    return deliver(socketPath(program), line(message), SteadyClock::now() + std::chrono::milliseconds(timeoutMs))
        == Delivery::accepted;
}

ApplicationInstance::ApplicationInstance(Program program, QObject *parent)
    : QObject(parent)
    , m_program(program)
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
    const Location location = locate();
    if (location.directory.isEmpty()) {
        m_error = location.error;
        return Claim::unavailable;
    }
    if (!location.fallback.isEmpty())
        qCWarning(lcInstance, "%s; the instance socket is in %s", qPrintable(location.fallback),
            qPrintable(location.directory));
    const QString socket = location.directory + QLatin1Char('/') + socketFileName(m_program);
    const QString program = programName(m_program);
    const SteadyClock::time_point deadline = SteadyClock::now() + patience;
    for (;;) {
        // Looked at before asking, so that "free" means free for the whole attempt: a start that
        // finds the lock free holds it from here on.
        auto lock = std::make_unique<InstanceLock>(socket + QStringLiteral(".lock"));
        if (lock->state() == InstanceLock::State::unavailable) {
            m_error = QStringLiteral("Не удалось открыть файл блокировки %1 в «%2»: %3.")
                          .arg(program, QDir::toNativeSeparators(location.directory), lock->errorString());
            return Claim::unavailable;
        }
        const bool heldElsewhere = lock->state() == InstanceLock::State::heldElsewhere;
        switch (deliver(socket, request, deadline)) {
        case Delivery::accepted:
            return Claim::handedOver;
        case Delivery::refused:
            m_error = QStringLiteral("Запущенный %1 отклонил запрос.").arg(program);
            return Claim::refused;
        case Delivery::foreignListener:
            m_error = QStringLiteral("Сокет «%1» слушает процесс другого пользователя: запрос ему не отправлен.")
                          .arg(QDir::toNativeSeparators(socket));
            return Claim::refused;
        case Delivery::noListener:
            if (!heldElsewhere) {
                // Proven gone: no live process holds the lock and nothing accepts on the socket.
                m_lock = std::move(lock);
                m_socketPath = socket;
                return Claim::primary;
            }
            // A live instance that does not listen yet: it is still starting.
            break;
        case Delivery::dropped:
        case Delivery::noAnswer:
            break;
        }
        if (SteadyClock::now() >= deadline) {
            m_error = QStringLiteral("%1 уже запущен, но не ответил за %2 с. Второе окно не открыто.")
                          .arg(program)
                          .arg(std::chrono::duration_cast<std::chrono::seconds>(patience).count());
            return Claim::unanswered;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool ApplicationInstance::listen()
{
    if (!m_lock) {
        m_error = QStringLiteral("%1 не стал основным экземпляром и не может принимать запросы.")
                      .arg(programName(m_program));
        qCWarning(lcInstance) << "Refusing to listen without holding the instance lock";
        return false;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is held, so whatever socket file is there was left by a dead instance.
    QLocalServer::removeServer(m_socketPath);
    const bool listening = m_server->listen(m_socketPath);
    if (!listening) {
        m_error = QStringLiteral("%1 не может принимать запросы других запусков: %2")
                      .arg(programName(m_program), m_server->errorString());
        qCWarning(lcInstance) << "Cannot listen for other starts:" << m_server->errorString();
    }
    connect(m_server, &QLocalServer::newConnection, this, &ApplicationInstance::accept);
    return listening;
}

bool ApplicationInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void ApplicationInstance::stopListening()
{
    if (m_server) {
        // Removes the socket file too; a later instance's socket under the same name is never touched
        // after this, as only this process holds the lock until it goes.
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

void ApplicationInstance::release()
{
    stopListening();
    m_lock.reset();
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
