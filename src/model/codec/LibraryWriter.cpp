#include "model/ModelCodec.h"
#include "model/codec/Encoder.h"
#include "model/codec/JsonByteWriter.h"

namespace Quorvel {

using namespace Codec;

// The whole library is written straight to text rather than through QJsonObject: the same
// encoder as toJson(), into the byte writer, so the text is byte for byte what QJsonDocument
// makes of toJson() (the tests and the fuzz target hold the two paths to that).

namespace {

// A first guess of the text's size, so the buffer rarely grows.
qsizetype expectedLibrarySize(const PersistedState &state, JsonFormat format)
{
    qsizetype tabs = state.inbox.size() + state.recentlyClosedTabs.size();
    for (const WorkMode &mode : state.modes)
        tabs += mode.tabs.size();
    for (const Snapshot &snapshot : state.snapshots)
        tabs += snapshot.tabs.size();
    // A name is short as a rule, but one of megabytes would make the buffer grow, and copy, a few
    // times over; most names are Cyrillic, two bytes a character.
    qsizetype names = 0;
    for (const WorkMode &mode : state.modes)
        names += 2 * mode.name.size();
    const qsizetype compact = 1024 + tabs * 400 + state.modes.size() * 600 + state.history.size() * 300
        + state.modeUsageByDay.size() * state.modes.size() * 60 + names;
    return format == JsonFormat::compact ? compact : compact * 2;
}

} // namespace

// ---- Documents --------------------------------------------------------------------------------

QByteArray encodeLibrary(const PersistedState &state, JsonFormat format, const CodecOptions &options)
{
    JsonByteWriter out(format, expectedLibrarySize(state, format));
    Encoder<JsonByteWriter>(out, options).state(state);
    return out.finish();
}

} // namespace Quorvel
