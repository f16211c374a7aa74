/*
 * Checks when the refresher reads the published summary again: through its watch on a folder, or
 * through a timer on the manual clock. A test publishes a library into the storage's directory,
 * and the refresher gets its timeline from the provider, which reads that storage. The watch needs
 * a running event loop, so those tests wait on a signal spy; the timer fires as the clock is
 * advanced by hand.
 */
#include "WidgetRefresher.h"
#include "QuorvelWidgetProvider.h"
#include "WidgetStorage.h"

#include "core/library/WidgetSummaryPublisher.h"
#include "model/Records.h"
#include "platform/Clock.h"
#include "platform/XdgPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

using namespace Quorvel;
using namespace std::chrono_literals;

namespace {

// The active ID has to match the one mode in the list. The tabs are default ones, as the tests
// look at their number alone.
PersistedState libraryWithActiveMode(const QString &name, int tabs)
{
    PersistedState state;
    WorkMode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.symbol = QStringLiteral("briefcase");
    mode.tabs.resize(tabs);
    state.modes.append(mode);
    state.activeModeID = mode.id;
    state.inbox.resize(1);
    return state;
}

class WidgetRefresherTest : public testing::Test {
protected:
    void publish(const QString &name, int tabs)
    {
        WidgetSummaryPublisher::publish(libraryWithActiveMode(name, tabs), clock.now(), storage.directory());
    }

    // An unpublished timeline gives an empty name, so a placeholder's name cannot be taken for a
    // published one.
    QString shownName(const WidgetRefresher &refresher) const
    {
        return refresher.timeline().isPublished ? refresher.timeline().entries.constFirst().modeName : QString();
    }

    // Declared in the order of use: the storage needs the clock, and the provider needs both.
    ManualClock clock;
    WidgetStorage storage { XdgPaths::applicationDataDirectory(), clock };
    QuorvelWidgetProvider provider { storage, clock };
};

} // namespace

TEST_F(WidgetRefresherTest, AnAtomicReplaceByThePublisherIsShownWithoutAnyTimer)
{
    ASSERT_TRUE(QDir().mkpath(storage.directory()));
    publish(QStringLiteral("Почта"), 2);
    // The first read happens in the constructor, so the name is there with no signal awaited.
    WidgetRefresher refresher(provider, clock, storage.directory());
    EXPECT_EQ(shownName(refresher), QStringLiteral("Почта"));
    EXPECT_EQ(refresher.watchedFolders(), QStringList { storage.directory() });

    // Twice: a watch on the file itself would have ended with the first rename.
    for (const QString &name : { QStringLiteral("Разработка"), QStringLiteral("Чтение") }) {
        // The spy is made before publishing, so it cannot miss the signal. The clock stands still
        // throughout, which leaves the watch as the cause.
        QSignalSpy changed(&refresher, &WidgetRefresher::changed);
        publish(name, 4);
        ASSERT_TRUE(changed.wait(5000)) << qPrintable(name);
        EXPECT_EQ(shownName(refresher), name);
        EXPECT_EQ(refresher.timeline().entries.constFirst().tabCount, 4);
    }
}

TEST_F(WidgetRefresherTest, AFolderMadeAfterTheStartIsFollowed)
{
    ASSERT_FALSE(QFileInfo::exists(XdgPaths::dataHome()));
    WidgetRefresher refresher(provider, clock, storage.directory());
    EXPECT_FALSE(refresher.timeline().isPublished);
    // Nothing below the home folder exists on the way to the data yet, so the nearest existing
    // folder is watched instead. Once the directory is made, the watch has to move down to it.
    EXPECT_EQ(refresher.watchedFolders(), QStringList { XdgPaths::home() });

    QSignalSpy changed(&refresher, &WidgetRefresher::changed);
    ASSERT_TRUE(XdgPaths::ensurePrivateDirectory(storage.directory()));
    publish(QStringLiteral("Почта"), 2);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(shownName(refresher), QStringLiteral("Почта"));
    EXPECT_EQ(refresher.watchedFolders(), QStringList { storage.directory() });

    // And watched from then on, not only found once.
    publish(QStringLiteral("Чтение"), 2);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(shownName(refresher), QStringLiteral("Чтение"));
}

TEST_F(WidgetRefresherTest, WithoutTheWatchTheTimerAlonePicksUpAChangeFifteenMinutesAfterTheLastRead)
{
    ASSERT_TRUE(QDir().mkpath(storage.directory()));
    WidgetRefresher refresher(provider, clock, storage.directory(), WidgetRefresher::Watch::timerOnly);
    EXPECT_TRUE(refresher.watchedFolders().isEmpty());
    QSignalSpy changed(&refresher, &WidgetRefresher::changed);

    publish(QStringLiteral("Почта"), 2);
    // One second short of the 900 that make fifteen minutes; the next single second must bring the
    // read.
    clock.advance(899s);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(refresher.timeline().isPublished);
    clock.advance(1s);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shownName(refresher), QStringLiteral("Почта"));

    // A read in between starts the fifteen minutes again.
    clock.advance(600s);
    // This read comes before the new name is published, so it still finds the old one. At the next
    // check 1200 seconds have passed since the timer fired but 600 since this read; 300 more
    // complete the 900.
    refresher.reload();
    publish(QStringLiteral("Чтение"), 2);
    clock.advance(600s);
    EXPECT_EQ(shownName(refresher), QStringLiteral("Почта"));
    clock.advance(300s);
    EXPECT_EQ(shownName(refresher), QStringLiteral("Чтение"));
    // The reload must replace the waiting timer. A second one left over would show up here.
    EXPECT_EQ(clock.pendingTimers(), 1);
}
