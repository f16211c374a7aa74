#pragma once

#include "model/Enums.h"

#include <QString>

#include <optional>

namespace Quorvel {

// What the connector's two halves said of themselves: the native host behind the socket and the
// extension behind the host. Empty texts: not known (yet).
struct ConnectorStatus {
    bool hostConnected = false;
    bool extensionConnected = false;
    QString hostVersion;
    QString extensionVersion;
    // Why the extension and the application do not work together; empty when they do.
    QString compatibilityIssue;
    // The browser the extension said it runs in, when it said one.
    std::optional<BrowserKind> browserKind;

    bool operator==(const ConnectorStatus &) const = default;
};

} // namespace Quorvel
