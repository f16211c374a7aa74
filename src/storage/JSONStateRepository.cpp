#include "storage/JSONStateRepository.h"

#include "model/ModelCodec.h"
#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"
#include "storage/RandomSource.h"

#include <QFileInfo>

namespace Quorvel {

const Envelope &JSONStateRepository::envelope()
{
    static const Envelope sealed(QByteArrayLiteral("QUORVELSTATE1"));
    return sealed;
}

JSONStateRepository JSONStateRepository::create()
{
    const QString folder = XdgPaths::applicationDataDirectory();
    if (!XdgPaths::ensurePrivateDirectory(folder))
        throw FileError(folder, QStringLiteral("the folder cannot be created owner-only"));
    return JSONStateRepository(
        folder + QLatin1Char('/') + fileName(), [](KeyAccess access) { return StateKeychain::key(access); },
        RandomSource::system());
}

JSONStateRepository::JSONStateRepository(QString filePath, KeyProvider keyProvider, RandomSource &random)
    : m_filePath(std::move(filePath))
    , m_keyProvider(std::move(keyProvider))
    , m_random(&random)
{
}

std::optional<PersistedState> JSONStateRepository::load()
{
    if (!QFileInfo::exists(m_filePath))
        return std::nullopt;
    const QByteArray bytes = AtomicFile::read(m_filePath, AtomicFile::noSizeLimit);
    if (envelope().matches(bytes)) {
        const QByteArray key = m_keyProvider(KeyAccess::existingOnly);
        return decodeLibrary(envelope().open(bytes, key));
    }
    return decodeLibrary(bytes);
}

void JSONStateRepository::save(const PersistedState &state)
{
    const QByteArray json = encodeLibrary(state, JsonFormat::indented);

    // A sealed file that is there already needs its own key; making a new one would lock it out.
    const QByteArray key
        = m_keyProvider(envelope().mayHaveSealed(m_filePath) ? KeyAccess::existingOnly : KeyAccess::createIfMissing);

    const QByteArray file = envelope().seal(json, key, *m_random);
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!XdgPaths::ensurePrivateDirectory(folder))
        throw FileError(folder, QStringLiteral("the folder cannot be created owner-only"));
    AtomicFile::write(m_filePath, file);
}

} // namespace Quorvel
