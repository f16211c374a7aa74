#pragma once

#include "model/Records.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace Quorvel {

// A library too large for the files that hold it; nothing was written.
class LibraryTooLargeError : public std::runtime_error {
public:
    LibraryTooLargeError(qint64 size, qint64 limit);

    qint64 size() const { return m_size; }
    qint64 limit() const { return m_limit; }
    QString description() const;

private:
    qint64 m_size;
    qint64 m_limit;
};

// The files that hold a whole library: the state file, a backup and the sync copy. They share one
// bound, for writing as for reading: nothing is written that its reader would refuse, and a
// library that one of them holds fits the others. State files of earlier versions, which held the
// library indented, are read up to the same size.
namespace LibraryFile {

inline constexpr qint64 largestSize = 256 * 1024 * 1024;
// Room for the largest header and box overhead of the three (a backup's: 56 bytes).
inline constexpr qint64 headroom = 64;

// "256 МБ", or "40 КБ" below a megabyte; rounded up, so that a size just past a bound never reads
// as its equal.
QString sizeText(qint64 bytes);

// The library as the compact JSON these files carry. Throws LibraryTooLargeError when it would
// not leave headroom below largestFile, and EncodingError as encodeLibrary() does.
QByteArray encode(const PersistedState &state, qint64 largestFile = largestSize);

} // namespace LibraryFile

} // namespace Quorvel
