#include "storage/JSONStateRepository.h"

#include "model/ModelCodec.h"
#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"
#include "storage/RandomSource.h"
#include "storage/RegularFileReader.h"

#include <QFileInfo>

#include <new>

namespace Quorvel {

namespace {

// Whether a file without the magic may be a library in plain JSON: an object, perhaps after a
// UTF-8 byte order mark and white space, which is what the JSON reader accepts. Anything else is
// refused from its first bytes instead of being read whole to learn the same.
bool mayBeJsonObject(QByteArrayView start)
{
    if (start.startsWith("\xEF\xBB\xBF"))
        start = start.sliced(3);
    for (const char byte : start) {
        if (byte == '{')
            return true;
        if (byte != ' ' && byte != '\t' && byte != '\n' && byte != '\r')
            return false;
    }
    return true;
}

} // namespace

const Envelope &JSONStateRepository::envelope()
{
    static const Envelope sealed(QByteArrayLiteral("QUORVELSTATE1"));
    return sealed;
}

JSONStateRepository JSONStateRepository::create()
{
    const QString folder = XdgPaths::applicationDataDirectory();
    if (!XdgPaths::ensurePrivateDirectory(folder))
        throw FileError(folder, QStringLiteral("папку не удаётся создать с доступом только для владельца"));
    return JSONStateRepository(
        folder + QLatin1Char('/') + fileName(), [](KeyAccess access) { return StateKeychain::key(access); },
        RandomSource::system());
}

JSONStateRepository::JSONStateRepository(
    QString filePath, KeyProvider keyProvider, RandomSource &random, qint64 fileLimit)
    : m_filePath(std::move(filePath))
    , m_keyProvider(std::move(keyProvider))
    , m_random(&random)
    , m_largestFile(fileLimit)
{
}

std::optional<PersistedState> JSONStateRepository::load()
{
    if (!QFileInfo::exists(m_filePath))
        return std::nullopt;
    try {
        RegularFileReader file(m_filePath, RegularFileReader::FinalLink::follow, m_largestFile);
        const QByteArray start = file.start(envelope().magic().size());
        if (envelope().matches(start)) {
            QByteArray bytes = file.readAll();
            const QByteArray key = m_keyProvider(KeyAccess::existingOnly);
            return decodeLibrary(envelope().open(std::move(bytes), key));
        }
        if (!mayBeJsonObject(start))
            throw DecodingError(QString(), QStringLiteral("neither sealed nor a JSON object"));
        return decodeLibrary(file.readAll());
    } catch (const std::bad_alloc &) {
        // A file within the limit can still need more memory than is left; that is this file's
        // failure to load, not the application's.
        throw FileError(m_filePath, QStringLiteral("не хватает памяти, чтобы его прочитать"));
    }
}

void JSONStateRepository::save(const PersistedState &state)
{
    // Compact: the same library indented can take twice the room, and a file past the bound
    // would be one the next start refuses to open.
    const QByteArray json = LibraryFile::encode(state, m_largestFile);

    // A sealed file that is there already needs its own key; making a new one would lock it out.
    const QByteArray key
        = m_keyProvider(envelope().mayHaveSealed(m_filePath) ? KeyAccess::existingOnly : KeyAccess::createIfMissing);

    const QByteArray file = envelope().seal(json, key, *m_random);
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!XdgPaths::ensurePrivateDirectory(folder))
        throw FileError(folder, QStringLiteral("папку не удаётся создать с доступом только для владельца"));
    AtomicFile::write(m_filePath, file);
    // The writer tells its caller the library is saved: that must hold after a power cut too.
    AtomicFile::syncFolderOf(m_filePath);
}

} // namespace Quorvel
