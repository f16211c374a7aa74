#pragma once

#include "model/Enums.h"
#include "model/Records.h"

#include <QList>
#include <QString>

#include <optional>

namespace Quorvel {

class NativeMessagingBridge;

// How the bridge's live state meets the discovered browsers. Pure functions, tested from tables.
namespace BrowserConnections {

// What the bridge knows of the extension behind the connected host.
struct BridgeView {
    bool hostConnected = false;
    bool extensionConnected = false;
    std::optional<BrowserKind> browserKind;
    QString userAgent;
};

BridgeView viewOf(const NativeMessagingBridge &bridge);

// The entry of the browser the extension said it runs in takes the bridge's flags, whichever
// browser is selected; a native host manifest found on disk keeps the host shown as connected.
// Every entry is marked selected or not afresh.
QList<BrowserConnection> merge(QList<BrowserConnection> discovered, BrowserKind selected, const BridgeView &bridge);

// Whether the connected extension runs in the selected browser. The browser kind it named in its
// hello decides; only an extension that named none is judged by its user agent, which on Linux
// names neither Chromium nor Brave, so such a hello matches Google Chrome at most.
bool extensionMatches(BrowserKind selected, const BridgeView &bridge);

} // namespace BrowserConnections

} // namespace Quorvel
