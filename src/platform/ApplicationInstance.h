#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace Quorvel {

// One running application per user. The first start listens on a local socket in an owner-only
// folder; later starts (the desktop entry, a deep link, the intents) hand their request to it as
// one JSON line and leave. The client side uses plain POSIX calls so that it works before any Qt
// application object exists and without a display.
class ApplicationInstance : public QObject {
    Q_OBJECT

public:
    // A request line longer than this is dropped with its connection.
    static constexpr qsizetype maxLineBytes = 16 * 1024;

    // $XDG_RUNTIME_DIR/quorvel, else <data folder>/run; made owner-only on first use.
    static QString socketDirectory();
    static QString socketPath();

    // Sends one request to the running instance and waits for its answer. False when none
    // answers (no socket, a dead one, a refused request or a timeout).
    static bool send(const QJsonObject &message, int timeoutMs = 3000);

    explicit ApplicationInstance(QObject *parent = nullptr);
    ~ApplicationInstance() override;

    // Under the instance lock: hands message to a running instance when one answers (the result
    // is then HandedOver); otherwise takes the lock and keeps it until listen() or the object
    // goes, so that two simultaneous starts leave exactly one instance.
    enum class Claim { primary, handedOver, failed };
    Claim claim(const QJsonObject &message);

    // Listens on the socket (a dead instance's socket file is replaced). Needs a Qt application
    // object. Releases the lock taken by claim().
    bool listen();
    bool isListening() const;
    QString errorString() const { return m_error; }

Q_SIGNALS:
    // One well-formed request from a process of this user.
    void messageReceived(const QJsonObject &message);

private:
    void accept();
    void readFrom(QLocalSocket *socket);

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QString m_error;
};

} // namespace Quorvel
