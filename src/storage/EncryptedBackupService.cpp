/*
 * Turns a library into a passphrase-protected file and back. Export encodes the state, derives a
 * key from the passphrase and a fresh salt, and writes the header that restore needs to derive the
 * same key. Restore uses the magic to choose the layout and key derivation, then both formats
 * share the same opening and decoding step. Structural checks come before the key derivation,
 * which is deliberately slow.
 */
#include "storage/EncryptedBackupService.h"

#include "model/ModelCodec.h"
#include "storage/AesGcm.h"
#include "storage/KeyDerivation.h"
#include "storage/RandomSource.h"

#include <QtEndian>

namespace Quorvel {

namespace {

constexpr qsizetype countOffset = 8;
constexpr qsizetype currentSaltOffset = 12;
constexpr qsizetype currentBoxOffset = currentSaltOffset + EncryptedBackupService::saltSize; // 28
constexpr qsizetype legacySaltOffset = 8;
constexpr qsizetype legacyBoxOffset = legacySaltOffset + EncryptedBackupService::saltSize; // 24
// A written file is 56 bytes longer than its JSON, 28 of header and 28 of nonce and tag; this ties
// that growth to the room LibraryFile sets aside.
static_assert(currentBoxOffset + AesGcm::overhead <= LibraryFile::headroom);

// Being noreturn, it lets restore call it in any branch without a return value to follow.
[[noreturn]] void invalid()
{
    throw BackupError(BackupError::Code::invalidArchive);
}

} // namespace

EncryptedBackupService::EncryptedBackupService()
    : EncryptedBackupService(RandomSource::system())
{
}

EncryptedBackupService::EncryptedBackupService(RandomSource &random)
    : m_random(&random)
{
}

QByteArray EncryptedBackupService::exportBackup(const PersistedState &state, const QString &passphrase) const
{
    if (passphrase.isEmpty())
        throw BackupError(BackupError::Code::emptyPassphrase);
    const QByteArray json = LibraryFile::encode(state, largestFile);
    QByteArray salt;
    try {
        salt = m_random->bytes(saltSize);
    } catch (const RandomSourceError &) {
        invalid();
    }
    // A new salt for each export gives a different key even when the passphrase is the same.
    const QByteArray key = KeyDerivation::pbkdf2Sha256(passphrase, salt, writtenIterations);
    const QByteArray nonce = m_random->bytes(AesGcm::nonceSize);

    QByteArray file;
    file.reserve(currentBoxOffset + AesGcm::overhead + json.size());
    file.append(magic);
    char count[4];
    // 310000 is stored as the bytes 00 04 BA F0 on any machine, and restore reads it back in the
    // same order.
    qToBigEndian(writtenIterations, count);
    file.append(count, sizeof count);
    file.append(salt);
    AesGcm::sealAppending(file, json, key, nonce);
    return file;
}

PersistedState EncryptedBackupService::restore(const QByteArray &bytes, const QString &passphrase) const
{
    if (passphrase.isEmpty())
        throw BackupError(BackupError::Code::emptyPassphrase);
    if (bytes.size() > largestFile)
        invalid();

    const QByteArrayView file(bytes);
    QByteArray key;
    QByteArrayView box;
    if (file.startsWith(magic)) {
        if (file.size() <= currentBoxOffset)
            invalid();
        // The size check above guarantees that bytes 8 to 11 exist.
        const quint32 iterations = qFromBigEndian<quint32>(file.data() + countOffset);
        // The count comes from the file before anything has been authenticated, so the upper bound
        // limits how much work a file can demand, and the lower one refuses counts that make
        // guessing cheap.
        if (iterations < fewestIterations || iterations > mostIterations)
            invalid();
        box = file.sliced(currentBoxOffset);
        // Too short to be a box: refuse before spending the key derivation on it.
        if (box.size() < AesGcm::overhead)
            invalid();
        key = KeyDerivation::pbkdf2Sha256(passphrase, file.sliced(currentSaltOffset, saltSize), iterations);
    } else if (file.startsWith(legacyMagic)) {
        if (file.size() <= legacyBoxOffset)
            invalid();
        box = file.sliced(legacyBoxOffset);
        if (box.size() < AesGcm::overhead)
            invalid();
        key = KeyDerivation::legacySha256(passphrase, file.sliced(legacySaltOffset, saltSize));
    } else {
        invalid();
    }
    try {
        // box is only a view of the caller's bytes, so this picks the copying overload of open and
        // leaves them intact.
        return decodeLibrary(AesGcm::open(box, key));
    } catch (const std::exception &) {
        // A wrong passphrase must look exactly like damage.
        invalid();
    }
}

} // namespace Quorvel
