// Feeds arbitrary bytes to the library decoder. A document either fails with DecodingError or
// decodes to records that write out and read back to the very same bytes, in either format and
// either time form, and the library text equals what the JSON layer writes of the same records.
// Anything else (another exception, a crash, a sanitizer report, a difference) is a finding.

#include "model/ModelCodec.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void finding(const char *what, const QByteArray &first, const QByteArray &second)
{
    std::fprintf(stderr, "%s\nfirst:  %s\nsecond: %s\n", what, first.constData(), second.constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Quorvel;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    PersistedState state;
    try {
        state = decodeLibrary(input);
    } catch (const DecodingError &) {
        return 0;
    }

    try {
        const QByteArray once = encodeLibrary(state);
        const QByteArray twice = encodeLibrary(decodeLibrary(once));
        if (once != twice)
            finding("re-encoding changed the document", once, twice);
        const QByteArray indented = encodeLibrary(state, JsonFormat::indented);
        if (encodeLibrary(decodeLibrary(indented)) != once)
            finding("the indented form read back differently", once, indented);
        // The direct writer must say exactly what the JSON layer says of the same records.
        const QByteArray layer = QJsonDocument(toJson(state)).toJson(QJsonDocument::Compact);
        if (layer != once)
            finding("the library text differs from the JSON layer's", once, layer);
        const CodecOptions seconds { TimeEncoding::secondsSinceReferenceDate };
        const QByteArray numeric = encodeLibrary(state, JsonFormat::compact, seconds);
        if (encodeLibrary(decodeLibrary(numeric, seconds)) != once)
            finding("times as seconds read back differently", once, numeric);
    } catch (const DecodingError &error) {
        finding("a document the codec wrote does not decode", error.what(), QByteArray());
    } catch (const EncodingError &) {
        // A decoded library always fits the document again; only values set in memory may not.
        finding("a decoded library could not be written", input, QByteArray());
    }
    return 0;
}
