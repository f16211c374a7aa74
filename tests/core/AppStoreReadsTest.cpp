/*
 * Seeds a library on disk, starts a store from it and checks two results the library state
 * computes: the memory total and the advice cards. Each seeded case keeps one order: empty the
 * test home directory, build the library at the harness clock's time, write it sealed, and only
 * then bootstrap the store that is to read it.
 */
#include "StoreHarness.h"
#include "core/library/LibraryState.h"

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
    // An unknown estimate adds nothing, so 120 and 30 make 150. The clamp works at each addition,
    // from the first tab to the last: largest plus largest stays largest, and -1 then gives
    // largest - 1. Clamping one exact sum at the end would give largest instead.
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
        EXPECT_EQ(store->libraryState().totalEstimatedMemory(), row.total) << row.estimates.size();
    }
}

// The advice cards count the library at the store's clock: a tab idle for 29 days by that clock
// (far longer by the machine's) is not stale yet.
TEST(AppStoreReads, RecommendationsAtTheStoresClock)
{
    {
        // With no library seeded the store still has an active mode, and its single card is the
        // healthy one.
        StoreHarness harness;
        auto store = harness.bootstrapped();
        const QList<QuorvelLocalRecommendation> cards = store->libraryState().localRecommendations();
        ASSERT_EQ(cards.size(), 1);
        EXPECT_EQ(cards[0].id, QStringLiteral("healthy"));
        EXPECT_EQ(store->activeMode().id, store->state().activeModeID);
    }
    QDir(QuorvelTest::homeDirectory()).removeRecursively();
    StoreHarness harness;
    PersistedState library = twoModeLibrary(harness.clock.now());
    library.modes[0].tabs[0].lastActiveAt = harness.clock.now().addDays(-29);
    // 31 days is past the 30-day limit and 29 is not, so the card's text counts exactly one tab.
    library.modes[1].tabs[0].lastActiveAt = harness.clock.now().addDays(-31);
    writeSealedState(library);
    auto store = harness.bootstrapped();
    const QList<QuorvelLocalRecommendation> cards = store->libraryState().localRecommendations();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].id, QStringLiteral("stale"));
    EXPECT_EQ(cards[0].detail, QStringLiteral("1 вкладка не использовались больше 30 дней."));
}
