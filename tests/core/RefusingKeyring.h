#pragma once

// The keyring as a test plays it: it refuses until told to answer, and counts every time it is
// asked. Asked through SessionKeys, as the application asks it, under an item of its own, so that
// no key an earlier test had stands in for it.

#include "StoreHarness.h"

#include "storage/KeyStore.h"
#include "storage/RandomSource.h"
#include "storage/SessionKeys.h"

#include <atomic>
#include <memory>

namespace QuorvelTest {

using namespace Quorvel;

struct RefusingKeyring {
    std::atomic<int> asks = 0;
    std::atomic<bool> refuses = true;
    KeyStoreError::Code refusal = KeyStoreError::userCanceled;
    const KeyItem item { QStringLiteral("refusal-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces),
        QStringLiteral("state"), false, {} };
};

inline std::unique_ptr<StateRepository> repositoryAsking(std::shared_ptr<RefusingKeyring> keyring)
{
    KeyProvider keys = [keyring](KeyAccess access) {
        return SessionKeys::key(keyring->item, access, [keyring](KeyAccess asked) -> QByteArray {
            ++keyring->asks;
            if (keyring->refuses)
                throw KeyStoreError(keyring->refusal);
            return StateKeychain::key(KeyStore::session(), RandomSource::system(), asked);
        });
    };
    return std::make_unique<JSONStateRepository>(stateFilePath(), std::move(keys), RandomSource::system());
}

} // namespace QuorvelTest
