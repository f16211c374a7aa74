/*
 * Checks how a switch from one mode to another becomes either a program launch or an AppleScript
 * text, and which window ids are kept in the preferences afterwards. Each case builds a target and
 * a source mode, hands them to BrowserWindowSwitcher with a script runner and sometimes a
 * launcher, then compares what came out: recorded arguments, script text, stored keys or the
 * error's description. Launches go through real shell scripts found on PATH, or through a recorder
 * that starts nothing. Script answers come from a queue, so a reply has to be queued before the
 * call that uses it. The preferences and the temporary program folder belong to the fixture and
 * are shared by the steps within one case.
 */
#include "BrowserTestDoubles.h"

#include "connectors/BrowserWindowOpening.h"
#include "connectors/BrowserWindowSwitchError.h"
#include "connectors/BrowserWindowSwitcher.h"
#include "platform/Preferences.h"
#include "platform/XdgPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace Quorvel;
using QuorvelTest::ScriptedRunner;
using Source = BrowserWindowSwitcher::SourceWindow;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace BrowserWindowSwitcherTest {

namespace {

// Expected script for the Chromium family, with [[...]] marks that filled() replaces. A new window
// gets the first URL in the tab it already has, and the remaining pages come from the new-tab
// lines. The source window is closed only if its id differs from the target's, so switching a mode
// to itself cannot close the window just brought forward. The texts are compared exactly: spaces,
// indentation and the missing final newline all count.
const QString chromiumExpected = QStringLiteral(R"(tell application "[[appName]]"
    activate
    set targetWindow to missing value
    if "[[targetWindowID]]" is not "" then
        repeat with browserWindow in windows
            if (id of browserWindow as text) is "[[targetWindowID]]" then
                set targetWindow to browserWindow
                exit repeat
            end if
        end repeat
    end if
    if targetWindow is missing value then
        set targetWindow to make new window
        set URL of active tab of targetWindow to "[[firstURL]]"
        [[newTabLines]]
    end if
    set active tab index of targetWindow to 1
    set index of targetWindow to 1
    delay 0.18
    if "[[sourceWindowID]]" is not "" and "[[sourceWindowID]]" is not (id of targetWindow as text) then
        repeat with browserWindow in windows
            if (id of browserWindow as text) is "[[sourceWindowID]]" then
                close browserWindow
                exit repeat
            end if
        end repeat
    end if
    return id of targetWindow as text
end tell)");

// Safari's wording differs in the steps that matter: the page is opened by making a document, and
// the window is then taken as the front one, so that line has to follow directly. The tab is
// chosen as an object instead of by index, there is no delay, and the application name is fixed,
// which is why this template has no [[appName]] mark.
const QString safariExpected = QStringLiteral(R"(tell application "Safari"
    activate
    set targetWindow to missing value
    if "[[targetWindowID]]" is not "" then
        repeat with browserWindow in windows
            if (id of browserWindow as text) is "[[targetWindowID]]" then
                set targetWindow to browserWindow
                exit repeat
            end if
        end repeat
    end if
    if targetWindow is missing value then
        set targetDocument to make new document with properties {URL:"[[firstURL]]"}
        set targetWindow to front window
        [[newTabLines]]
    end if
    set current tab of targetWindow to tab 1 of targetWindow
    set index of targetWindow to 1
    if "[[sourceWindowID]]" is not "" and "[[sourceWindowID]]" is not (id of targetWindow as text) then
        repeat with browserWindow in windows
            if (id of browserWindow as text) is "[[sourceWindowID]]" then
                close browserWindow
                exit repeat
            end if
        end repeat
    end if
    return id of targetWindow as text
end tell)");

// Values go in exactly as given, so callers pass text already escaped for AppleScript. An empty
// target or source leaves "" in the script's comparisons, which switches off the matching lookup
// or close.
QString filled(QString text, const QString &appName, const QString &target, const QString &first,
    const QString &newTabs, const QString &source)
{
    // The text is a by-value copy, so the shared templates stay unchanged. Each replace covers all
    // occurrences, which matters for the window ids, as they stand in several places. The
    // replacements run one after another over the growing text, so a value must not itself contain
    // a later mark.
    return text.replace(QStringLiteral("[[appName]]"), appName)
        .replace(QStringLiteral("[[targetWindowID]]"), target)
        .replace(QStringLiteral("[[firstURL]]"), first)
        .replace(QStringLiteral("[[newTabLines]]"), newTabs)
        .replace(QStringLiteral("[[sourceWindowID]]"), source);
}

// Each tab gets a fresh random id, so two tabs with the same address differ in id and can be
// recognised as duplicates only by their URL.
BrowserTab tab(const QString &url, TabRole role = TabRole::session)
{
    BrowserTab t;
    t.id = QUuid::createUuid();
    t.url = url;
    t.role = role;
    return t;
}

// The random id becomes part of the remembered-window key. A case that checks stored windows
// therefore has to keep one WorkMode object and reuse it: calling the builder again would give a
// mode with another key. It also keeps entries of one case from matching the modes of another.
WorkMode mode(const QString &name, QList<BrowserTab> tabs)
{
    WorkMode m;
    m.id = QUuid::createUuid();
    m.name = name;
    m.tabs = std::move(tabs);
    return m;
}

// A target with every kind of tab the filter must tell apart, and a source with global tabs.
WorkMode mixedTarget()
{
    return mode(QStringLiteral("Работа"),
        {
            tab(QStringLiteral("https://a.example/"), TabRole::core),
            tab(QStringLiteral("https://t.example/"), TabRole::temporary),
            tab(QStringLiteral("http://b.example/x?q=1"), TabRole::session),
            tab(QStringLiteral("chrome://settings/"), TabRole::reference),
            tab(QStringLiteral("https://a.example/"), TabRole::session),
            tab(QStringLiteral("about:blank"), TabRole::session),
            tab(QStringLiteral("HTTPS://C.example/"), TabRole::reference),
            tab(QStringLiteral("not a url"), TabRole::session),
            tab(QStringLiteral("https://q.example/?a=\"b\""), TabRole::session), // a quote is not allowed unencoded
            tab(QStringLiteral("moz-extension://x/"), TabRole::global),
        });
}

WorkMode sourceWithGlobals()
{
    // Only g.example adds something to a Chromium window: s.example is not global, b.example is
    // already among the target's pages, and the file address is not a web page.
    return mode(QStringLiteral("Личное"),
        {
            tab(QStringLiteral("https://s.example/"), TabRole::core),
            tab(QStringLiteral("https://g.example/"), TabRole::global),
            tab(QStringLiteral("http://b.example/x?q=1"), TabRole::global),
            tab(QStringLiteral("file:///etc/hosts"), TabRole::global),
        });
}

// What a Chromium-family window should open: the target's pages in their order, then the source's
// global ones, each address once at its first position. The second a.example and the source's
// b.example are therefore absent.
const QStringList restorable = { QStringLiteral("https://a.example/"), QStringLiteral("http://b.example/x?q=1"),
    QStringLiteral("HTTPS://C.example/"), QStringLiteral("https://g.example/") };

// The arguments a fake browser received, one per line, once it has finished writing them.
QStringList recordedArguments(const QString &record)
{
    // The browser runs as a separate process that the switcher does not wait for, so the record is
    // polled for up to ten seconds.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile file(record);
        if (file.open(QIODevice::ReadOnly)) {
            QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            // The file may exist while the script is still writing, so its presence proves
            // nothing; only the end marker shows that the list is complete. Records are appended
            // to, and this finds the first marker, so after two runs of the same program only the
            // first run's arguments are returned.
            const qsizetype end = lines.indexOf(QStringLiteral("--end--"));
            if (end >= 0)
                return lines.mid(0, end);
        }
        QThread::msleep(10);
    }
    ADD_FAILURE() << "the fake browser never ran";
    return {};
}

// Gives an empty text when the call succeeds, so comparing with an expected message also fails if
// nothing was thrown. Other exception types are not caught here and fail the test by themselves.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const BrowserWindowSwitchError &error) {
        return error.description();
    }
    return {};
}

class BrowserWindowSwitcherTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no case runs with an unusable
    // folder.
    void SetUp() override { ASSERT_TRUE(m_bin.isValid()); }

    // A browser program that writes each argument on a line of its record file.
    QString fakeBrowser(const QString &name)
    {
        // The record lies beside the program under its own name, so several fake browsers in one
        // folder do not mix their arguments. The braces put the whole output under one
        // redirection, and printf with '%s\n' writes each argument literally, whatever backslashes
        // or percent signs it holds.
        const QString record = m_bin.filePath(name + QStringLiteral(".args"));
        QuorvelTest::writeExecutable(m_bin.path(), name,
            "{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo --end--; } >> '" + QFile::encodeName(record)
                + "'\n");
        return record;
    }

    // Asks the switcher itself for the key, so the cases follow its format; the format is pinned
    // down separately with literal texts.
    QString key(BrowserKind kind, const WorkMode &m) const
    {
        return BrowserWindowSwitcher::rememberedWindowKey(kind, m.id);
    }

    QTemporaryDir m_bin;
    Preferences m_preferences { XdgPaths::preferencesFile() };
    // The choice between these two runners selects the path under test: m_linux reports that
    // scripting is unavailable, while m_scripted claims to be available and so lets the
    // AppleScript path run on Linux too.
    LinuxScriptRunner m_linux;
    ScriptedRunner m_scripted;
    QuorvelTest::RecordingLauncher m_recording;
};

TEST_F(BrowserWindowSwitcherTest, RememberedWindowKeyNamesKindAndMode)
{
    // A fixed id in lower case with braces shows the conversion: the key holds it in upper case
    // without braces.
    const QUuid id(QStringLiteral("{0f8e2c4a-1b3d-4e5f-8a9b-c0d1e2f3a4b5}"));
    EXPECT_EQ(BrowserWindowSwitcher::rememberedWindowKey(BrowserKind::safari, id),
        QStringLiteral("browserWindow.safari.0F8E2C4A-1B3D-4E5F-8A9B-C0D1E2F3A4B5"));
    EXPECT_EQ(BrowserWindowSwitcher::rememberedWindowKey(BrowserKind::edge, id),
        QStringLiteral("browserWindow.edge.0F8E2C4A-1B3D-4E5F-8A9B-C0D1E2F3A4B5"));
}

TEST_F(BrowserWindowSwitcherTest, ChromiumFamilyOpensTheModeInANewWindow)
{
    // Chrome is installed only as google-chrome, the second name looked for after
    // google-chrome-stable, so this row also covers falling back to a later name.
    const std::pair<BrowserKind, QString> programs[] = {
        { BrowserKind::chrome, QStringLiteral("google-chrome") },
        { BrowserKind::brave, QStringLiteral("brave-browser") },
        { BrowserKind::edge, QStringLiteral("microsoft-edge-stable") },
        { BrowserKind::chromium, QStringLiteral("chromium") },
    };
    const WorkMode target = mixedTarget();
    const WorkMode source = sourceWithGlobals();
    // PATH holds nothing but the test folder, so a browser installed on the machine can neither be
    // started nor change the result. The override has to outlive the launches below.
    const QuorvelTest::PathOverride path(m_bin.path());
    for (const auto &[kind, program] : programs) {
        SCOPED_TRACE(program.toStdString());
        const QString record = fakeBrowser(program);
        // No launcher is passed, so the fake program is really started. The source counts as
        // captured but has no remembered window, so there is nothing to close and scripting is not
        // needed.
        BrowserWindowSwitcher(m_preferences, &m_linux).activate(target, source, kind, Source::captured);
        EXPECT_EQ(recordedArguments(record), QStringList { QStringLiteral("--new-window") } + restorable);
        // The new window's id is unknown without scripting: nothing is remembered.
        EXPECT_FALSE(m_preferences.contains(key(kind, target)));
    }
}

TEST_F(BrowserWindowSwitcherTest, FirefoxGetsTheTargetPagesWithDuplicates)
{
    const QString record = fakeBrowser(QStringLiteral("firefox-esr"));
    const QuorvelTest::PathOverride path(m_bin.path());
    // The runner is available but has no replies queued: a script would be reported as unexpected.
    // Firefox is launched directly even where scripting works.
    BrowserWindowSwitcher(m_preferences, &m_scripted)
        .activate(mixedTarget(), sourceWithGlobals(), BrowserKind::firefox, Source::captured);
    // Unlike the Chromium family, the second a.example stays and g.example from the source is not
    // added. The option also has a single dash.
    EXPECT_EQ(recordedArguments(record),
        (QStringList { QStringLiteral("-new-window"), QStringLiteral("https://a.example/"),
            QStringLiteral("http://b.example/x?q=1"), QStringLiteral("https://a.example/"),
            QStringLiteral("HTTPS://C.example/") }));
    EXPECT_TRUE(m_scripted.scripts.isEmpty());
}

TEST_F(BrowserWindowSwitcherTest, RefusesWhenThereIsNothingToOpen)
{
    const QString none = QStringLiteral("В режиме нет основных или сессионных вкладок для открытия.");
    // Each tab fails for one reason: the web page has the wrong role, and the two core tabs have
    // schemes that are not opened.
    const WorkMode nothingWeb = mode(QStringLiteral("Пусто"),
        { tab(QStringLiteral("https://t.example/"), TabRole::temporary),
            tab(QStringLiteral("about:blank"), TabRole::core),
            tab(QStringLiteral("chrome-extension://id/"), TabRole::core) });
    const WorkMode plainSource = mode(QStringLiteral("Без глобальных"), { tab(QStringLiteral("https://s.example/")) });
    // Both programs exist, so the refusal cannot be mistaken for a missing browser.
    QuorvelTest::writeExecutable(m_bin.path(), QStringLiteral("google-chrome"), "exit 0\n");
    QuorvelTest::writeExecutable(m_bin.path(), QStringLiteral("firefox"), "exit 0\n");
    const QuorvelTest::PathOverride path(m_bin.path());
    const BrowserWindowSwitcher switcher(m_preferences, &m_scripted, &m_recording);
    for (const BrowserKind kind : { BrowserKind::chrome, BrowserKind::safari, BrowserKind::firefox })
        EXPECT_EQ(errorOf([&] { switcher.activate(nothingWeb, plainSource, kind, Source::captured); }), none);
    // Firefox ignores the source's global tabs.
    EXPECT_EQ(
        errorOf([&] { switcher.activate(nothingWeb, sourceWithGlobals(), BrowserKind::firefox, Source::captured); }),
        none);
    EXPECT_TRUE(m_scripted.scripts.isEmpty());
    EXPECT_TRUE(m_recording.launches.isEmpty());
}

TEST_F(BrowserWindowSwitcherTest, ReportsABrowserThatCannotBeStarted)
{
    // The folder is still empty here, so every name in turn is looked up in vain and the message
    // lists them in the order tried.
    const QuorvelTest::PathOverride path(m_bin.path());
    const BrowserWindowSwitcher switcher(m_preferences, &m_linux, &m_recording);
    EXPECT_EQ(
        errorOf([&] { switcher.activate(mixedTarget(), sourceWithGlobals(), BrowserKind::chrome, Source::captured); }),
        QStringLiteral("Не удалось переключить окно браузера: Программа браузера не найдена: "
                       "google-chrome-stable, google-chrome."));

    // A Firefox that is not installed is named as missing, not as a mode with nothing to open.
    EXPECT_EQ(
        errorOf([&] { switcher.activate(mixedTarget(), sourceWithGlobals(), BrowserKind::firefox, Source::captured); }),
        QStringLiteral("Не удалось переключить окно браузера: Программа браузера не найдена: firefox, firefox-esr."));
    EXPECT_TRUE(m_recording.launches.isEmpty());

    // Now the program is found but the launcher reports failure, which gives a different message
    // with the full path instead of the names.
    const QString program = QuorvelTest::writeExecutable(m_bin.path(), QStringLiteral("firefox"), "exit 0\n");
    m_recording.succeeds = false;
    EXPECT_EQ(
        errorOf([&] { switcher.activate(mixedTarget(), sourceWithGlobals(), BrowserKind::firefox, Source::captured); }),
        QStringLiteral("Не удалось переключить окно браузера: Не удалось запустить ") + program + u'.');
}

TEST_F(BrowserWindowSwitcherTest, RememberedWindowsCannotBeDrivenWithoutScripting)
{
    // The program has to be on PATH for the last switch of this case to reach the launcher.
    const QString record = fakeBrowser(QStringLiteral("chromium"));
    const QuorvelTest::PathOverride path(m_bin.path());
    const WorkMode target = mixedTarget();
    const WorkMode source = sourceWithGlobals();
    const BrowserWindowSwitcher switcher(m_preferences, &m_linux, &m_recording);
    const QString unavailable
        = QStringLiteral("Не удалось переключить окно браузера: ") + LinuxScriptRunner::unavailableMessage();

    // Fronting the target's window, or closing the source's captured window, needs scripting.
    m_preferences.setText(key(BrowserKind::chromium, target), QStringLiteral("111"));
    EXPECT_EQ(
        errorOf([&] { switcher.activate(target, source, BrowserKind::chromium, Source::notCaptured); }), unavailable);
    // Each of the two reasons is tested alone: with the target's id still stored, the second
    // failure would not show that closing the source needs scripting.
    m_preferences.remove(key(BrowserKind::chromium, target));
    m_preferences.setText(key(BrowserKind::chromium, source), QStringLiteral("222"));
    EXPECT_EQ(
        errorOf([&] { switcher.activate(target, source, BrowserKind::chromium, Source::captured); }), unavailable);
    EXPECT_TRUE(m_recording.launches.isEmpty());
    // Safari has no other way in.
    EXPECT_EQ(
        errorOf([&] { switcher.activate(target, source, BrowserKind::safari, Source::notCaptured); }), unavailable);

    // A source window whose tabs were not captured is left open, so a new window can be opened.
    switcher.activate(target, source, BrowserKind::chromium, Source::notCaptured);
    // Fatal on purpose, since the next line reads the first launch.
    ASSERT_EQ(m_recording.launches.size(), 1);
    EXPECT_EQ(m_recording.launches[0].second, QStringList { QStringLiteral("--new-window") } + restorable);
    // The source keeps its window id because that window stays open, and the target gets none
    // because a plain launch does not tell the new window's id.
    EXPECT_EQ(m_preferences.textValue(key(BrowserKind::chromium, source)), QStringLiteral("222"));
    EXPECT_FALSE(m_preferences.contains(key(BrowserKind::chromium, target)));
}

TEST_F(BrowserWindowSwitcherTest, ScriptTextsAreExact)
{
    // The first two addresses hold the characters that need escaping in an AppleScript text, a
    // quote and a backslash; the third shows that non-ASCII letters pass through unchanged.
    const QStringList urls = { QStringLiteral("https://a.example/\"q\""), QStringLiteral("https://b.example/\\path"),
        QStringLiteral("https://почта.example/вход") };
    // The lines are joined by a bare newline. Only the first takes the template's eight spaces;
    // the following ones start at the left margin.
    const QString newTabs = QStringLiteral(
        "make new tab at end of tabs of targetWindow with properties {URL:\"https://b.example/\\\\path\"}\n"
        "make new tab at end of tabs of targetWindow with properties {URL:\"https://почта.example/вход\"}");
    // Window ids are escaped like addresses: w"1 must appear as w\"1, or the quote would end the
    // text early.
    EXPECT_EQ(BrowserWindowSwitcher::chromiumScript(BrowserKind::brave, urls, QStringLiteral("w\"1"), QString()),
        filled(chromiumExpected, QStringLiteral("Brave Browser"), QStringLiteral("w\\\"1"),
            QStringLiteral("https://a.example/\\\"q\\\""), newTabs, QString()));
    EXPECT_EQ(BrowserWindowSwitcher::safariScript(urls, QString(), QStringLiteral("\\9")),
        filled(safariExpected, QString(), QString(), QStringLiteral("https://a.example/\\\"q\\\""), newTabs,
            QStringLiteral("\\\\9")));
    // One page: the new-tab line is left empty after its indentation.
    EXPECT_TRUE(BrowserWindowSwitcher::chromiumScript(BrowserKind::chrome, { urls[0] }, QString(), QString())
                    .contains(QStringLiteral("\"https://a.example/\\\"q\\\"\"\n        \n    end if")));
}

TEST_F(BrowserWindowSwitcherTest, ScriptedSwitchRemembersTheWindow)
{
    const WorkMode target = mixedTarget();
    const WorkMode source = sourceWithGlobals();
    const BrowserWindowSwitcher switcher(m_preferences, &m_scripted, &m_recording);
    const QString targetKey = key(BrowserKind::edge, target);
    const QString sourceKey = key(BrowserKind::edge, source);
    const QStringList escaped = { QStringLiteral("https://a.example/"), QStringLiteral("http://b.example/x?q=1"),
        QStringLiteral("HTTPS://C.example/"), QStringLiteral("https://g.example/") };
    QString newTabs;
    // Starts at 1 because the first address is opened together with the window. The result is
    // three lines, for b, C and g, without a newline at either end.
    for (int i = 1; i < escaped.size(); ++i) {
        newTabs += (i > 1 ? QStringLiteral("\n") : QString())
            + QStringLiteral("make new tab at end of tabs of targetWindow with properties {URL:\"") + escaped[i]
            + QStringLiteral("\"}");
    }

    m_preferences.setText(targetKey, QStringLiteral("10"));
    m_preferences.setText(sourceKey, QStringLiteral("20"));
    m_scripted.reply(QStringLiteral("\"10\""));
    switcher.activate(target, source, BrowserKind::edge, Source::captured);
    // value() gives an empty text if no script was run, so the comparison fails instead of reading
    // past the list.
    EXPECT_EQ(m_scripted.scripts.value(0),
        filled(chromiumExpected, QStringLiteral("Microsoft Edge"), QStringLiteral("10"), escaped[0], newTabs,
            QStringLiteral("20")));
    EXPECT_EQ(m_preferences.textValue(targetKey), QStringLiteral("10"));
    // The script closed the source window, so its id is forgotten.
    EXPECT_FALSE(m_preferences.contains(sourceKey));

    // A source whose tabs were not captured is neither closed nor forgotten.
    m_preferences.setText(sourceKey, QStringLiteral("20"));
    m_scripted.reply(QStringLiteral("\"11\""));
    switcher.activate(target, source, BrowserKind::edge, Source::notCaptured);
    EXPECT_EQ(m_scripted.scripts.value(1),
        filled(
            chromiumExpected, QStringLiteral("Microsoft Edge"), QStringLiteral("10"), escaped[0], newTabs, QString()));
    // The script was asked for window 10 but answered 11, as when 10 no longer exists and a new
    // window is made. The answer replaces the stored id.
    EXPECT_EQ(m_preferences.textValue(targetKey), QStringLiteral("11"));
    EXPECT_EQ(m_preferences.textValue(sourceKey), QStringLiteral("20"));

    // Switching a mode to itself rewrites its key and keeps it.
    m_scripted.reply(QStringLiteral("12"));
    // Source and target share one key here, so forgetting the source must not remove the id just
    // stored. The reply is a bare number this time, and it is stored as the text 12.
    switcher.activate(target, target, BrowserKind::edge, Source::captured);
    EXPECT_EQ(m_preferences.textValue(targetKey), QStringLiteral("12"));

    // An empty answer changes nothing; a failure changes nothing and says why.
    m_scripted.reply(QStringLiteral("\"\""));
    // For the Chromium family an empty id is no error: the call returns normally, and the checks
    // at the end still find 12 and 20.
    switcher.activate(target, source, BrowserKind::edge, Source::captured);
    m_scripted.fail(QStringLiteral("Окно не найдено."));
    EXPECT_EQ(errorOf([&] { switcher.activate(target, source, BrowserKind::edge, Source::captured); }),
        QStringLiteral("Не удалось переключить окно браузера: Окно не найдено."));
    // A failure without a message of its own is reported with a fixed text about denied access.
    m_scripted.fail(std::nullopt);
    EXPECT_EQ(errorOf([&] { switcher.activate(target, source, BrowserKind::edge, Source::captured); }),
        QStringLiteral("Не удалось переключить окно браузера: Доступ к Apple Events запрещён."));
    EXPECT_EQ(m_preferences.textValue(targetKey), QStringLiteral("12"));
    EXPECT_EQ(m_preferences.textValue(sourceKey), QStringLiteral("20"));
    EXPECT_TRUE(m_recording.launches.isEmpty());
}

TEST_F(BrowserWindowSwitcherTest, ScriptedSafariNeedsTheWindowId)
{
    const WorkMode target = mixedTarget();
    const WorkMode source = sourceWithGlobals();
    const BrowserWindowSwitcher switcher(m_preferences, &m_scripted, &m_recording);
    m_preferences.setText(key(BrowserKind::safari, source), QStringLiteral("5"));

    // The same empty answer that Edge accepts is an error for Safari, with the text used for a
    // failure that gives no reason. The source's id has to survive it.
    m_scripted.reply(QStringLiteral("\"\""));
    EXPECT_EQ(errorOf([&] { switcher.activate(target, source, BrowserKind::safari, Source::captured); }),
        QStringLiteral("Не удалось переключить окно браузера: Доступ к Apple Events запрещён."));
    EXPECT_EQ(m_preferences.textValue(key(BrowserKind::safari, source)), QStringLiteral("5"));

    m_scripted.reply(QStringLiteral("77"));
    switcher.activate(target, source, BrowserKind::safari, Source::captured);
    // Index 1 is the second script, as the failed attempt above was recorded too.
    EXPECT_TRUE(m_scripted.scripts.value(1).startsWith(QStringLiteral("tell application \"Safari\"\n")));
    EXPECT_EQ(m_preferences.textValue(key(BrowserKind::safari, target)), QStringLiteral("77"));
    EXPECT_FALSE(m_preferences.contains(key(BrowserKind::safari, source)));
}

} // namespace

} // namespace BrowserWindowSwitcherTest
