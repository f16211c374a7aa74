/*
 * Turns two modes into the JSON that asks the extension for a switch, and turns the window rows
 * that come back into a mode's tab list. Data leaves through planParameters and returns through
 * merge; redirectedTabs then walks merge's result beside the same rows, and unmatchedAddress
 * compares plan with report. isEligible ties the two halves together: planParameters sends the
 * tabs that pass it, and for a target merge keeps the unreported ones that fail it, so both must
 * go on using the same test. Nothing is remembered between calls; what was reported earlier, and
 * the time, are passed in.
 */
#include "SwitchPlan.h"

#include "connectors/BrowserScripting.h"
#include "model/AddressTitle.h"
#include "model/BoundedText.h"
#include "model/Enums.h"
#include "model/KnownTabMatcher.h"
#include "model/ModelCodec.h"
#include "model/Rfc3986.h"
#include "model/URLNormalizationService.h"

#include <QHash>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace Quorvel::SwitchPlan {

namespace {

// A tab the plan would open: not temporary, and an address that parses to the letter and names a
// host (the browser is asked to open it).
bool isWebPage(const BrowserTab &tab)
{
    if (tab.role == TabRole::temporary)
        return false;
    const std::optional<Rfc3986::UriReference> parsed = Rfc3986::parseUriReference(tab.url);
    if (!parsed || !parsed->scheme || !parsed->host || parsed->host->isEmpty())
        return false;
    const QString scheme = parsed->scheme->toString().toLower();
    return scheme == u"http" || scheme == u"https";
}

} // namespace

// The length is tested first, so an overlong address is refused without being parsed. An address
// of exactly 2097152 characters still passes.
bool isEligible(const BrowserTab &tab)
{
    // Such an address is ASCII, which the browser spells as it is: its length is the browser's.
    return tab.url.size() <= longestAddress && isWebPage(tab);
}

std::optional<QString> tooLongNotice(const WorkMode &target)
{
    // Counting goes on after the third name: five such tabs give three names and "и ещё 2".
    constexpr qsizetype named = 3;
    QStringList names;
    qsizetype count = 0;
    for (const BrowserTab &tab : target.tabs) {
        // The reverse of isEligible's length test but the same page test, so an overlong tab that
        // is temporary or no web page is not mentioned: its length is not the only reason it was
        // left out.
        if (tab.url.size() <= longestAddress || !isWebPage(tab))
            continue;
        if (++count <= named)
            names.append(u'«' + boundedText(tab.title.isEmpty() ? tab.domain : tab.title, quotedNameLimit) + u'»');
    }
    if (count == 0)
        return std::nullopt;
    const QString mode = u'«' + boundedText(target.name, quotedNameLimit) + u'»';
    if (count == 1) {
        // Both values go into one arg call, which fills the places in a single pass: a "%2" inside
        // a tab's title stays text instead of being replaced by the mode's name.
        return QStringLiteral("Вкладка %1 не открыта: её адрес длиннее 2 МБ, браузер такие не открывает. "
                              "Она осталась в режиме %2.")
            .arg(names.front(), mode);
    }
    QString listed = names.join(QStringLiteral(", "));
    if (count > named)
        listed += QStringLiteral(" и ещё %1").arg(count - named);
    return QStringLiteral("Вкладки %1 не открыты: их адреса длиннее 2 МБ, браузер такие не открывает. "
                          "Они остались в режиме %2.")
        .arg(listed, mode);
}

const BrowserTab *mostRecentlyUsed(const QList<BrowserTab> &tabs)
{
    // Points into the caller's list, so it holds only while that list lives and is not changed.
    const BrowserTab *reference = nullptr;
    for (const BrowserTab &tab : tabs) {
        if (!reference || tab.lastActiveAt > reference->lastActiveAt)
            reference = &tab;
    }
    return reference;
}

QJsonObject planParameters(const WorkMode &target, const WorkMode &source)
{
    // Chosen before the eligibility filter. If the latest tab is a temporary one whose address no
    // eligible tab shares, no row is marked active.
    const BrowserTab *reference = mostRecentlyUsed(target.tabs);
    QJsonArray rows;
    for (const BrowserTab &tab : target.tabs) {
        if (!isEligible(tab))
            continue;
        // "active" compares addresses, not tabs: two eligible tabs at the reference's address are
        // both marked.
        rows.append(QJsonObject { { QStringLiteral("url"), tab.url }, { QStringLiteral("pinned"), tab.isPinned },
            { QStringLiteral("role"), enumText(tab.role) },
            { QStringLiteral("active"), reference && tab.url == reference->url } });
    }
    QJsonArray globals;
    for (const BrowserTab &tab : source.tabs) {
        // Unlike the rows above, these addresses pass no eligibility test and go out as stored.
        if (tab.role == TabRole::global)
            globals.append(tab.url);
    }
    return QJsonObject {
        { QStringLiteral("modeID"), formatUuid(target.id) },
        { QStringLiteral("sourceModeID"), formatUuid(source.id) },
        { QStringLiteral("strategy"), enumText(source.strategy) },
        { QStringLiteral("tabs"), rows },
        { QStringLiteral("sourceGlobalURLs"), globals },
    };
}

QJsonObject policyParameters(const WorkMode &mode)
{
    const FocusPolicy &policy = mode.focusPolicy;
    return QJsonObject {
        { QStringLiteral("modeID"), formatUuid(mode.id) },
        { QStringLiteral("allowedDomains"), QJsonArray::fromStringList(policy.allowedDomains) },
        { QStringLiteral("blockedDomains"), QJsonArray::fromStringList(policy.blockedDomains) },
        { QStringLiteral("confirmDomains"), QJsonArray::fromStringList(policy.confirmDomains) },
        { QStringLiteral("disableAutoplay"), policy.disableAutoplay },
        { QStringLiteral("dailyLimitMinutes"), policy.dailyLimitMinutes.value_or(0) },
    };
}

std::optional<QString> unmatchedAddress(const QJsonObject &plan, const QJsonValue &rows)
{
    // Nothing here means there is no report to compare, which the caller cannot tell from a full
    // match. An empty array is a report: the plan's first address is then returned.
    if (!rows.isArray())
        return std::nullopt;
    QSet<QString> shown;
    QSet<QString> shownNormalized;
    for (const QJsonValue &row : rows.toArray()) {
        const QJsonValue url = row.toObject().value(QLatin1StringView("url"));
        if (!url.isString())
            continue;
        shown.insert(url.toString());
        shownNormalized.insert(URLNormalizationService::normalized(url.toString()));
    }
    QStringList planned;
    for (const QJsonValue &row : plan.value(QLatin1StringView("tabs")).toArray())
        planned.append(row.toObject().value(QLatin1StringView("url")).toString());
    // Two passes, so that a missing page wins over a respelled one. With A and B planned, A shown
    // in another spelling and B not shown, a single exact pass would name A; this one names B.
    for (const QString &url : planned) {
        if (!shownNormalized.contains(URLNormalizationService::normalized(url)))
            return url;
    }
    for (const QString &url : planned) {
        if (!shown.contains(url))
            return url;
    }
    return std::nullopt;
}

QString storedAddress(const QJsonObject &row)
{
    // An empty "requestedUrl" counts as absent. With no usable "url" either, the result is an
    // empty string.
    const QJsonValue requested = row.value(QLatin1StringView("requestedUrl"));
    if (requested.isString() && !requested.toString().isEmpty())
        return requested.toString();
    return row.value(QLatin1StringView("url")).toString();
}

QList<AddressOffer::Tab> redirectedTabs(const QJsonValue &rows, const QList<BrowserTab> &merged)
{
    QList<AddressOffer::Tab> redirected;
    // Counts only the rows merge made a tab of. For rows A, one without an address, and B, the
    // tabs are merged[0] and merged[1]. The skip below must stay the same as merge's, or later
    // rows would be paired with the wrong tabs.
    qsizetype position = 0;
    for (const QJsonValue &value : rows.toArray()) {
        const QJsonObject row = value.toObject();
        const QJsonValue url = row.value(QLatin1StringView("url"));
        if (!url.isString() || url.toString().isEmpty())
            continue;
        if (position >= merged.size())
            break;
        const BrowserTab &tab = merged[position++];
        const QString shown = url.toString();
        // The middle test confirms the pairing: the tab must still hold the address merge stored
        // for this row, otherwise no redirect is offered for it.
        if (tab.url != shown && tab.url == storedAddress(row) && BrowserScripting::isWebUrl(shown))
            redirected.append(AddressOffer::Tab { tab.id, tab.url, shown });
    }
    return redirected;
}

QSet<QString> nativeIDs(const QJsonValue &rows)
{
    QSet<QString> ids;
    // Anything but an array becomes an empty one here, and a row that is no object becomes an
    // empty object, so neither adds an id.
    for (const QJsonValue &row : rows.toArray()) {
        const QJsonValue id = row.toObject().value(QLatin1StringView("nativeID"));
        if (id.isString())
            ids.insert(id.toString());
    }
    return ids;
}

std::optional<QList<BrowserTab>> merge(const QJsonValue &rows, const QList<BrowserTab> &known, qsizetype ownCount,
    Side side, const QSet<QString> &reported, const QDateTime &now)
{
    if (!rows.isArray())
        return std::nullopt;
    const QJsonArray array = rows.toArray();
    // Checked before any tab is built: one row that is no object rejects the whole report. An
    // empty array is valid and leaves just the kept stored tabs.
    for (const QJsonValue &row : array) {
        if (!row.isObject())
            return std::nullopt;
    }
    // Holds state for the whole merge: take notes which stored tabs the rows claimed, and the last
    // loop asks wasTaken. The rows must therefore be matched before that loop runs.
    KnownTabMatcher matcher(known);
    // The tab left active stays the most recent, so that the mode comes back to it; every other
    // tab the window shows comes just before it: the memory policy must not take a page the switch
    // has just opened for one unused since it was stored. A whole second before, as the library
    // file keeps whole seconds: the order holds after a restart too.
    const QDateTime justBefore = now.addSecs(-1);
    QList<BrowserTab> tabs;
    for (const QJsonValue &value : array) {
        const QJsonObject row = value.toObject();
        const QJsonValue url = row.value(QLatin1StringView("url"));
        if (!url.isString() || url.toString().isEmpty())
            continue;
        // A page that went elsewhere on its own is still the tab at the address it was opened at.
        const QString address = storedAddress(row);
        const BrowserTab *existing = matcher.take(address);
        BrowserTab tab;
        tab.id = existing ? existing->id : QUuid::createUuid();
        // The id comes from the row alone. A matched tab whose row has none ends up detached
        // rather than holding on to its old id.
        const QJsonValue nativeID = row.value(QLatin1StringView("nativeID"));
        if (nativeID.isString())
            tab.browserNativeID = nativeID.toString();
        const QJsonValue title = row.value(QLatin1StringView("title"));
        // The placeholder is one of the titles isKnownByAddress recognises, so a row without a
        // title still counts as a page known only by its address.
        tab.title = title.isString() && !title.toString().isEmpty() ? title.toString() : untitledTabTitle.toString();
        tab.url = address;
        tab.domain = BrowserScripting::domainOf(tab.url);
        tab.role = existing ? existing->role : TabRole::session;
        tab.isPinned = row.value(QLatin1StringView("pinned")).toBool(false);
        tab.isSleeping = row.value(QLatin1StringView("discarded")).toBool(false);
        tab.estimatedMemoryMB = existing ? existing->estimatedMemoryMB : std::nullopt;
        // With now at 12:00:00, the active row gets 12:00:00; a new tab or a target's gets
        // 11:59:59. A source tab last used at 11:30:00 keeps that time, while one stored as
        // 12:00:05 is brought back to 11:59:59, behind the active tab.
        if (row.value(QLatin1StringView("active")) == QJsonValue(true))
            tab.lastActiveAt = now;
        else if (!existing || side == Side::target)
            tab.lastActiveAt = justBefore;
        else
            tab.lastActiveAt = std::min(existing->lastActiveAt, justBefore);
        if (existing) {
            tab.groupName = existing->groupName;
            tab.customIconPath = existing->customIconPath;
        }
        tabs.append(tab);
    }
    // If a target passes three tabs of its own followed by two borrowed ones, ownCount is 3 and
    // positions 3 and 4 are never kept, even when no row matched them.
    for (qsizetype position = 0; position < std::min(ownCount, known.size()); ++position) {
        const BrowserTab &stored = known[position];
        if (matcher.wasTaken(position))
            continue;
        // Skipping drops the tab. A target's eligible tab was in the plan, so its absence from the
        // window removes it. A source tab with id "17" goes only if "17" is in reported; one
        // without an id stays.
        if (side == Side::target ? isEligible(stored)
                                 : stored.browserNativeID && reported.contains(*stored.browserNativeID))
            continue;
        BrowserTab kept = stored;
        // followTitles finds tabs by this id, so a stale one could give this tab another page's
        // title.
        kept.browserNativeID.reset();
        tabs.append(kept);
    }
    return tabs;
}

bool isKnownByAddress(const BrowserTab &tab)
{
    if (tab.title.isEmpty() || tab.title == untitledTabTitle || tab.title == tab.url)
        return true;
    // Ours, the mode editor's for a tab added by hand: the stored address has its host in lower
    // case, the title keeps the host as it was typed.
    const QString ours = addressTitle(tab.url);
    if (!ours.isEmpty() && tab.title.compare(ours, Qt::CaseInsensitive) == 0)
        return true;
    const QUrl url(tab.url);
    if (!url.isValid())
        return false;
    // The browser's own: the address without its scheme, with or without the port.
    for (const QString &form :
        { url.toString(QUrl::RemoveScheme).mid(2), url.toString(QUrl::RemoveScheme | QUrl::RemovePort).mid(2) }) {
        if (tab.title == form || tab.title + u'/' == form)
            return true;
    }
    return false;
}

std::optional<QList<BrowserTab>> followTitles(
    const QJsonValue &rows, QList<BrowserTab> tabs, const std::function<bool(const BrowserTab &)> &reported)
{
    if (!rows.isArray())
        return std::nullopt;
    QHash<QString, QString> titles;
    for (const QJsonValue &value : rows.toArray()) {
        const QJsonObject row = value.toObject();
        const QJsonValue id = row.value(QLatin1StringView("nativeID"));
        const QJsonValue title = row.value(QLatin1StringView("title"));
        if (!id.isString() || !title.isString() || title.toString().isEmpty()
            || row.value(QLatin1StringView("discarded")).toBool(false))
            continue;
        // If two rows carry the same id, the later title replaces the earlier.
        titles.insert(id.toString(), title.toString());
    }
    bool changed = false;
    for (BrowserTab &tab : tabs) {
        if (!tab.browserNativeID)
            continue;
        const auto title = titles.constFind(*tab.browserNativeID);
        // The end test must come first, as the next one reads through the iterator. The callback
        // comes last and is asked only about tabs whose title would change.
        if (title == titles.cend() || *title == tab.title || !reported(tab))
            continue;
        tab.title = *title;
        changed = true;
    }
    // Returning nothing lets the caller tell an unchanged list without comparing tabs; `tabs` is a
    // copy, so the caller's own list is never touched.
    if (!changed)
        return std::nullopt;
    return tabs;
}

} // namespace Quorvel::SwitchPlan
