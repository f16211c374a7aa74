/*
 * Runs the backup service's export and restore as pool jobs that own their library, path and
 * passphrase, so nothing is borrowed from the caller while a job runs; the caller awaits the
 * future and looks at the outcome's error before its value.
 */
#include "BackupWorker.h"

#include "storage/EncryptedBackupService.h"
#include "storage/FilePanelService.h"

#include <utility>

namespace Quorvel::BackupWorker {

QFuture<Outcome<QByteArray>> seal(PersistedState library, QString passphrase)
{
    return runInPool<QByteArray>([library = std::move(library), passphrase = std::move(passphrase)] {
        return EncryptedBackupService().exportBackup(library, passphrase);
    });
}

QFuture<Outcome<PersistedState>> open(QString path, QString passphrase)
{
    return runInPool<PersistedState>([path = std::move(path), passphrase = std::move(passphrase)] {
        // Refused before the file is read, as the restore itself refuses it before the bytes.
        if (passphrase.isEmpty())
            throw BackupError(BackupError::Code::emptyPassphrase);
        // The file is read inside the job too, so a slow disk holds up the pool thread, not the
        // caller.
        return EncryptedBackupService().restore(
            FilePanelService::readChosen(path, FilePanelSettings::Document::backup), passphrase);
    });
}

} // namespace Quorvel::BackupWorker
