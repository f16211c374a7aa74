/*
 * Wraps data as a clear magic followed by an AES-GCM box, and unwraps it again. Sealing builds
 * both in one buffer; opening drops the magic and gives AesGcm the rest. The magic itself never
 * reaches AesGcm, so callers check matches() first, as open() only asserts it.
 */
#include "storage/Envelope.h"

#include "storage/RandomSource.h"
#include "storage/RegularFileReader.h"

#include <QFile>

namespace Quorvel {

Envelope::Envelope(QByteArray magic)
    : m_magic(std::move(magic))
{
}

bool Envelope::mayHaveSealed(const QString &path) const
{
    if (!QFile::exists(path))
        return false;
    try {
        // Never opened when it is a pipe, which would wait for a writer that may never come.
        RegularFileReader file(path, RegularFileReader::FinalLink::follow, AtomicFile::noSizeLimit);
        return file.start(m_magic.size()) == m_magic;
    } catch (const FileError &) {
        // A wrong yes only makes a saver ask for an existing key, while a wrong no could let it
        // create a new one although the file needs the old.
        return true;
    }
}

QByteArray Envelope::seal(QByteArrayView plaintext, QByteArrayView key, RandomSource &random) const
{
    return sealWithNonce(plaintext, key, random.bytes(AesGcm::nonceSize));
}

QByteArray Envelope::sealWithNonce(QByteArrayView plaintext, QByteArrayView key, QByteArrayView nonce) const
{
    QByteArray file;
    file.reserve(m_magic.size() + AesGcm::overhead + plaintext.size());
    file.append(m_magic);
    AesGcm::sealAppending(file, plaintext, key, nonce);
    return file;
}

QByteArray Envelope::open(QByteArrayView file, QByteArrayView key) const
{
    Q_ASSERT(matches(file));
    return AesGcm::open(file.sliced(m_magic.size()), key);
}

QByteArray Envelope::open(QByteArray &&file, QByteArrayView key) const
{
    Q_ASSERT(matches(file));
    QByteArray box = std::move(file);
    box.remove(0, m_magic.size());
    return AesGcm::open(std::move(box), key);
}

} // namespace Quorvel
