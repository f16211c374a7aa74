/*
 * Derives keys of AesGcm::keySize bytes from a passphrase and a salt through OpenSSL, throwing
 * CryptoError when the library fails instead of returning an unfinished key.
 */
#include "storage/KeyDerivation.h"

#include "storage/AesGcm.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>

namespace Quorvel::KeyDerivation {

QByteArray pbkdf2Sha256(const QString &passphrase, QByteArrayView salt, quint32 iterations)
{
    const QByteArray password = passphrase.toUtf8();
    QByteArray key(AesGcm::keySize, Qt::Uninitialized);
    // OpenSSL takes the count as an int, so it is clamped before the cast: 0 becomes 1, and
    // 3000000000 becomes 2147483647 instead of turning negative.
    const int count = int(std::clamp<quint32>(iterations, 1, INT_MAX));
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
            reinterpret_cast<const unsigned char *>(salt.data()), int(salt.size()), count, EVP_sha256(),
            int(key.size()), reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        throw CryptoError(CryptoError::Kind::library);
    return key;
}

QByteArray legacySha256(const QString &passphrase, QByteArrayView salt)
{
    QByteArray input = passphrase.toUtf8();
    // The order is part of the format: salt first would give another key, and backups made with
    // this one would not open.
    input.append(salt);
    QByteArray digest(AesGcm::keySize, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(input.constData(), size_t(input.size()), reinterpret_cast<unsigned char *>(digest.data()), &length,
            EVP_sha256(), nullptr)
            != 1
        || length != unsigned(digest.size()))
        throw CryptoError(CryptoError::Kind::library);
    return digest;
}

} // namespace Quorvel::KeyDerivation
