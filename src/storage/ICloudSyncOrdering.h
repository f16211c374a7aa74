#pragma once

#include "model/Records.h"

namespace Quorvel {

// Which of two libraries is newer. The modification time decides; the revision only breaks ties
// within a millisecond and the device identifier makes the order total.
namespace ICloudSyncOrdering {

enum class Order { ascending, same, descending }; // ascending: the first is older

// Times closer than this (or exactly this far apart) count as equal.
inline constexpr qint64 timeThresholdMilliseconds = 1;

// The library's stamp, or for an unstamped one: revision 0, the latest update time of its modes
// (archived ones included; 0001-01-01T00:00:00Z without modes) and an empty device identifier.
SyncMetadata effectiveMetadata(const PersistedState &state);

Order compare(const PersistedState &first, const PersistedState &second);
Order compare(const SyncMetadata &first, const SyncMetadata &second);

QDateTime distantPast();

} // namespace ICloudSyncOrdering

} // namespace Quorvel
