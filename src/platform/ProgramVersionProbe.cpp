#include "ProgramVersionProbe.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>

#include <memory>
#include <vector>

namespace Quorvel {

namespace {

Q_LOGGING_CATEGORY(probeLog, "quorvel.discovery")

// A version line is short; anything beyond this is not read.
constexpr qint64 outputLimit = 4096;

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
        const auto cached = m_cache.constFind(path);
        if (cached != m_cache.constEnd() && cached->stamp == *stamp) {
            result.insert(path, cached->version);
            continue;
        }
        auto process = std::make_unique<QProcess>();
        process->setProgram(path);
        process->setArguments({ QStringLiteral("--version") });
        process->setStandardInputFile(QProcess::nullDevice());
        process->start(QIODevice::ReadOnly);
        result.insert(path, std::nullopt);
        pending.push_back({ path, *stamp, std::move(process) });
    }

    QElapsedTimer elapsed;
    elapsed.start();
    for (auto &entry : pending) {
        QProcess &process = *entry.process;
        std::optional<QString> version;
        const qint64 remaining = std::max<qint64>(0, m_timeout.count() - elapsed.elapsed());
        if (process.waitForFinished(static_cast<int>(remaining))) {
            if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
                version = versionFromOutput(process.readAllStandardOutput());
            else
                qCInfo(probeLog) << "Version query failed:" << entry.path << "exit code" << process.exitCode();
        } else if (process.error() == QProcess::FailedToStart) {
            qCInfo(probeLog) << "Version query could not start:" << entry.path;
        } else {
            qCInfo(probeLog) << "Version query gave no answer in time:" << entry.path;
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(200);
            }
        }
        result.insert(entry.path, version);
        m_cache.insert(entry.path, Entry { entry.stamp, version });
    }
    return result;
}

} // namespace Quorvel
