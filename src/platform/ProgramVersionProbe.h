#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace Quorvel {

// Versions of installed programs as "<program> --version" reports them, e.g. "120.0.6099.109" from
// "Google Chrome 120.0.6099.109". Asking runs the programs, so answers are remembered per program
// path, and forgotten when the file behind the path changes (its target, size or modification time).
// Every program not yet known is started at once and all of them share one deadline: a refresh
// blocks its caller at most that long, however many programs hang, and a program that timed out or
// failed is remembered as having no version, so it costs that wait only once per installed file.
// Output is read as it comes and a program that says more than a version line is stopped, so no
// program can fill memory while it is waited for. Refreshes on several threads may share one probe.
class ProgramVersionProbe {
public:
    static constexpr std::chrono::milliseconds defaultTimeout { 1500 };

    explicit ProgramVersionProbe(std::chrono::milliseconds timeout = defaultTimeout);

    // One entry per given path. A path that is not an executable file gives no version.
    QHash<QString, std::optional<QString>> versions(const QStringList &programPaths);

    // The version number in a program's "--version" output: the first run of dot-separated digits
    // (with any letters glued to its end, as in "115.6.0esr"); nothing when there is none.
    static std::optional<QString> versionFromOutput(const QByteArray &output);

    // The probe the application shares, so that answers outlive each refresh.
    static ProgramVersionProbe &shared();

private:
    struct FileStamp {
        QString target;
        qint64 size = -1;
        QDateTime modified;

        bool operator==(const FileStamp &) const = default;
    };
    struct Entry {
        FileStamp stamp;
        std::optional<QString> version;
    };

    static std::optional<FileStamp> stampOf(const QString &path);

    std::chrono::milliseconds m_timeout;
    QMutex m_cacheLock;
    QHash<QString, Entry> m_cache;
};

} // namespace Quorvel
