#pragma once

#include "storage/EncryptedBackupService.h"
#include "storage/Envelope.h"
#include "storage/ICloudSyncError.h"
#include "storage/StateKeychain.h"

#include "model/Records.h"

#include <optional>

namespace Quorvel {

class RandomSource;

// The second, sealed copy of the library in the sync folder: <sync root>/Quorvel/Quorvel.sync,
// "QUORVELICLOUD1" then the AES-GCM box of the compact JSON, under the synchronised key. The root
// ($XDG_DATA_HOME/QuorvelCloud) is the user's link to a sync client; we never create it. Reads
// and writes hold an exclusive flock on "Quorvel.sync.lock" beside the copy.
class EncryptedICloudSyncService {
public:
    static const Envelope &envelope();
    static QString defaultSyncRoot();
    // A copy holds the same compact library a backup does, so the backup's bound holds for it too:
    // a larger copy is refused before it is read, and none is written.
    static constexpr qint64 largestCopy = EncryptedBackupService::largestFile;

    // The default root, the session's synchronised key and the system random source.
    EncryptedICloudSyncService();
    EncryptedICloudSyncService(QString syncRoot, KeyProvider keyProvider, RandomSource &random);

    // Asked afresh each time: the root exists.
    bool isAvailable() const;
    QString copyPath() const;
    QString lockPath() const;

    // Nothing when there is no copy. A copy that cannot be opened or decoded (not a regular file,
    // a link, larger than largestCopy, no magic, short, another key, no key, not a library) throws
    // ICloudSyncError::invalidArchive, without reading past the magic when that is wrong; read and
    // lock failures throw FileError.
    std::optional<PersistedState> load();

    // Throws ICloudSyncError (unavailable; remoteStateIsNewer unless replacing is allowed; the
    // load's invalidArchive) or the failing step's own error (LibraryTooLargeError, FileError, EncodingError,
    // KeyStoreError, CryptoError). On failure the previous copy is whole. While a copy that may be
    // sealed is there, only an existing key is used: sealing with a new one would lock out every
    // device that holds the old one.
    void save(const PersistedState &state, bool allowReplacingNewerState);

private:
    std::optional<PersistedState> loadCoordinated();

    QString m_syncRoot;
    KeyProvider m_keyProvider;
    RandomSource *m_random;
};

} // namespace Quorvel
