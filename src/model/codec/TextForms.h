#pragma once

// The fixed-width text of times and identifiers, written into a caller's buffer so that the library
// writer puts them straight into its output. Private to the codec.

#include <QDateTime>
#include <QUuid>

namespace Quorvel::Codec {

constexpr int timeTextLength = 20;
constexpr int uuidTextLength = 36;

// Writes "YYYY-MM-DDTHH:MM:SSZ" for a writable time; the fraction is dropped towards the past.
void writeTimeText(const QDateTime &time, char *out);

// Writes the 36 characters of formatUuid().
void writeUuidText(const QUuid &id, char *out);

} // namespace Quorvel::Codec
