#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace Quorvel {

class InstanceLock;

// One running application per user. The running instance holds an flock'd lock file beside an
// owner-only local socket for its whole life; later starts (the desktop entry, a deep link, the
// intents) hand their request to it as one JSON line and leave. Only an instance proven gone (the
// lock is free and nothing accepts on the socket) is ever replaced: one that is slow to answer is
// waited for, so two instances never write the same library. The client side uses plain POSIX
// calls so that it works before any Qt application object exists and without a display.
class ApplicationInstance : public QObject {
    Q_OBJECT

public:
    // A request line longer than this is refused: by the instance, and before sending by a start.
    static constexpr qsizetype maxLineBytes = 16 * 1024;
    // How long a start waits for a running instance that does not answer yet (it may be saving a
    // large library) before it gives up, without ever starting a second one.
    static constexpr std::chrono::milliseconds defaultPatience = std::chrono::seconds(60);

    // $XDG_RUNTIME_DIR/quorvel, else <data folder>/run; made owner-only on first use.
    static QString socketDirectory();
    static QString socketPath();
    static QString lockPath();

    // Sends one request to the running instance and waits for its answer. False when none takes
    // it (no socket, a dead one, a refused request or no answer within the time).
    static bool send(const QJsonObject &message, int timeoutMs = 3000);

    explicit ApplicationInstance(QObject *parent = nullptr);
    ~ApplicationInstance() override;

    enum class Claim {
        primary, // nobody runs: this process holds the lock and is to listen()
        handedOver, // the running instance took the request
        refused, // the request is too long, or the running instance refused it
        unanswered, // an instance runs but did not answer within the patience
    };
    // Decides who runs. errorString() says why for refused and unanswered, in the user's words.
    Claim claim(const QJsonObject &message, std::chrono::milliseconds patience = defaultPatience);

    // Listens on the socket; needs a Qt application object. A socket file left by a dead instance
    // is replaced only after claim() proved it dead.
    bool listen();
    bool isListening() const;
    QString errorString() const { return m_error; }

Q_SIGNALS:
    // One well-formed request from a process of this user.
    void messageReceived(const QJsonObject &message);

private:
    void accept();
    void readFrom(QLocalSocket *socket);

    std::unique_ptr<InstanceLock> m_lock;
    bool m_provenAlone = false;
    QLocalServer *m_server = nullptr;
    QString m_error;
};

} // namespace Quorvel
