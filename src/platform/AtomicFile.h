#pragma once

#include <QByteArray>
#include <QString>

#include <limits>
#include <stdexcept>

namespace Quorvel {

// A file could not be written or read. what() and reason() carry the system's own text, for the
// log; description() tells the user in their words what happened and, where the disk refused, what
// to do, naming the folder.
class FileError : public std::runtime_error {
public:
    FileError(const QString &path, const QString &reason);
    // A failure the system reported by its error number.
    FileError(const QString &path, int systemError);

    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }
    int systemError() const { return m_systemError; }
    // The folder the file is in: the one to free or to fix.
    QString folder() const;
    // Where the disk refused (full, over quota, read-only, no permission, failing): what happened,
    // "На диске нет места", and what to do, "Освободите место в «…».". Both empty otherwise.
    QString diskProblem() const;
    QString remedy() const;
    // reason() where it is in the user's words, else what happened, for texts that name the file
    // themselves.
    QString userReason() const;
    QString description() const;

private:
    QString m_path;
    QString m_reason;
    int m_systemError = 0;
};

// Whole-file writes that a crash or a full disk can never leave half done. The bytes go to a new
// temporary file beside the target, created owner-only (0600) by mkstemp so that no other user can
// open it even while it is empty; it is written in full, flushed to disk and then renamed over the
// target in one step. Any failure removes the temporary file, leaves the old target as it was and
// throws FileError. Nothing touches the permissions after the rename, so a written file is never
// reported as unwritten. A process killed mid-write leaves its temporary file behind; the next
// successful write of the same file removes such leftovers (never one a live writer still holds).
namespace AtomicFile {

enum class Existing {
    replace, // the target is replaced whole
    keep, // the target must not exist yet; returns false (and writes nothing) when it does
};

// Throws FileError. Returns false only for Existing::keep when the target already exists.
bool write(const QString &path, const QByteArray &bytes, Existing existing = Existing::replace);

// Flushes the folder entry of a file written above: after a power cut, the name then holds the
// new file for certain, not only the old or the new one. For files whose writer tells someone
// the write is done.
void syncFolderOf(const QString &path);

// For files without a size limit of their own: only more than a byte array can hold is refused.
// (Reading is RegularFileReader's: it opens nothing but regular files, so no pipe can stall it.)
inline constexpr qint64 noSizeLimit = std::numeric_limits<qsizetype>::max() / 2;

} // namespace AtomicFile

class FileTooLargeError : public FileError {
public:
    FileTooLargeError(const QString &path, qint64 size, qint64 limit);
};

} // namespace Quorvel
