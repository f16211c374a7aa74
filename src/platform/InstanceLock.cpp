#include "platform/InstanceLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Quorvel {

InstanceLock::InstanceLock(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW: the folder is owner-only, but a link planted there must not make us lock, or
    // create, a file elsewhere.
    const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    int locked;
    while ((locked = ::flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) { }
    if (locked == 0) {
        m_descriptor = descriptor;
        m_state = State::held;
        return;
    }
    const int error = errno;
    ::close(descriptor);
    if (error == EWOULDBLOCK) {
        m_state = State::heldElsewhere;
        return;
    }
    m_error = QString::fromLocal8Bit(std::strerror(error));
}

InstanceLock::~InstanceLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

} // namespace Quorvel
