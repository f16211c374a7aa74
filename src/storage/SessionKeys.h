#pragma once

#include "storage/KeyStore.h"
#include "storage/StateKeychain.h"

#include <QByteArray>

#include <functional>

namespace Quorvel {

// The keys of this run of a program. The keyring is asked for a key once per run: once had, the
// key stays in memory until the program ends, and a keyring that refused, was cancelled or failed
// is not asked again, its answer standing for the rest of the run. Each ask can be another prompt
// the user has already answered, and a save that asks at every edit would put one up per click.
// Only an item that is simply not there yet is asked for again, since a later save may create it.
//
// Entries belong to one application folder, so a program (or a test) that points its home
// elsewhere starts afresh. Safe from any thread; one caller asks the keyring at a time, and a
// caller that waited for it takes the answer it got.
class SessionKeys {
public:
    using Fetch = std::function<QByteArray(KeyAccess)>;

    // Throws the KeyStoreError the fetch threw, or the one remembered from an earlier ask.
    static QByteArray key(const KeyItem &item, KeyAccess access, const Fetch &fetch);
    static void askAgain();
};

} // namespace Quorvel
