/*
 * Converts a captured window to and from JSON and picks the title to show for it. Both directions
 * go through the shared field functions, so the field list is not repeated here.
 */
#include "ChromeWindowSnapshot.h"

#include "connectors/ChromeWindowSnapshotFields.h"
#include "model/codec/JsonTreeReader.h"
#include "model/codec/JsonTreeWriter.h"

namespace Quorvel {

QJsonObject toJson(const ChromeWindowSnapshot &value, const CodecOptions &options)
{
    Codec::JsonTreeWriter out;
    Codec::Encoder<Codec::JsonTreeWriter> encoder(out, options);
    Codec::writeWindowSnapshot(encoder, value);
    return out.takeObject();
}

template<> ChromeWindowSnapshot fromJson<ChromeWindowSnapshot>(const QJsonValue &json, const CodecOptions &options)
{
    Codec::JsonTreeReader in(json);
    Codec::Decoder<Codec::JsonTreeReader> decoder(in, options);
    return Codec::readWindowSnapshot(decoder, Codec::Path());
}

QString ChromeWindowSnapshot::title() const
{
    // The index is 1-based and unchecked, so it is tested before use. With three tabs, 3 reads
    // tabs[2], while 0 or 4 falls through to the first tab.
    if (activeTabIndex >= 1 && activeTabIndex <= tabs.size())
        return tabs[activeTabIndex - 1].title;
    if (tabs.isEmpty())
        return QStringLiteral("Пустое окно");
    return tabs.first().title;
}

} // namespace Quorvel
