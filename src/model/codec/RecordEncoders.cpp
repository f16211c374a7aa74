/*
 * Turns model records into QJsonObject by running the shared encoder over a JsonTreeWriter. The
 * toJson() overloads differ only in the encoder method they hand to writeTree(), which makes the
 * writer, runs that method and takes the result.
 */
#include "model/ModelCodec.h"
#include "model/codec/Encoder.h"
#include "model/codec/JsonTreeWriter.h"

namespace Quorvel {

using namespace Codec;

namespace {

using TreeEncoder = Encoder<JsonTreeWriter>;

// The method passed in must open and close one top-level object: the writer stores its result only
// when the outermost object closes, so one left open would come back as an empty object.
template<typename T>
QJsonObject writeTree(const T &value, const CodecOptions &options, void (TreeEncoder::*write)(const T &))
{
    // A new writer for each call, so no frame or key carries over between records.
    JsonTreeWriter out;
    TreeEncoder encoder(out, options);
    (encoder.*write)(value);
    return out.takeObject();
}

} // namespace

// ---- Records to JSON --------------------------------------------------------------------------

QJsonObject toJson(const BrowserTab &value, const CodecOptions &options)
{
    return writeTree(value, options, &TreeEncoder::tab);
}

QJsonObject toJson(const FocusPolicy &value, const CodecOptions &options)
{
    return writeTree(value, options, &TreeEncoder::focusPolicy);
}

QJsonObject toJson(const MemoryPolicy &value, const CodecOptions &options)
{
    return writeTree(value, options, &TreeEncoder::memoryPolicy);
}

QJsonObject toJson(const WorkMode &value, const CodecOptions &options)
{
    return writeTree(value, options, &TreeEncoder::mode);
}

QJsonObject toJson(const Snapshot &value, const CodecOptions &options)
{
    return writeTree(value, options, &TreeEncoder::snapshot);
}

QJsonObject toJson(const HistoryEvent &value, const CodecOptions &options)
{
    return writeTree(value, options, &TreeEncoder::historyEvent);
}

QJsonObject toJson(const AutomationRule &value, const CodecOptions &options)
{
    return writeTree(value, options, &TreeEncoder::automationRule);
}

QJsonObject toJson(const SyncMetadata &value, const CodecOptions &options)
{
    return writeTree(value, options, &TreeEncoder::syncMetadata);
}

QJsonObject toJson(const PersistedState &value, const CodecOptions &options)
{
    // The same encoder method that encodeLibrary() runs over the byte writer, so a change to it
    // alters both forms of the library.
    return writeTree(value, options, &TreeEncoder::state);
}

QJsonObject toJson(const BrowserConnection &value, const CodecOptions &options)
{
    return writeTree(value, options, &TreeEncoder::connection);
}

} // namespace Quorvel
