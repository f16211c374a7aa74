#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <optional>

namespace Quorvel::Bench {

// Points HOME, the XDG folders and the session bus away from the user's own, for as long as the
// object lives: a benchmark never touches the user's library, keys or preferences. Keys land in
// key files under the temporary folder, never in the desktop's keyring. A benchmark's child process
// lives in its parent's home.
class BenchHome {
public:
    BenchHome()
    {
        if (const QString parents = qEnvironmentVariable("QUORVEL_BENCH_HOME"); !parents.isEmpty()) {
            m_path = parents;
            return;
        }
        m_folder.emplace();
        if (!m_folder->isValid())
            return;
        m_path = m_folder->path();
        const QByteArray root = m_path.toLocal8Bit();
        qputenv("QUORVEL_BENCH_HOME", root);
        qputenv("HOME", root);
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        qputenv("XDG_RUNTIME_DIR", root + "/runtime");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
    }

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const { return m_path + u'/' + name; }

private:
    std::optional<QTemporaryDir> m_folder;
    QString m_path;
};

} // namespace Quorvel::Bench
