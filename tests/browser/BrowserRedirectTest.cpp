// Pages that the site or the page itself sends elsewhere, as most real sites do with some address.

#include "BrowserScenario.h"

using namespace Quorvel;
using namespace QuorvelTest;

class BrowserRedirect : public BrowserInEach { };

INSTANTIATE_TEST_SUITE_P(, BrowserRedirect, eachBrowser(), browserName);

// A mode of three pages that redirect in the three ways the web does: a permanent redirect to the
// address with a slash, a temporary one to another path, and the page's own script. The switch
// commits at its first attempt, the library keeps the addresses the user stored, and the mode can be
// left and opened again without its pages opening twice.
TEST_P(BrowserRedirect, PagesThatRedirectOpenAtTheFirstAttemptAndKeepTheirStoredAddresses)
{
    const WorkMode work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")), tab(QStringLiteral("docs")) });
    const WorkMode wiki = mode(QStringLiteral("Вики"),
        { tab(QStringLiteral("wiki"), QStringLiteral("/sub")), tab(QStringLiteral("wiki"), QStringLiteral("/start")),
            tab(QStringLiteral("wiki"), QStringLiteral("/script")) });
    const QStringList shown { pages.url(QStringLiteral("wiki"), QStringLiteral("/sub/")),
        pages.url(QStringLiteral("wiki"), QStringLiteral("/login")),
        pages.url(QStringLiteral("wiki"), QStringLiteral("/landed")) };
    writeLibrary({ work, wiki }, work.id);
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        askToSwitch(wiki.id);
        const std::optional<PersistedState> opened
            = waitForLibrary([&](const PersistedState &state) { return switchedTo(state, wiki.id); });
        ASSERT_TRUE(opened) << "the switch to the mode of redirecting pages was not recorded";
        ASSERT_TRUE(waitForWindow(shown));
        ASSERT_TRUE(waitForSettledBrowser());
        EXPECT_TRUE(std::none_of(opened->history.cbegin(), opened->history.cend(), [](const HistoryEvent &event) {
            return event.kind == HistoryEventKind::connectorError;
        })) << "a switch failed before it succeeded";
        EXPECT_EQ(urls(modeIn(*opened, wiki.id)->tabs), urls(wiki.tabs));

        const std::optional<PersistedState> back = switchAndWait(work);
        ASSERT_TRUE(back);
        EXPECT_EQ(urls(modeIn(*back, wiki.id)->tabs), urls(wiki.tabs));
        EXPECT_EQ(urls(modeIn(*back, work.id)->tabs), urls(work.tabs));
    }
}
