#include "platform/SingleInstance.h"

#include "platform/InstanceLock.h"
#include "platform/XdgPaths.h"

#include <QDataStream>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

namespace Quorvel {

namespace {

QString baseDirectory()
{
    const QString runtime = XdgPaths::runtimeDirectory();
    return runtime.isEmpty() ? XdgPaths::applicationDataDirectory() : runtime;
}

} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::socketPath() const
{
    return baseDirectory() + QLatin1Char('/') + m_name;
}

SingleInstance::Role SingleInstance::claim()
{
    if (!XdgPaths::ensurePrivateDirectory(baseDirectory()))
        return Role::unavailable;
    // The lock, not the socket, decides who runs: two starts in the same instant cannot both see
    // a stale socket, remove it and listen, each taking the other's place.
    auto lock = std::make_unique<InstanceLock>(socketPath() + QStringLiteral(".lock"));
    switch (lock->state()) {
    case InstanceLock::State::heldElsewhere:
        return Role::secondary;
    case InstanceLock::State::unavailable:
        return Role::unavailable;
    case InstanceLock::State::held:
        break;
    }
    m_lock = std::move(lock);
    // Left behind by a copy that crashed: the lock says nobody listens on it any more.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath()))
        return Role::unavailable;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Role::primary;
}

bool SingleInstance::handOver(const QStringList &arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << arguments;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A whole message is there once the sender has disconnected; a partial one is dropped.
        connect(socket, &QLocalSocket::readChannelFinished, this, [this, socket] {
            QDataStream stream(socket->readAll());
            QStringList arguments;
            stream >> arguments;
            if (stream.status() == QDataStream::Ok)
                Q_EMIT argumentsReceived(arguments);
        });
    }
}

} // namespace Quorvel
