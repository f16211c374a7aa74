// The README's pictures, taken from the real programs on the suite's desktop: Quorvel's main window
// in the light and the dark appearance, and the floating toolbar over Chromium showing a page, with
// a compositor as a desktop has one. Run by scripts/readme-pictures.sh, which names the folder in
// QUORVEL_README_PICTURES; skipped in every other run of the suite.

#include "BrowserScenario.h"
#include "TestEnvironment.h"

#include "platform/Preferences.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

namespace QuorvelTest {

using namespace Quorvel;

namespace {

// Around the browser window in the toolbar's picture: its frame and a little of the desktop.
constexpr int margin = 24;

} // namespace

class ReadmePictures : public BrowserScenario {
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("QUORVEL_README_PICTURES");
        if (m_folder.isEmpty())
            GTEST_SKIP() << "writes the README's pictures only when QUORVEL_README_PICTURES names their folder";
        BrowserScenario::SetUp();
    }

    void TearDown() override
    {
        BrowserScenario::TearDown();
        if (m_compositor.state() != QProcess::NotRunning) {
            m_compositor.terminate();
            if (!m_compositor.waitForFinished(10000))
                m_compositor.kill();
            m_compositor.waitForFinished();
        }
    }

    // xcompmgr on the desktop, before Quorvel starts, until it has taken the compositing selection
    // (it maps a window of its own name to hold it).
    bool startCompositor()
    {
        m_compositor.setProcessEnvironment(desktop().environment());
        m_compositor.start(QStringLiteral("xcompmgr"), {});
        if (!m_compositor.waitForStarted(10000))
            return false;
        return QTest::qWaitFor(
            [&] {
                const std::optional<QString> tree
                    = desktop().run(QStringLiteral("xwininfo"), { QStringLiteral("-root"), QStringLiteral("-tree") });
                return tree && tree->contains(QStringLiteral("xcompmgr"));
            },
            30000);
    }

    // The one visible window whose class and title match the regular expressions.
    std::optional<QString> window(const QString &className, const QString &title)
    {
        const QRegularExpression titled(title);
        std::optional<QString> found;
        const bool one = QTest::qWaitFor(
            [&] {
                const std::optional<QString> ids = desktop().run(QStringLiteral("xdotool"),
                    { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
                        className });
                QStringList matching;
                for (const QString &id : ids.value_or(QString()).split(u'\n', Qt::SkipEmptyParts)) {
                    const std::optional<QString> name
                        = desktop().run(QStringLiteral("xdotool"), { QStringLiteral("getwindowname"), id.trimmed() });
                    if (name && titled.match(name->trimmed()).hasMatch())
                        matching.append(id.trimmed());
                }
                m_seen = ids.value_or(QStringLiteral("none")).simplified();
                if (matching.size() == 1)
                    found = matching.front();
                return found.has_value();
            },
            30000);
        if (!one)
            ADD_FAILURE() << "no one window of class " << qPrintable(className) << " titled " << qPrintable(title)
                          << " among " << qPrintable(m_seen);
        return found;
    }

    bool activate(const QString &id)
    {
        return desktop()
            .run(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), QStringLiteral("--sync"), id }, 30000)
            .has_value();
    }

    // The window's frame on the screen, decorations included.
    std::optional<QRect> frame(const QString &id)
    {
        const std::optional<QString> shown
            = desktop().run(QStringLiteral("xwininfo"), { QStringLiteral("-frame"), QStringLiteral("-id"), id });
        if (!shown)
            return std::nullopt;
        QRect rect;
        for (const QString &line : shown->split(u'\n')) {
            const QString trimmed = line.trimmed();
            const auto number = [&] { return trimmed.section(u':', 1).trimmed().toInt(); };
            if (trimmed.startsWith(QStringLiteral("Absolute upper-left X:")))
                rect.moveLeft(number());
            else if (trimmed.startsWith(QStringLiteral("Absolute upper-left Y:")))
                rect.moveTop(number());
            else if (trimmed.startsWith(QStringLiteral("Width:")))
                rect.setWidth(number());
            else if (trimmed.startsWith(QStringLiteral("Height:")))
                rect.setHeight(number());
        }
        return rect.isValid() ? std::optional(rect) : std::nullopt;
    }

    // What the screen shows of window (the whole screen for "0", or the part given of it), once two
    // looks a moment apart agree: movements have ended and the page has drawn.
    bool photograph(const QString &window, const QString &file, const std::optional<QRect> &part = std::nullopt)
    {
        QStringList arguments { window, file };
        if (part) {
            for (const int value : { part->x(), part->y(), part->width(), part->height() })
                arguments.append(QString::number(value));
        }
        QString last;
        return QTest::qWaitFor(
            [&] {
                QProcess grab;
                grab.setProcessEnvironment(desktop().environment());
                grab.start(builtProgram(QStringLiteral("quorvel_test_window_grab")), arguments);
                if (!grab.waitForFinished(30000) || grab.exitCode() != 0)
                    return false;
                const QString hash = QString::fromLatin1(grab.readAllStandardOutput()).trimmed();
                const bool steady = hash == last;
                last = hash;
                if (!steady)
                    QTest::qWait(500);
                return steady;
            },
            60000);
    }

    void writePreferences(const QString &appearance)
    {
        Preferences preferences;
        preferences.setValue(PreferenceKeys::appearanceMode, appearance);
        preferences.setValue(PreferenceKeys::toolbarPinned, true);
        ASSERT_TRUE(preferences.flush());
    }

    QString picture(const QString &name) const { return QDir(m_folder).filePath(name); }

    QString m_folder;
    QProcess m_compositor;
    QString m_seen; // what the last search found
};

TEST_F(ReadmePictures, TheMainWindowAndTheToolbarOverChromium)
{
    const WorkMode research = mode(QStringLiteral("Исследование"),
        { tab(QStringLiteral("docs"), QStringLiteral("/report")), tab(QStringLiteral("mail")),
            tab(QStringLiteral("tracker"), QStringLiteral("/board")) });
    const WorkMode development = mode(QStringLiteral("Разработка"),
        { tab(QStringLiteral("code"), QStringLiteral("/quorvel")), tab(QStringLiteral("ci")) });
    const WorkMode reading = mode(QStringLiteral("Чтение"), { tab(QStringLiteral("news")) });
    const WorkMode personal = mode(QStringLiteral("Личное"), { tab(QStringLiteral("calendar")) });
    writeLibrary({ research, development, reading, personal }, research.id);
    writePreferences(QStringLiteral("Light"));
    ASSERT_TRUE(startCompositor()) << "xcompmgr did not take the screen";
    ASSERT_TRUE(startBrowserAndQuorvel(urls(research.tabs)));
    // The page in front, opened as a user opens one, has loaded: its title is in the tab.
    const QString shownTitle = PageServer::title(QStringLiteral("docs"), QStringLiteral("/report"));
    const std::optional<QList<ShownWindow>> opened = browser.windows();
    ASSERT_TRUE(opened && opened->size() == 1 && opened->front().activeTab());
    ASSERT_TRUE(browser.navigate(opened->front().activeTab()->id, research.tabs.front().url));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<QList<ShownWindow>> shown = browser.windows();
            const std::optional<ShownTab> active
                = shown && shown->size() == 1 ? shown->front().activeTab() : std::nullopt;
            return active && active->title == shownTitle;
        },
        30000))
        << qPrintable(QJsonDocument(
               QJsonArray {
                   browser
                       .evaluate(QStringLiteral("chrome.tabs.query({}).then(t => JSON.stringify(t.map(x => [x.url, "
                                                "x.status, x.title, x.pendingUrl])))"))
                       .value_or(QJsonValue()) })
                          .toJson());

    // The toolbar pinned over the browser in front.
    const std::optional<QString> chromium = window(QStringLiteral("chromium"), QStringLiteral(".+"));
    ASSERT_TRUE(chromium);
    ASSERT_TRUE(activate(*chromium));
    ASSERT_TRUE(window(QStringLiteral("Quorvel"), QStringLiteral("^Панель Quorvel$"))) << "no toolbar over Chromium";
    const std::optional<QRect> browserFrame = frame(*chromium);
    ASSERT_TRUE(browserFrame);
    EXPECT_TRUE(photograph(QStringLiteral("0"), picture(QStringLiteral("toolbar-over-browser.png")),
        browserFrame->adjusted(-margin, -margin, margin, margin)));

    // The main window in front, in each appearance.
    for (const QString &appearance : { QStringLiteral("Light"), QStringLiteral("Dark") }) {
        SCOPED_TRACE(qPrintable(appearance));
        if (appearance != QStringLiteral("Light")) {
            quorvel->stop();
            writePreferences(appearance);
            ASSERT_TRUE(quorvel->start());
            ASSERT_TRUE(quorvel->waitForExtension());
        }
        const std::optional<QString> main = window(QStringLiteral("Quorvel"), QStringLiteral("^Quorvel$"));
        ASSERT_TRUE(main);
        // Whole on the suite's screen (1280×800), above its smallest size.
        ASSERT_TRUE(desktop().run(QStringLiteral("xdotool"),
            { QStringLiteral("windowsize"), QStringLiteral("--sync"), *main, QStringLiteral("1200"),
                QStringLiteral("740") }));
        ASSERT_TRUE(desktop().run(QStringLiteral("xdotool"),
            { QStringLiteral("windowmove"), QStringLiteral("--sync"), *main, QStringLiteral("20"),
                QStringLiteral("10") }));
        ASSERT_TRUE(activate(*main));
        EXPECT_TRUE(photograph(*main, picture(QStringLiteral("main-window-") + appearance.toLower() + u".png")));
    }
}

} // namespace QuorvelTest
