#pragma once

// What the JSON layer holds exactly. The decoder refuses what it may have rounded; both encoders
// refuse what it would write back differently. Private to the codec.

#include <QJsonValue>

namespace Quorvel::Codec {

constexpr double exactDoubleLimit = 9007199254740992.0; // 2^53: every integer up to it is exact

// True when the JSON layer holds the number as a 64-bit integer (it does so for every integral
// number that fits); a number it holds as a double beyond 2^53 may already have been rounded.
bool heldAsInteger(const QJsonValue &value);

// The number as it is written, or EncodingError for one that is not finite.
QJsonValue finiteNumber(double value);

// The JSON layer holds integers exactly up to 2^63-1; a larger revision would come back rounded.
qint64 checkedRevision(quint64 revision);

} // namespace Quorvel::Codec
