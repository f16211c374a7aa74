/*
 * Encrypts and decrypts byte arrays with OpenSSL's EVP interface. Sealing and opening both check
 * the key length, obtain a ready context from newContext, feed the data through in slices and
 * finish with the tag: sealing appends it, opening verifies it. The nonce travels in front of the
 * ciphertext, so a box needs only the key to be opened. Each failure leaves as a CryptoError,
 * whose kind selects both the English what() text and the Russian text for the user.
 */
#include "storage/AesGcm.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>

namespace Quorvel {

namespace {

// The switch has no default, so a compiler can warn when a new kind is added without a text;
// library leaves the switch for the shared last line.
const char *kindText(CryptoError::Kind kind)
{
    switch (kind) {
    case CryptoError::Kind::invalidKey:
        return "the key is not 32 bytes long";
    case CryptoError::Kind::invalidNonce:
        return "the nonce is not 12 bytes long";
    case CryptoError::Kind::boxTooShort:
        return "the sealed box is shorter than nonce and tag";
    case CryptoError::Kind::authenticationFailed:
        return "authentication failed";
    case CryptoError::Kind::library:
        break;
    }
    return "the cipher library failed";
}

// Frees the context on every exit, including the throws between initialisation and the final tag
// step.
struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

const unsigned char *bytes(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char *>(view.data());
}

// Does not check lengths itself: EVP takes bare pointers and reads 32 key bytes and 12 nonce
// bytes, so callers must have checked the sizes first.
Context newContext(bool encrypt, QByteArrayView key, QByteArrayView nonce)
{
    Context context(EVP_CIPHER_CTX_new());
    if (!context)
        throw CryptoError(CryptoError::Kind::library);
    const auto init = encrypt ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    // The order matters: the cipher is chosen first, then its nonce length is set, and only then
    // are key and nonce loaded, because the nonce is read at the length in force at that moment.
    if (init(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, AesGcm::nonceSize, nullptr) != 1
        || init(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1)
        throw CryptoError(CryptoError::Kind::library);
    return context;
}

// EVP takes int lengths; feed larger inputs in slices.
constexpr qsizetype sliceSize = INT_MAX / 2;

} // namespace

CryptoError::CryptoError(Kind kind)
    : std::runtime_error(kindText(kind))
    , m_kind(kind)
{
}

QString CryptoError::description() const
{
    switch (m_kind) {
    case Kind::invalidKey:
        return QStringLiteral("Ключ шифрования имеет неверную длину.");
    case Kind::invalidNonce:
        return QStringLiteral("Одноразовый номер шифрования имеет неверную длину.");
    case Kind::boxTooShort:
        return QStringLiteral("Зашифрованные данные слишком короткие.");
    case Kind::authenticationFailed:
        return QStringLiteral("Не удалось расшифровать данные: ключ не подходит или данные изменены.");
    case Kind::library:
        break;
    }
    return QStringLiteral("Ошибка библиотеки шифрования.");
}

namespace AesGcm {

// plaintext must not point into out, since the resize below may move that memory. A key must never
// seal two messages with the same nonce; the caller supplies a fresh one.
void sealAppending(QByteArray &out, QByteArrayView plaintext, QByteArrayView key, QByteArrayView nonce)
{
    if (key.size() != keySize)
        throw CryptoError(CryptoError::Kind::invalidKey);
    if (nonce.size() != nonceSize)
        throw CryptoError(CryptoError::Kind::invalidNonce);
    Context context = newContext(true, key, nonce);

    // What out already holds stays in front. With an 8-byte header and 100 bytes of plaintext,
    // start is 8 and out grows to 8 + 12 + 100 + 16 = 136 bytes.
    const qsizetype start = out.size();
    out.resize(start + nonceSize + plaintext.size() + tagSize);
    auto *target = reinterpret_cast<unsigned char *>(out.data()) + start;
    std::copy(nonce.begin(), nonce.end(), target);
    target += nonceSize;
    // A plaintext of 2,000,000,000 bytes goes in as 1,073,741,823 and then 926,258,177 bytes. An
    // empty one skips the loop and yields just nonce and tag.
    for (qsizetype offset = 0; offset < plaintext.size(); offset += sliceSize) {
        const int length = int(std::min(sliceSize, plaintext.size() - offset));
        int written = 0;
        if (EVP_EncryptUpdate(context.get(), target, &written, bytes(plaintext) + offset, length) != 1
            || written != length)
            throw CryptoError(CryptoError::Kind::library);
        target += written;
    }
    // GCM holds back no partial block, so finishing writes no bytes and target already stands
    // where the tag belongs. The tag can be fetched only after this step.
    int finalLength = 0;
    if (EVP_EncryptFinal_ex(context.get(), target, &finalLength) != 1 || finalLength != 0)
        throw CryptoError(CryptoError::Kind::library);
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, target) != 1)
        throw CryptoError(CryptoError::Kind::library);
}

QByteArray seal(QByteArrayView plaintext, QByteArrayView key, QByteArrayView nonce)
{
    QByteArray box;
    box.reserve(plaintext.size() + overhead);
    sealAppending(box, plaintext, key, nonce);
    return box;
}

// Copies the viewed bytes and hands the copy to the in-place overload, so the caller's box stays
// unchanged.
QByteArray open(QByteArrayView box, QByteArrayView key)
{
    return open(QByteArray(box.data(), box.size()), key);
}

QByteArray open(QByteArray &&box, QByteArrayView key)
{
    if (box.size() < overhead)
        throw CryptoError(CryptoError::Kind::boxTooShort);
    if (key.size() != keySize)
        throw CryptoError(CryptoError::Kind::invalidKey);
    // The plaintext takes the ciphertext's place: a library of many megabytes is never held twice,
    // and memory touched for the first time is what a large read pays for most.
    QByteArray plaintext = std::move(box);
    auto *data = reinterpret_cast<unsigned char *>(plaintext.data());
    // A 100-byte box has 72 bytes of ciphertext: they start at offset 12 and the tag at offset 84.
    // The size check above keeps this from going negative.
    const qsizetype length = plaintext.size() - overhead;
    Context context = newContext(false, key, QByteArrayView(data, nonceSize));
    // EVP wants a writable tag buffer even though it only reads it.
    unsigned char expectedTag[tagSize];
    std::copy_n(data + nonceSize + length, tagSize, expectedTag);

    unsigned char *text = data + nonceSize;
    for (qsizetype offset = 0; offset < length; offset += sliceSize) {
        const int slice = int(std::min(sliceSize, length - offset));
        int written = 0;
        if (EVP_DecryptUpdate(context.get(), text + offset, &written, text + offset, slice) != 1 || written != slice)
            throw CryptoError(CryptoError::Kind::library);
    }
    // The expected tag must be set before the final call, which does the comparison. Until that
    // succeeds the decrypted bytes are unverified, and a throw discards them with the local array.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, expectedTag) != 1)
        throw CryptoError(CryptoError::Kind::library);
    int finalLength = 0;
    if (EVP_DecryptFinal_ex(context.get(), text + length, &finalLength) != 1)
        throw CryptoError(CryptoError::Kind::authenticationFailed);
    plaintext.truncate(nonceSize + length);
    // Dropping the front of an array nobody shares moves its start, not its bytes.
    plaintext.remove(0, nonceSize);
    return plaintext;
}

} // namespace AesGcm

} // namespace Quorvel
