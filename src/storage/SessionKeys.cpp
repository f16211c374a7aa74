#include "storage/SessionKeys.h"

#include "platform/XdgPaths.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace Quorvel {

namespace {

struct Remembered {
    QByteArray key;
    std::optional<KeyStoreError> failure;
};

QMutex &askLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, Remembered> &remembered()
{
    static QHash<QString, Remembered> entries;
    return entries;
}

bool worthAskingAgain(const KeyStoreError &error)
{
    // Nothing was refused: the item is not there yet, or the machine gave no random bytes.
    return error.code() == KeyStoreError::itemNotFound || error.code() == KeyStoreError::randomSourceFailed;
}

} // namespace

QByteArray SessionKeys::key(const KeyItem &item, KeyAccess access, const Fetch &fetch)
{
    const QString name
        = XdgPaths::applicationDataDirectory() + u'\n' + item.service + u'\n' + item.account;
    const QMutexLocker locker(&askLock());
    if (const auto known = remembered().constFind(name); known != remembered().constEnd()) {
        if (known->failure)
            throw *known->failure;
        return known->key;
    }
    try {
        QByteArray key = fetch(access);
        remembered().insert(name, { key, std::nullopt });
        return key;
    } catch (const KeyStoreError &error) {
        if (!worthAskingAgain(error))
            remembered().insert(name, { {}, error });
        throw;
    }
}

void SessionKeys::askAgain()
{
    const QMutexLocker locker(&askLock());
    remembered().removeIf([](const auto &entry) { return entry.value().failure.has_value(); });
}

} // namespace Quorvel
