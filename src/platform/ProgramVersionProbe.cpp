#include "ProgramVersionProbe.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace Quorvel {

namespace {

Q_LOGGING_CATEGORY(probeLog, "quorvel.discovery")

// A version line is short; a program that says more than this is not answering the question.
constexpr qint64 outputLimit = 4096;

enum class Ending { finished, failedToStart, tooLong, timedOut };

// Reads a program's output as it comes, until the program ends, says too much or the deadline
// passes. Waiting for the end instead would hold everything a talkative program writes; this way a
// program not yet being read only fills its pipe and waits.
Ending readOutput(QProcess &process, const QDeadlineTimer &deadline, QByteArray &output)
{
    for (;;) {
        output += process.readAllStandardOutput();
        if (output.size() > outputLimit)
            return Ending::tooLong;
        if (process.state() == QProcess::NotRunning)
            return process.error() == QProcess::FailedToStart ? Ending::failedToStart : Ending::finished;
        // Past the deadline only what is already there is taken, so that a program which ended
        // while another one was waited for still gives its answer.
        const bool expired = deadline.hasExpired();
        const bool readMore = process.waitForReadyRead(expired ? 0 : static_cast<int>(deadline.remainingTime()));
        if (expired && !readMore && process.state() != QProcess::NotRunning)
            return Ending::timedOut;
    }
}

} // namespace

ProgramVersionProbe::ProgramVersionProbe(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
}

ProgramVersionProbe &ProgramVersionProbe::shared()
{
    static ProgramVersionProbe probe;
    return probe;
}

std::optional<ProgramVersionProbe::FileStamp> ProgramVersionProbe::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !info.isExecutable())
        return std::nullopt;
    return FileStamp { info.canonicalFilePath(), info.size(), info.lastModified() };
}

std::optional<QString> ProgramVersionProbe::versionFromOutput(const QByteArray &output)
{
    static const QRegularExpression pattern(QStringLiteral("(?<![\\w.])(\\d+(?:\\.\\d+)+[A-Za-z0-9]*)"));
    const QString text = QString::fromUtf8(output.left(outputLimit));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

QHash<QString, std::optional<QString>> ProgramVersionProbe::versions(const QStringList &programPaths)
{
    QHash<QString, std::optional<QString>> result;
    struct Pending {
        QString path;
        FileStamp stamp;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Pending> pending;

    for (const QString &path : programPaths) {
        if (result.contains(path))
            continue;
        const auto stamp = stampOf(path);
        if (!stamp) {
            result.insert(path, std::nullopt);
            continue;
        }
        {
            const QMutexLocker lock(&m_cacheLock);
            const auto cached = m_cache.constFind(path);
            if (cached != m_cache.constEnd() && cached->stamp == *stamp) {
                result.insert(path, cached->version);
                continue;
            }
        }
        auto process = std::make_unique<QProcess>();
        process->setProgram(path);
        process->setArguments({ QStringLiteral("--version") });
        process->setStandardInputFile(QProcess::nullDevice());
        // Only standard output is read; nothing else may pile up unread.
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(QIODevice::ReadOnly);
        result.insert(path, std::nullopt);
        pending.push_back({ path, *stamp, std::move(process) });
    }

    const QDeadlineTimer deadline(m_timeout);
    for (auto &entry : pending) {
        QProcess &process = *entry.process;
        std::optional<QString> version;
        QByteArray output;
        switch (readOutput(process, deadline, output)) {
        case Ending::finished:
            if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
                version = versionFromOutput(output);
            else
                qCInfo(probeLog) << "Version query failed:" << entry.path << "exit code" << process.exitCode();
            break;
        case Ending::failedToStart:
            qCInfo(probeLog) << "Version query could not start:" << entry.path;
            break;
        case Ending::tooLong:
            qCInfo(probeLog) << "Version query answered more than a version:" << entry.path;
            break;
        case Ending::timedOut:
            qCInfo(probeLog) << "Version query gave no answer in time:" << entry.path;
            break;
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(200);
        }
        result.insert(entry.path, version);
        const QMutexLocker lock(&m_cacheLock);
        m_cache.insert(entry.path, Entry { entry.stamp, version });
    }
    return result;
}

} // namespace Quorvel
