// A switch that fails takes back only itself: the pages of the mode the user is in stay as they were.

#include "BrowserScenario.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

class BrowserFailedSwitch : public BrowserScenario { };

namespace {

const QString typedDraft = QStringLiteral("Черновик ответа");

// What the page's text field holds, and whether the page is still the document it was when text
// was typed (a reload would have lost the mark). The user looks at the page: a page that waited out
// of sight in a collapsed group may be frozen until it is shown.
QString typedText(BrowserProcess &browser, int tabId)
{
    const std::optional<QJsonValue> value = browser.evaluate(QStringLiteral(
        "chrome.tabs.update(%1, {active: true}).then(() => chrome.scripting.executeScript({target: {tabId: %1},"
        " func: () => (window.typedHere ? '' : 'reloaded:')"
        " + document.querySelector('textarea').value})).then(r => r[0].result)")
                                                                 .arg(tabId));
    if (value)
        return value->toString();
    const std::optional<QJsonValue> tab
        = browser.evaluate(QStringLiteral("chrome.tabs.get(%1).then(t => JSON.stringify(t))").arg(tabId));
    return QStringLiteral("(no answer: %1) %2").arg(browser.lastError(), tab ? tab->toString() : QStringLiteral("-"));
}

} // namespace

// The user typed a typedDraft into a page of the mode, asked for another mode, and while the switch
// waited on a slow page took one of the new tabs elsewhere: the window no longer shows the plan and
// the switch is rolled back. The page with the typedDraft is the same tab, never reloaded.
TEST_F(BrowserFailedSwitch, AFailedSwitchLeavesTheSameTabWithTheTypedText)
{
    const WorkMode work = mode(QStringLiteral("Работа"),
        { tab(QStringLiteral("mail")), tab(QStringLiteral("docs"), QStringLiteral("/note")) });
    const WorkMode reading
        = mode(QStringLiteral("Чтение"), { tab(QStringLiteral("news")), tab(QStringLiteral("board")) });
    writeLibrary({ work, reading }, work.id);
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));
    const std::optional<ShownTab> note = shownTab(work.tabs[1].url);
    ASSERT_TRUE(note);
    const std::optional<QJsonValue> typed = browser.evaluate(
        QStringLiteral("chrome.scripting.executeScript({target: {tabId: %1}, func: (text) => {"
                       " document.querySelector('textarea').value = text; window.typedHere = true; return true; },"
                       " args: [%2]}).then(r => r[0].result)")
            .arg(note->id)
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray { typedDraft }).toJson(QJsonDocument::Compact))
                     .mid(1)
                     .chopped(1)));
    ASSERT_TRUE(typed && typed->toBool()) << qPrintable(browser.lastError());
    ASSERT_EQ(typedText(browser, note->id).toStdString(), typedDraft.toStdString());

    pages.hold(QStringLiteral("board"));
    askToSwitch(reading.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.heldRequests() > 0; }, 30000));
    ASSERT_TRUE(waitForLoadedPages({ reading.tabs[0].url }));
    std::optional<ShownTab> news;
    for (const ShownWindow &window : browser.windows().value_or(QList<ShownWindow>())) {
        for (const ShownTab &tab : window.tabs) {
            if (tab.url == reading.tabs[0].url)
                news = tab;
        }
    }
    ASSERT_TRUE(news);
    ASSERT_TRUE(browser.navigate(news->id, pages.url(QStringLiteral("code"))));
    ASSERT_TRUE(waitForLoadedPages({ pages.url(QStringLiteral("code")) }));
    pages.release();

    EXPECT_TRUE(waitForSettledBrowser());
    EXPECT_TRUE(waitForWindow(urls(work.tabs)));
    const std::optional<ShownTab> after = shownTab(work.tabs[1].url);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->id, note->id);
    EXPECT_FALSE(after->discarded);
    EXPECT_EQ(typedText(browser, after->id).toStdString(), typedDraft.toStdString());

    const PersistedState library = this->library();
    EXPECT_EQ(library.activeModeID, work.id);
    EXPECT_EQ(urls(modeIn(library, work.id)->tabs), urls(work.tabs));
    EXPECT_EQ(urls(modeIn(library, reading.id)->tabs), urls(reading.tabs));
    EXPECT_TRUE(std::none_of(library.history.cbegin(), library.history.cend(), [](const HistoryEvent &event) {
        return event.kind == HistoryEventKind::switchMode;
    })) << "the failed switch was recorded";
}
