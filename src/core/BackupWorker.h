#pragma once

#include "model/Records.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <exception>
#include <optional>

namespace Quorvel::BackupWorker {

// What a worker hands back: the value, or the error it threw (never rethrown on the worker, so
// nothing escapes the thread pool).
template<typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

// Sealing and opening a backup derive the key with PBKDF2, which takes from a tenth of a second to
// several on a slow machine: both run on the global thread pool, so the main thread keeps serving
// events. Each works on the copies it is given and touches nothing else.
QFuture<Outcome<QByteArray>> seal(PersistedState library, QString passphrase);
QFuture<Outcome<PersistedState>> open(QByteArray bytes, QString passphrase);

} // namespace Quorvel::BackupWorker
