#pragma once

#include <QByteArray>
#include <QString>

namespace Quorvel::KeyDerivation {

// PBKDF2 with HMAC-SHA256 and a 32-byte result (one block): the passphrase's UTF-8 bytes exactly
// as typed are the password. A count below 1 is treated as 1.
QByteArray pbkdf2Sha256(const QString &passphrase, QByteArrayView salt, quint32 iterations);

// The key of the first backup format: SHA-256 over the passphrase's UTF-8 bytes followed by the salt.
QByteArray legacySha256(const QString &passphrase, QByteArrayView salt);

} // namespace Quorvel::KeyDerivation
