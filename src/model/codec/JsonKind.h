#pragma once

// What the record readers see of a JSON value, whichever reader it comes from. Private to the codec.

#include <QString>

namespace Quorvel::Codec {

// missing is a value that is not there at all (a QJsonValue that is undefined).
enum class JsonKind : unsigned char { null, boolean, number, string, array, object, missing };

// A number as the JSON layer holds it: an integral value that fits 64 bits is held exactly as an
// integer (also when written "1.0" or "1e2"); any other as a double. value is always set.
struct JsonNumber {
    bool isInteger = false;
    qint64 integer = 0;
    double value = 0;
};

// "a string", "an array", … as decoding errors name what they found.
QString jsonKindName(JsonKind kind);

} // namespace Quorvel::Codec
