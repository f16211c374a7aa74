#pragma once

#include "storage/KeyStore.h"

#include <memory>

namespace Quorvel {

// A primary store that new keys go to, over an earlier store that is still read. Keys made in
// key files while no Secret Service ran keep opening their files once one does.
class LayeredKeyStore final : public KeyStore {
public:
    LayeredKeyStore(std::unique_ptr<KeyStore> primary, std::unique_ptr<KeyStore> earlier);

    // The primary's answer, unless it has no such item: then the earlier store's answer, where
    // "found" and "error" count and "not found" or "unavailable" leave the primary's "not found".
    KeyLookup find(const KeyItem &item) override;
    // Always into the primary; the earlier store is never written.
    KeyAddition add(const KeyItem &item, const QByteArray &secret) override;

private:
    std::unique_ptr<KeyStore> m_primary;
    std::unique_ptr<KeyStore> m_earlier;
};

} // namespace Quorvel
