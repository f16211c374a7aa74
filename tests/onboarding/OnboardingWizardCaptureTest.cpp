/*
 * Drives the wizard's window path with three kinds of capture: a scripted one with queued replies,
 * the connector one that asks a browser extension, and the fixture's own with prepared answers.
 * The selected browser and the capture decide whether the path is open; a scan then turns window
 * snapshots into named, ticked rows, which are part of the draft. Connector scans finish later, so
 * those tests serve the extension's side of the connection until the wizard stops scanning. The
 * wizard works through the capture it is given, so the capture is declared before it and outlives
 * it.
 */
#include "ConnectedStore.h"
#include "QStringPrinter.h"
#include "WizardFixture.h"

#include "core/StoreErrors.h"
#include "core/connections/BrowserRequests.h"
#include "onboarding/OnboardingWindowNaming.h"
#include "platform/ProcessTable.h"
#include "platform/ScriptRunner.h"
#include "platform/ScriptValue.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Answers scripts from a queue in the scripting language's literal notation.
class QueuedRunner final : public ScriptRunner {
public:
    QStringList scripts;
    QList<ScriptOutcome> replies;

    // The notation must parse, since the result is dereferenced without a check. Replies are
    // queued before the scan that uses them and are taken in the order they were added.
    void reply(const QString &notation) { replies.append(ScriptOutcome::success(*ScriptValue::parse(notation))); }
    bool isAvailable() const override { return true; }
    ScriptOutcome run(const QString &source) override
    {
        // The script is recorded before the reply is chosen, so `scripts` counts failed runs too.
        // With an empty queue the run fails with "no reply" and does not wait.
        scripts.append(source);
        return replies.isEmpty() ? ScriptOutcome::failure(QStringLiteral("no reply")) : replies.takeFirst();
    }
};

class EverythingRuns final : public ProcessTable {
public:
    bool running = true;
    // The process names asked for are ignored: the one flag answers for whichever browser is
    // selected, and a test flips it to make the browser look closed.
    bool anyRunning(const QStringList &) const override { return running; }
};

struct CaptureFixture : WizardFixture {
    QueuedRunner runner;
    EverythingRuns processes;
    // Takes the addresses of the two members above. Members are built in declaration order and
    // destroyed in reverse, so `scripted` has to stay below them to find both alive.
    ScriptedWindowCapture scripted { &runner, &processes };

    std::unique_ptr<OnboardingWizard> makeScripted()
    {
        auto wizard = std::make_unique<OnboardingWizard>(
            OnboardingWizard::Services { *store, harness.preferences, harness.clock, scripted });
        wizard->appear();
        return wizard;
    }
};

} // namespace

// This desktop cannot script a browser: the window path is closed with the runner's reason, and
// Firefox with the connector's.
TEST(OnboardingWizardCapture, TheLinuxRunnerClosesTheWindowPath)
{
    WizardFixture fixture;
    ScriptedWindowCapture desktop;
    auto wizard = std::make_unique<OnboardingWizard>(
        OnboardingWizard::Services { *fixture.store, fixture.harness.preferences, fixture.harness.clock, desktop });
    wizard->appear();
    EXPECT_EQ(wizard->captureUnavailableReason(), LinuxScriptRunner::unavailableMessage());
    // The request is refused without an error: with a reason standing against captures, the path
    // stays on `automatic`.
    wizard->setPath(OnboardingPath::chooseWindows);
    EXPECT_EQ(wizard->answers().path, OnboardingPath::automatic);
    wizard->setSelectedBrowser(BrowserKind::firefox);
    // The reason follows the selected browser. Nothing was scanned between the two checks, yet the
    // runner's message has given way to the connector's.
    EXPECT_EQ(wizard->captureUnavailableReason(), QStringLiteral("Браузерный коннектор Quorvel не подключён."));
}

// A draft saved on the window path before any window was captured comes back on that path while
// the browser's extension is still to connect: the path waits, closed for captures and saying what
// opens it, and opens once the extension connects. The wizard never moves to another path itself.
TEST(OnboardingWizardCapture, ADraftOnTheWindowPathKeepsItUntilTheExtensionConnects)
{
    WizardFixture fixture;
    // The throwaway wizard only supplies default answers. It is gone at the end of this statement,
    // but a draft write it started can still land, so the draft file is settled before the edited
    // draft is saved; otherwise that write could replace it.
    OnboardingDraft draft = fixture.make()->answers();
    draft.selectedBrowser = BrowserKind::chromium;
    draft.path = OnboardingPath::chooseWindows;
    draft.step = 3;
    draft.furthestStep = 3;
    WizardFixture::settleDraftFile();
    OnboardingDraftRepository::create().save(draft);

    ConnectorWindowCapture capture(fixture.store->bridge(), fixture.store->browserRequests(), fixture.store->clock());
    auto wizard = std::make_unique<OnboardingWizard>(
        OnboardingWizard::Services { *fixture.store, fixture.harness.preferences, fixture.harness.clock, capture });
    wizard->appear();
    WizardFixture::settle(*wizard);
    EXPECT_EQ(wizard->answers().path, OnboardingPath::chooseWindows);
    EXPECT_EQ(wizard->step(), 3);
    EXPECT_EQ(wizard->captureUnavailableReason(), ConnectorWindowCapture::connectorNeeded(BrowserKind::chromium));
    // Step 3 on the window path needs a ticked, named window, and this draft has none; the user is
    // held on the step while the path itself is kept.
    EXPECT_FALSE(wizard->canContinue());
    EXPECT_EQ(fixture.storedDraft()->path, OnboardingPath::chooseWindows);

    // The extension connects from Chromium, as the real one does through the host.
    QSignalSpy changed(wizard.get(), &OnboardingWizard::changed);
    AppStore &store = *fixture.store;
    // The bridge writes its token to a configuration file. The scripted host reads it from there
    // and presents it in its hello, as a separate process would have to.
    const QString token
        = QJsonDocument::fromJson(readFile(store.bridge().configurationFile())).object().value("token").toString();
    ScriptedHost host(store.bridge().port());
    host.sendHello(token);
    // After the host's hello the store asks for the extension's own. The reply must carry the ID
    // of that request, and it names the browser, which is what opens the path for Chromium.
    const std::optional<QJsonObject> handshake = host.nextRequest();
    ASSERT_TRUE(handshake);
    host.reply(handshake->value("id").toString(), extensionHello("chromium", chromeAgent));
    ASSERT_TRUE(waitUntil([&] { return store.bridge().isExtensionConnected(); }));
    // The spy was set up after the wizard had settled and the earlier checks were done, so what it
    // holds was emitted during the connection.
    EXPECT_FALSE(changed.isEmpty()) << "the shown step is not told that the path opened";
    EXPECT_FALSE(wizard->captureUnavailableReason());
    EXPECT_EQ(wizard->answers().path, OnboardingPath::chooseWindows);
}

TEST(OnboardingWizardCapture, AScriptedCaptureGivesNamedTickedRows)
{
    CaptureFixture fixture;
    auto wizard = fixture.makeScripted();
    EXPECT_FALSE(wizard->captureUnavailableReason());
    wizard->setPath(OnboardingPath::chooseWindows);
    ASSERT_EQ(wizard->answers().path, OnboardingPath::chooseWindows);
    // Each window is written as its ID, its active tab index and its tabs, and each tab as ID,
    // title and address. All three active tabs are titled «Заметки», so the second and third rows
    // must be numbered. The untitled settings tab of window 3 is not the active one and does not
    // affect the name.
    fixture.runner.reply(QStringLiteral(R"({
        {"1", 1, {{"10", "Заметки", "https://notes.example/a"}}},
        {"2", 1, {{"20", "Заметки", "https://notes.example/b"}}},
        {"3", 1, {{"30", "Заметки", "https://notes.example/c"}, {"31", "", "chrome://settings"}}}})"));
    wizard->scanWindows();
    const QList<OnboardingWindowDraft> rows = wizard->answers().windowDrafts;
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].modeName, QStringLiteral("Заметки"));
    EXPECT_EQ(rows[1].modeName, QStringLiteral("Заметки 2"));
    EXPECT_EQ(rows[2].modeName, QStringLiteral("Заметки 3"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(rows[i].isSelected);
        EXPECT_EQ(rows[i].symbol, OnboardingWindowNaming::symbols()[i]);
    }
    EXPECT_FALSE(wizard->isScanning());
    EXPECT_FALSE(wizard->scanError());
    EXPECT_EQ(fixture.storedDraft()->windowDrafts, rows);

    // A re-capture that fails keeps the rows; the message is only shown while there are none.
    fixture.processes.running = false;
    // The rename comes before the failing scan so that kept rows can be told from rebuilt ones: a
    // rebuilt row 1 would be called «Заметки» again.
    wizard->setWindowModeName(QStringLiteral("1"), QStringLiteral("Моё"));
    wizard->scanWindows();
    EXPECT_EQ(wizard->answers().windowDrafts.size(), 3);
    EXPECT_EQ(wizard->answers().windowDrafts[0].modeName, QStringLiteral("Моё"));
    EXPECT_EQ(wizard->scanError(), QStringLiteral("Выбранный браузер не запущен."));

    // Firefox is refused before any script runs.
    const qsizetype scripts = fixture.runner.scripts.size();
    wizard->setSelectedBrowser(BrowserKind::firefox);
    wizard->scanWindows();
    EXPECT_EQ(wizard->scanError(), QStringLiteral("Браузерный коннектор Quorvel не подключён."));
    // The runner records each script it is given, so an unchanged count shows that the refusal
    // came before it was used.
    EXPECT_EQ(fixture.runner.scripts.size(), scripts);
}

TEST(OnboardingWizardCapture, TheTabCountTakesWebAddressesOfEveryWindow)
{
    WizardFixture fixture;
    auto wizard = fixture.make();
    // Only addresses with an http or https scheme count, in either letter case. Two of these
    // twelve rows do, so `expected` ends at 2, and the unticked second window brings the total to
    // 3.
    const std::pair<const char *, bool> schemes[] = {
        { "https://a.example/", true },
        { "HTTP://b.example/", true },
        { "chrome://settings", false },
        { "brave://rewards", false },
        { "edge://flags", false },
        { "chrome-extension://abc/page.html", false },
        { "moz-extension://abc/page.html", false },
        { "safari-web-extension://abc/", false },
        { "about:blank", false },
        { "file:///home/user/a.html", false },
        { "no scheme at all", false },
        { "", false },
    };
    QList<BrowserTab> ticked;
    int expected = 0;
    for (const auto &[url, counted] : schemes) {
        ticked.append(webTab(QStringLiteral("T"), QString::fromUtf8(url)));
        expected += counted;
    }
    // A second, unticked window counts too.
    const ChromeWindowSnapshot first { QStringLiteral("1"), 1, ticked };
    const ChromeWindowSnapshot second { QStringLiteral("2"), 1,
        { webTab(QStringLiteral("U"), QStringLiteral("https://u.example/")) } };
    fixture.capture.answers.append(QList<ChromeWindowSnapshot> { first, second });
    wizard->scanWindows();
    // Unticking happens after the scan, since new rows come ticked. The row stays in the list and
    // its tab stays in the count.
    wizard->setWindowSelected(QStringLiteral("2"), false);
    EXPECT_EQ(wizard->capturedWebTabCount(), expected + 1);
}

// The extension's window list, as the wizard takes it: each window's rows become tabs as any
// report of a window does, and a reply it cannot read changes nothing.
TEST(OnboardingWizardCapture, TheExtensionsWindowListBecomesSnapshots)
{
    const QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC);
    // The row holds the address the page ended at, and `requestedUrl` the one it was opened at.
    // The tab is expected to carry the latter, so that a login redirect does not replace the page
    // the user wanted.
    QJsonObject redirected = snapshotRow(QStringLiteral("https://login.example/"), QStringLiteral("12"));
    redirected.insert("requestedUrl", "https://mail.example/");
    // The third argument marks the tab as active. It is second in its window, which gives the
    // active index 2, counted from 1. The empty title is there to bring out the placeholder, and
    // `discarded` is read as `isSleeping`.
    QJsonObject pinned = snapshotRow(QStringLiteral("https://docs.example/"), QStringLiteral("11"), true);
    pinned.insert("pinned", true);
    pinned.insert("discarded", true);
    pinned.insert("title", "");
    const QJsonObject reply { { "tabs", QJsonArray() },
        { "windows",
            QJsonArray { QJsonObject { { "windowID", "7" },
                             { "tabs",
                                 QJsonArray { snapshotRow(QStringLiteral("https://a.example/"), QStringLiteral("10")),
                                     pinned, redirected } } },
                QJsonObject { { "windowID", "9" }, { "tabs", QJsonArray() } } } } };
    const QList<ChromeWindowSnapshot> windows = ConnectorWindowCapture::windowsFromReply(reply, now);
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0].windowID, QStringLiteral("7"));
    EXPECT_EQ(windows[0].activeTabIndex, 2);
    ASSERT_EQ(windows[0].tabs.size(), 3);
    const BrowserTab &docs = windows[0].tabs[1];
    EXPECT_EQ(docs.title, QStringLiteral("Без названия"));
    EXPECT_TRUE(docs.isPinned);
    EXPECT_TRUE(docs.isSleeping);
    EXPECT_EQ(docs.browserNativeID, QStringLiteral("11"));
    EXPECT_EQ(docs.domain, QStringLiteral("docs.example"));
    // A page that went elsewhere on its own stands for the address it was opened at.
    EXPECT_EQ(windows[0].tabs[2].url, QStringLiteral("https://mail.example/"));
    EXPECT_EQ(windows[1].windowID, QStringLiteral("9"));
    EXPECT_TRUE(windows[1].tabs.isEmpty());
    // A window without tabs is kept, with the index at 1 although there is no tab there; its title
    // then falls back to the text for an empty window.
    EXPECT_EQ(windows[1].activeTabIndex, 1);
    EXPECT_EQ(windows[1].title(), QStringLiteral("Пустое окно"));

    const QString invalid = QStringLiteral("Коннектор вернул некорректный ответ.");
    // Each row breaks one level of the reply: no list, a list of the wrong type, a window that is
    // not an object, a numeric window ID, missing tabs, a tab that is not an object. The last row
    // is well formed but has no windows, and so gets a message of its own.
    const std::pair<QJsonObject, QString> unreadable[] = {
        // An extension from before the window list answers the focused window only.
        { QJsonObject { { "tabs", QJsonArray() } }, invalid },
        { QJsonObject { { "windows", QJsonObject() } }, invalid },
        { QJsonObject { { "windows", QJsonArray { 7 } } }, invalid },
        { QJsonObject { { "windows", QJsonArray { QJsonObject { { "windowID", 7 }, { "tabs", QJsonArray() } } } } },
            invalid },
        { QJsonObject { { "windows", QJsonArray { QJsonObject { { "windowID", "7" } } } } }, invalid },
        { QJsonObject {
              { "windows", QJsonArray { QJsonObject { { "windowID", "7" }, { "tabs", QJsonArray { 1 } } } } } },
            invalid },
        { QJsonObject { { "windows", QJsonArray() } }, QStringLiteral("В выбранном браузере нет открытых окон.") },
    };
    for (const auto &[bad, message] : unreadable) {
        SCOPED_TRACE(QJsonDocument(bad).toJson(QJsonDocument::Compact).toStdString());
        // Reading must throw. A call that returns reaches `ADD_FAILURE`, and the text is taken
        // from the exception inside the handler, where `current_exception` refers to it.
        try {
            ConnectorWindowCapture::windowsFromReply(bad, now);
            ADD_FAILURE() << "read";
        } catch (...) {
            EXPECT_EQ(describe(std::current_exception()), message);
        }
    }
}

// With the selected browser's extension connected, the window path is open and a capture asks the
// extension for every window, in the turn of the store's requests: while a switch holds the
// browser it waits, and the windows become named, ticked rows once it has its turn.
TEST(OnboardingWizardCapture, TheConnectedExtensionListsTheWindowsInTheRequestsTurn)
{
    ConnectedStore connected(extensionHello("chromium", chromeAgent));
    ConnectorWindowCapture capture(
        connected.store->bridge(), connected.store->browserRequests(), connected.store->clock());
    auto wizard = std::make_unique<OnboardingWizard>(OnboardingWizard::Services {
        *connected.store, connected.harness.preferences, connected.harness.clock, capture });
    wizard->appear();
    WizardFixture::settle(*wizard);
    // The connected extension reported Chromium, so selecting Chrome keeps the path closed: a
    // connection opens it only for the browser it came from.
    wizard->setSelectedBrowser(BrowserKind::chrome);
    EXPECT_EQ(wizard->captureUnavailableReason(),
        QStringLiteral("Станет доступно, когда в Google Chrome подключится расширение Quorvel."));
    wizard->setPath(OnboardingPath::chooseWindows);
    EXPECT_EQ(wizard->answers().path, OnboardingPath::automatic);
    wizard->setSelectedBrowser(BrowserKind::chromium);
    EXPECT_FALSE(wizard->captureUnavailableReason());
    wizard->setPath(OnboardingPath::chooseWindows);
    ASSERT_EQ(wizard->answers().path, OnboardingPath::chooseWindows);

    // Stands for a switch that has the browser. It is taken before the scan, so the capture's
    // request has to queue behind it while the wizard already reports that it is scanning.
    BrowserRequests::Hold hold = connected.store->browserRequests().hold();
    wizard->scanWindows();
    wizard->scanWindows(); // a second press while it runs
    EXPECT_TRUE(wizard->isScanning());
    // Whatever else the store asks meanwhile is answered; the window list is not asked.
    for (std::optional<QJsonObject> request; (request = connected.host->nextRequest(300));) {
        EXPECT_NE(request->value("method"), QStringLiteral("browser.snapshot")) << "asked while a switch held it";
        connected.host->reply(request->value("id").toString(), {});
    }
    EXPECT_TRUE(wizard->isScanning());
    hold.reset();
    const QJsonArray windows {
        QJsonObject { { "windowID", "3" },
            { "tabs",
                QJsonArray { snapshotRow(QStringLiteral("https://github.com/pulls"), QStringLiteral("30"), true) } } },
        QJsonObject { { "windowID", "4" },
            { "tabs",
                QJsonArray { snapshotRow(QStringLiteral("https://news.example/"), QStringLiteral("40"), true) } } },
    };
    // Serves the extension's side until the scan ends. Other requests of the store may be served
    // as well and are filtered out below; one remaining `browser.snapshot` shows that the second
    // press started no capture of its own.
    QList<ServedRequest> served = serve(*connected.host, connected.harness.clock,
        { { QStringLiteral("browser.snapshot"), Answer::ok({ { "tabs", QJsonArray() }, { "windows", windows } }) } },
        [&] { return !wizard->isScanning(); });
    served.removeIf([](const ServedRequest &request) { return request.method != QStringLiteral("browser.snapshot"); });
    ASSERT_EQ(served.size(), 1);
    EXPECT_EQ(served[0].params, ConnectorWindowCapture::requestParameters());
    EXPECT_FALSE(wizard->scanError());
    const QList<OnboardingWindowDraft> rows = wizard->answers().windowDrafts;
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].snapshot.windowID, QStringLiteral("3"));
    EXPECT_EQ(rows[1].snapshot.tabs.value(0).url, QStringLiteral("https://news.example/"));
    EXPECT_TRUE(rows[0].isSelected && rows[1].isSelected);
    EXPECT_FALSE(rows[0].modeName.isEmpty());
    // The draft is written in the background, so both the wizard and the file are settled before
    // it is loaded again.
    WizardFixture::settle(*wizard);
    WizardFixture::settleDraftFile();
    EXPECT_EQ(OnboardingDraftRepository::create().load()->windowDrafts, rows);

    // The extension goes: the path closes for new captures, the rows it gave stay.
    connected.host->close();
    ASSERT_TRUE(waitUntil([&] { return !connected.store->bridge().isExtensionConnected(); }));
    EXPECT_EQ(wizard->captureUnavailableReason(),
        QStringLiteral("Станет доступно, когда в Chromium подключится расширение Quorvel."));
    // This scan fails at once. The error is set, but the rows from the earlier capture stay, so
    // losing the extension costs the user nothing already chosen.
    wizard->scanWindows();
    EXPECT_EQ(wizard->scanError(), QStringLiteral("Браузерный коннектор Quorvel не подключён."));
    EXPECT_EQ(wizard->answers().windowDrafts, rows);
}

// The wizard and its capture go while the extension is still to answer: the late answer finds
// neither, and a capture that is never answered ends in the request's time-out.
TEST(OnboardingWizardCapture, AnAnswerAfterTheWizardWentTouchesNothing)
{
    ConnectedStore connected(extensionHello("chromium", chromeAgent));
    // Held by pointer so that the test can destroy the capture while the store and its connection
    // live on.
    auto capture = std::make_unique<ConnectorWindowCapture>(
        connected.store->bridge(), connected.store->browserRequests(), connected.store->clock());
    auto wizard = std::make_unique<OnboardingWizard>(OnboardingWizard::Services {
        *connected.store, connected.harness.preferences, connected.harness.clock, *capture });
    wizard->appear();
    WizardFixture::settle(*wizard);
    wizard->setSelectedBrowser(BrowserKind::chromium);

    wizard->scanWindows();
    ASSERT_TRUE(wizard->isScanning());
    // The request is received but left without an answer. Serving goes on until the time-out ends
    // the scan, which gives the message below and adds no rows.
    serve(*connected.host, connected.harness.clock, { { QStringLiteral("browser.snapshot"), Answer::none() } },
        [&] { return !wizard->isScanning(); });
    EXPECT_EQ(wizard->scanError(), QStringLiteral("Браузерный коннектор не ответил вовремя."));
    EXPECT_TRUE(wizard->answers().windowDrafts.isEmpty());

    // A scan that timed out leaves the wizard free to scan again; this one is in flight when the
    // wizard goes.
    wizard->scanWindows();
    ASSERT_TRUE(wizard->isScanning());
    // The wizard was given a reference to the capture, so it is destroyed first.
    wizard.reset();
    capture.reset();
    bool asked = false;
    const QJsonArray windows { QJsonObject { { "windowID", "1" },
        { "tabs", QJsonArray { snapshotRow(QStringLiteral("https://a.example/"), QStringLiteral("1"), true) } } } };
    // There is no wizard left to ask whether the scan is over, so serving ends once the callback
    // has seen the request. The request itself still goes out, as the store is alive.
    serve(
        *connected.host, connected.harness.clock,
        { { QStringLiteral("browser.snapshot"), Answer::ok({ { "tabs", QJsonArray() }, { "windows", windows } }) } },
        [&] { return asked; },
        [&](const QString &method, Answers &) { asked = asked || method == "browser.snapshot"; });
    ASSERT_TRUE(asked);
    // Keeps the event loop turning so that the late answer is delivered within the test; a
    // callback into the destroyed wizard or capture would run here.
    QTest::qWait(200);
    WizardFixture::settleDraftFile();
}
