#pragma once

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

    // The default root, the session's synchronised key and the system random source.
    EncryptedICloudSyncService();
    EncryptedICloudSyncService(QString syncRoot, KeyProvider keyProvider, RandomSource &random);

    // Asked afresh each time: the root exists.
    bool isAvailable() const;
    QString copyPath() const;
    QString lockPath() const;

    // Nothing when there is no copy. A copy that cannot be opened or decoded (no magic, short,
    // another key, no key, not a library) throws ICloudSyncError::invalidArchive; read and lock
    // failures throw FileError.
    std::optional<PersistedState> load();

    // Throws ICloudSyncError (unavailable; remoteStateIsNewer unless replacing is allowed; the
    // load's invalidArchive) or the failing step's own error (FileError, EncodingError,
    // KeyStoreError, CryptoError). On failure the previous copy is whole.
    void save(const PersistedState &state, bool allowReplacingNewerState);

private:
    std::optional<PersistedState> loadCoordinated();

    QString m_syncRoot;
    KeyProvider m_keyProvider;
    RandomSource *m_random;
};

} // namespace Quorvel
