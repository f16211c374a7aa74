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

// One running copy per user of each of our programs that keeps a window: the application, and the
// desktop widget. The running copy holds an flock'd lock file beside an owner-only local socket for
// its whole life; later starts (the desktop entry, a deep link, the intents) hand their request to it
// as one JSON line and leave. Only a copy proven gone (the lock is free and nothing accepts on the
// socket) is ever replaced: one that is slow to answer is waited for, so two copies never write the
// same files. Nothing runs as the instance without holding the lock. The client side uses plain
// POSIX calls so that it works before any Qt application object exists and without a display.
class ApplicationInstance : public QObject {
    Q_OBJECT

public:
    // A request line longer than this is refused: by the instance, and before sending by a start.
    static constexpr qsizetype maxLineBytes = 16 * 1024;
    // How long a start waits for a running instance that does not answer yet (it may be saving a
    // large library) before it gives up, without ever starting a second one.
    static constexpr std::chrono::milliseconds defaultPatience = std::chrono::seconds(60);

    // Each program has a socket and a lock of its own in the one folder, so they never meet.
    enum class Program { application, widget };

    // The sockets' folder: $XDG_RUNTIME_DIR/quorvel, or <data folder>/run where the runtime folder
    // is unset or not this user's alone (a shell left from an ended session, su, sudo -u). The data
    // folder is the one the lock protects, and the application, the intents and the widget all
    // derive it from XDG_DATA_HOME alike, so every start that could write the same library meets
    // the same lock there. Where that folder's name is too long for a socket address (a deep home),
    // /tmp/quorvel-<uid>/<hash of the data folder> stands in, held to the same rules, so that one
    // instance is always reachable. Empty directory, with error in the user's words, when no folder is fit:
    // one that is a link, another account's or open to others is refused, never used or repaired.
    struct Location {
        QString directory;
        QString error;
        QString fallback; // why the runtime folder was passed over, for the log
    };
    static Location locate();
    static QString socketDirectory(); // locate()'s directory
    static QString socketPath(Program program = Program::application);
    static QString lockPath(Program program = Program::application);

    // Sends one request to the running instance and waits for its answer. False when none takes
    // it (no usable folder, no socket, a dead one, a listener of another account, a refused
    // request or no answer within the time).
    static bool send(const QJsonObject &message, int timeoutMs = 3000, Program program = Program::application);

    explicit ApplicationInstance(Program program = Program::application, QObject *parent = nullptr);
    ~ApplicationInstance() override;

    enum class Claim {
        primary, // nobody runs: this process holds the lock and is to listen()
        handedOver, // the running instance took the request
        refused, // the request is too long, the running instance refused it, or its socket is another account's
        unanswered, // an instance runs but did not answer within the patience
        unavailable, // no fit folder or no lock: nobody can tell whether another instance runs
    };
    // Decides who runs. errorString() says why for every outcome but primary and handedOver, in the
    // user's words.
    Claim claim(const QJsonObject &message, std::chrono::milliseconds patience = defaultPatience);

    // Listens on the socket; needs a Qt application object and a claim() that made this process
    // primary. A socket file left by a dead instance is replaced only after claim() proved it dead.
    bool listen();
    bool isListening() const;
    // Takes no more requests: the socket closes, the lock stays. A start from now on waits for the
    // lock, as for an instance still starting, instead of handing its request to a process that is
    // leaving; once the lock goes it becomes the instance itself and reads what this one wrote last.
    void stopListening();
    // Stops being the instance: the socket closes first, then the lock goes. Also done on
    // destruction, and by the kernel however the process ends.
    void release();
    QString errorString() const { return m_error; }

Q_SIGNALS:
    // One well-formed request from a process of this user.
    void messageReceived(const QJsonObject &message);

private:
    void accept();
    void readFrom(QLocalSocket *socket);

    Program m_program;
    QString m_socketPath;
    std::unique_ptr<InstanceLock> m_lock;
    QLocalServer *m_server = nullptr;
    QString m_error;
};

} // namespace Quorvel
