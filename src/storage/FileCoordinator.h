#pragma once

#include <QString>

namespace Quorvel {

// Serialises our reads and writes of a shared file with every other process that follows the same
// rule (a second instance, a sync client that honours it): an exclusive flock on a lock file beside
// the file. Held for the lifetime of the object.
class FileCoordinator {
public:
    // Waits up to timeoutMilliseconds for the lock. Throws FileError when the lock file cannot be
    // opened or the lock is not granted in time.
    explicit FileCoordinator(const QString &lockFilePath, int timeoutMilliseconds = 5000);
    ~FileCoordinator();

    FileCoordinator(const FileCoordinator &) = delete;
    FileCoordinator &operator=(const FileCoordinator &) = delete;

private:
    int m_descriptor = -1;
};

} // namespace Quorvel
