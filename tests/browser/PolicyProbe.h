#pragma once

#include "ChromiumProcess.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace QuorvelTest {

// What the connector's focus policy does in the browser, read and driven through the extension's
// worker: the rules in force, the time counted towards a daily limit, and frames put into pages
// as a site would put them.

// The address at which a tab shows one of the extension's pages, e.g. "pages/blocked.html".
QString ownPage(const QString &page);

// Waits until the extension holds the policy of the mode and its rules are in force.
bool waitForPolicyOf(BrowserProcess &browser, const QUuid &modeId, int timeoutMs = 30000);
// The pages the rules in force send top-level loads to ("blocked.html", "blocked.html?reason=limit"…).
std::optional<QStringList> redirectsInForce(BrowserProcess &browser);
// Waits until the pages of the rules in force satisfy the predicate (rules follow a stored policy).
bool waitForRedirects(
    BrowserProcess &browser, const std::function<bool(const QStringList &)> &predicate, int timeoutMs = 15000);

// Today's time in the mode becomes its whole daily budget, as if the user had spent it.
bool useUpDailyLimit(BrowserProcess &browser, const QUuid &modeId, int minutes);
// The minute of time counting comes round now instead of within a minute.
bool countTimeNow(BrowserProcess &browser);

// A frame showing url is added to the page in the tab, as a site adds one; invisible when asked.
bool addFrame(BrowserProcess &browser, int tabId, const QString &url, bool invisible = false);
// The addresses of the extension's pages loaded in frames of the tab below its top page.
std::optional<QStringList> ownPagesInFrames(BrowserProcess &browser, int tabId);
// The addresses of the web pages loaded in the tab, its top page and every frame.
std::optional<QStringList> webPagesIn(BrowserProcess &browser, int tabId);
// Whether a script of the page in the tab (the site's own, not the extension's) can fetch url.
std::optional<bool> siteCanFetch(BrowserProcess &browser, int tabId, const QString &url);
// The session rules that let one tab through to a domain ("continue once").
std::optional<int> confirmations(BrowserProcess &browser);

// A folder that refuses new files (for root too) until this goes. A program that starts meanwhile
// may refuse the folder as well.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString &path);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    bool holds() const { return m_holds; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_holds = false;
};

} // namespace QuorvelTest
