/*
 * Feeds the one record decoder from two kinds of source. The fromJson() specialisations wrap an
 * already parsed QJsonValue in a tree reader, while decodeLibrary() runs the byte reader over raw
 * text. Failures leave decodeLibrary() as DecodingError, with a syntax error converted into one
 * with an empty path. A field error is held back until the end of the document has been read, so
 * that a syntax error further on wins over it.
 */
#include "model/codec/Decoder.h"
#include "model/ModelCodec.h"
#include "model/codec/JsonByteReader.h"
#include "model/codec/JsonTreeReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace Quorvel {

using namespace Qt::StringLiterals;
using namespace Codec;

namespace {

using TreeDecoder = Decoder<JsonTreeReader>;

// The member pointer selects the record, so the specialisations below differ only in the method
// they name. The path starts empty: errors name fields relative to the value passed in, not to a
// document around it.
template<typename T>
T readTree(const QJsonValue &json, const CodecOptions &options, T (TreeDecoder::*read)(const Path &))
{
    JsonTreeReader in(json);
    TreeDecoder decoder(in, options);
    return (decoder.*read)(Path());
}

} // namespace

// ---- JSON to records --------------------------------------------------------------------------

template<> BrowserTab fromJson<BrowserTab>(const QJsonValue &json, const CodecOptions &options)
{
    return readTree(json, options, &TreeDecoder::tab);
}

template<> FocusPolicy fromJson<FocusPolicy>(const QJsonValue &json, const CodecOptions &options)
{
    return readTree(json, options, &TreeDecoder::focusPolicy);
}

template<> MemoryPolicy fromJson<MemoryPolicy>(const QJsonValue &json, const CodecOptions &options)
{
    return readTree(json, options, &TreeDecoder::memoryPolicy);
}

template<> WorkMode fromJson<WorkMode>(const QJsonValue &json, const CodecOptions &options)
{
    return readTree(json, options, &TreeDecoder::mode);
}

template<> Snapshot fromJson<Snapshot>(const QJsonValue &json, const CodecOptions &options)
{
    return readTree(json, options, &TreeDecoder::snapshot);
}

template<> HistoryEvent fromJson<HistoryEvent>(const QJsonValue &json, const CodecOptions &options)
{
    return readTree(json, options, &TreeDecoder::historyEvent);
}

template<> AutomationRule fromJson<AutomationRule>(const QJsonValue &json, const CodecOptions &options)
{
    return readTree(json, options, &TreeDecoder::automationRule);
}

template<> SyncMetadata fromJson<SyncMetadata>(const QJsonValue &json, const CodecOptions &options)
{
    return readTree(json, options, &TreeDecoder::syncMetadata);
}

template<> PersistedState fromJson<PersistedState>(const QJsonValue &json, const CodecOptions &options)
{
    return readTree(json, options, &TreeDecoder::state);
}

template<> BrowserConnection fromJson<BrowserConnection>(const QJsonValue &json, const CodecOptions &options)
{
    return readTree(json, options, &TreeDecoder::connection);
}

// ---- Documents --------------------------------------------------------------------------------

QJsonObject parseDocumentObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(QString(), error.errorString() + u" at offset "_s + QString::number(error.offset));
    if (!document.isObject())
        throw DecodingError(QString(), u"expected one JSON object"_s);
    return document.object();
}

// Read straight from the bytes: building the QJsonObject tree first cost more than the records.
PersistedState decodeLibrary(const QByteArray &json, const CodecOptions &options)
{
    JsonByteReader in(json);
    try {
        const JsonKind top = in.beginDocument();
        // Taken before any of the top value is consumed, so that skipFrom() can get past the whole
        // value after a read that stopped halfway.
        const auto mark = in.mark();
        std::optional<DecodingError> failure;
        PersistedState state;
        if (top != JsonKind::object) {
            // An array or a bare number is still read to its end, so broken text inside it is
            // reported as a syntax error and not as a wrong type.
            in.skip();
            failure = DecodingError(QString(), u"expected one JSON object"_s);
        } else {
            try {
                state = Decoder<JsonByteReader>(in, options).state(Path());
            } catch (const DecodingError &error) {
                failure = error;
                in.skipFrom(mark);
            }
        }
        // Has to come before the held error is thrown: a syntax error raised here goes to the
        // outer handler and replaces it.
        in.endDocument();
        if (failure)
            throw *failure;
        return state;
    } catch (const JsonSyntaxError &error) {
        throw DecodingError(
            QString(), QLatin1StringView(error.reason) + u" at offset "_s + QString::number(error.offset));
    }
}

} // namespace Quorvel
