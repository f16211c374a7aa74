/*
 * Checks the plain functions behind the inbox page, without a window or a store: the split into
 * waiting and postponed tabs, the modes a tab can move to, and the text of a return time. The
 * tests compare lists of titles, so a failure names the tab that is missing or out of place.
 */
#include "EditsHarness.h"

#include "ui/screens/inbox/InboxLists.h"

#include <gtest/gtest.h>

using namespace Quorvel;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace InboxListsTest {

namespace {

const QDateTime now(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);

// No number leaves the tab without a return time, a different case from 0, which makes it due
// exactly at now; negative seconds lie in the past.
BrowserTab inboxTab(const QString &title, std::optional<qint64> returnsInSeconds)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = title;
    if (returnsInSeconds)
        tab.postponedUntil = now.addSecs(*returnsInSeconds);
    return tab;
}

QStringList titles(const QList<BrowserTab> &tabs)
{
    QStringList result;
    for (const BrowserTab &tab : tabs)
        result.append(tab.title);
    return result;
}

TEST(InboxLists, ThePartitionAtAndAroundNow)
{
    // "later-b" stands before "later-a" and both return after 7200 seconds, so a sort that broke
    // ties by title would swap them.
    const QList<BrowserTab> inbox { inboxTab("never", std::nullopt), inboxTab("later-b", 7200), inboxTab("at now", 0),
        inboxTab("one second", 1), inboxTab("past", -3600), inboxTab("later-a", 7200), inboxTab("soon", 60),
        inboxTab("never 2", std::nullopt) };
    const InboxLists::Partition lists = InboxLists::partition(inbox, now);
    EXPECT_EQ(titles(lists.visible), (QStringList { "never", "at now", "past", "never 2" }));
    // By time; equal times keep their inbox order.
    EXPECT_EQ(titles(lists.postponed), (QStringList { "one second", "soon", "later-b", "later-a" }));

    // A second later the tab due now is still visible; the one due then has joined it in inbox order.
    const InboxLists::Partition later = InboxLists::partition(inbox, now.addSecs(1));
    EXPECT_EQ(titles(later.visible), (QStringList { "never", "at now", "one second", "past", "never 2" }));
    // No tab drops out between the lists: 5 visible and 3 postponed make the 8 of the inbox.
    EXPECT_EQ(later.visible.size() + later.postponed.size(), inbox.size());
}

TEST(InboxLists, MoveTargetsAreTheModesNotArchivedInLibraryOrder)
{
    PersistedState state;
    for (const auto &[name, archived] : { std::pair { "A", false }, { "B", true }, { "C", false } }) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.name = QString::fromLatin1(name);
        mode.isArchived = archived;
        state.modes.append(mode);
    }
    // C is active and still expected below: being active does not exclude a mode.
    state.activeModeID = state.modes[2].id;
    QStringList names;
    for (const WorkMode &mode : InboxLists::moveTargets(state))
        names.append(mode.name);
    EXPECT_EQ(names, (QStringList { "A", "C" }));
}

TEST(InboxLists, TheReturnTimeInTheLocalesWay)
{
    const QuorvelTest::PinnedZone zone("Europe/Berlin");
    // The times go in as UTC and must come out local: Berlin is an hour ahead in December, so
    // 09:00 there is passed as 08:00.
    const QDateTime morning = QDateTime(QDate(2025, 12, 15), QTime(9, 0), Qt::LocalTime).toUTC();
    const QDateTime evening = QDateTime(QDate(2025, 12, 5), QTime(21, 7), Qt::LocalTime).toUTC();
    const struct {
        QLocale locale;
        QString morning;
        QString evening;
    } rows[] = {
        { QLocale(QStringLiteral("ru_RU")), QStringLiteral("15 дек., 09:00"), QStringLiteral("5 дек., 21:07") },
        { QLocale(QStringLiteral("en_US")), QStringLiteral("15 Dec, 9:00 AM"), QStringLiteral("5 Dec, 9:07 PM") },
        { QLocale::c(), QStringLiteral("15 Dec, 09:00"), QStringLiteral("5 Dec, 21:07") },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(InboxLists::returnTimeText(morning, row.locale), row.morning) << row.locale.name().toStdString();
        EXPECT_EQ(InboxLists::returnTimeText(evening, row.locale), row.evening) << row.locale.name().toStdString();
    }
}

} // namespace

} // namespace InboxListsTest
