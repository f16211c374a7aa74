#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace QuorvelTest {

// A tab as the browser shows it. A page still loading shows the address it is loading.
struct ShownTab {
    int id = 0;
    QString url;
    QString title;
    // "loading" or "complete"
    QString status;
    bool pinned = false;
    bool discarded = false;
    bool active = false;
};

struct ShownWindow {
    int id = 0;
    bool focused = false;
    QList<ShownTab> tabs;

    QStringList urls() const;
    std::optional<ShownTab> activeTab() const;
};

// A real browser with the connector extension, driven and read as a user acts on it. Window and
// tab ids are the extension's own, the ones the connector reports to Quorvel.
class BrowserProcess {
public:
    virtual ~BrowserProcess() = default;

    // Starts the browser showing urls and waits until it can be driven, the extension installed.
    virtual bool start(const QString &display, const QStringList &urls, int timeoutMs = 30000) = 0;
    // Takes charge of a browser someone else started with this profile.
    virtual bool attach(int timeoutMs = 30000) = 0;
    // Ends the browser: quit (SIGTERM) or crash (SIGKILL), and waits until it is gone.
    virtual void quit() = 0;
    virtual void crash() = 0;
    virtual bool isRunning() const = 0;

    // The normal windows, or nothing when the browser does not answer.
    virtual std::optional<QList<ShownWindow>> windows() = 0;
    // Opens a tab in the window as the user would (at the end, active); its id.
    virtual std::optional<int> openTab(int windowId, const QString &url) = 0;
    virtual bool navigate(int tabId, const QString &url) = 0;
    // Runs a script where the browser can be read: in Chromium the extension's worker (chrome.*),
    // in Firefox the browser's own privileged side.
    virtual std::optional<QJsonValue> evaluate(const QString &expression, int timeoutMs = 15000) = 0;
    // A value the extension keeps in its local storage (null when it keeps none), or nothing when
    // the browser does not answer.
    virtual std::optional<QJsonValue> stored(const QString &key) = 0;
    // How many switches the extension holds open (journaled, neither committed nor rolled back).
    std::optional<int> openTransactions();
    // The address of one of the extension's own pages ("pages/blocked.html").
    virtual QString extensionPage(const QString &path) = 0;

    const QString &lastError() const { return m_lastError; }
    // What the browser wrote to its error output (only for a browser this object started).
    virtual QString errorOutput() = 0;

protected:
    // Windows as chrome.windows.getAll({populate: true}) gives them.
    static std::optional<QList<ShownWindow>> windowsFrom(const std::optional<QJsonValue> &value);
    // A text as a JavaScript string literal.
    static QString literal(const QString &text);
    // One of the extension's builds as it ships: the build lays it out beside its programs as an
    // installation does ("ChromeExtension", "FirefoxExtension").
    static QString shippedExtension(const QString &folder);

    QString m_lastError;
};

} // namespace QuorvelTest
