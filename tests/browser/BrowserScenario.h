#pragma once

#include "ChromiumProcess.h"
#include "FirefoxProcess.h"
#include "PageServer.h"
#include "QuorvelProgram.h"
#include "X11Session.h"

#include "model/Records.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace QuorvelTest {

// One scenario of a user with the real browser, the real extension, the real native host and the
// real Quorvel, all in the case's own home: the library and the preferences are written with the
// product's own storage code before Quorvel starts, the host manifest by the product's installer,
// and the outcome is read back from what the browser shows and from the library on disk.
// The browser is Chromium unless the fixture is made for another (BrowserInEach).
class BrowserScenario : public testing::Test {
public:
    // One private X11 desktop serves the whole suite.
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    explicit BrowserScenario(Quorvel::BrowserKind kind = Quorvel::BrowserKind::chromium);

    void SetUp() override;
    void TearDown() override;

    // A tab of the library for a page of the server; the first tab of a mode is its active one.
    Quorvel::BrowserTab tab(const QString &host, const QString &path = QStringLiteral("/"));
    Quorvel::WorkMode mode(const QString &name, const QList<Quorvel::BrowserTab> &tabs);
    static QStringList urls(const QList<Quorvel::BrowserTab> &tabs);
    // The addresses in order, for comparing sets whose order the browser does not keep.
    static QStringList sorted(QStringList addresses);
    static QString idText(const QUuid &id);

    // The library on disk, with onboarding done and the scenario's browser selected.
    void writeLibrary(const QList<Quorvel::WorkMode> &modes, const QUuid &active);
    // The preferences on disk say the user left Quorvel on the current session's screen.
    bool leaveQuorvelOnTheSession();
    Quorvel::PersistedState library() const;
    // The library records a switch to the mode as its latest event.
    static bool switchedTo(const Quorvel::PersistedState &state, const QUuid &modeId);
    const Quorvel::WorkMode *modeIn(const Quorvel::PersistedState &state, const QUuid &id) const;
    // Waits until the library on disk satisfies the predicate; the last library read.
    std::optional<Quorvel::PersistedState> waitForLibrary(
        const std::function<bool(const Quorvel::PersistedState &)> &predicate, int timeoutMs = 60000);
    // Waits for a library written after the one with these bytes.
    QByteArray libraryBytes() const;

    // The browser's one normal window; nothing (and a test failure) when it shows several or none.
    std::optional<ShownWindow> onlyWindow();
    // The tab showing url in the browser's one normal window; nothing (and no failure) while the
    // browser shows several windows or none, or no such tab: for waits.
    std::optional<ShownTab> shownTab(const QString &url);
    // Waits until the browser shows exactly one normal window with these addresses in this order,
    // every page of the server in it loaded (its title is the page's own); the browser's own new-tab
    // page (any chrome:// or about: page) counts only when asked for.
    enum class NewTabPage { counts, ignored };
    bool waitForWindow(const QStringList &addresses, NewTabPage newTabPage = NewTabPage::counts, int timeoutMs = 30000);
    // Waits until the extension holds no switch open: the last one was committed or rolled back.
    bool waitForSettledBrowser(int timeoutMs = 30000);
    // Asks for the switch and waits until the library records it, the browser shows the mode (or
    // `shown`, when not every tab of the mode opens) and the transaction is committed. The library
    // as it is then. A mode of many large pages gets a longer `timeoutMs` on a loaded machine.
    std::optional<Quorvel::PersistedState> switchAndWait(
        const Quorvel::WorkMode &target, const std::optional<QStringList> &shown = std::nullopt, int timeoutMs = 60000);

    // Sends each tab that ended on an empty document under a page of the server to it again, once.
    void sendDroppedAgain(const QList<ShownWindow> &windows, QSet<int> &sentAgain);
    // Every tab of the window that shows a page of the server has loaded it.
    bool pagesLoaded(const ShownWindow &window) const;
    // Waits until each of the addresses is loaded in a tab of some window.
    bool waitForLoadedPages(const QStringList &addresses, int timeoutMs = 30000);

    // The browser showing urls on the test's desktop, once their pages have loaded.
    bool startBrowser(const QStringList &urls);
    // Quorvel, then the browser showing urls, until the extension has connected.
    bool startBrowserAndQuorvel(const QStringList &urls);
    static X11Session &desktop() { return *s_desktop; }
    // A switch asked for as a user asks from outside: a second start with the intent.
    void askToSwitch(const QUuid &modeId);

    QString binFolder() const;

    bool inFirefox() const { return m_kind == Quorvel::BrowserKind::firefox; }

    PageServer pages;

private:
    Quorvel::BrowserKind m_kind;
    std::unique_ptr<BrowserProcess> m_browser;

protected:
    BrowserProcess &browser;
    std::unique_ptr<QuorvelProgram> quorvel;

private:
    static inline std::unique_ptr<X11Session> s_desktop;
    int m_tabClock = 0;
};

// A scenario run in each browser: its cases are TEST_P, and the file instantiates them with
// INSTANTIATE_TEST_SUITE_P(, Fixture, eachBrowser(), browserName); "*/firefox" selects Firefox's.
class BrowserInEach : public BrowserScenario, public testing::WithParamInterface<Quorvel::BrowserKind> {
protected:
    BrowserInEach()
        : BrowserScenario(GetParam())
    {
    }
};

inline auto eachBrowser()
{
    return testing::Values(Quorvel::BrowserKind::chromium, Quorvel::BrowserKind::firefox);
}

std::string browserName(const testing::TestParamInfo<Quorvel::BrowserKind> &info);

} // namespace QuorvelTest
