// A new user's first start with the browser already open: on the wizard's window path the real
// extension lists the browser's windows, each with its pages, and each ticked window becomes a mode.

#include "BrowserScenario.h"

#include "onboarding/OnboardingDraftRepository.h"
#include "platform/XdgPaths.h"
#include "storage/JSONStateRepository.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

using namespace Quorvel;
using namespace QuorvelTest;

class BrowserOnboardingWindows : public BrowserScenario {
protected:
    // A key pressed in Quorvel's window, through the X server, as the user presses it.
    static bool press(const QString &key)
    {
        return desktop()
            .run(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QStringLiteral("^Quorvel$"), QStringLiteral("windowactivate"),
                    QStringLiteral("--sync"), QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key },
                20000)
            .has_value();
    }

    // Waits until the wizard has saved answers that satisfy the predicate; the last ones read.
    static std::optional<OnboardingDraft> waitForDraft(
        const std::function<bool(const OnboardingDraft &)> &holds, int timeoutMs = 30000)
    {
        std::optional<OnboardingDraft> last;
        const bool held = QTest::qWaitFor(
            [&] {
                try {
                    last = OnboardingDraftRepository::create().load();
                } catch (...) {
                    return false;
                }
                return last && holds(*last);
            },
            timeoutMs);
        return held ? last : std::nullopt;
    }

    // Presses Return until the wizard shows the step (a press during a step's slide is let go).
    static bool goOnTo(int step)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!press(QStringLiteral("Return")))
                return false;
            if (waitForDraft([&](const OnboardingDraft &draft) { return draft.step >= step; }, 5000))
                return true;
        }
        return false;
    }
};

TEST_F(BrowserOnboardingWindows, TheWindowPathListsTheBrowsersWindowsWithTheirPages)
{
    const QStringList work { pages.url(QStringLiteral("mail")), pages.url(QStringLiteral("docs")) };
    const QString news = pages.url(QStringLiteral("news"));
    // No library yet: Quorvel opens on the wizard.
    ASSERT_TRUE(startBrowserAndQuorvel(work));
    const std::optional<ShownWindow> first = onlyWindow();
    ASSERT_TRUE(first);
    // A second window, and an empty new-tab page beside the first window's pages.
    const std::optional<QJsonValue> opened = browser.evaluate(
        QStringLiteral("chrome.windows.create({url: %1}).then(w => w.id)")
            .arg(QString::fromUtf8(QJsonDocument(QJsonArray { news }).toJson(QJsonDocument::Compact))));
    ASSERT_TRUE(opened && opened->isDouble()) << qPrintable(browser.lastError());
    ASSERT_TRUE(browser.evaluate(
        QStringLiteral("chrome.tabs.create({windowId: %1, url: 'chrome://newtab/', active: false}).then(t => t.id)")
            .arg(first->id)))
        << qPrintable(browser.lastError());
    ASSERT_TRUE(waitForLoadedPages(work + QStringList { news }));

    // The wizard has taken Chromium, the one browser installed, and saved it.
    ASSERT_TRUE(waitForDraft([](const OnboardingDraft &draft) {
        return draft.selectedBrowser == BrowserKind::chromium;
    })) << "the wizard did not settle on Chromium";
    // The extension is connected: the second card, "Выбрать окна браузера", takes the choice.
    ASSERT_TRUE(press(QStringLiteral("Tab")));
    ASSERT_TRUE(press(QStringLiteral("space")));
    ASSERT_TRUE(waitForDraft([](const OnboardingDraft &draft) { return draft.path == OnboardingPath::chooseWindows; }))
        << "the window path was not open";
    for (int step = 1; step <= 3; ++step)
        ASSERT_TRUE(goOnTo(step)) << "step " << step << " was not reached";
    // The window step opens on its capture button: "Найти окна Chromium".
    QTest::qWait(500);
    ASSERT_TRUE(press(QStringLiteral("Return")));
    const std::optional<OnboardingDraft> listed
        = waitForDraft([](const OnboardingDraft &draft) { return !draft.windowDrafts.isEmpty(); });
    ASSERT_TRUE(listed) << "no windows were listed";

    // Both windows, in the browser's order, each with its own pages and nothing else: the new-tab
    // page is no tab. Every window is ticked and named.
    QList<QStringList> shown;
    for (const OnboardingWindowDraft &window : listed->windowDrafts) {
        shown.append(urls(window.snapshot.tabs));
        EXPECT_TRUE(window.isSelected);
        EXPECT_FALSE(window.modeName.trimmed().isEmpty());
    }
    const auto listing = [](const QList<QStringList> &windows) {
        QStringList lines;
        for (const QStringList &window : windows)
            lines.append(window.join(u' '));
        return lines.join(u'\n').toStdString();
    };
    EXPECT_EQ(shown, (QList<QStringList> { work, { news } })) << listing(shown);
    EXPECT_EQ(listed->windowDrafts.value(0).snapshot.windowID, QString::number(first->id));
    EXPECT_EQ(listed->windowDrafts.value(1).snapshot.windowID, QString::number(opened->toInt()));

    // The user goes on to the end and finishes: each window is a mode of its pages.
    for (int step = 4; step <= 5; ++step)
        ASSERT_TRUE(goOnTo(step)) << "step " << step << " was not reached";
    QTest::qWait(500);
    ASSERT_TRUE(press(QStringLiteral("Return")));
    // A first run has no library file until the wizard's is written.
    const QString libraryFile = XdgPaths::applicationDataDirectory() + u'/' + JSONStateRepository::fileName();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(libraryFile); }, 30000)) << "no library was written";
    const QString firstName = listed->windowDrafts.value(0).modeName.trimmed();
    const std::optional<PersistedState> finished = waitForLibrary(
        [&](const PersistedState &state) { return state.modes.size() == 2 && state.modes[0].name == firstName; });
    ASSERT_TRUE(finished) << "the wizard did not finish with the windows' modes";
    EXPECT_EQ(urls(finished->modes[0].tabs), work);
    EXPECT_EQ(urls(finished->modes[1].tabs), QStringList { news });
}
