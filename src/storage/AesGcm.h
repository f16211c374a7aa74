#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace Quorvel {

// AES-256-GCM in the "combined" layout every encrypted file of ours uses after its header:
// 12-byte nonce, ciphertext as long as the plaintext, 16-byte tag, no additional data.
namespace AesGcm {

inline constexpr int keySize = 32;
inline constexpr int nonceSize = 12;
inline constexpr int tagSize = 16;
inline constexpr int overhead = nonceSize + tagSize;

// Appends nonce, ciphertext and tag to out (which may already hold a header), so a file is built
// in one allocation. Throws CryptoError for a key that is not 32 bytes or a nonce that is not 12.
void sealAppending(QByteArray &out, QByteArrayView plaintext, QByteArrayView key, QByteArrayView nonce);
QByteArray seal(QByteArrayView plaintext, QByteArrayView key, QByteArrayView nonce);

// Opens a combined box. Throws CryptoError when it is shorter than nonce and tag, when the key is
// not 32 bytes, or when authentication fails (wrong key, any changed byte).
QByteArray open(QByteArrayView box, QByteArrayView key);
// The same, decrypting in the box's own memory (a copy first only when it is shared).
QByteArray open(QByteArray &&box, QByteArrayView key);

} // namespace AesGcm

class CryptoError : public std::runtime_error {
public:
    enum class Kind { invalidKey, invalidNonce, boxTooShort, authenticationFailed, library };

    explicit CryptoError(Kind kind);

    Kind kind() const { return m_kind; }
    QString description() const;

private:
    Kind m_kind;
};

} // namespace Quorvel
