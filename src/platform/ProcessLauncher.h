#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Quorvel {

// A program started and followed until it ends. Letting go of the handle does not end the
// program: it lives on, unfollowed.
class FollowedProcess : public QObject {
    Q_OBJECT

public:
    struct End {
        // None when it was killed by a signal or crashed, or never ran.
        std::optional<int> exitStatus;
        // The last line that was not blank on its error output, as it ended; bounded.
        QString lastErrorLine;
        // False when the program could not be started at all.
        bool started = true;

        bool operator==(const End &) const = default;
    };

    // Longer error lines are cut to this many characters.
    static constexpr qsizetype errorLineLimit = 300;

    // Set once, when it ended; ended() is emitted then.
    const std::optional<End> &end() const { return m_end; }

    // A handle for a program whose outcome is known already (a launcher that cannot follow).
    static std::unique_ptr<FollowedProcess> alreadyEnded(End end);

Q_SIGNALS:
    void ended();

protected:
    explicit FollowedProcess(QObject *parent = nullptr);
    // The first call counts; later ones are ignored.
    void finish(End end);

private:
    std::optional<End> m_end;
};

// Starts programs that live on after us (browsers, the desktop's URL opener).
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // True when the program was started; its own later outcome is not followed.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;

    // Starts the program and follows it: how it ends and what it last wrote to its error output.
    // A launcher that cannot follow its programs starts it detached and reports it handed over
    // (ended with status 0) at once, or not started.
    virtual std::unique_ptr<FollowedProcess> startFollowed(const QString &program, const QStringList &arguments);

    // The launcher of this system.
    static ProcessLauncher &system();
};

class SystemProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
    std::unique_ptr<FollowedProcess> startFollowed(const QString &program, const QStringList &arguments) override;
};

// What the programs started detached (the desktop's opener handed an address or a folder) carry in
// their environment, and with it whatever they start in turn: a browser that such a start brought
// up is known as started by Quorvel from its process, and is not taken for the user's choice.
inline constexpr char startedByQuorvelVariable[] = "QUORVEL_STARTED_BY";

// Whether the process runs with that mark; false when its environment cannot be read (it is gone,
// or belongs to another user).
bool isStartedByQuorvel(qint64 processID);

// The first of the names that is an executable on PATH, as an absolute path; empty when none is.
QString findExecutableOnPath(const QStringList &names);

} // namespace Quorvel
