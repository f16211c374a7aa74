// A switch that fails once the library took it in (here its save is refused: the state file's
// place is taken) is rolled back in the browser and in the library, and the tabs of the mode left
// are named by the ids the browser uses now: bringing one to the front works at once.

#include "BrowserScenario.h"

#include "platform/XdgPaths.h"
#include "storage/JSONStateRepository.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

TEST_F(BrowserScenario, AfterARefusedSaveTheModeLeftsTabsComeToTheFrontAtOnce)
{
    const WorkMode work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")), tab(QStringLiteral("docs")) });
    const WorkMode reading
        = mode(QStringLiteral("Чтение"), { tab(QStringLiteral("news")), tab(QStringLiteral("board")) });
    writeLibrary({ work, reading }, work.id);
    ASSERT_TRUE(leaveQuorvelOnTheSession());
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));

    pages.hold(QStringLiteral("board"));
    askToSwitch(reading.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages.heldRequests() > 0; }, 30000));
    // A folder where the state file was: no write can replace it, whoever runs the test.
    const QString stateFile = XdgPaths::applicationDataDirectory() + QLatin1Char('/') + JSONStateRepository::fileName();
    ASSERT_TRUE(QFile::remove(stateFile));
    ASSERT_TRUE(QDir().mkpath(stateFile));
    pages.release();
    EXPECT_TRUE(waitForWindow(urls(work.tabs)));
    EXPECT_TRUE(waitForSettledBrowser());
    const std::optional<ShownWindow> rolledBack = onlyWindow();
    ASSERT_TRUE(rolledBack);
    ASSERT_TRUE(rolledBack->activeTab());
    ASSERT_NE(rolledBack->activeTab()->url, work.tabs[1].url);

    // The palette finds the second tab by its title and brings it to the front.
    ASSERT_TRUE(
        desktop()
            .run(QStringLiteral("xdotool"),
                { QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("search"),
                    QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("^Quorvel$"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                    QStringLiteral("key"), QStringLiteral("ctrl+k"), QStringLiteral("d"), QStringLiteral("o"),
                    QStringLiteral("c"), QStringLiteral("s"), QStringLiteral("Return") },
                30000)
            .has_value());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<QList<ShownWindow>> windows = browser.windows();
            if (!windows || windows->size() != 1)
                return false;
            const std::optional<ShownTab> shown = windows->front().activeTab();
            return shown && shown->url == work.tabs[1].url;
        },
        10000))
        << "the browser did not bring the tab of the mode left to the front\n"
        << qPrintable(quorvel->log());
    QDir(stateFile).removeRecursively();
}
