/*
 * Runs a browser and Quorvel together for one test case and polls both until they show the
 * expected outcome. SetUp checks the programs, the desktop and the extension, then installs the
 * host manifest; a case writes a library, starts both programs and asks for switches. Results come
 * from two sides: the library file on disk, and the browser's windows and journal. The waits on
 * the browser add the test failure themselves, while waitForLibrary and shownTab stay silent and
 * leave the verdict to the caller. The desktop is shared by the suite; the browser and Quorvel
 * objects belong to one case.
 */
#include "BrowserScenario.h"

#include <QFileInfo>

#include "TestEnvironment.h"

#include "connectors/ChromeConnectorInstaller.h"
#include "platform/Preferences.h"
#include "platform/XdgPaths.h"
#include "storage/EmptyStateFactory.h"
#include "storage/JSONStateRepository.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QUrl>

#include <algorithm>

namespace QuorvelTest {

using namespace Quorvel;

namespace {

// "[<url> "<title>" <status>, …]" for each window, to say what a wait did not see.
QString described(const QList<ShownWindow> &windows)
{
    QStringList list;
    for (const ShownWindow &window : windows) {
        QStringList tabs;
        for (const ShownTab &tab : window.tabs)
            tabs.append(QStringLiteral("%1 \"%2\" %3").arg(tab.url, tab.title, tab.status));
        list.append(QLatin1Char('[') + tabs.join(QStringLiteral(", ")) + QLatin1Char(']'));
    }
    return list.join(u' ');
}

} // namespace

// The result becomes the suffix of the test's name, where GoogleTest accepts no spaces or dashes.
std::string browserName(const testing::TestParamInfo<BrowserKind> &info)
{
    return info.param == BrowserKind::firefox ? "firefox" : "chromium";
}

// The first branch names the base pointer type so that both branches convert to it. m_browser must
// stay declared before browser in the class, because members are built in that order and the
// reference is bound to what m_browser holds.
BrowserScenario::BrowserScenario(BrowserKind kind)
    : m_kind(kind)
    , m_browser(kind == BrowserKind::firefox ? std::unique_ptr<BrowserProcess>(std::make_unique<FirefoxProcess>())
                                             : std::make_unique<ChromiumProcess>())
    , browser(*m_browser)
{
}

// Without Chromium no desktop is started and the pointer stays null; SetUp skips such cases before
// it asserts the desktop.
void BrowserScenario::SetUpTestSuite()
{
    if (!ChromiumProcess::installedProgram().isEmpty())
        s_desktop = X11Session::start();
}

void BrowserScenario::TearDownTestSuite()
{
    s_desktop.reset();
}

void BrowserScenario::SetUp()
{
    // This applies to Firefox cases too, since the suite starts its desktop only when Chromium is
    // installed. The skips come before the assertions so that a program not installed is reported
    // as a skip and not as a failure.
    if (ChromiumProcess::installedProgram().isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it)";
    if (inFirefox() && FirefoxProcess::installedProgram().isEmpty())
        GTEST_SKIP() << "firefox-esr is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(s_desktop) << "the private X11 desktop did not come up";
    const QString extension = inFirefox() ? FirefoxProcess::extensionFolder() : ChromiumProcess::extensionFolder();
    ASSERT_TRUE(QFileInfo::exists(extension + QStringLiteral("/manifest.json")))
        << "the connector extension is not beside the build's bin/";
    ASSERT_TRUE(pages.isListening());
    if (!inFirefox()) {
        ASSERT_TRUE(ChromiumProcess::writeWrapper(binFolder() + QStringLiteral("/chromium")));
    }
    // The manifest through which the browser starts the native host, written where and as the
    // application's installer writes it for a user.
    ChromeConnectorInstaller::Environment installer = ChromeConnectorInstaller::defaultEnvironment();
    installer.hostExecutable = builtProgram(QStringLiteral("QuorvelNativeHost"));
    ChromeConnectorInstaller(installer).installNativeHost(m_kind);
    const QString hostManifests = inFirefox()
        ? XdgPaths::home() + QStringLiteral("/.mozilla/native-messaging-hosts/")
        : ChromiumProcess::profileFolder() + QStringLiteral("/NativeMessagingHosts/");
    // The file is looked for in the folder the chosen browser reads, so a manifest written
    // elsewhere fails here and not later as an extension that never connects.
    ASSERT_TRUE(QFile::exists(hostManifests + QLatin1String(ChromeConnectorInstaller::manifestFileName)));
    quorvel = std::make_unique<QuorvelProgram>(QuorvelProgram::environment(binFolder(), s_desktop->environment()));
}

// GoogleTest calls this after a skip or a failed assertion in SetUp as well, when quorvel may
// still be null. The log has to be read before the reset destroys the object that gives it.
void BrowserScenario::TearDown()
{
    if (HasFailure() && quorvel)
        std::fprintf(stderr, "--- Quorvel's log ---\n%s\n", qPrintable(quorvel->log()));
    quorvel.reset();
    if (browser.isRunning())
        browser.quit();
    // A browser the application started through the wrapper.
    ChromiumProcess started;
    // Chromium's lock is a symbolic link whose target is not a real file, so exists() would follow
    // it and answer false; isSymLink looks at the link itself. This case's own browser has been
    // told to quit by now, and quit is called here only if attach succeeds.
    if (!inFirefox() && QFileInfo(ChromiumProcess::profileFolder() + QStringLiteral("/SingletonLock")).isSymLink()
        && started.attach(2000))
        started.quit();
}

QString BrowserScenario::binFolder() const
{
    return XdgPaths::home() + QStringLiteral("/bin");
}

// The clock counts through the whole case: the first tab made was last active 61 seconds ago, the
// second 62. Tabs must therefore be made in the order they are to have in the mode; a braced list
// does so, as it is evaluated from left to right.
BrowserTab BrowserScenario::tab(const QString &host, const QString &path)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = PageServer::title(host, path);
    tab.url = pages.url(host, path);
    tab.domain = QUrl(tab.url).host();
    // Earlier tabs were used later: the first tab of a mode is the one the plan activates.
    tab.lastActiveAt = QDateTime::currentDateTimeUtc().addSecs(-60 - ++m_tabClock);
    return tab;
}

WorkMode BrowserScenario::mode(const QString &name, const QList<BrowserTab> &tabs)
{
    WorkMode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.symbol = QStringLiteral("briefcase");
    mode.tabs = tabs;
    mode.updatedAt = QDateTime::currentDateTimeUtc().addSecs(-3600);
    return mode;
}

QStringList BrowserScenario::urls(const QList<BrowserTab> &tabs)
{
    QStringList list;
    for (const BrowserTab &tab : tabs)
        list.append(tab.url);
    return list;
}

QStringList BrowserScenario::sorted(QStringList addresses)
{
    addresses.sort();
    return addresses;
}

// The braces are dropped and the hex digits raised: {1a2b…} becomes 1A2B…, the form handed to
// switchTo.
QString BrowserScenario::idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// ASSERT_TRUE returns from this function alone, so it must stay void, and the caller runs on after
// a failed flush.
void BrowserScenario::writeLibrary(const QList<WorkMode> &modes, const QUuid &active)
{
    PersistedState state = EmptyStateFactory::make();
    state.modes = modes;
    state.activeModeID = active;
    state.selectedBrowser = m_kind;
    JSONStateRepository::create().save(state);
    Preferences preferences;
    preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    ASSERT_TRUE(preferences.flush());
}

bool BrowserScenario::leaveQuorvelOnTheSession()
{
    Preferences preferences;
    preferences.setValue(PreferenceKeys::selectedDestination, QStringLiteral("session"));
    return preferences.flush();
}

// Needs a library on disk, since the result is dereferenced unchecked and an exception from load
// reaches the caller. While the file may still be absent or half written, use waitForLibrary.
PersistedState BrowserScenario::library() const
{
    return *JSONStateRepository::create().load();
}

// The active mode alone would not do, because writeLibrary can set it without any switch. The
// front of the history must be a switch too, so a later event of another kind makes this false.
// Asking again for the mode just switched to is met at once by the old record.
bool BrowserScenario::switchedTo(const PersistedState &state, const QUuid &modeId)
{
    return state.activeModeID == modeId && !state.history.isEmpty()
        && state.history.front().kind == HistoryEventKind::switchMode;
}

// The pointer leads into state's own list, so it holds only while that state lives unchanged;
// nullptr when no mode has the id.
const WorkMode *BrowserScenario::modeIn(const PersistedState &state, const QUuid &id) const
{
    for (const WorkMode &mode : state.modes) {
        if (mode.id == id)
            return &mode;
    }
    return nullptr;
}

QByteArray BrowserScenario::libraryBytes() const
{
    return readFile(XdgPaths::applicationDataDirectory() + QLatin1Char('/') + JSONStateRepository::fileName());
}

// The predicate runs once for each new content of the file, so it must depend on the state alone:
// a change in anything else does not cause another try.
std::optional<PersistedState> BrowserScenario::waitForLibrary(
    const std::function<bool(const PersistedState &)> &predicate, int timeoutMs)
{
    QByteArray seen;
    std::optional<PersistedState> last;
    // Only a file that changed is read again.
    const bool met = QTest::qWaitFor(
        [&] {
            const QByteArray bytes = libraryBytes();
            if (bytes.isEmpty() || bytes == seen)
                return false;
            // Remembered before loading, so content that fails to load is not tried again until
            // the file changes. The exception is swallowed because a later write can still satisfy
            // the wait.
            seen = bytes;
            try {
                last = JSONStateRepository::create().load();
            } catch (...) {
                return false;
            }
            return last && predicate(*last);
        },
        timeoutMs);
    // On a timeout the last library read is dropped, as it did not satisfy the predicate.
    return met ? last : std::nullopt;
}

std::optional<ShownWindow> BrowserScenario::onlyWindow()
{
    const std::optional<QList<ShownWindow>> windows = browser.windows();
    if (!windows) {
        ADD_FAILURE() << "the browser does not answer: " << qPrintable(browser.lastError());
        return std::nullopt;
    }
    if (windows->size() != 1) {
        ADD_FAILURE() << "the browser shows " << windows->size() << " windows";
        return std::nullopt;
    }
    return windows->front();
}

std::optional<ShownTab> BrowserScenario::shownTab(const QString &url)
{
    const std::optional<QList<ShownWindow>> windows = browser.windows();
    if (!windows || windows->size() != 1)
        return std::nullopt;
    for (const ShownTab &tab : windows->front().tabs) {
        if (tab.url == url)
            return tab;
    }
    return std::nullopt;
}

bool BrowserScenario::waitForWindow(const QStringList &addresses, NewTabPage newTabPage, int timeoutMs)
{
    QList<ShownWindow> last;
    const auto shownAddresses = [&](const ShownWindow &window) {
        QStringList list = window.urls();
        // With a new-tab page and page A open, ignored compares [A], while counts compares both
        // addresses.
        if (newTabPage == NewTabPage::ignored)
            list.removeIf([](const QString &url) {
                return url.startsWith(QStringLiteral("chrome://")) || url.startsWith(QStringLiteral("about:"));
            });
        return list;
    };
    // Kept outside the polled function so that it lasts through the whole wait; a set made afresh
    // at each poll would let the same tab be sent again and again.
    QSet<int> sentAgain;
    const bool shown = QTest::qWaitFor(
        [&] {
            // A browser that does not answer counts as showing no windows, so the wait goes on.
            // The size is tested first below because front() needs a window.
            last = browser.windows().value_or(QList<ShownWindow>());
            sendDroppedAgain(last, sentAgain);
            return last.size() == 1 && shownAddresses(last.front()) == addresses && pagesLoaded(last.front());
        },
        timeoutMs);
    if (!shown) {
        ADD_FAILURE() << "the browser shows " << qPrintable(described(last)) << "\n instead of ["
                      << qPrintable(addresses.join(QStringLiteral(", "))) << "], every page loaded";
    }
    return shown;
}

void BrowserScenario::sendDroppedAgain(const QList<ShownWindow> &windows, QSet<int> &sentAgain)
{
    // A fresh profile's first start, busy loading the extension, at times drops the navigation of
    // a page named on its command line (ours or the application's through the wrapper): the tab
    // ends "complete" on an empty document under the address, and the server never sees the
    // request. Sent to its address once more, it loads.
    for (const ShownWindow &window : windows) {
        for (const ShownTab &tab : window.tabs) {
            const QString title = pages.titleAt(tab.url);
            // An empty title from the server marks an address that is not one of its pages, which
            // is left alone. The tab's id is recorded before navigating, because the next poll may
            // still find the old empty document, and a second navigation would restart the load.
            if (title.isEmpty() || tab.status != u"complete" || !tab.title.isEmpty() || sentAgain.contains(tab.id))
                continue;
            sentAgain.insert(tab.id);
            browser.navigate(tab.id, tab.url);
        }
    }
}

// Tabs on addresses the server does not know count as loaded, and so does a window without tabs.
bool BrowserScenario::pagesLoaded(const ShownWindow &window) const
{
    return std::all_of(window.tabs.cbegin(), window.tabs.cend(), [&](const ShownTab &tab) {
        const QString title = pages.titleAt(tab.url);
        return title.isEmpty() || (tab.status == u"complete" && tab.title == title);
    });
}

// Looser than waitForWindow: the order, further tabs and the number of windows do not matter. One
// tab at A satisfies the list [A, A], and an empty list succeeds at the first poll.
bool BrowserScenario::waitForLoadedPages(const QStringList &addresses, int timeoutMs)
{
    QList<ShownWindow> last;
    QSet<int> sentAgain;
    const bool loaded = QTest::qWaitFor(
        [&] {
            last = browser.windows().value_or(QList<ShownWindow>());
            sendDroppedAgain(last, sentAgain);
            bool all = true;
            for (const QString &address : addresses) {
                const QString title = pages.titleAt(address);
                bool shown = false;
                for (const ShownWindow &window : last) {
                    for (const ShownTab &tab : window.tabs)
                        shown = shown || (tab.url == address && tab.status == u"complete" && tab.title == title);
                }
                all = all && shown;
            }
            return all;
        },
        timeoutMs);
    if (!loaded) {
        ADD_FAILURE() << "the browser shows " << qPrintable(described(last)) << "\n without ["
                      << qPrintable(addresses.join(QStringLiteral(", "))) << "] loaded";
    }
    return loaded;
}

bool BrowserScenario::startBrowser(const QStringList &urls)
{
    if (!browser.start(s_desktop->display(), urls)) {
        ADD_FAILURE() << qPrintable(browser.lastError());
        return false;
    }
    return waitForLoadedPages(urls);
}

bool BrowserScenario::waitForSettledBrowser(int timeoutMs)
{
    // An empty optional does not equal 0, so a browser that gives no answer keeps the wait going
    // instead of passing as settled.
    const bool settled = QTest::qWaitFor([&] { return browser.openTransactions() == 0; }, timeoutMs);
    if (!settled)
        ADD_FAILURE() << "the browser still holds a switch open";
    return settled;
}

// The timeout bounds only the wait for the library. The window and the journal then get their
// default 30 seconds each, so with the default 60 the three waits can take about 120 seconds.
std::optional<PersistedState> BrowserScenario::switchAndWait(
    const WorkMode &target, const std::optional<QStringList> &shown, int timeoutMs)
{
    askToSwitch(target.id);
    std::optional<PersistedState> switched
        = waitForLibrary([&](const PersistedState &state) { return switchedTo(state, target.id); }, timeoutMs);
    if (!switched) {
        ADD_FAILURE() << "the switch to " << qPrintable(target.name) << " was not recorded";
        return std::nullopt;
    }
    // The expected addresses come from the library just read, not from target. The argument of
    // value_or is evaluated even when shown is given, so the mode must be in the library in either
    // case.
    if (!waitForWindow(shown.value_or(urls(modeIn(*switched, target.id)->tabs))) || !waitForSettledBrowser())
        return std::nullopt;
    return switched;
}

bool BrowserScenario::startBrowserAndQuorvel(const QStringList &urls)
{
    // Quorvel first: the extension finds it listening at its first attempt.
    if (!quorvel->start()) {
        ADD_FAILURE() << "Quorvel did not start";
        return false;
    }
    // No failure is added here because startBrowser and the wait inside it have already reported
    // theirs.
    if (!startBrowser(urls))
        return false;
    if (!quorvel->waitForExtension()) {
        ADD_FAILURE() << "the extension did not connect to Quorvel";
        return false;
    }
    return true;
}

// EXPECT_EQ lets the case run on after a bad exit code, so whether the switch happened is for the
// following waits to tell.
void BrowserScenario::askToSwitch(const QUuid &modeId)
{
    const QuorvelProgram::Run run = quorvel->switchTo(idText(modeId));
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
}

} // namespace QuorvelTest
