#pragma once

#include "storage/KeyStore.h"

namespace Quorvel {

// Keys as items of the desktop's Secret Service (org.freedesktop.secrets) through libsecret, with
// the attributes "service" and "account". A locked collection is unlocked through the keyring's
// own password prompt (blocking: never on the interface thread). Refusals are told apart, never
// as "not found": a prompt the user dismissed (to unlock, or to create the first keyring) answers
// "cancelled", a collection that stays locked "locked", a store that cannot be reached
// "unavailable".
class SecretServiceKeyStore final : public KeyStore {
public:
    // True when the session bus has, or can start, org.freedesktop.secrets. Never starts a bus.
    static bool isOffered();

    // Creations are serialised across our processes by an flock on creationLockPath (by default
    // "keys.lock" in the application's folder), waited for up to lockTimeoutMilliseconds.
    SecretServiceKeyStore();
    SecretServiceKeyStore(QString creationLockPath, int lockTimeoutMilliseconds);

    KeyLookup find(const KeyItem &item) override;
    KeyAddition add(const KeyItem &item, const QByteArray &secret) override;

private:
    QString m_creationLockPath;
    int m_lockTimeoutMilliseconds;
};

} // namespace Quorvel
