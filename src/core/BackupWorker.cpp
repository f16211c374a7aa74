/*
 * Hands backup encryption and decryption to pool tasks that own their arguments, so a caller may
 * drop its library, bytes or passphrase before the future finishes.
 */
#include "BackupWorker.h"

#include "storage/EncryptedBackupService.h"

#include <utility>

namespace Quorvel::BackupWorker {

QFuture<Outcome<QByteArray>> seal(PersistedState library, QString passphrase)
{
    // Moved into the closure because the parameters end when seal returns.
    return runInPool<QByteArray>([library = std::move(library), passphrase = std::move(passphrase)] {
        return EncryptedBackupService().exportBackup(library, passphrase);
    });
}

QFuture<Outcome<PersistedState>> open(QByteArray bytes, QString passphrase)
{
    return runInPool<PersistedState>([bytes = std::move(bytes), passphrase = std::move(passphrase)] {
        return EncryptedBackupService().restore(bytes, passphrase);
    });
}

} // namespace Quorvel::BackupWorker
