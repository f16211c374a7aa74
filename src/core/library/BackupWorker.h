#pragma once

#include "core/PoolWork.h"

#include "model/Records.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace Quorvel::BackupWorker {

template<typename T> using Outcome = WorkOutcome<T>;

// Sealing and opening a backup derive the key with PBKDF2, which takes from a tenth of a second to
// several on a slow machine: both run on the global thread pool, so the main thread keeps serving
// events. Each works on the copies it is given and touches nothing else.
QFuture<Outcome<QByteArray>> seal(PersistedState library, QString passphrase);
// Reads the backup the user picked (a regular file only, within the format's bound) and opens it.
QFuture<Outcome<PersistedState>> open(QString path, QString passphrase);

} // namespace Quorvel::BackupWorker
