/*
 * Looks into the Chromium extension and changes its state by running scripts through
 * BrowserProcess::evaluate(), which must reach a context with the chrome.* interfaces. Values come
 * back as optionals, where empty means that the question got no usable answer, while the actions
 * report success as a bool. The wait functions repeat such questions until the timeout.
 * UnwritableFolder stands apart: it blocks writing to a folder for as long as the object lives.
 */
#include "PolicyProbe.h"

#include "model/ModelCodec.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <unistd.h>

namespace QuorvelTest {

namespace {

// Lets the JSON writer do the quoting: the text goes into an array, [“a”] in compact form, and the
// outer brackets are cut off. Quotes and backslashes in the text are escaped on the way.
QString jsString(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// An empty list is a real answer and stays distinct from no answer. Elements that are not strings
// become empty strings.
std::optional<QStringList> stringList(const std::optional<QJsonValue> &value)
{
    if (!value || !value->isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &each : value->toArray())
        list.append(each.toString());
    return list;
}

// The extension counts days by the browser's local date.
const char today[] = "(() => { const d = new Date(); const p = (v) => String(v).padStart(2, '0');"
                     " return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`; })()";

} // namespace

QString ownPage(const QString &page)
{
    return QStringLiteral("chrome-extension://") + QLatin1String(ChromiumProcess::extensionId) + QLatin1Char('/')
        + page;
}

bool waitForPolicyOf(BrowserProcess &browser, const QUuid &modeId, int timeoutMs)
{
    const QString mode = jsString(Quorvel::formatUuid(modeId));
    return QTest::qWaitFor(
        [&] {
            // A failed evaluation counts as "not yet" and is tried again, as is a storage that
            // holds no policy.
            const std::optional<QJsonValue> held = browser.evaluate(
                QStringLiteral("chrome.storage.local.get('policy').then(s => !!s.policy && s.policy.modeID === %1)")
                    .arg(mode));
            return held && held->toBool();
        },
        timeoutMs);
}

std::optional<QStringList> redirectsInForce(BrowserProcess &browser)
{
    return stringList(browser.evaluate(QStringLiteral(
        "chrome.declarativeNetRequest.getSessionRules().then(rules => rules"
        ".filter(r => r.action.type === 'redirect' && r.condition.resourceTypes.includes('main_frame'))"
        ".map(r => r.action.redirect.regexSubstitution.replace(/^chrome-extension:\\/\\/[^/]+\\/pages\\//, '')"
        ".split('#')[0]))")));
}

bool waitForRedirects(BrowserProcess &browser, const std::function<bool(const QStringList &)> &predicate, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            const std::optional<QStringList> pages = redirectsInForce(browser);
            // The predicate is asked only after a successful read, but it does receive an empty
            // list, so it can also wait for the redirects to go.
            return pages && predicate(*pages);
        },
        timeoutMs);
}

// Replaces the whole usage record with one for this mode and the current day. The minutes are
// stored as seconds, so 5 becomes 300.
bool useUpDailyLimit(BrowserProcess &browser, const QUuid &modeId, int minutes)
{
    const std::optional<QJsonValue> done = browser.evaluate(
        QStringLiteral("chrome.storage.local.set({usage: {modeID: %1, day: %2, seconds: %3, lastTick: Date.now()}})"
                       ".then(() => true)")
            .arg(jsString(Quorvel::formatUuid(modeId)), QLatin1String(today))
            .arg(minutes * 60));
    return done && done->toBool();
}

// Creating an alarm under an existing name replaces it. The new one is due at once and then every
// minute, which saves the test from waiting for the next turn.
bool countTimeNow(BrowserProcess &browser)
{
    const std::optional<QJsonValue> done = browser.evaluate(QStringLiteral(
        "chrome.alarms.create('quorvel-usage', {when: Date.now(), periodInMinutes: 1}).then(() => true)"));
    return done && done->toBool();
}

// The script receives the address as an argument, not as part of its source. An invisible frame
// still covers the whole window and is laid out; only its opacity is zero. True means that the
// frame was added, not that it has loaded.
bool addFrame(BrowserProcess &browser, int tabId, const QString &url, bool invisible)
{
    const std::optional<QJsonValue> done
        = browser.evaluate(QStringLiteral(
            "chrome.scripting.executeScript({target: {tabId: %1}, args: [%2, %3], func: (src, invisible) => {"
            " const frame = document.createElement('iframe'); frame.src = src;"
            " if (invisible) frame.style.cssText = 'opacity: 0; position: fixed; inset: 0; width: 100%; height: 100%;';"
            " document.body.append(frame); }}).then(() => true)")
                               .arg(tabId)
                               .arg(jsString(url), invisible ? QStringLiteral("true") : QStringLiteral("false")));
    return done && done->toBool();
}

// getContexts() lists only the extension's own documents, and frame 0, the tab's top page, is left
// out.
std::optional<QStringList> ownPagesInFrames(BrowserProcess &browser, int tabId)
{
    return stringList(
        browser.evaluate(QStringLiteral("chrome.runtime.getContexts({contextTypes: ['TAB'], tabIds: [%1]})"
                                        ".then(list => list.filter(c => c.frameId !== 0).map(c => c.documentUrl))")
                             .arg(tabId)));
}

// Gives the address of the top page as well as of its frames, for those in which the extension may
// run scripts.
std::optional<QStringList> webPagesIn(BrowserProcess &browser, int tabId)
{
    return stringList(browser.evaluate(QStringLiteral(
        "chrome.scripting.executeScript({target: {tabId: %1, allFrames: true}, func: () => location.href})"
        ".then(results => results.map(r => r.result))")
                                           .arg(tabId)));
}

// In the MAIN world the request is made as the site's own script would make it, under the site's
// origin. fetch() also succeeds for an error status such as 404; false means that the request
// itself failed. Empty means that the script gave no result.
std::optional<bool> siteCanFetch(BrowserProcess &browser, int tabId, const QString &url)
{
    const std::optional<QJsonValue> fetched = browser.evaluate(
        QStringLiteral("chrome.scripting.executeScript({target: {tabId: %1}, world: 'MAIN', args: [%2],"
                       " func: (url) => fetch(url).then(() => true, () => false)}).then(results => results[0].result)")
            .arg(tabId)
            .arg(jsString(url)));
    if (!fetched || !fetched->isBool())
        return std::nullopt;
    return fetched->toBool();
}

// Counts the session rules that allow requests and are bound to particular tabs.
std::optional<int> confirmations(BrowserProcess &browser)
{
    const std::optional<QJsonValue> count = browser.evaluate(QStringLiteral(
        "chrome.declarativeNetRequest.getSessionRules().then(rules => rules.filter(r => r.action.type === 'allow'"
        " && Array.isArray(r.condition.tabIds)).length)"));
    if (!count || !count->isDouble())
        return std::nullopt;
    return count->toInt();
}

UnwritableFolder::UnwritableFolder(const QString &path)
    : m_path(path)
{
    // Permissions do not stop root; an immutable folder does.
    if (::geteuid() == 0)
        m_immutable = QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), path }) == 0;
    else
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Trying to create a file shows whether the protection took effect, since chattr may be
    // missing or the file system may not support it. m_holds keeps the outcome.
    const QString probe = path + QStringLiteral("/.probe");
    QFile file(probe);
    m_holds = !file.open(QIODevice::WriteOnly);
    if (!m_holds)
        file.remove();
}

// Makes the folder writable again so that it can be cleaned up. The owner gets full access
// whatever the permissions were before.
UnwritableFolder::~UnwritableFolder()
{
    if (m_immutable)
        QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), m_path });
    else
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace QuorvelTest
