#pragma once

// Where the decoder is in a document, for the path a DecodingError names. Private to the codec.

#include "model/codec/JsonKind.h"

#include <QString>

namespace Quorvel::Codec {

// A path is a chain of stack frames; it is turned into text only when something fails, so
// decoding a valid document pays nothing for it.
struct Path {
    const Path *parent = nullptr;
    QLatin1StringView key;
    QStringView mapKey;
    qsizetype index = -1;

    Path field(QLatin1StringView name) const { return Path { this, name, {}, -1 }; }
    Path element(qsizetype i) const { return Path { this, {}, {}, i }; }
    Path entry(QStringView name) const { return Path { this, {}, name, -1 }; }

    QString text() const;
};

[[noreturn]] void fail(const Path &path, const QString &reason);
[[noreturn]] void wrongType(const Path &path, const char *expected, JsonKind found);

} // namespace Quorvel::Codec
