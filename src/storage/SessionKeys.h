#pragma once

#include "storage/KeyStore.h"
#include "storage/StateKeychain.h"

#include <QByteArray>

#include <functional>

namespace Quorvel {

// The keys of this run of a program. Once had, a key stays in memory until the program ends. A
// keyring that refused (its prompt dismissed, its collection locked, no keyring running) or failed
// is not asked again on its own: each ask can be another prompt the user has already answered,
// and a save that asked at every edit would put one up per click. Its answer stands until
// askAgain(), which the user's "Повторить", their next change or a keyring that changed calls;
// the next key() then asks the keyring once more. Only an item that is simply not there yet is
// asked for again without it, since a later save may create it.
//
// Entries belong to one application folder, so a program (or a test) that points its home
// elsewhere starts afresh. Safe from any thread; one caller asks the keyring at a time, and a
// caller that waited for it takes the answer it got.
class SessionKeys {
public:
    using Fetch = std::function<QByteArray(KeyAccess)>;

    // Throws the KeyStoreError the fetch threw, or the one remembered from an earlier ask.
    static QByteArray key(const KeyItem &item, KeyAccess access, const Fetch &fetch);

    // Forgets every remembered refusal and failure, never a key had. Returns at once, even while
    // another thread waits on the keyring's prompt (whose answer is then kept for that ask only).
    static void askAgain();
};

} // namespace Quorvel
