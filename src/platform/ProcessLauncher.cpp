#include "ProcessLauncher.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace Quorvel {

namespace {

Q_LOGGING_CATEGORY(launchLog, "quorvel.launcher")

// What is kept of the error output while the program runs: enough for its last line.
constexpr qsizetype errorTailBytes = 4096;

// The last line of text that is not blank, trimmed and cut to the limit.
QString lastLine(const QByteArray &tail)
{
    const QList<QByteArray> lines = tail.split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString text = QString::fromUtf8(*line).trimmed();
        if (text.isEmpty())
            continue;
        if (text.size() <= FollowedProcess::errorLineLimit)
            return text;
        return text.left(FollowedProcess::errorLineLimit - 1) + QChar(0x2026);
    }
    return {};
}

// The processes of programs that outlived their handles, until each ends. Never destroyed: a
// program still running when we exit is left running.
QSet<QProcess *> &unfollowed()
{
    static auto *processes = new QSet<QProcess *>;
    return *processes;
}

class AlreadyEnded final : public FollowedProcess {
public:
    explicit AlreadyEnded(End end) { finish(std::move(end)); }
};

class SystemFollowedProcess final : public FollowedProcess {
public:
    SystemFollowedProcess(const QString &program, const QStringList &arguments)
        : m_process(new QProcess(this))
    {
        m_process->setProgram(program);
        m_process->setArguments(arguments);
        m_process->setStandardInputFile(QProcess::nullDevice());
        m_process->setStandardOutputFile(QProcess::nullDevice());
        connect(m_process, &QProcess::readyReadStandardError, this, [this] { readErrors(); });
        connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
            readErrors();
            finish({ status == QProcess::NormalExit ? std::optional<int>(code) : std::nullopt, lastLine(m_tail) });
        });
        connect(m_process, &QProcess::errorOccurred, this, [this, program](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            qCWarning(launchLog) << "Could not start" << program;
            finish({ std::nullopt, QString(), false });
        });
        m_process->start();
    }

    ~SystemFollowedProcess() override
    {
        if (m_process->state() == QProcess::NotRunning)
            return;
        // The program outlives its handle and must not be ended with it: its process object stays
        // until the program ends (destroying it would kill the program), and reads away what the
        // program writes so that it never waits on a full pipe.
        QProcess *process = m_process;
        process->disconnect(this);
        process->setParent(nullptr);
        process->readAllStandardError();
        unfollowed().insert(process);
        const auto release = [process] {
            unfollowed().remove(process);
            process->deleteLater();
        };
        connect(process, &QProcess::readyReadStandardError, process, [process] { process->readAllStandardError(); });
        connect(process, &QProcess::finished, process, release);
        connect(process, &QProcess::errorOccurred, process, [release](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                release();
        });
    }

private:
    void readErrors()
    {
        m_tail += m_process->readAllStandardError();
        if (m_tail.size() > errorTailBytes)
            m_tail = m_tail.right(errorTailBytes);
    }

    QProcess *m_process;
    QByteArray m_tail;
};

} // namespace

FollowedProcess::FollowedProcess(QObject *parent)
    : QObject(parent)
{
}

void FollowedProcess::finish(End end)
{
    if (m_end)
        return;
    m_end = std::move(end);
    emit ended();
}

std::unique_ptr<FollowedProcess> FollowedProcess::alreadyEnded(End end)
{
    return std::make_unique<AlreadyEnded>(std::move(end));
}

std::unique_ptr<FollowedProcess> ProcessLauncher::startFollowed(const QString &program, const QStringList &arguments)
{
    const bool started = startDetached(program, arguments);
    return FollowedProcess::alreadyEnded({ started ? std::optional<int>(0) : std::nullopt, QString(), started });
}

ProcessLauncher &ProcessLauncher::system()
{
    static SystemProcessLauncher launcher;
    return launcher;
}

bool SystemProcessLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const bool started = process.startDetached();
    if (!started)
        qCWarning(launchLog) << "Could not start" << program;
    return started;
}

std::unique_ptr<FollowedProcess> SystemProcessLauncher::startFollowed(
    const QString &program, const QStringList &arguments)
{
    return std::make_unique<SystemFollowedProcess>(program, arguments);
}

QString findExecutableOnPath(const QStringList &names)
{
    for (const QString &name : names) {
        // A bare name only: a slash would let a table entry escape the PATH lookup.
        if (name.isEmpty() || name.contains(u'/'))
            continue;
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

} // namespace Quorvel
