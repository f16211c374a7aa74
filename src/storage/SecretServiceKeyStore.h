#pragma once

#include "storage/KeyStore.h"

namespace Quorvel {

// Keys as items of the desktop's Secret Service (org.freedesktop.secrets) through libsecret, with
// the attributes "service" and "account". A store that cannot be reached, or a collection that
// stays locked, answers "unavailable", never "not found".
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
