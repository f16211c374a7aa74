#pragma once

#include "model/Enums.h"
#include "model/Records.h"

#include <QList>
#include <QString>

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

private:
    // Whether the installer's manifest file is where the browser looks for it and names a host
    // program that is there; never for Safari. A manifest left by a build that was moved or
    // removed, or by an installation that is gone, points nowhere and counts as none.
    static bool nativeHostManifestExists(BrowserKind kind);

    ProgramVersionProbe *m_versionProbe;
};

} // namespace Quorvel
