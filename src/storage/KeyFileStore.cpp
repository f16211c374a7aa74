/*
 * Stores each key as the raw content of its own file, named after the item's service and account.
 * Both find() and add() take the path from filePath(), so they agree on the location. File
 * failures come back as a status with a text, and a missing file is kept apart from one that
 * cannot be read, so an existing key is not taken for an absent one.
 */
#include "storage/KeyFileStore.h"

#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Quorvel {

namespace {

// A key is tiny; anything larger is not one of ours and is reported by length, not read whole.
constexpr qint64 largestKeyFile = 4096;

QByteArray fileNamePart(const QString &text)
{
    // This encodes "@" as well, so the one that filePath() puts between the parts is unambiguous:
    // service "a/b" with account "c@d" gives "a%2Fb@c%40d.key".
    return QUrl::toPercentEncoding(text, QByteArray(), QByteArrayLiteral("/"));
}

} // namespace

KeyFileStore::KeyFileStore(QString directory)
    : m_directory(std::move(directory))
{
}

QString KeyFileStore::defaultDirectory()
{
    return XdgPaths::applicationDataDirectory() + QStringLiteral("/keys");
}

QString KeyFileStore::directory() const
{
    return m_directory.isEmpty() ? defaultDirectory() : m_directory;
}

QString KeyFileStore::filePath(const KeyItem &item) const
{
    return directory() + QLatin1Char('/') + QString::fromLatin1(fileNamePart(item.service)) + QLatin1Char('@')
        + QString::fromLatin1(fileNamePart(item.account)) + QStringLiteral(".key");
}

KeyLookup KeyFileStore::find(const KeyItem &item)
{
    const QString path = filePath(item);
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return { KeyLookup::Status::notFound, {}, {} };
        return { KeyLookup::Status::error, {},
            path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)) };
    }
    QFile file;
    // AutoCloseHandle hands the descriptor to the QFile once opening succeeds; if it fails, the
    // descriptor is closed here.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return { KeyLookup::Status::error, {}, path + QStringLiteral(": ") + file.errorString() };
    }
    // One byte past the limit gives an oversized file away by its length: 4097 bytes come back for
    // anything longer than 4096.
    const QByteArray secret = file.read(largestKeyFile + 1);
    // An empty file and a failed read can both give an empty array, so the error state tells them
    // apart.
    if (file.error() != QFileDevice::NoError)
        return { KeyLookup::Status::error, {}, path + QStringLiteral(": ") + file.errorString() };
    return { KeyLookup::Status::found, secret, {} };
}

KeyAddition KeyFileStore::add(const KeyItem &item, const QByteArray &secret)
{
    const QString folder = directory();
    if (!XdgPaths::ensurePrivateDirectory(folder))
        return { KeyAddition::Status::error, folder + QStringLiteral(": the folder cannot be created owner-only") };
    try {
        // With Existing::keep a false result means the file was already there, and the key in it
        // stays untouched.
        if (!AtomicFile::write(filePath(item), secret, AtomicFile::Existing::keep))
            return { KeyAddition::Status::duplicate, {} };
    } catch (const FileError &error) {
        return { KeyAddition::Status::error, QString::fromUtf8(error.what()) };
    }
    return { KeyAddition::Status::added, {} };
}

} // namespace Quorvel
