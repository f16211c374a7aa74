// A second browser window beside the mode's own: switches act on the mode's window only.

#include "BrowserScenario.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

class BrowserSecondWindow : public BrowserScenario { };

// The mode is shown in the first window; the user opens a second one, private, and keeps the focus
// there. Switching acts on the mode's window: the second window's page is never filed into a mode,
// and switching back and forth never opens a mode's tabs twice.
TEST_F(BrowserSecondWindow, ASwitchActsOnTheModesWindowAndLeavesASecondWindowAlone)
{
    const WorkMode work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")), tab(QStringLiteral("docs")) });
    const WorkMode reading
        = mode(QStringLiteral("Чтение"), { tab(QStringLiteral("news")), tab(QStringLiteral("board")) });
    writeLibrary({ work, reading }, work.id);
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));
    ASSERT_TRUE(switchAndWait(reading));
    const std::optional<ShownWindow> modeWindow = onlyWindow();
    ASSERT_TRUE(modeWindow);

    const QString privatePage = pages.url(QStringLiteral("private"));
    const std::optional<QJsonValue> opened = browser.evaluate(
        QStringLiteral("chrome.windows.create({url: %1, focused: true}).then(w => w.id)")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray { privatePage }).toJson(QJsonDocument::Compact))
                     .mid(1)
                     .chopped(1)));
    ASSERT_TRUE(opened && opened->isDouble()) << qPrintable(browser.lastError());
    const int secondWindow = opened->toInt();
    ASSERT_TRUE(waitForLoadedPages({ privatePage }));

    // Each window shows exactly these addresses, every page loaded.
    const auto windowsShow = [&](const QStringList &inModeWindow) {
        QList<ShownWindow> last;
        const bool shown = QTest::qWaitFor(
            [&] {
                last = browser.windows().value_or(QList<ShownWindow>());
                if (last.size() != 2)
                    return false;
                for (const ShownWindow &window : last) {
                    const QStringList expected = window.id == secondWindow ? QStringList { privatePage } : inModeWindow;
                    if (window.urls() != expected || !pagesLoaded(window))
                        return false;
                }
                return true;
            },
            30000);
        for (const ShownWindow &window : last)
            EXPECT_TRUE(window.id == secondWindow || window.id == modeWindow->id) << "a window was opened";
        return shown;
    };

    for (const WorkMode *target : { &work, &reading, &work }) {
        SCOPED_TRACE(target->name.toStdString());
        askToSwitch(target->id);
        const std::optional<PersistedState> switched
            = waitForLibrary([&](const PersistedState &state) { return switchedTo(state, target->id); });
        ASSERT_TRUE(switched);
        EXPECT_TRUE(windowsShow(urls(target->tabs)));
        EXPECT_TRUE(waitForSettledBrowser());
        EXPECT_EQ(urls(modeIn(*switched, work.id)->tabs), urls(work.tabs));
        EXPECT_EQ(urls(modeIn(*switched, reading.id)->tabs), urls(reading.tabs));
    }
}
