#include "storage/SessionKeys.h"

#include "platform/XdgPaths.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <optional>

namespace Quorvel {

namespace {

struct Remembered {
    QByteArray key;
    std::optional<KeyStoreError> failure;
    quint64 round = 0; // of the failure: it stands only in the round it was had in
};

// Counted without the ask's lock, which a prompt can hold for as long as the user takes.
std::atomic<quint64> askingRound = 0;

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
    const QString name = XdgPaths::applicationDataDirectory() + u'\n' + item.service + u'\n' + item.account;
    const QMutexLocker locker(&askLock());
    const quint64 round = askingRound;
    if (const auto known = remembered().constFind(name); known != remembered().constEnd()) {
        if (!known->failure)
            return known->key;
        if (known->round == round)
            throw *known->failure;
    }
    try {
        QByteArray key = fetch(access);
        remembered().insert(name, { key, std::nullopt, round });
        return key;
    } catch (const KeyStoreError &error) {
        if (worthAskingAgain(error))
            remembered().remove(name);
        else
            remembered().insert(name, { {}, error, round });
        throw;
    }
}

void SessionKeys::askAgain()
{
    ++askingRound;
}

} // namespace Quorvel
