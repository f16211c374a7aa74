/*
 * Encodes a library as compact JSON and refuses it with a typed error if it would not fit its
 * files. The error keeps both byte counts and words them for the user through the same size
 * formatter.
 */
#include "storage/LibraryFile.h"

#include "model/ModelCodec.h"

namespace Quorvel {

namespace LibraryFile {

QString sizeText(qint64 bytes)
{
    constexpr qint64 kilobyte = 1024;
    constexpr qint64 megabyte = 1024 * kilobyte;
    // Adding one less than the unit before dividing rounds up: 1048577 bytes give 2 МБ, while
    // 1048575 stay below the megabyte and give 1024 КБ.
    if (bytes >= megabyte)
        return QStringLiteral("%1 МБ").arg((bytes + megabyte - 1) / megabyte);
    return QStringLiteral("%1 КБ").arg((bytes + kilobyte - 1) / kilobyte);
}

} // namespace LibraryFile

LibraryTooLargeError::LibraryTooLargeError(qint64 size, qint64 limit)
    : std::runtime_error(QStringLiteral("the library takes %1 bytes, more than the %2 its files hold")
                             .arg(size)
                             .arg(limit)
                             .toStdString())
    , m_size(size)
    , m_limit(limit)
{
}

QString LibraryTooLargeError::description() const
{
    return QStringLiteral("Библиотека заняла бы %1, а Quorvel читает не больше %2. Удалите лишние вкладки, "
                          "снимки или историю.")
        .arg(LibraryFile::sizeText(m_size), LibraryFile::sizeText(m_limit));
}

namespace LibraryFile {

QByteArray encode(const PersistedState &state, qint64 largestFile)
{
    QByteArray json = encodeLibrary(state, JsonFormat::compact);
    // With the default bound this is 268435456 - 64 = 268435392 bytes; JSON of exactly that size
    // still passes.
    const qint64 limit = largestFile - headroom;
    if (json.size() > limit)
        throw LibraryTooLargeError(json.size(), limit);
    return json;
}

} // namespace LibraryFile

} // namespace Quorvel
