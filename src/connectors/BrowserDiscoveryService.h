#pragma once

#include "model/Enums.h"
#include "model/Records.h"

#include <QList>
#include <QString>

#include <optional>

namespace Quorvel {

class ProgramVersionProbe;

// Which supported browsers are installed (an executable of theirs on PATH), their versions, and
// whether the connector's native messaging manifest is in place for each.
class BrowserDiscoveryService {
public:
    // Versions come from the shared probe unless another is given; it remembers answers, so a
    // refresh of installed browsers whose files did not change starts no program.
    explicit BrowserDiscoveryService(ProgramVersionProbe *versionProbe = nullptr);

    // One entry per browser kind, in declaration order. Never throws: whatever cannot be found or
    // read reads as not installed, no version, no manifest.
    QList<BrowserConnection> discover(BrowserKind selected) const;

    // The folder the browser reads native messaging manifests from; none for Safari.
    static std::optional<QString> manifestFolder(BrowserKind kind);
    static QString manifestFileName();

private:
    static bool nativeHostManifestExists(BrowserKind kind);

    ProgramVersionProbe *m_versionProbe;
};

} // namespace Quorvel
