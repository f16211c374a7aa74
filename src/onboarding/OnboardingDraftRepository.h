#pragma once

#include "onboarding/OnboardingRecords.h"
#include "storage/StateKeychain.h"

#include <QString>

#include <optional>

namespace Quorvel {

class RandomSource;

// The wizard's resumable answers in one sealed file, "onboarding-draft-v2" in the application's
// folder: "QUORVELDRAFT1", then the AES-GCM box of the draft's compact JSON, under the state
// file's key, which the session keeps for the run once it has it.
class OnboardingDraftRepository {
public:
    // A draft is a few hundred kilobytes at most; anything far larger is not ours.
    static constexpr qint64 largestFile = 32 * 1024 * 1024;

    // Makes the application's folder owner-only (0700) and uses the session's state key. Throws
    // FileError when the folder cannot be made so.
    static OnboardingDraftRepository create();

    OnboardingDraftRepository(QString filePath, KeyProvider keyProvider, RandomSource &random);

    const QString &filePath() const { return m_filePath; }

    // Nothing when there is no file. Throws FileError (unreadable, not a regular file, too large,
    // or not starting with the magic: a corrupt file, never read as plain JSON), CryptoError (a box
    // too short to open, changed bytes, another key), KeyStoreError (no key: reading never makes
    // one) or DecodingError. Never changes the file.
    std::optional<OnboardingDraft> load();

    // Throws EncodingError, KeyStoreError, CryptoError or FileError; a failed save leaves the
    // previous file whole, and the new file is owner-only from its first byte.
    void save(const OnboardingDraft &draft);

    // Removes the file; nothing to do when there is none. Throws FileError.
    void clear();

private:
    QString m_filePath;
    KeyProvider m_keyProvider;
    RandomSource *m_random;
};

} // namespace Quorvel
