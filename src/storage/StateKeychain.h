#pragma once

#include "storage/KeyStore.h"

#include <QByteArray>

#include <functional>

namespace Quorvel {

class RandomSource;

// Whether a caller may bring a key into being. Reading a file never may: a missing key while an
// encrypted file exists means that file cannot be opened, and a fresh key would only hide that.
enum class KeyAccess { existingOnly, createIfMissing };

// Hands out the 32-byte key of a store item.
using KeyProvider = std::function<QByteArray(KeyAccess)>;

// The device-only key that seals the state file and the onboarding draft.
class StateKeychain {
public:
    static KeyItem item();

    // Throws KeyStoreError. With createIfMissing a missing item is created from 32 random bytes;
    // when another process created it meanwhile, its key wins. An item of another length is an
    // error (code invalidItemLength) and is left as it is.
    static QByteArray key(KeyStore &store, RandomSource &random, KeyAccess access);

    // The session's store and the system random source, asked once per run (SessionKeys).
    // createIfMissing is lowered to existingOnly while a file sealed with this key exists in the
    // application's folder.
    static QByteArray key(KeyAccess access);

    // The state file or the onboarding draft in the application's folder carries its sealed magic.
    static bool sealedFilesExist();
};

// The key of the sync copy: a second item, marked synchronised, in the same store. It does not
// travel to other machines here.
class ICloudSynchronizableKey {
public:
    static KeyItem item();

    // Throws KeyStoreError. Unlike the state key, a concurrent creation is not resolved: the add's
    // duplicate answer is thrown (duplicateItem).
    static QByteArray key(KeyStore &store, RandomSource &random, KeyAccess access);
    // The session's store, asked once per run (SessionKeys).
    static QByteArray key(KeyAccess access);
};

} // namespace Quorvel
