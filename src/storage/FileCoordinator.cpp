#include "storage/FileCoordinator.h"

#include "platform/AtomicFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Quorvel {

FileCoordinator::FileCoordinator(const QString &lockFilePath, int timeoutMilliseconds)
{
    m_descriptor = ::open(QFile::encodeName(lockFilePath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_descriptor < 0)
        throw FileError(lockFilePath, errno);
    // Holders keep the lock only for one read or one write, so a short bounded wait suffices; a
    // lock held longer than that belongs to something stuck, which must not freeze us.
    constexpr int stepMilliseconds = 10;
    for (int waited = 0;; waited += stepMilliseconds) {
        if (::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0)
            return;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK || waited >= timeoutMilliseconds) {
            ::close(m_descriptor);
            m_descriptor = -1;
            if (error != EWOULDBLOCK)
                throw FileError(lockFilePath, error);
            throw FileError(lockFilePath, QStringLiteral("файл заблокирован другим процессом"));
        }
        const timespec step { 0, stepMilliseconds * 1000000L };
        ::nanosleep(&step, nullptr);
    }
}

FileCoordinator::~FileCoordinator()
{
    if (m_descriptor >= 0) {
        ::flock(m_descriptor, LOCK_UN);
        ::close(m_descriptor);
    }
}

} // namespace Quorvel
