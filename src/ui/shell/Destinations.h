#pragma once

#include "model/Enums.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace Quorvel {

// The screens of the main window as the sidebar lists them (titles and symbols: model/Enums.h).
QList<AppDestination> allDestinations();
// The stored form: the case name ("home", "modes", …).
QString rawValue(AppDestination destination);
// Any text that names no destination is Home.
AppDestination destinationFromRawValue(QStringView text);

} // namespace Quorvel
