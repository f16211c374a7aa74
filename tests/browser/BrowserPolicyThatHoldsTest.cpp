// Focus policies that a page cannot get round: a blocked site framed by another page, a daily limit
// running out under a page already open, the confirmation page framed invisibly, and sites probing
// for the extension's pages.

#include "BrowserScenario.h"
#include "PolicyProbe.h"

#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

class BrowserPolicyThatHolds : public BrowserScenario {
protected:
    // Starts in a mode without a policy and switches to "Фокус", whose policy then is in force.
    void switchToFocus(const std::function<void(FocusPolicy &)> &policy)
    {
        const WorkMode work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")) });
        focus = mode(QStringLiteral("Фокус"), { tab(QStringLiteral("docs")), tab(QStringLiteral("news")) });
        policy(focus.focusPolicy);
        writeLibrary({ work, focus }, work.id);
        ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));
        ASSERT_TRUE(switchAndWait(focus));
        ASSERT_TRUE(waitForPolicyOf(browser, focus.id)) << "the policy of «Фокус» did not reach the browser";
        const std::optional<ShownWindow> window = onlyWindow();
        ASSERT_TRUE(window);
        docsTab = window->tabs.front().id;
    }

    WorkMode focus;
    int docsTab = 0;
};

TEST_F(BrowserPolicyThatHolds, ABlockedSiteInAFrameOfAnotherPageShowsTheBlockedPageAndSitesCannotFetchOurs)
{
    ASSERT_NO_FATAL_FAILURE(
        switchToFocus([](FocusPolicy &policy) { policy.blockedDomains = { QStringLiteral("social.test") }; }));
    const QString feed = pages.url(QStringLiteral("m.social"), QStringLiteral("/feed"));
    ASSERT_TRUE(addFrame(browser, docsTab, feed)) << qPrintable(browser.lastError());

    std::optional<QStringList> framed;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            framed = ownPagesInFrames(browser, docsTab);
            return framed && framed->contains(ownPage(QStringLiteral("pages/blocked-frame.html#")) + feed);
        },
        15000))
        << "the frame shows " << qPrintable(framed.value_or(QStringList()).join(u' '));
    const std::optional<QStringList> web = webPagesIn(browser, docsTab);
    ASSERT_TRUE(web);
    EXPECT_FALSE(web->contains(feed)) << "the blocked site loaded inside the page";
    EXPECT_TRUE(waitForWindow(urls(focus.tabs))) << "the page that holds the frame is left as it is";

    // A site cannot tell that the extension is installed by loading its pages.
    for (const QString &page : { QStringLiteral("pages/blocked.html"), QStringLiteral("pages/confirm.html"),
             QStringLiteral("pages/blocked-frame.html") })
        EXPECT_EQ(siteCanFetch(browser, docsTab, ownPage(page)), std::optional<bool>(false)) << qPrintable(page);

    // Blocked at the top of a tab too, whoever starts the load.
    ASSERT_TRUE(browser.navigate(docsTab, feed));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<QList<ShownWindow>> windows = browser.windows();
            return windows && !windows->isEmpty()
                && windows->front().tabs.front().url == ownPage(QStringLiteral("pages/blocked.html#")) + feed
                && windows->front().tabs.front().title == QStringLiteral("Страница заблокирована");
        },
        15000));
    EXPECT_EQ(urls(modeIn(library(), focus.id)->tabs), urls(focus.tabs));
}

TEST_F(BrowserPolicyThatHolds, WhenTheDailyLimitRunsOutThePagesOpenInTheModeGoToTheLimitPage)
{
    ASSERT_NO_FATAL_FAILURE(switchToFocus([](FocusPolicy &policy) { policy.dailyLimitMinutes = 1; }));
    // The minute is spent; the next count of time finds it so.
    ASSERT_TRUE(useUpDailyLimit(browser, focus.id, 1)) << qPrintable(browser.lastError());
    ASSERT_TRUE(countTimeNow(browser)) << qPrintable(browser.lastError());

    QStringList limitPages;
    for (const QString &url : urls(focus.tabs))
        limitPages.append(ownPage(QStringLiteral("pages/blocked.html?reason=limit#")) + url);
    QStringList shown;
    const bool moved = QTest::qWaitFor(
        [&] {
            const std::optional<QList<ShownWindow>> windows = browser.windows();
            shown = windows && windows->size() == 1 ? windows->front().urls() : QStringList();
            return shown == limitPages;
        },
        20000);
    EXPECT_TRUE(moved) << "the window shows " << qPrintable(shown.join(u' '));
    const std::optional<QStringList> redirects = redirectsInForce(browser);
    ASSERT_TRUE(redirects);
    EXPECT_TRUE(redirects->contains(QStringLiteral("blocked.html?reason=limit")));
    // The library keeps the pages the mode had, not the limit page.
    EXPECT_EQ(urls(modeIn(library(), focus.id)->tabs), urls(focus.tabs));
}

TEST_F(BrowserPolicyThatHolds, TheConfirmationPageInAnInvisibleFrameOfASiteConfirmsNothing)
{
    ASSERT_NO_FATAL_FAILURE(
        switchToFocus([](FocusPolicy &policy) { policy.confirmDomains = { QStringLiteral("video.test") }; }));
    const QString video = pages.url(QStringLiteral("video"), QStringLiteral("/watch"));
    // The site lays the page over itself, invisible, and the user clicks where it lies.
    ASSERT_TRUE(addFrame(browser, docsTab, ownPage(QStringLiteral("pages/confirm.html#")) + video, true));
    desktop().run(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^docs /"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
            QStringLiteral("mousemove"), QStringLiteral("--window"), QStringLiteral("%1"), QStringLiteral("400"),
            QStringLiteral("400"), QStringLiteral("click"), QStringLiteral("1") },
        10000);
    QTest::qWait(1000);

    const std::optional<QStringList> framed = ownPagesInFrames(browser, docsTab);
    ASSERT_TRUE(framed);
    EXPECT_TRUE(framed->isEmpty()) << "the confirmation page loaded inside the site: "
                                   << qPrintable(framed->join(u' '));
    EXPECT_EQ(confirmations(browser), std::optional<int>(0));
    // The site still asks first.
    ASSERT_TRUE(browser.navigate(docsTab, video));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<QList<ShownWindow>> windows = browser.windows();
            return windows && !windows->isEmpty()
                && windows->front().tabs.front().url == ownPage(QStringLiteral("pages/confirm.html#")) + video
                && windows->front().tabs.front().title == QStringLiteral("Открыть сайт?");
        },
        15000));
}
