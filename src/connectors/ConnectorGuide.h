#pragma once

#include "model/Enums.h"

#include <QString>
#include <QStringList>

namespace Quorvel {

// What the user does to load the connector extension into one browser once its native host
// manifest is written: the files to point the browser at and the steps in words. Browsers open
// neither their extensions pages nor a folder when asked from outside, so the connections screen
// shows this in Quorvel's own window.
struct ConnectorGuide {
    BrowserKind kind = BrowserKind::chrome;
    // The unpacked extension the browser loads; empty when the add-on installed with the system
    // is all this Firefox needs.
    QString folder;
    // Firefox: the packed add-on beside the folder, for installing it from a file; empty without one.
    QString addonFile;
    // Firefox: the add-on lies where Firefox loads add-ons installed with the system.
    bool systemAddon = false;
    QStringList steps;

    bool operator==(const ConnectorGuide &) const = default;

    // The steps for a browser: the address to type and the buttons to press there. Firefox's
    // depend on whether the system add-on is there and whether a packed add-on can be installed.
    static QStringList stepsFor(BrowserKind kind, bool systemAddon, bool hasAddonFile);
};

} // namespace Quorvel
