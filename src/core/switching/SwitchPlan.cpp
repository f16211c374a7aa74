#include "SwitchPlan.h"

#include "connectors/BrowserScripting.h"
#include "model/BoundedText.h"
#include "model/Enums.h"
#include "model/KnownTabMatcher.h"
#include "model/ModelCodec.h"
#include "model/Rfc3986.h"
#include "model/URLNormalizationService.h"

#include <QSet>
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

bool isEligible(const BrowserTab &tab)
{
    // Such an address is ASCII, which the browser spells as it is: its length is the browser's.
    return tab.url.size() <= longestAddress && isWebPage(tab);
}

std::optional<QString> tooLongNotice(const WorkMode &target)
{
    constexpr qsizetype named = 3;
    QStringList names;
    qsizetype count = 0;
    for (const BrowserTab &tab : target.tabs) {
        if (tab.url.size() <= longestAddress || !isWebPage(tab))
            continue;
        if (++count <= named)
            names.append(u'«' + boundedText(tab.title.isEmpty() ? tab.domain : tab.title, quotedNameLimit) + u'»');
    }
    if (count == 0)
        return std::nullopt;
    const QString mode = u'«' + boundedText(target.name, quotedNameLimit) + u'»';
    if (count == 1) {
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

QJsonObject planParameters(const WorkMode &target, const WorkMode &source)
{
    const BrowserTab *reference = nullptr;
    for (const BrowserTab &tab : target.tabs) {
        if (!reference || tab.lastActiveAt > reference->lastActiveAt)
            reference = &tab;
    }
    QJsonArray rows;
    for (const BrowserTab &tab : target.tabs) {
        if (!isEligible(tab))
            continue;
        rows.append(QJsonObject { { QStringLiteral("url"), tab.url }, { QStringLiteral("pinned"), tab.isPinned },
            { QStringLiteral("role"), enumText(tab.role) },
            { QStringLiteral("active"), reference && tab.url == reference->url } });
    }
    QJsonArray globals;
    for (const BrowserTab &tab : source.tabs) {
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

std::optional<QString> shownInPlaceOf(const QJsonObject &plan, const QJsonValue &rows, const QString &planned)
{
    if (!rows.isArray())
        return std::nullopt;
    QStringList shown;
    for (const QJsonValue &row : rows.toArray())
        shown.append(row.toObject().value(QLatin1StringView("url")).toString());
    QList<bool> used(shown.size(), false);
    const auto takeExact = [&](const QString &url) {
        for (qsizetype at = 0; at < shown.size(); ++at) {
            if (!used[at] && shown[at] == url) {
                used[at] = true;
                return true;
            }
        }
        return false;
    };
    QStringList unmatched;
    for (const QJsonValue &row : plan.value(QLatin1StringView("tabs")).toArray()) {
        const QString url = row.toObject().value(QLatin1StringView("url")).toString();
        if (!takeExact(url))
            unmatched.append(url);
    }
    for (const QJsonValue &global : plan.value(QLatin1StringView("sourceGlobalURLs")).toArray())
        takeExact(global.toString());
    if (!unmatched.contains(planned))
        return std::nullopt;

    std::optional<QString> found;
    const QString wanted = URLNormalizationService::normalized(planned);
    for (qsizetype at = 0; at < shown.size() && !found; ++at) {
        if (!used[at] && URLNormalizationService::normalized(shown[at]) == wanted)
            found = shown[at];
    }
    if (!found) {
        QList<qsizetype> left;
        for (qsizetype at = 0; at < shown.size(); ++at) {
            if (!used[at])
                left.append(at);
        }
        const qsizetype place = unmatched.indexOf(planned);
        if (place < left.size())
            found = shown[left[place]];
    }
    if (!found || *found == planned || !BrowserScripting::isWebUrl(*found))
        return std::nullopt;
    return found;
}

QSet<QString> nativeIDs(const QJsonValue &rows)
{
    QSet<QString> ids;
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
    for (const QJsonValue &row : array) {
        if (!row.isObject())
            return std::nullopt;
    }
    KnownTabMatcher matcher(known);
    QList<BrowserTab> tabs;
    for (const QJsonValue &value : array) {
        const QJsonObject row = value.toObject();
        const QJsonValue url = row.value(QLatin1StringView("url"));
        if (!url.isString() || url.toString().isEmpty())
            continue;
        const BrowserTab *existing = matcher.take(url.toString());
        BrowserTab tab;
        tab.id = existing ? existing->id : QUuid::createUuid();
        const QJsonValue nativeID = row.value(QLatin1StringView("nativeID"));
        if (nativeID.isString())
            tab.browserNativeID = nativeID.toString();
        const QJsonValue title = row.value(QLatin1StringView("title"));
        tab.title = title.isString() && !title.toString().isEmpty() ? title.toString() : QStringLiteral("Без названия");
        tab.url = url.toString();
        tab.domain = BrowserScripting::domainOf(tab.url);
        tab.role = existing ? existing->role : TabRole::session;
        tab.isPinned = row.value(QLatin1StringView("pinned")).toBool(false);
        tab.isSleeping = row.value(QLatin1StringView("discarded")).toBool(false);
        tab.estimatedMemoryMB = existing ? existing->estimatedMemoryMB : std::nullopt;
        const bool active = row.value(QLatin1StringView("active")) == QJsonValue(true);
        tab.lastActiveAt = active || !existing ? now : existing->lastActiveAt;
        if (existing) {
            tab.groupName = existing->groupName;
            tab.customIconPath = existing->customIconPath;
        }
        tabs.append(tab);
    }
    for (qsizetype position = 0; position < std::min(ownCount, known.size()); ++position) {
        const BrowserTab &stored = known[position];
        if (matcher.wasTaken(position))
            continue;
        if (side == Side::target ? isEligible(stored)
                                 : stored.browserNativeID && reported.contains(*stored.browserNativeID))
            continue;
        BrowserTab kept = stored;
        kept.browserNativeID.reset();
        tabs.append(kept);
    }
    return tabs;
}

} // namespace Quorvel::SwitchPlan
