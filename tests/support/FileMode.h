#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace QuorvelTest {

// The permission bits of a file or folder as the system reports them; 0 when it is not there.
inline mode_t modeOf(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

} // namespace QuorvelTest
