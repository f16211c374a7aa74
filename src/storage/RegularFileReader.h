#pragma once

#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QString>

namespace Quorvel {

// Something other than a regular file stands where one of our files belongs: a device, a pipe, a
// folder, or a symbolic link where none is followed.
class NotRegularFileError : public FileError {
public:
    explicit NotRegularFileError(const QString &path);
};

// Reads one of our files where something else may have been put in its place: a sync client fills
// the sync folder from other machines, and a link can point anywhere. Only a regular file is
// opened, so no pipe keeps us waiting and no device streams without end; its size is held to a
// limit before anything is read; and its first bytes can be looked at before the rest is read.
class RegularFileReader {
public:
    enum class FinalLink { follow, refuse };

    // Throws NotRegularFileError (with FinalLink::refuse also for a link as the last part of the
    // path), FileTooLargeError when the file holds more than maxBytes, FileError when it cannot be
    // opened.
    RegularFileReader(const QString &path, FinalLink finalLink, qint64 maxBytes);
    ~RegularFileReader();

    RegularFileReader(const RegularFileReader &) = delete;
    RegularFileReader &operator=(const RegularFileReader &) = delete;

    // The first count bytes, fewer only when the file is shorter; nothing beyond them is read.
    // Throws FileError.
    QByteArray start(qint64 count);

    // The whole file, its start included. Throws FileTooLargeError when the file grew past the
    // limit since it was opened, FileError when reading fails.
    QByteArray readAll();

private:
    // Reads up to count more bytes into m_read; fewer only at the end of the file.
    qint64 readMore(qint64 count);

    QString m_path;
    int m_descriptor = -1;
    qint64 m_maxBytes;
    qint64 m_sizeWhenOpened = 0;
    QByteArray m_read;
};

} // namespace Quorvel
