#pragma once

#include <QByteArray>
#include <QTemporaryDir>

namespace Quorvel::Bench {

// Points HOME, the XDG folders and the session bus away from the user's own, for as long as the
// object lives: a benchmark never touches the user's library, keys or preferences. Keys land in
// key files under the temporary folder, never in the desktop's keyring.
class BenchHome {
public:
    BenchHome()
    {
        const QByteArray root = m_folder.path().toLocal8Bit();
        qputenv("HOME", root);
        qputenv("XDG_DATA_HOME", root + "/data");
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qputenv("XDG_CACHE_HOME", root + "/cache");
        qputenv("XDG_RUNTIME_DIR", root + "/runtime");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
    }

    bool isValid() const { return m_folder.isValid(); }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
};

} // namespace Quorvel::Bench
