#pragma once

#include "Records.h"

#include <QList>
#include <QString>

namespace Quorvel {

// Canonical form of tab addresses and folding of tab lists into one tab per page. Pure functions.
namespace URLNormalizationService {

// The canonical form of one address; the same input always gives the same output.
QString normalized(const QString &address);

// One tab per canonical address, in first-occurrence order, each kept tab's url in canonical form.
QList<BrowserTab> deduplicated(const QList<BrowserTab> &tabs);

} // namespace URLNormalizationService

} // namespace Quorvel
