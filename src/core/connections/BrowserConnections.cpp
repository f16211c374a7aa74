/*
 * Combines a snapshot of the bridge with the list of discovered browsers, and judges whether the
 * connected extension belongs to the selected one. Neither step changes the bridge.
 */
#include "BrowserConnections.h"

#include "connectors/NativeMessagingBridge.h"

namespace Quorvel::BrowserConnections {

BridgeView viewOf(const NativeMessagingBridge &bridge)
{
    return { bridge.isHostConnected(), bridge.isExtensionConnected(), bridge.browserKind(), bridge.browserUserAgent() };
}

QList<BrowserConnection> merge(QList<BrowserConnection> discovered, BrowserKind selected, const BridgeView &bridge)
{
    for (BrowserConnection &connection : discovered) {
        connection.isSelected = connection.kind == selected;
        const bool match = bridge.browserKind && *bridge.browserKind == connection.kind;
        // A host already marked connected stays so, while the extension flag below is overwritten
        // each time.
        connection.nativeHostConnected = connection.nativeHostConnected || (bridge.hostConnected && match);
        connection.extensionConnected = bridge.extensionConnected && match;
    }
    return discovered;
}

bool extensionMatches(BrowserKind selected, const BridgeView &bridge)
{
    // A named kind settles the answer, even when the user agent would suggest another browser.
    if (bridge.browserKind)
        return *bridge.browserKind == selected;
    if (bridge.userAgent.isEmpty())
        return false;
    const QString agent = bridge.userAgent.toLower();
    const auto has = [&agent](const char *part) { return agent.contains(QLatin1StringView(part)); };
    switch (selected) {
    case BrowserKind::chrome:
        // Edge and Brave agents can contain "chrome" too: "Chrome/120.0 Safari/537.36 Edg/120.0"
        // must match Edge only.
        return has("chrome") && !has("edg/") && !has("brave");
    case BrowserKind::brave:
        return has("brave");
    case BrowserKind::edge:
        return has("edg/");
    case BrowserKind::chromium:
        return has("chromium");
    case BrowserKind::safari:
        // Chrome's agent also contains "safari".
        return has("safari") && !has("chrome");
    case BrowserKind::firefox:
        return has("firefox");
    }
    return false;
}

} // namespace Quorvel::BrowserConnections
