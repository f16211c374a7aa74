#pragma once

#include "storage/AesGcm.h"

#include <QByteArray>
#include <QString>

namespace Quorvel {

class RandomSource;

// The layout of our key-encrypted files: an ASCII magic, no terminator or length, then the AES-GCM
// combined box. The state file, the sync copy and the onboarding draft differ only in the magic.
class Envelope {
public:
    explicit Envelope(QByteArray magic);

    const QByteArray &magic() const { return m_magic; }
    bool matches(QByteArrayView file) const { return file.startsWith(m_magic); }
    // Whether the file at path may be sealed with this magic, so that its key must be kept. A file
    // that is there but cannot be read, or is no regular file, counts as sealed.
    bool mayHaveSealed(const QString &path) const;

    // magic + nonce + ciphertext + tag, with a nonce drawn from random.
    QByteArray seal(QByteArrayView plaintext, QByteArrayView key, RandomSource &random) const;
    QByteArray sealWithNonce(QByteArrayView plaintext, QByteArrayView key, QByteArrayView nonce) const;

    // Expects matches(file). Throws CryptoError (box too short, wrong key, changed bytes).
    QByteArray open(QByteArrayView file, QByteArrayView key) const;
    // The same, decrypting in the file's own memory.
    QByteArray open(QByteArray &&file, QByteArrayView key) const;

private:
    QByteArray m_magic;
};

} // namespace Quorvel
