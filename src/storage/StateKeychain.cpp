/*
 * Supplies the two encryption keys, one for the local state and one for the sync copy, by looking
 * an item up in a KeyStore and creating it only when the store says it is absent. Both classes
 * share obtainKey, which turns every store answer other than a usable key into a KeyStoreError.
 * The overloads that take only an access go through SessionKeys, whose fetch calls back into the
 * three-argument overload when no remembered answer stands.
 */
#include "storage/StateKeychain.h"

#include "platform/XdgPaths.h"
#include "storage/AesGcm.h"
#include "storage/JSONStateRepository.h"
#include "storage/OnboardingDraftFile.h"
#include "storage/RandomSource.h"
#include "storage/SessionKeys.h"

namespace Quorvel {

namespace {

// What to do when an item absent at find turns out to exist at add: take the key stored meanwhile,
// or report the clash.
enum class DuplicateHandling { readAgain, fail };

// Callers have already ruled out a usable key, so "found" here can only mean a wrong length: a
// 16-byte secret gives "16 bytes instead of 32".
[[noreturn]] void throwFor(const KeyLookup &lookup)
{
    switch (lookup.status) {
    case KeyLookup::Status::notFound:
        throw KeyStoreError(KeyStoreError::itemNotFound);
    case KeyLookup::Status::cancelled:
        throw KeyStoreError(KeyStoreError::userCanceled, lookup.detail);
    case KeyLookup::Status::locked:
        throw KeyStoreError(KeyStoreError::interactionNotAllowed, lookup.detail);
    case KeyLookup::Status::unavailable:
        throw KeyStoreError(KeyStoreError::notAvailable, lookup.detail);
    case KeyLookup::Status::found:
        throw KeyStoreError(KeyStoreError::invalidItemLength,
            QStringLiteral("%1 bytes instead of %2").arg(lookup.secret.size()).arg(AesGcm::keySize));
    case KeyLookup::Status::error:
        break;
    }
    throw KeyStoreError(KeyStoreError::internalError, lookup.detail);
}

bool isKey(const KeyLookup &lookup)
{
    return lookup.status == KeyLookup::Status::found && lookup.secret.size() == AesGcm::keySize;
}

QByteArray obtainKey(
    const KeyItem &item, KeyStore &store, RandomSource &random, KeyAccess access, DuplicateHandling duplicates)
{
    const KeyLookup lookup = store.find(item);
    if (isKey(lookup))
        return lookup.secret;
    // Only a plain "not found" may lead to a new key. A cancelled, locked or unreachable store may
    // already hold one, so those answers are thrown even with createIfMissing.
    if (lookup.status != KeyLookup::Status::notFound || access == KeyAccess::existingOnly)
        throwFor(lookup);

    QByteArray fresh;
    try {
        fresh = random.bytes(AesGcm::keySize);
    } catch (const RandomSourceError &) {
        throw KeyStoreError(KeyStoreError::randomSourceFailed);
    }
    // The new key is handed out only once the store has confirmed it; data sealed with an unsaved
    // key could not be opened in the next run.
    const KeyAddition addition = store.add(item, fresh);
    switch (addition.status) {
    case KeyAddition::Status::added:
        return fresh;
    case KeyAddition::Status::duplicate: {
        if (duplicates == DuplicateHandling::fail)
            throw KeyStoreError(KeyStoreError::duplicateItem);
        // Our own bytes are dropped for those stored first. Should the item have vanished again,
        // itemNotFound is thrown, which SessionKeys does not remember, so the next call starts
        // over.
        const KeyLookup again = store.find(item);
        if (isKey(again))
            return again.secret;
        throwFor(again);
    }
    case KeyAddition::Status::cancelled:
        throw KeyStoreError(KeyStoreError::userCanceled, addition.detail);
    case KeyAddition::Status::locked:
        throw KeyStoreError(KeyStoreError::interactionNotAllowed, addition.detail);
    case KeyAddition::Status::unavailable:
        throw KeyStoreError(KeyStoreError::notAvailable, addition.detail);
    case KeyAddition::Status::error:
        break;
    }
    throw KeyStoreError(KeyStoreError::internalError, addition.detail);
}

} // namespace

KeyItem StateKeychain::item()
{
    // Service and account identify the item, here and in the names SessionKeys remembers. Changing
    // either would leave the existing key unfound, and the sealed files would then keep a new one
    // from being created.
    return { QStringLiteral("com.quorvel.app.state"), QStringLiteral("delok-hphln-rjg-d8"), false,
        QStringLiteral("Quorvel: ключ локальных данных") };
}

QByteArray StateKeychain::key(KeyStore &store, RandomSource &random, KeyAccess access)
{
    return obtainKey(item(), store, random, access, DuplicateHandling::readAgain);
}

QByteArray StateKeychain::key(KeyAccess access)
{
    if (access == KeyAccess::createIfMissing && sealedFilesExist())
        access = KeyAccess::existingOnly;
    // The fetch runs while SessionKeys holds its non-recursive lock, so it must reach the store
    // directly; calling the one-argument overload from it would deadlock.
    return SessionKeys::key(
        item(), access, [](KeyAccess allowed) { return key(KeyStore::session(), RandomSource::system(), allowed); });
}

bool StateKeychain::sealedFilesExist()
{
    const QString folder = XdgPaths::applicationDataDirectory();
    // Either file is enough, since both are sealed with the same key.
    return JSONStateRepository::envelope().mayHaveSealed(folder + u'/' + JSONStateRepository::fileName())
        || OnboardingDraftFile::envelope().mayHaveSealed(folder + u'/' + OnboardingDraftFile::fileName());
}

KeyItem ICloudSynchronizableKey::item()
{
    return { QStringLiteral("inw.rynljvv.eob.sesria-jnxg"), QStringLiteral("muagvcvth-cjoi-bms-a0"), true,
        QStringLiteral("Quorvel: ключ копии для синхронизации") };
}

QByteArray ICloudSynchronizableKey::key(KeyStore &store, RandomSource &random, KeyAccess access)
{
    return obtainKey(item(), store, random, access, DuplicateHandling::fail);
}

QByteArray ICloudSynchronizableKey::key(KeyAccess access)
{
    // Access passes through unchanged: no sealed file is looked for before this key may be
    // created.
    return SessionKeys::key(
        item(), access, [](KeyAccess allowed) { return key(KeyStore::session(), RandomSource::system(), allowed); });
}

} // namespace Quorvel
