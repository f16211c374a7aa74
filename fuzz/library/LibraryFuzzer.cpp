// Feeds arbitrary bytes to the library decoder. A document either fails with DecodingError or
// decodes to records that write out and read back to the very same bytes, in either format and
// either time form, and the library text equals what the JSON layer writes of the same records.
// The decoder reads the bytes itself; read through QJsonDocument's tree instead, the same document
// must give the same records or fail the same way (any syntax error counts as the same).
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

// Empty when the decoding succeeds; "syntax" for any syntax error, whose wording is the reader's.
template<typename Decode> QByteArray failureOf(Decode decode)
{
    using namespace Quorvel;
    try {
        decode();
        return QByteArray();
    } catch (const DecodingError &error) {
        if (error.path().isEmpty() && error.reason().contains(QStringLiteral(" at offset ")))
            return "syntax";
        return (error.path() + QStringLiteral(": ") + error.reason()).toUtf8();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Quorvel;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    PersistedState state;
    const QByteArray failure = failureOf([&] { state = decodeLibrary(input); });
    PersistedState viaTree;
    const QByteArray treeFailure = failureOf([&] { viaTree = fromJson<PersistedState>(parseDocumentObject(input)); });
    if (failure != treeFailure)
        finding("the bytes and the tree read the document differently", failure, treeFailure);
    if (!failure.isEmpty())
        return 0;

    try {
        const QByteArray once = encodeLibrary(state);
        if (encodeLibrary(viaTree) != once)
            finding("the bytes and the tree give different records", once, encodeLibrary(viaTree));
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
