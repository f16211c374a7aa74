/*
 * Holds what the scripting backends share: browser names, address checks, running a script and
 * turning its reply into snapshots. A reply is read from the outside in: readAllSnapshots hands
 * each window to a reader, readSnapshot takes the window row apart, then each tab row. A reply
 * without a usable window throws, while an unreadable tab row is only skipped. Roles and ids carry
 * over from the tabs passed in, matched by address.
 */
#include "BrowserScripting.h"

#include "model/KnownTabMatcher.h"

#include "ChromeAutomationError.h"
#include "platform/ScriptRunner.h"

#include <QHash>
#include <QUrl>
#include <QUuid>

namespace Quorvel::BrowserScripting {

QString applicationName(BrowserKind kind)
{
    switch (kind) {
    case BrowserKind::chrome:
        return QStringLiteral("Google Chrome");
    case BrowserKind::brave:
        return QStringLiteral("Brave Browser");
    case BrowserKind::edge:
        return QStringLiteral("Microsoft Edge");
    case BrowserKind::chromium:
        return QStringLiteral("Chromium");
    case BrowserKind::safari:
        return QStringLiteral("Safari");
    case BrowserKind::firefox:
        return QStringLiteral("Firefox");
    }
    return {};
}

// A kind may have several process names, so callers must try each; Safari yields an empty list.
QStringList processNames(BrowserKind kind)
{
    switch (kind) {
    case BrowserKind::chrome:
        return { QStringLiteral("chrome") };
    case BrowserKind::brave:
        return { QStringLiteral("brave") };
    case BrowserKind::edge:
        return { QStringLiteral("msedge") };
    case BrowserKind::chromium:
        return { QStringLiteral("chromium") };
    case BrowserKind::firefox:
        return { QStringLiteral("firefox"), QStringLiteral("firefox-esr") };
    case BrowserKind::safari:
        return {};
    }
    return {};
}

QString failureMessage(const ScriptOutcome &outcome)
{
    const QString message = outcome.errorMessage.value_or(QString());
    return message.isEmpty() ? QStringLiteral("Доступ к Apple Events запрещён.") : message;
}

// A result counts as success even if an error message came with it; without one the message is
// thrown, or a general text when it is missing or empty.
ScriptValue execute(ScriptRunner &runner, const QString &source)
{
    const ScriptOutcome outcome = runner.run(source);
    if (outcome.result)
        return *outcome.result;
    throw ChromeAutomationError::script(failureMessage(outcome));
}

// An address needs its own scheme: "example.com" parses as relative and is refused, while
// "about:blank" passes here though isWebUrl rejects it.
bool isOpenableUrl(const QString &url)
{
    if (url.isEmpty())
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && !parsed.isRelative();
}

QString domainOf(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (url.isEmpty() || !parsed.isValid() || parsed.host().isEmpty())
        return QStringLiteral("Локальная страница");
    return parsed.host();
}

bool isWebUrl(const QString &url)
{
    if (url.isEmpty())
        return false;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

// Expects exactly three items, counted from 1: window id, active tab index, tab rows. The returned
// row keeps a pointer obtained from the reply, so the reply must stay alive while the row is used.
WindowRow readWindowRow(const ScriptValue &reply)
{
    if (reply.type() != ScriptValue::Type::list || reply.count() != 3)
        throw ChromeAutomationError::noWindow();
    const ScriptValue *id = reply.item(1);
    const std::optional<QString> windowID = id ? id->toText() : std::nullopt;
    const ScriptValue *tabRows = reply.item(3);
    if (!windowID || !tabRows)
        throw ChromeAutomationError::noWindow();
    WindowRow row;
    row.windowID = *windowID;
    // A present index that does not read as a number reads as 0, the way the descriptor does.
    if (const ScriptValue *index = reply.item(2))
        row.activeTabIndex = index->toInt32().value_or(0);
    row.tabRows = tabRows;
    return row;
}

// Fills out only when all three texts are readable; on false it is left untouched.
bool readTabRow(const ScriptValue *row, TabRow &out)
{
    if (!row)
        return false;
    const ScriptValue *first = row->item(1);
    const ScriptValue *title = row->item(2);
    const ScriptValue *url = row->item(3);
    const auto firstText = first ? first->toText() : std::nullopt;
    const auto titleText = title ? title->toText() : std::nullopt;
    const auto urlText = url ? url->toText() : std::nullopt;
    if (!firstText || !titleText || !urlText)
        return false;
    out = { *firstText, *titleText, *urlText };
    return true;
}

ChromeWindowSnapshot readSnapshot(const ScriptValue &reply, const QList<BrowserTab> &preservingRolesFrom,
    const QDateTime &now, const std::function<void(BrowserTab &, const CapturedTab &)> &finish)
{
    const WindowRow window = readWindowRow(reply);

    KnownTabMatcher known(preservingRolesFrom);

    ChromeWindowSnapshot snapshot;
    snapshot.windowID = window.windowID;
    snapshot.activeTabIndex = window.activeTabIndex;
    for (qsizetype position = 1; position <= window.tabRows->count(); ++position) {
        TabRow row;
        // The position still advances past a skipped row. If the second of three rows is
        // unreadable, the third keeps position 3 but becomes the second tab in the snapshot, so
        // activeTabIndex need not match an index into tabs.
        if (!readTabRow(window.tabRows->item(position), row))
            continue;
        const BrowserTab *existing = known.take(row.url);
        BrowserTab tab;
        tab.id = existing ? existing->id : QUuid::createUuid();
        tab.title = row.title.isEmpty() ? untitledTabTitle.toString() : row.title;
        tab.url = row.url;
        tab.domain = domainOf(row.url);
        // A known tab keeps its role wherever it now stands; a new one is core only at position 1.
        // If the first row was skipped, no new tab becomes core.
        tab.role = existing ? existing->role : (position == 1 ? TabRole::core : TabRole::session);
        tab.isPinned = tab.role == TabRole::core;
        tab.isSleeping = false;
        tab.lastActiveAt = now;
        // Runs after the common fields are set and before the tab is stored, so the backend can
        // override any of them, the role and pinning included.
        finish(tab, CapturedTab { window, row, position, existing });
        snapshot.tabs.append(tab);
    }
    return snapshot;
}

QList<ChromeWindowSnapshot> readAllSnapshots(
    const ScriptValue &reply, const std::function<ChromeWindowSnapshot(const ScriptValue &)> &readOne)
{
    // Only a reply without items throws here. What readOne throws is not caught, so one malformed
    // window loses the snapshots already read.
    if (reply.count() < 1)
        throw ChromeAutomationError::noWindow();
    QList<ChromeWindowSnapshot> snapshots;
    for (qsizetype i = 1; i <= reply.count(); ++i) {
        if (const ScriptValue *item = reply.item(i))
            snapshots.append(readOne(*item));
    }
    return snapshots;
}

} // namespace Quorvel::BrowserScripting
