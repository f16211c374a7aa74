#include "ProcessLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <unistd.h>

#include <algorithm>

namespace Quorvel {

namespace {

Q_LOGGING_CATEGORY(launchLog, "quorvel.launcher")

// What is read of the error output when the program ends: enough for its last line.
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
        , m_errors(QDir::tempPath() + QStringLiteral("/quorvel-program-XXXXXX"))
    {
        m_process->setProgram(program);
        m_process->setArguments(arguments);
        m_process->setStandardInputFile(QProcess::nullDevice());
        m_process->setStandardOutputFile(QProcess::nullDevice());
        // The error output goes to a file, not a pipe: a browser outlives us, and its writes into a
        // pipe whose reader has quit would end it (it does not ignore SIGPIPE). The file is
        // unlinked once the program holds it, so it goes when the program ends.
        if (m_errors.open())
            m_process->setStandardErrorFile(m_errors.fileName());
        else
            m_process->setStandardErrorFile(QProcess::nullDevice());
        connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
            finish({ status == QProcess::NormalExit ? std::optional<int>(code) : std::nullopt, lastLine(errorTail()) });
        });
        connect(m_process, &QProcess::errorOccurred, this, [this, program](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            qCWarning(launchLog) << "Could not start" << program;
            finish({ std::nullopt, QString(), false });
        });
        m_process->start();
        if (m_errors.isOpen())
            ::unlink(QFile::encodeName(m_errors.fileName()).constData());
    }

    ~SystemFollowedProcess() override
    {
        if (m_process->state() == QProcess::NotRunning)
            return;
        // The program outlives its handle and must not be ended with it: its process object stays
        // until the program ends (destroying it would kill the program).
        QProcess *process = m_process;
        process->disconnect(this);
        process->setParent(nullptr);
        unfollowed().insert(process);
        const auto release = [process] {
            unfollowed().remove(process);
            process->deleteLater();
        };
        connect(process, &QProcess::finished, process, release);
        connect(process, &QProcess::errorOccurred, process, [release](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                release();
        });
    }

private:
    QByteArray errorTail()
    {
        if (!m_errors.isOpen())
            return {};
        const qint64 size = m_errors.size();
        m_errors.seek(std::max<qint64>(0, size - errorTailBytes));
        return m_errors.read(errorTailBytes);
    }

    QProcess *m_process;
    QTemporaryFile m_errors;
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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(startedByQuorvelVariable), QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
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

bool isStartedByQuorvel(qint64 processID)
{
    if (processID <= 0)
        return false;
    QFile file(QStringLiteral("/proc/%1/environ").arg(processID));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mark = QByteArray(startedByQuorvelVariable) + '=';
    // Entries end with a NUL each; the environment a program started with, however it changed since.
    const QList<QByteArray> entries = file.readAll().split('\0');
    return std::any_of(
        entries.cbegin(), entries.cend(), [&mark](const QByteArray &entry) { return entry.startsWith(mark); });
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
