#pragma once

#include "storage/Envelope.h"
#include "storage/LibraryFile.h"
#include "storage/StateKeychain.h"
#include "storage/StateRepository.h"

#include <QString>

namespace Quorvel {

class RandomSource;

// The library in one sealed file, "state-v1.json" in the application's folder: "QUORVELSTATE1",
// then the AES-GCM box of the compact, key-sorted JSON (files of earlier versions hold it indented
// and read the same). A file without the magic is read as plain JSON (the next save seals it). The
// key provider is asked on every call; the session's keeps the key for the run once it has it.
class JSONStateRepository final : public StateRepository {
public:
    static const Envelope &envelope();
    static QString fileName() { return QStringLiteral("state-v1.json"); }
    // Larger files are refused before they are read, and a library that would make one is never
    // written: saving and loading hold to the same bound.
    static constexpr qint64 largestFile = LibraryFile::largestSize;

    // Creates the application folder (owner-only) and uses the session's state key. Throws
    // FileError when the folder cannot be created.
    static JSONStateRepository create();

    // fileLimit: the bound of both directions, smaller only in tests.
    JSONStateRepository(
        QString filePath, KeyProvider keyProvider, RandomSource &random, qint64 fileLimit = largestFile);

    const QString &filePath() const { return m_filePath; }

    // Throws FileError, CryptoError, KeyStoreError or DecodingError; never changes the file. A
    // sealed file asks only for an existing key. Only a regular file (a link to one is followed)
    // within the bound is read (else FileError), and one that starts with neither the
    // magic nor a JSON object is refused (DecodingError) before the rest is read.
    std::optional<PersistedState> load() override;

    // Throws LibraryTooLargeError (before anything else is done), EncodingError, KeyStoreError,
    // CryptoError or FileError; the previous file stays whole on failure. A key is created only
    // when no sealed file is there to depend on the old one.
    void save(const PersistedState &state) override;

private:
    QString m_filePath;
    KeyProvider m_keyProvider;
    RandomSource *m_random;
    qint64 m_largestFile;
};

} // namespace Quorvel
