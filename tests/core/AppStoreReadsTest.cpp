#include "StoreHarness.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Quorvel;
using namespace QuorvelTest;

// The memory total of foreign values saturates instead of wrapping into nonsense (or undefined
// behaviour).
TEST(AppStoreReads, TheMemoryTotalSaturates)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    struct Row {
        QList<std::optional<qint64>> estimates;
        qint64 total;
    };
    const Row rows[] = {
        { {}, 0 },
        { { 120, std::nullopt, 30 }, 150 },
        { { largest, 1, 5 }, largest },
        { { largest, largest, -1 }, largest - 1 },
        { { smallest, -1 }, smallest },
    };
    for (const Row &row : rows) {
        QDir(QuorvelTest::homeDirectory()).removeRecursively();
        StoreHarness harness;
        PersistedState library = twoModeLibrary(harness.clock.now());
        BrowserTab model = library.modes.front().tabs.front();
        library.modes.front().tabs.clear();
        for (const std::optional<qint64> &estimate : row.estimates) {
            BrowserTab tab = model;
            tab.id = QUuid::createUuid();
            tab.estimatedMemoryMB = estimate;
            library.modes.front().tabs.append(tab);
        }
        writeSealedState(library);
        auto store = harness.bootstrapped();
        EXPECT_EQ(store->totalEstimatedMemory(), row.total) << row.estimates.size();
    }
}

TEST(AppStoreReads, NoRecommendationsUntilTheServiceExists)
{
    StoreHarness harness;
    auto store = harness.bootstrapped();
    EXPECT_TRUE(store->localRecommendations().isEmpty());
    EXPECT_EQ(store->activeMode().id, store->state().activeModeID);
}
