// The focus policy of the mode being left never fights a switch: whatever it forbids, the target's
// pages open as they are, the switch commits and the target's policy follows; a switch that fails
// gives the mode left back its own pages, and the library keeps their real addresses.

#include "BrowserScenario.h"
#include "PolicyProbe.h"

#include "platform/XdgPaths.h"

#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

struct PolicyLeft {
    const char *name;
    std::function<void(FocusPolicy &)> policy;
    bool limitUsedUp;
    // The pages of the target: host and path.
    QList<std::pair<QString, QString>> target;
    // Where the policy sends a page it does not let through.
    QString redirect;
};

void PrintTo(const PolicyLeft &row, std::ostream *out)
{
    *out << row.name;
}

const QList<PolicyLeft> policiesLeft {
    { "an allowed-only list without the target's domain",
        [](FocusPolicy &policy) { policy.allowedDomains = { QStringLiteral("work.test") }; }, false,
        { { QStringLiteral("news"), QStringLiteral("/") }, { QStringLiteral("board"), QStringLiteral("/") } },
        QStringLiteral("blocked.html?reason=allowed") },
    { "a blocked domain the target holds",
        [](FocusPolicy &policy) { policy.blockedDomains = { QStringLiteral("video.test") }; }, false,
        { { QStringLiteral("video"), QStringLiteral("/watch") }, { QStringLiteral("news"), QStringLiteral("/") } },
        QStringLiteral("blocked.html") },
    { "a used-up daily limit", [](FocusPolicy &policy) { policy.dailyLimitMinutes = 1; }, true,
        { { QStringLiteral("news"), QStringLiteral("/") }, { QStringLiteral("board"), QStringLiteral("/") } },
        QStringLiteral("blocked.html?reason=limit") },
};

} // namespace

class BrowserPolicyDuringSwitch : public BrowserScenario, public testing::WithParamInterface<PolicyLeft> { };

TEST_P(BrowserPolicyDuringSwitch, OutOfTheModeTheSwitchCommitsAndAFailedOneLeavesTheModeItsPages)
{
    const PolicyLeft &row = GetParam();
    const WorkMode start = mode(QStringLiteral("Начало"), { tab(QStringLiteral("start")) });
    WorkMode work = mode(QStringLiteral("Работа"),
        { tab(QStringLiteral("work")), tab(QStringLiteral("work"), QStringLiteral("/notes")) });
    row.policy(work.focusPolicy);
    QList<BrowserTab> targetTabs;
    for (const auto &[host, path] : row.target)
        targetTabs.append(tab(host, path));
    const WorkMode rest = mode(QStringLiteral("Отдых"), targetTabs);
    writeLibrary({ start, work, rest }, start.id);
    ASSERT_TRUE(startBrowserAndQuorvel(urls(start.tabs)));
    // The day's time in «Работа» was spent earlier today.
    if (row.limitUsedUp) {
        ASSERT_TRUE(useUpDailyLimit(browser, work.id, 1)) << qPrintable(browser.lastError());
    }
    ASSERT_TRUE(switchAndWait(work));
    ASSERT_TRUE(waitForPolicyOf(browser, work.id));
    ASSERT_TRUE(waitForRedirects(browser, [&](const QStringList &pages) { return pages.contains(row.redirect); }))
        << "the policy of «Работа» is not in force";

    // The save of the switch is refused: the switch is rolled back while the policy of «Работа»
    // stays in force, and the pages it puts back are the mode's own.
    {
        // The target's first page reaches the site: the policy let it through.
        pages.hold(row.target.front().first, row.target.front().second);
        askToSwitch(rest.id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pages.heldRequests() > 0; }, 30000))
            << "the switch did not ask for the target's page";
        const UnwritableFolder refusing(XdgPaths::applicationDataDirectory());
        ASSERT_TRUE(refusing.holds()) << "the library's folder still takes files";
        pages.release();
        EXPECT_TRUE(waitForSettledBrowser());
        EXPECT_TRUE(waitForWindow(urls(work.tabs)));
    }
    EXPECT_EQ(library().activeModeID, work.id);
    EXPECT_TRUE(waitForRedirects(browser, [&](const QStringList &pages) { return pages.contains(row.redirect); }))
        << "the policy of the mode left is no longer in force";

    // Now it commits at the first attempt, and the library stores what each mode really shows.
    const std::optional<PersistedState> switched = switchAndWait(rest);
    ASSERT_TRUE(switched);
    EXPECT_EQ(urls(modeIn(*switched, work.id)->tabs), urls(work.tabs));
    EXPECT_EQ(urls(modeIn(*switched, rest.id)->tabs), urls(rest.tabs));
    ASSERT_TRUE(waitForPolicyOf(browser, rest.id)) << "the target's policy did not follow the commit";
    EXPECT_TRUE(waitForRedirects(browser, [](const QStringList &pages) { return pages.isEmpty(); }))
        << "rules of the mode left stay in force";
}

INSTANTIATE_TEST_SUITE_P(PolicyOfTheModeLeft, BrowserPolicyDuringSwitch, testing::ValuesIn(policiesLeft));
