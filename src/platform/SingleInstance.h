#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;

namespace Quorvel {

class InstanceLock;

// One running copy of a program per user session. The first start holds a lock file and listens
// on an owner-only local socket in $XDG_RUNTIME_DIR (the application folder where there is none);
// later starts find the lock taken and hand their arguments to the first over that socket.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        primary, // this process is the one that runs
        secondary, // another process runs; hand over and leave
        unavailable, // neither the lock nor the socket could be made
    };

    // name: a file name for the socket, e.g. "quorvel-widget".
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    Role claim();
    // From a secondary start: true when the running copy took the arguments.
    bool handOver(const QStringList &arguments, int timeoutMs = 2000);

    QString socketPath() const;

Q_SIGNALS:
    void argumentsReceived(const QStringList &arguments);

private:
    void acceptConnections();

    QString m_name;
    std::unique_ptr<InstanceLock> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace Quorvel
