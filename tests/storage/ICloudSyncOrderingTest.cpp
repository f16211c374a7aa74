#include "storage/ICloudSyncOrdering.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using Order = ICloudSyncOrdering::Order;

namespace {

const QDateTime base(QDate(2025, 3, 1), QTime(9, 30, 0, 500), Qt::UTC);

// The default device is the same for every caller, so it cannot decide a comparison unless a row
// sets it.
PersistedState stamped(qint64 offsetMilliseconds, quint64 revision, const QString &device = QStringLiteral("B"))
{
    PersistedState state;
    state.syncMetadata = SyncMetadata { revision, base.addMSecs(offsetMilliseconds), device };
    return state;
}

// Every second mode is archived, starting with the second. For offsets 0 and 5000 the archived
// mode holds the latest time, so a comparison that skipped archived modes would use 0 and fail.
PersistedState unstamped(QList<qint64> modeOffsetsMilliseconds)
{
    PersistedState state;
    for (const qint64 offset : modeOffsetsMilliseconds) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.isArchived = state.modes.size() % 2 == 1;
        mode.updatedAt = base.addMSecs(offset);
        state.modes.append(mode);
    }
    return state;
}

struct OrderingCase {
    const char *name;
    PersistedState first;
    PersistedState second;
    Order expected;
};

TEST(ICloudSyncOrdering, TimeDecidesRevisionBreaksTiesDeviceMakesItTotal)
{
    // Times up to 1 ms apart count as equal, so revision 3 at +1 ms is older than revision 4 at 0,
    // while at +2 ms the time wins. Read as signed, 1 << 63 would be negative and sort below 1.
    // U+1F600 starts with the UTF-16 unit D83D, which is below FF21, although its code point is
    // the higher one.
    const OrderingCase cases[] = {
        { "same time, higher revision is newer", stamped(0, 3), stamped(0, 4), Order::ascending },
        { "1 ms apart is a tie: revision decides", stamped(1, 3), stamped(0, 4), Order::ascending },
        { "1 ms apart, revision decides the other way", stamped(0, 4), stamped(1, 3), Order::descending },
        { "2 ms apart: the later time wins over revisions", stamped(2, 3), stamped(0, 4), Order::descending },
        { "2 ms earlier loses whatever the revision", stamped(0, 99), stamped(2, 1), Order::ascending },
        { "an hour apart", stamped(3600000, 0), stamped(0, 7), Order::descending },
        { "revisions compare unsigned", stamped(0, quint64(1) << 63), stamped(0, 1), Order::descending },
        { "equal time and revision: device sorts", stamped(0, 3, QStringLiteral("A")),
            stamped(0, 3, QStringLiteral("B")), Order::ascending },
        { "device later sorts newer", stamped(0, 3, QStringLiteral("b")), stamped(0, 3, QStringLiteral("B")),
            Order::descending },
        { "device by code point, not UTF-16 unit", stamped(0, 3, QStringLiteral("\U0001F600")),
            stamped(0, 3, QStringLiteral("\uFF21")), Order::descending },
        { "identical stamps", stamped(0, 3), stamped(0, 3), Order::same },
        { "no metadata: latest mode time, archived included", unstamped({ 0, 5000 }), stamped(5000, 0, QString()),
            Order::same },
        { "no metadata vs revision 1 at the same time", unstamped({ 5000, 0 }), stamped(5000, 1, QString()),
            Order::ascending },
        { "no metadata and no modes vs stamped distant past", PersistedState {},
            [] {
                // An empty library without a stamp must rank exactly like this one: revision 0,
                // the distant past and no device.
                PersistedState state;
                state.syncMetadata = SyncMetadata { 0, ICloudSyncOrdering::distantPast(), QString() };
                return state;
            }(),
            Order::same },
        { "no modes is older than anything stamped", PersistedState {}, stamped(-1000000, 0), Order::ascending },
        { "two unstamped libraries with equal latest times", unstamped({ 0, 10 }), unstamped({ 10 }), Order::same },
    };
    for (const OrderingCase &each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(ICloudSyncOrdering::compare(each.first, each.second), each.expected);
        // Swapping the arguments must reverse the answer and leave a tie a tie; otherwise two
        // devices comparing the same pair could disagree on which is newer.
        const Order mirrored = each.expected == Order::same
            ? Order::same
            : (each.expected == Order::ascending ? Order::descending : Order::ascending);
        EXPECT_EQ(ICloudSyncOrdering::compare(each.second, each.first), mirrored);
    }
}

TEST(ICloudSyncOrdering, EffectiveMetadataOfAnUnstampedLibrary)
{
    // The latest time, +700, belongs to the middle mode, so neither the first nor the last entry
    // may be taken by position.
    const SyncMetadata metadata = ICloudSyncOrdering::effectiveMetadata(unstamped({ -10, 700, 20 }));
    EXPECT_EQ(metadata.revision, 0u);
    EXPECT_EQ(metadata.modifiedAt, base.addMSecs(700));
    EXPECT_EQ(metadata.deviceID, QString());
    // With no modes there is no time to take, and the earliest moment used is the start of year 1
    // in UTC.
    EXPECT_EQ(ICloudSyncOrdering::effectiveMetadata(PersistedState {}).modifiedAt,
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    const PersistedState state = stamped(0, 9, QStringLiteral("device"));
    // A library that has a stamp gets it back unchanged, whatever its modes say.
    EXPECT_EQ(ICloudSyncOrdering::effectiveMetadata(state), *state.syncMetadata);
}

} // namespace
