#include "storage/EncryptedICloudSyncService.h"

#include "model/ModelCodec.h"
#include "platform/AtomicFile.h"
#include "platform/XdgPaths.h"
#include "storage/FileCoordinator.h"
#include "storage/ICloudSyncOrdering.h"
#include "storage/RandomSource.h"
#include "storage/RegularFileReader.h"

#include <QFileInfo>

#include <new>

namespace Quorvel {

const Envelope &EncryptedICloudSyncService::envelope()
{
    static const Envelope sealed(QByteArrayLiteral("QUORVELICLOUD1"));
    return sealed;
}

QString EncryptedICloudSyncService::defaultSyncRoot()
{
    return XdgPaths::dataHome() + QStringLiteral("/QuorvelCloud");
}

EncryptedICloudSyncService::EncryptedICloudSyncService()
    : EncryptedICloudSyncService(
        defaultSyncRoot(), [](KeyAccess access) { return ICloudSynchronizableKey::key(access); },
        RandomSource::system())
{
}

EncryptedICloudSyncService::EncryptedICloudSyncService(QString syncRoot, KeyProvider keyProvider, RandomSource &random)
    : m_syncRoot(std::move(syncRoot))
    , m_keyProvider(std::move(keyProvider))
    , m_random(&random)
{
}

bool EncryptedICloudSyncService::isAvailable() const
{
    return QFileInfo::exists(m_syncRoot);
}

QString EncryptedICloudSyncService::copyPath() const
{
    return m_syncRoot + QStringLiteral("/Quorvel/Quorvel.sync");
}

QString EncryptedICloudSyncService::lockPath() const
{
    return copyPath() + QStringLiteral(".lock");
}

std::optional<PersistedState> EncryptedICloudSyncService::load()
{
    if (!QFileInfo::exists(copyPath()))
        return std::nullopt;
    const FileCoordinator coordinated(lockPath());
    return loadCoordinated();
}

std::optional<PersistedState> EncryptedICloudSyncService::loadCoordinated()
{
    // The copy may have gone between the check and the lock.
    if (!QFileInfo::exists(copyPath()))
        return std::nullopt;
    QByteArray bytes;
    try {
        // The sync client writes here whatever other machines send, and a link could lead anywhere:
        // only a regular file of a copy's size is read, and only once its magic is right.
        RegularFileReader file(copyPath(), RegularFileReader::FinalLink::refuse, largestCopy);
        if (!envelope().matches(file.start(envelope().magic().size())))
            throw ICloudSyncError(ICloudSyncError::Code::invalidArchive);
        bytes = file.readAll();
    } catch (const NotRegularFileError &) {
        throw ICloudSyncError(ICloudSyncError::Code::invalidArchive);
    } catch (const FileTooLargeError &) {
        throw ICloudSyncError(ICloudSyncError::Code::invalidArchive);
    } catch (const std::bad_alloc &) {
        throw FileError(copyPath(), QStringLiteral("не хватает памяти, чтобы его прочитать"));
    }
    try {
        const QByteArray key = m_keyProvider(KeyAccess::existingOnly);
        return decodeLibrary(envelope().open(std::move(bytes), key));
    } catch (const std::exception &) {
        // A short box, a missing or wrong key, changed bytes and a broken library all mean the
        // same to the user: this copy cannot be taken over.
        throw ICloudSyncError(ICloudSyncError::Code::invalidArchive);
    }
}

void EncryptedICloudSyncService::save(const PersistedState &state, bool allowReplacingNewerState)
{
    if (!isAvailable())
        throw ICloudSyncError(ICloudSyncError::Code::unavailable);
    const QString folder = QFileInfo(copyPath()).absolutePath();
    if (!XdgPaths::ensurePrivateDirectory(folder))
        throw FileError(folder, QStringLiteral("папку не удаётся создать с доступом только для владельца"));

    // One lock over the check and the write, so no other writer can slip a newer copy in between.
    const FileCoordinator coordinated(lockPath());
    if (!allowReplacingNewerState) {
        const std::optional<PersistedState> current = loadCoordinated();
        if (current && ICloudSyncOrdering::compare(*current, state) == ICloudSyncOrdering::Order::descending)
            throw ICloudSyncError(ICloudSyncError::Code::remoteStateIsNewer);
    }
    const QByteArray json = LibraryFile::encode(state, largestCopy);
    // A sealed copy that is there already needs its own key, even when it is being replaced: a key
    // missing from this session's store may be held by another (the desktop's keyring when this
    // session has only key files), and a new one would split the copy from it.
    const QByteArray key
        = m_keyProvider(envelope().mayHaveSealed(copyPath()) ? KeyAccess::existingOnly : KeyAccess::createIfMissing);
    AtomicFile::write(copyPath(), envelope().seal(json, key, *m_random));
}

} // namespace Quorvel
