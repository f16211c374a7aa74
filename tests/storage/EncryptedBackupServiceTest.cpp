/*
 * Checks the passphrase-protected backup format from both sides: files made elsewhere must
 * restore, and exported files must have the exact layout. A current-format file is the magic, a
 * big-endian iteration count, the salt and an AES-GCM box; the passphrase, salt and count give the
 * key, and the decrypted JSON gives the library. Most refusals share a single error code, so the
 * failing inputs are built to differ from a good file in one respect.
 */
#include "SampleLibrary.h"
#include "TestKeyStore.h"

#include "model/ModelCodec.h"
#include "storage/AesGcm.h"
#include "storage/EncryptedBackupService.h"
#include "storage/KeyDerivation.h"

#include "TestEnvironment.h"

#include "ThrownCode.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace Quorvel;
using QuorvelTest::canonical;
using QuorvelTest::counting;
using QuorvelTest::thrownCode;

namespace {

const QString passphrase = QStringLiteral("пароль");

// QUORVEL_STORAGE_FIXTURES must be a string literal, because it is joined with "/" at compile
// time.
QString fixture(const char *name)
{
    return QStringLiteral(QUORVEL_STORAGE_FIXTURES "/") + QLatin1String(name);
}

// A current-format file with any iteration count, built from the published layout.
QByteArray currentFormat(const QByteArray &json, const QString &secret, quint32 iterations)
{
    // Offsets in the result: magic 0 to 7, count 8 to 11, salt 12 to 27, box from 28, whose first
    // 12 bytes are the nonce.
    const QByteArray salt = counting(16, 0x10);
    char count[4];
    qToBigEndian(iterations, count);
    // The count is added with an explicit length because it may hold zero bytes: 100000 is 00 01
    // 86 a0, and reading it as a C string would stop at once.
    return QByteArray("QUORVEL2") + QByteArray(count, 4) + salt
        + AesGcm::seal(json, KeyDerivation::pbkdf2Sha256(secret, salt, iterations), counting(12, 0xc0));
}

TEST(EncryptedBackup, RestoresKnownFilesOfBothFormats)
{
    // Made independently of this code from the published layouts, passphrase "пароль".
    for (const char *name : { "backup-v2.quorvelbackup", "backup-v1.quorvelbackup" }) {
        SCOPED_TRACE(name);
        const PersistedState state = EncryptedBackupService().restore(QuorvelTest::readFile(fixture(name)), passphrase);
        ASSERT_EQ(state.modes.size(), 1);
        EXPECT_EQ(state.modes[0].name, QStringLiteral("Режим"));
        EXPECT_EQ(state.modes[0].updatedAt, QuorvelTest::at(9, 30));
        EXPECT_EQ(state.selectedBrowser, BrowserKind::firefox);
        EXPECT_EQ(state.activeModeID, QUuid(QStringLiteral("A1B2C3D4-E5F6-4789-9ABC-DEF012345601")));
    }
}

TEST(EncryptedBackup, ExportWritesCountSaltNonceAndBoxAtTheirOffsets)
{
    // Fixing the 16-byte salt and the 12-byte nonce makes the whole 40-byte start of the file
    // predictable: 8 + 4 + 16 + 12.
    QuorvelTest::FixedRandomSource random({ counting(16, 0x10), counting(12, 0xc0) });
    const PersistedState library = QuorvelTest::sampleLibrary();
    const QByteArray file = EncryptedBackupService(random).exportBackup(library, passphrase);
    const QByteArray json = encodeLibrary(library, JsonFormat::compact);

    EXPECT_EQ(file.first(40).toHex(),
        QByteArray("51554f5256454c32" // QUORVEL2
                   "0004baf0" // 310000
                   "101112131415161718191a1b1c1d1e1f"
                   "c0c1c2c3c4c5c6c7c8c9cacb"));
    ASSERT_EQ(file.size(), 40 + json.size() + 16);
    // This is the known answer from the key derivation test for the same passphrase, salt and
    // 310000 iterations, so a wrong key on export cannot be hidden by restore making the same
    // mistake.
    const QByteArray key = QByteArray::fromHex("2db8cdc97e0294ba16b69f0a71fb270cd8757cfc51f685cb4be04603d0b1081b");
    // The box starts at 28, not 40, because AesGcm::open expects the nonce in front of the
    // ciphertext.
    EXPECT_EQ(AesGcm::open(QByteArrayView(file).sliced(28), key), json) << "compact JSON under the PBKDF2 key";
    EXPECT_EQ(canonical(EncryptedBackupService().restore(file, passphrase)), canonical(library));
}

TEST(EncryptedBackup, EveryExportIsFreshAndEachRestores)
{
    const PersistedState library = QuorvelTest::sampleLibrary();
    const EncryptedBackupService service;
    // A single space is a valid passphrase: it is neither trimmed nor treated as empty.
    const QByteArray first = service.exportBackup(library, QStringLiteral(" "));
    const QByteArray second = service.exportBackup(library, QStringLiteral(" "));
    // A fresh salt gives each export its own key even under the same passphrase, and the nonce is
    // drawn anew as well.
    EXPECT_NE(first.sliced(12, 16), second.sliced(12, 16)) << "salt";
    EXPECT_NE(first.sliced(28, 12), second.sliced(28, 12)) << "nonce";
    EXPECT_EQ(canonical(service.restore(first, QStringLiteral(" "))), canonical(library));
    EXPECT_EQ(canonical(service.restore(second, QStringLiteral(" "))), canonical(library));
}

TEST(EncryptedBackup, AcceptsIterationCountsInsideTheRangeOnly)
{
    const QByteArray json = encodeLibrary(QuorvelTest::sampleLibrary(), JsonFormat::compact);
    // Both ends of the range, 100000 and 2000000, are accepted, and their outer neighbours are
    // refused. The bytes column is written out by hand to check the byte order used by
    // currentFormat.
    const struct {
        quint32 count;
        const char *bytes;
        bool accepted;
    } cases[] = {
        { 99999, "0001869f", false },
        { 100000, "000186a0", true },
        { 2000000, "001e8480", true },
        { 2000001, "001e8481", false },
        { 0, "00000000", false },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.count);
        // The file is sealed with a key made from the very count it states, so a refusal comes
        // from the range check and not from a failed tag.
        const QByteArray file = currentFormat(json, passphrase, each.count);
        ASSERT_EQ(file.sliced(8, 4).toHex(), QByteArray(each.bytes));
        if (each.accepted) {
            EXPECT_EQ(canonical(EncryptedBackupService().restore(file, passphrase)), canonical(decodeLibrary(json)));
        } else {
            EXPECT_EQ(thrownCode<BackupError>([&] { EncryptedBackupService().restore(file, passphrase); }),
                BackupError::Code::invalidArchive);
        }
    }
}

TEST(EncryptedBackup, EveryRefusalHasTheFormatsError)
{
    const QByteArray good = EncryptedBackupService().exportBackup(QuorvelTest::sampleLibrary(), passphrase);
    QByteArray tagChanged = good;
    tagChanged[tagChanged.size() - 1] = char(tagChanged.back() ^ 0x02);
    QByteArray saltChanged = good;
    // Byte 12 is the first salt byte. The box stays intact, but another salt gives another key, so
    // the tag no longer matches.
    saltChanged[12] = char(saltChanged[12] ^ 0x02);
    const QByteArray legacy = QuorvelTest::readFile(fixture("backup-v1.quorvelbackup"));
    // One byte more than the largest accepted file, beginning with a complete good backup so that
    // magic, count and salt are all in order.
    QByteArray oversized(EncryptedBackupService::largestFile + 1, '\0');
    oversized.replace(0, good.size(), good);

    const struct {
        const char *name;
        QByteArray file;
        QString passphrase;
        BackupError::Code expected;
    } cases[] = {
        { "empty passphrase before anything else", "garbage", QString(), BackupError::Code::emptyPassphrase },
        { "wrong passphrase", good, QStringLiteral("Пароль"), BackupError::Code::invalidArchive },
        { "changed tag", tagChanged, passphrase, BackupError::Code::invalidArchive },
        { "changed salt", saltChanged, passphrase, BackupError::Code::invalidArchive },
        { "no magic", good.sliced(8), passphrase, BackupError::Code::invalidArchive },
        { "lower-case magic", "quorvel2" + good.sliced(8), passphrase, BackupError::Code::invalidArchive },
        { "current format, 28 bytes", good.first(28), passphrase, BackupError::Code::invalidArchive },
        { "current format, box of 27 bytes", good.first(28 + 27), passphrase, BackupError::Code::invalidArchive },
        { "legacy format, 24 bytes", legacy.first(24), passphrase, BackupError::Code::invalidArchive },
        { "legacy format, wrong passphrase", legacy, QStringLiteral("другой"), BackupError::Code::invalidArchive },
        { "sealed text that is no library", currentFormat("{}", passphrase, 100000), passphrase,
            BackupError::Code::invalidArchive },
        { "larger than 64 MiB", oversized, passphrase, BackupError::Code::invalidArchive },
        { "empty file", QByteArray(), passphrase, BackupError::Code::invalidArchive },
    };
    // An empty passphrase is reported first, even for garbage. A wrong passphrase and damage share
    // one code because a failed GCM tag does not tell them apart. 28 bytes are a header with no
    // box, and 28 + 27 = 55 leave the box one byte short of nonce and tag. The "{}" case decrypts
    // properly and fails when decoded as a library.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(thrownCode<BackupError>([&] { EncryptedBackupService().restore(each.file, each.passphrase); }),
            each.expected);
    }
    EXPECT_EQ(
        thrownCode<BackupError>([] { EncryptedBackupService().exportBackup(QuorvelTest::sampleLibrary(), QString()); }),
        BackupError::Code::emptyPassphrase);
    // Without any values the source cannot supply a salt; the export must report that as a
    // BackupError and not let the source's own exception through.
    QuorvelTest::FixedRandomSource brokenRandom;
    EXPECT_EQ(thrownCode<BackupError>(
                  [&] { EncryptedBackupService(brokenRandom).exportBackup(QuorvelTest::sampleLibrary(), passphrase); }),
        BackupError::Code::invalidArchive);
}

TEST(EncryptedBackup, ErrorTextsAndCodes)
{
    // The numbers follow the order of the enumerators, so inserting a new one at the front would
    // shift them.
    EXPECT_EQ(int(BackupError::Code::invalidArchive), 0);
    EXPECT_EQ(int(BackupError::Code::emptyPassphrase), 1);
    EXPECT_EQ(BackupError(BackupError::Code::invalidArchive).description(),
        QStringLiteral("Резервная копия повреждена или введён неверный пароль."));
    EXPECT_EQ(BackupError(BackupError::Code::emptyPassphrase).description(),
        QStringLiteral("Введите пароль для резервной копии."));
}

} // namespace
