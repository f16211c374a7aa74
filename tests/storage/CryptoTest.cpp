/*
 * Pins the sealing and key derivation code to fixed bytes, so a change that would make stored
 * files unreadable shows up here. Nonces come from counting() or a FixedRandomSource, which makes
 * sealed output repeatable and lets it be compared byte for byte. A raw box is nonce, ciphertext
 * and tag; an envelope puts its magic in front of that box. Later tests damage, shorten or share
 * such arrays to see how opening reacts, and the last one covers the keys derived from
 * passphrases.
 */
#include "TestKeyStore.h"

#include "storage/AesGcm.h"
#include "storage/Envelope.h"
#include "storage/KeyDerivation.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelTest::counting;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a typing slip in a vector
// shortens the result instead of failing here.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

TEST(AesGcm, MatchesPublishedVectors)
{
    // AES-256-GCM test cases 13 and 14 of the GCM submission: zero key, zero nonce.
    const QByteArray zeroKey(32, '\0');
    const QByteArray zeroNonce(12, '\0');
    // The box carries its nonce in front, so an empty plaintext still gives 12 + 0 + 16 = 28
    // bytes: the nonce and a bare tag.
    EXPECT_EQ(AesGcm::seal({}, zeroKey, zeroNonce).toHex(), zeroNonce.toHex() + "530f8afbc74536b9a963b4f1c4cb738b");
    EXPECT_EQ(AesGcm::seal(QByteArray(16, '\0'), zeroKey, zeroNonce).toHex(),
        zeroNonce.toHex() + "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");
    EXPECT_EQ(AesGcm::open(hex("000000000000000000000000530f8afbc74536b9a963b4f1c4cb738b"), zeroKey), QByteArray());
}

struct EnvelopeVector {
    const char *magic;
    const char *expectedHex;
};

class EnvelopeKnownAnswer : public testing::TestWithParam<EnvelopeVector> { };

TEST_P(EnvelopeKnownAnswer, SealsToFixedBytesWithMagicNonceCiphertextTag)
{
    const EnvelopeVector vector = GetParam();
    const Envelope envelope { QByteArray(vector.magic) };
    const QByteArray key = counting(32);
    const QByteArray nonce = counting(12, 0xa0);
    const QByteArray plaintext = R"({"k":"v"})";
    QuorvelTest::FixedRandomSource random({ nonce });

    const QByteArray file = envelope.seal(plaintext, key, random);
    EXPECT_EQ(file.toHex(), QByteArray(vector.expectedHex));

    const qsizetype magicLength = qstrlen(vector.magic);
    // For QUORVELSTATE1 this is 13 + 12 + 9 + 16 = 50 bytes. A wrong size has to end the test,
    // because the slices below rely on it.
    ASSERT_EQ(file.size(), magicLength + 12 + plaintext.size() + 16);
    EXPECT_EQ(file.first(magicLength), QByteArray(vector.magic));
    EXPECT_EQ(file.sliced(magicLength, 12), nonce);
    // Ciphertext and tag are the same for all three magics, so the magic is not part of what GCM
    // authenticates; mixing it in would change the tag and the file format.
    EXPECT_EQ(file.sliced(magicLength + 12, plaintext.size()), hex("9d3a170f7fe9749d1f"));
    EXPECT_EQ(file.last(16), hex("20cdea67099b357d3e7d42f617635300"));
    EXPECT_TRUE(envelope.matches(file));
    EXPECT_EQ(envelope.open(file, key), plaintext);
}

// The magic doubles as the test name, so it must be unique and made of letters, digits or
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(EveryMagic, EnvelopeKnownAnswer,
    testing::Values(EnvelopeVector { "QUORVELSTATE1",
                        "51554f5256454c535441544531a0a1a2a3a4a5a6a7a8a9aaab9d3a170f7fe9749d1f20cdea6709"
                        "9b357d3e7d42f617635300" },
        EnvelopeVector { "QUORVELICLOUD1",
            "51554f5256454c49434c4f554431a0a1a2a3a4a5a6a7a8a9aaab9d3a170f7fe9749d1f20cdea"
            "67099b357d3e7d42f617635300" },
        EnvelopeVector { "QUORVELDRAFT1",
            "51554f5256454c445241465431a0a1a2a3a4a5a6a7a8a9aaab9d3a170f7fe9749d1f20cdea6709"
            "9b357d3e7d42f617635300" }),
    [](const testing::TestParamInfo<EnvelopeVector> &info) { return std::string(info.param.magic); });

TEST(AesGcm, RefusesDamageShortBoxesAndWrongKeys)
{
    const QByteArray key = counting(32);
    const QByteArray box = AesGcm::seal("library", key, counting(12));
    QByteArray lastByteChanged = box;
    // The tag ends the box, so this flips one tag bit; byte 0, changed below, belongs to the
    // nonce.
    lastByteChanged[lastByteChanged.size() - 1] = char(lastByteChanged.back() ^ 1);
    QByteArray nonceChanged = box;
    nonceChanged[0] = char(nonceChanged[0] ^ 0x80);
    QByteArray otherKey = key;
    otherKey[31] = 'x';

    const struct {
        const char *name;
        QByteArray box;
        QByteArray key;
        CryptoError::Kind expected;
    } cases[] = {
        { "tag changed", lastByteChanged, key, CryptoError::Kind::authenticationFailed },
        { "nonce changed", nonceChanged, key, CryptoError::Kind::authenticationFailed },
        { "other key", box, otherKey, CryptoError::Kind::authenticationFailed },
        { "27 bytes", box.first(27), key, CryptoError::Kind::boxTooShort },
        { "empty", QByteArray(), key, CryptoError::Kind::boxTooShort },
        { "16-byte key", box, key.first(16), CryptoError::Kind::invalidKey },
    };
    // Nonce and tag take 12 + 16 = 28 bytes, so 27 is the longest box that counts as too short.
    // The 16-byte key comes with an intact box, so the key length alone causes that refusal.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        try {
            AesGcm::open(each.box, each.key);
            ADD_FAILURE() << "opened";
        } catch (const CryptoError &error) {
            EXPECT_EQ(error.kind(), each.expected);
            EXPECT_FALSE(error.description().isEmpty());
        }
    }
    EXPECT_THROW(AesGcm::seal("x", key.first(31), counting(12)), CryptoError);
    EXPECT_THROW(AesGcm::seal("x", key, counting(16)), CryptoError);
}

// A library of megabytes is opened in the memory it was read into, never held twice; an array
// that is shared is copied first, so what else holds it keeps the sealed bytes.
TEST(AesGcm, OpensInTheFileOwnMemoryAndLeavesSharedBytesAlone)
{
    const Envelope envelope { QByteArrayLiteral("QUORVELSTATE1") };
    const QByteArray key = counting(32);
    QByteArray plaintext(5 * 1024 * 1024 + 3, Qt::Uninitialized);
    // i * 7 repeats its low byte every 256 bytes; i / 4096 shifts the pattern at each 4096-byte
    // step, so neighbouring chunks that were swapped or repeated would show.
    for (qsizetype i = 0; i < plaintext.size(); ++i)
        plaintext[i] = char(i * 7 + i / 4096);
    QuorvelTest::FixedRandomSource random({ counting(12, 0xa0) });
    const QByteArray sealed = envelope.seal(plaintext, key, random);

    // Constructing from pointer and size copies the bytes, so this array has no other holder;
    // plain assignment would share them with sealed.
    QByteArray own(sealed.constData(), sealed.size());
    const char *const read = own.constData();
    const QByteArray opened = envelope.open(std::move(own), key);
    EXPECT_EQ(opened, plaintext);
    // The plaintext starts 13 + 12 = 25 bytes into the original block, which proves that it was
    // decrypted in place and not moved.
    EXPECT_EQ(opened.constData(), read + envelope.magic().size() + AesGcm::nonceSize);

    // Moving this array does not make it the sole holder, since sealed refers to the same bytes.
    // Decrypting in place here would ruin sealed, which the two checks after it would notice.
    QByteArray shared = sealed;
    EXPECT_EQ(envelope.open(std::move(shared), key), plaintext);
    EXPECT_TRUE(envelope.matches(sealed));
    EXPECT_EQ(envelope.open(sealed, key), plaintext);

    QByteArray changed(sealed.constData(), sealed.size());
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
    EXPECT_THROW(envelope.open(std::move(changed), key), CryptoError);
}

TEST(KeyDerivation, MatchesKnownAnswers)
{
    // Computed independently of this code (Python hashlib).
    EXPECT_EQ(KeyDerivation::pbkdf2Sha256(QStringLiteral("password"), "salt", 1).toHex(),
        "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(KeyDerivation::pbkdf2Sha256(QStringLiteral("password"), "salt", 4096).toHex(),
        "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    // ASCII text has the same bytes in many encodings; the Cyrillic passphrase also pins how text
    // is turned into bytes. The backup test reuses this key.
    EXPECT_EQ(KeyDerivation::pbkdf2Sha256(QStringLiteral("пароль"), counting(16, 0x10), 310000).toHex(),
        "2db8cdc97e0294ba16b69f0a71fb270cd8757cfc51f685cb4be04603d0b1081b");
    EXPECT_EQ(KeyDerivation::legacySha256(QStringLiteral("пароль"), counting(16, 0x10)).toHex(),
        "cfe385f507eba707163125bb7d74425de52aed99c3528223dbadc52186558507");
}

} // namespace
