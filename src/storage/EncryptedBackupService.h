#pragma once

#include "storage/BackupError.h"
#include "storage/LibraryFile.h"

#include "model/Records.h"

#include <QByteArray>

namespace Quorvel {

class RandomSource;

// A library sealed under a passphrase, for keeping anywhere. Written as "QUORVEL2": magic, the
// PBKDF2-HMAC-SHA256 iteration count (4 bytes, big-endian), 16 bytes of salt, then the AES-GCM
// box of the compact JSON. The first format, "QUORVEL1" (magic, salt, box; key = SHA-256 of the
// passphrase and the salt), is still read.
class EncryptedBackupService {
public:
    static constexpr QByteArrayView magic = "QUORVEL2";
    static constexpr QByteArrayView legacyMagic = "QUORVEL1";
    static constexpr quint32 writtenIterations = 310000;
    static constexpr quint32 fewestIterations = 100000;
    static constexpr quint32 mostIterations = 2000000;
    static constexpr int saltSize = 16;
    // Larger files are refused before they are read whole; a library that would make one is not
    // exported. The bound is the state file's, so that every library the application holds can be
    // backed up and restored.
    static constexpr qint64 largestFile = LibraryFile::largestSize;

    EncryptedBackupService();
    explicit EncryptedBackupService(RandomSource &random);

    // Throws BackupError (empty passphrase; a failing random source for the salt is invalidArchive),
    // LibraryTooLargeError, EncodingError, CryptoError or RandomSourceError for the nonce.
    QByteArray exportBackup(const PersistedState &state, const QString &passphrase) const;

    // Throws BackupError: emptyPassphrase before anything else, invalidArchive for every other
    // failure (wrong magic, short file, iteration count out of range, wrong passphrase, damage, not a
    // library, larger than largestFile). A "QUORVEL2" file is never retried as the first format.
    PersistedState restore(const QByteArray &bytes, const QString &passphrase) const;

private:
    RandomSource *m_random;
};

} // namespace Quorvel
