/*
 * Agrees on an AES key with a peer through text messages and uses it to seal a secret. The
 * constructor draws a key pair that stays fixed for the object's life; begin() writes its public
 * half, receive() combines the peer's public value with the private half and stores the derived
 * key, and send() repeats the public value and appends the sealed secret. receive() must succeed
 * before send() can include a secret.
 */
#include "PrompterSecretExchange.h"

#include <QStringList>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

namespace QuorvelTest {

namespace {

constexpr int keyLength = 16;
constexpr int ivLength = 16;
const QString protocolHeader = QStringLiteral("[sx-aes-1]\n");

// Wipes the number's memory before freeing it, since private and shared values are held this way.
struct BignumDeleter {
    void operator()(BIGNUM *number) const { BN_clear_free(number); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumDeleter>;

struct ContextDeleter {
    void operator()(BN_CTX *context) const { BN_CTX_free(context); }
};

// Big-endian with no leading zero bytes: 258 gives the two bytes 1 and 2, and zero gives an empty
// array.
QByteArray bytesOf(const BIGNUM *number)
{
    QByteArray bytes(BN_num_bytes(number), '\0');
    BN_bn2bin(number, reinterpret_cast<unsigned char *>(bytes.data()));
    return bytes;
}

// The value of one "name=value" line of the exchange's single group.
QByteArray field(const QString &exchange, const QString &name)
{
    const QString prefix = name + u'=';
    for (const QString &line : exchange.split(u'\n')) {
        // Cuts off just the name and its equals sign, so any base64 padding at the end of the
        // value stays.
        if (line.startsWith(prefix))
            return QByteArray::fromBase64(line.mid(prefix.size()).trimmed().toLatin1());
    }
    return {};
}

// Gives an empty array when the derivation fails, which receive() reports as false. No salt or
// info is passed, so the key depends on the shared value alone.
QByteArray transportKey(const QByteArray &shared)
{
    QByteArray key(keyLength, '\0');
    EVP_KDF *kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    EVP_KDF_CTX *context = EVP_KDF_CTX_new(kdf);
    EVP_KDF_free(kdf);
    char digest[] = "SHA256";
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_KEY, const_cast<char *>(shared.constData()), size_t(shared.size())),
        OSSL_PARAM_construct_end(),
    };
    const bool derived
        = context && EVP_KDF_derive(context, reinterpret_cast<unsigned char *>(key.data()), keyLength, parameters) == 1;
    EVP_KDF_CTX_free(context);
    return derived ? key : QByteArray();
}

} // namespace

struct PrompterSecretExchange::Keys {
    Bignum prime { BN_get_rfc3526_prime_1536(nullptr) };
    Bignum privateValue { BN_new() };
    Bignum publicValue { BN_new() };
    QByteArray transport;
};

PrompterSecretExchange::PrompterSecretExchange()
    : m_keys(std::make_unique<Keys>())
{
    std::unique_ptr<BN_CTX, ContextDeleter> context(BN_CTX_new());
    Bignum generator(BN_new());
    BN_set_word(generator.get(), 2);
    // Below half the prime, as the keyring's own side draws it.
    const int bits = BN_num_bits(m_keys->prime.get()) - 1;
    // The 1536-bit prime gives at most 1535 random bits. No bit is forced on, so zero can come up
    // and is drawn again.
    do
        BN_priv_rand(m_keys->privateValue.get(), bits, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    while (BN_is_zero(m_keys->privateValue.get()));
    BN_mod_exp(
        m_keys->publicValue.get(), generator.get(), m_keys->privateValue.get(), m_keys->prime.get(), context.get());
}

// Defined here, where Keys is complete, as the unique_ptr needs that to delete it.
PrompterSecretExchange::~PrompterSecretExchange() = default;

QString PrompterSecretExchange::begin() const
{
    return protocolHeader + QStringLiteral("public=")
        + QString::fromLatin1(bytesOf(m_keys->publicValue.get()).toBase64()) + u'\n';
}

bool PrompterSecretExchange::receive(const QString &exchange)
{
    // The first key agreed stays: later prompts in the same exchange succeed without their text
    // being read.
    if (!m_keys->transport.isEmpty())
        return true;
    const QByteArray peerBytes = field(exchange, QStringLiteral("public"));
    if (peerBytes.isEmpty())
        return false;
    Bignum peer(
        BN_bin2bn(reinterpret_cast<const unsigned char *>(peerBytes.constData()), int(peerBytes.size()), nullptr));
    Bignum shared(BN_new());
    std::unique_ptr<BN_CTX, ContextDeleter> context(BN_CTX_new());
    if (!peer
        || BN_mod_exp(shared.get(), peer.get(), m_keys->privateValue.get(), m_keys->prime.get(), context.get()) != 1)
        return false;
    // The keyring's side (gcr 3) feeds the shared value to HKDF without its leading zero bytes.
    m_keys->transport = transportKey(bytesOf(shared.get()));
    return !m_keys->transport.isEmpty();
}

QString PrompterSecretExchange::send(const std::optional<QByteArray> &secret) const
{
    QString reply = begin();
    if (!secret || m_keys->transport.isEmpty())
        return reply;
    QByteArray iv(ivLength, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), ivLength);
    // CBC padding adds 1 to 16 bytes, so two spare blocks are enough. A 27-byte secret gives 16
    // bytes in the update and 16 in the final call; the 59-byte buffer is then cut to 32.
    QByteArray sealed(secret->size() + 2 * ivLength, '\0');
    int written = 0;
    int last = 0;
    EVP_CIPHER_CTX *cipher = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(cipher, EVP_aes_128_cbc(), nullptr,
        reinterpret_cast<const unsigned char *>(m_keys->transport.constData()),
        reinterpret_cast<const unsigned char *>(iv.constData()));
    EVP_EncryptUpdate(cipher, reinterpret_cast<unsigned char *>(sealed.data()), &written,
        reinterpret_cast<const unsigned char *>(secret->constData()), int(secret->size()));
    EVP_EncryptFinal_ex(cipher, reinterpret_cast<unsigned char *>(sealed.data()) + written, &last);
    EVP_CIPHER_CTX_free(cipher);
    sealed.truncate(written + last);
    reply += QStringLiteral("secret=") + QString::fromLatin1(sealed.toBase64()) + QStringLiteral("\niv=")
        + QString::fromLatin1(iv.toBase64()) + u'\n';
    return reply;
}

} // namespace QuorvelTest
