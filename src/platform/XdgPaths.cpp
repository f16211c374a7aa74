#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel::XdgPaths {

namespace {

// An XDG variable counts only when it holds an absolute path (the freedesktop base directory rules
// say to ignore relative ones).
QString absoluteVariable(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

} // namespace

QString home()
{
    const QString value = qEnvironmentVariable("HOME");
    return value.isEmpty() ? QDir::homePath() : QDir::cleanPath(value);
}

QString dataHome()
{
    const QString value = absoluteVariable("XDG_DATA_HOME");
    return value.isEmpty() ? home() + QStringLiteral("/.local/share") : value;
}

QString configHome()
{
    const QString value = absoluteVariable("XDG_CONFIG_HOME");
    return value.isEmpty() ? home() + QStringLiteral("/.config") : value;
}

QString runtimeDirectory()
{
    return absoluteVariable("XDG_RUNTIME_DIR");
}

QString applicationDataDirectory()
{
    return dataHome() + QStringLiteral("/Quorvel");
}

QString preferencesFile()
{
    return configHome() + QStringLiteral("/Quorvel/Quorvel.conf");
}

bool ensurePrivateDirectory(const QString &path)
{
    // The parents get the usual permissions; the folder itself is created owner-only, so there is
    // no moment in which others could look into it.
    const QString clean = QDir::cleanPath(path);
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !QDir().mkpath(parent))
        return false;
    const QByteArray native = QFile::encodeName(clean);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info { };
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if ((info.st_mode & 07777) == 0700)
        return true;
    return ::chmod(native.constData(), 0700) == 0;
}

OwnDirectory ensureOwnDirectory(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !QDir().mkpath(parent))
        return OwnDirectory::cannotCreate;
    const QByteArray native = QFile::encodeName(clean);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return OwnDirectory::cannotCreate;
    struct stat info { };
    if (::lstat(native.constData(), &info) != 0)
        return OwnDirectory::cannotCreate;
    if (S_ISLNK(info.st_mode))
        return OwnDirectory::link;
    if (!S_ISDIR(info.st_mode))
        return OwnDirectory::notADirectory;
    if (info.st_uid != ::geteuid())
        return OwnDirectory::foreignOwner;
    if ((info.st_mode & 077) != 0)
        return OwnDirectory::openToOthers;
    return OwnDirectory::usable;
}

bool ensurePrivateFile(const QString &path)
{
    // Links are followed, as QSettings follows them when it writes; O_NONBLOCK keeps a FIFO in the
    // file's place from hanging the caller.
    const int descriptor
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    struct stat info { };
    bool ok = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    if (ok && (info.st_mode & 077) != 0)
        ok = ::fchmod(descriptor, info.st_mode & 0700) == 0;
    ::close(descriptor);
    return ok;
}

} // namespace Quorvel::XdgPaths
