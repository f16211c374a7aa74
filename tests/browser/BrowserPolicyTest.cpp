// The focus policy of the mode switched to, as the browser enforces it.

#include "BrowserScenario.h"

#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

// Being parameterized, every test of this class runs once for each browser that eachBrowser()
// yields.
class BrowserPolicy : public BrowserInEach { };

INSTANTIATE_TEST_SUITE_P(, BrowserPolicy, eachBrowser(), browserName);

TEST_P(BrowserPolicy, ABlockedDomainOfTheModeShowsTheBlockedPage)
{
    // The starting mode blocks nothing, so the block seen later can only have come with the switch
    // to the second mode.
    const WorkMode work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")) });
    WorkMode focus = mode(QStringLiteral("Фокус"), { tab(QStringLiteral("docs")) });
    focus.focusPolicy.blockedDomains = { QStringLiteral("social.test") };
    writeLibrary({ work, focus }, work.id);
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));
    ASSERT_TRUE(switchAndWait(focus));
    // The policy follows the commit.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Navigating before the extension has stored the new policy could let the page
            // through, hence the wait on its stored copy.
            const std::optional<QJsonValue> policy = browser.stored(QStringLiteral("policy"));
            return policy
                && (*policy)[QStringLiteral("blockedDomains")].toArray().contains(QStringLiteral("social.test"));
        },
        30000));

    const std::optional<ShownWindow> window = onlyWindow();
    ASSERT_TRUE(window);
    const int tabId = window->tabs.front().id;
    // The policy names social.test while the page is on the m.social host, so the block has to
    // cover subdomains too.
    ASSERT_TRUE(browser.navigate(tabId, pages.url(QStringLiteral("m.social"), QStringLiteral("/feed"))));
    const QString blockedPage = browser.extensionPage(QStringLiteral("pages/blocked.html"));
    QString shown;
    const bool blocked = QTest::qWaitFor(
        [&] {
            const std::optional<QList<ShownWindow>> windows = browser.windows();
            // With no answer or no window, the address stays empty, fails the prefix check, and
            // the wait polls again.
            shown = windows && !windows->isEmpty() ? windows->front().tabs.front().url : QString();
            // Only the start is compared, since the blocked page's address may carry more after
            // it.
            return shown.startsWith(blockedPage);
        },
        30000);
    EXPECT_TRUE(blocked) << "the tab shows " << qPrintable(shown);
    // A domain the policy does not name still opens.
    ASSERT_TRUE(browser.navigate(tabId, pages.url(QStringLiteral("news"))));
    EXPECT_TRUE(waitForWindow({ pages.url(QStringLiteral("news")) }));
}
