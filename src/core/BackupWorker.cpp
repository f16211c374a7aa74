#include "BackupWorker.h"

#include "storage/EncryptedBackupService.h"

#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace Quorvel::BackupWorker {

namespace {

template<typename T, typename Work> QFuture<Outcome<T>> runInPool(Work work)
{
    auto promise = std::make_shared<QPromise<Outcome<T>>>();
    QFuture<Outcome<T>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        Outcome<T> outcome;
        try {
            outcome.value = work();
        } catch (...) {
            outcome.error = std::current_exception();
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    return future;
}

} // namespace

QFuture<Outcome<QByteArray>> seal(PersistedState library, QString passphrase)
{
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
