/*
 * Decides which of two libraries is older by reducing each to a stamp, its own or one derived from
 * its modes, and comparing time, revision and device identifier in turn until one differs.
 */
#include "storage/ICloudSyncOrdering.h"

namespace Quorvel::ICloudSyncOrdering {

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

SyncMetadata effectiveMetadata(const PersistedState &state)
{
    if (state.syncMetadata)
        return *state.syncMetadata;
    SyncMetadata metadata;
    metadata.modifiedAt = distantPast();
    bool any = false;
    for (const WorkMode &mode : state.modes) {
        // The flag makes the first mode's time replace the placeholder even if it is not later.
        if (!any || mode.updatedAt > metadata.modifiedAt)
            metadata.modifiedAt = mode.updatedAt;
        any = true;
    }
    return metadata;
}

Order compare(const SyncMetadata &first, const SyncMetadata &second)
{
    // Positive when the second is later. With times 1000 and 1001 the difference is 1, within the
    // threshold, so the revision decides; with 1000 and 1002 the result is ascending whatever the
    // revisions say.
    const qint64 difference = first.modifiedAt.msecsTo(second.modifiedAt);
    if (difference > timeThresholdMilliseconds)
        return Order::ascending;
    if (difference < -timeThresholdMilliseconds)
        return Order::descending;
    if (first.revision != second.revision)
        return first.revision < second.revision ? Order::ascending : Order::descending;
    if (first.deviceID != second.deviceID) {
        // Unicode scalar order, which UTF-8 byte order preserves (UTF-16 units would not).
        return first.deviceID.toUtf8() < second.deviceID.toUtf8() ? Order::ascending : Order::descending;
    }
    return Order::same;
}

Order compare(const PersistedState &first, const PersistedState &second)
{
    return compare(effectiveMetadata(first), effectiveMetadata(second));
}

} // namespace Quorvel::ICloudSyncOrdering
