#include "model/Enums.h"
#include "model/ModelCodec.h"
#include "model/codec/Calendar.h"
#include "model/codec/JsonNumbers.h"

#include <QJsonArray>

namespace Quorvel {

using namespace Qt::StringLiterals;
using namespace Codec;

namespace {

QJsonValue timeValue(const QDateTime &time, const CodecOptions &options)
{
    if (options.timeEncoding == TimeEncoding::secondsSinceReferenceDate)
        return double(writableMSecs(time) - referenceDateMSecs) / 1000.0;
    return formatTime(time);
}

QJsonArray stringArray(const QStringList &list)
{
    QJsonArray result;
    for (const QString &item : list)
        result.append(item);
    return result;
}

template<typename T> QJsonArray recordArray(const QList<T> &list, const CodecOptions &options)
{
    QJsonArray result;
    for (const T &item : list)
        result.append(toJson(item, options));
    return result;
}

template<typename E> QJsonValue enumValue(E value)
{
    return enumText(value);
}

void insertOptional(QJsonObject &o, QLatin1StringView key, const std::optional<QString> &value)
{
    if (value)
        o.insert(key, *value);
}

void insertOptional(QJsonObject &o, QLatin1StringView key, const std::optional<qint64> &value)
{
    if (value)
        o.insert(key, *value);
}

void insertOptional(QJsonObject &o, QLatin1StringView key, const std::optional<QUuid> &value)
{
    if (value)
        o.insert(key, formatUuid(*value));
}

void insertOptional(
    QJsonObject &o, QLatin1StringView key, const std::optional<QDateTime> &value, const CodecOptions &options)
{
    if (value)
        o.insert(key, timeValue(*value, options));
}

} // namespace

// ---- Records to JSON --------------------------------------------------------------------------

QJsonObject toJson(const BrowserTab &value, const CodecOptions &options)
{
    QJsonObject o;
    o.insert("id"_L1, formatUuid(value.id));
    insertOptional(o, "browserNativeID"_L1, value.browserNativeID);
    o.insert("title"_L1, value.title);
    o.insert("url"_L1, value.url);
    o.insert("domain"_L1, value.domain);
    o.insert("role"_L1, enumValue(value.role));
    o.insert("isPinned"_L1, value.isPinned);
    o.insert("isSleeping"_L1, value.isSleeping);
    insertOptional(o, "estimatedMemoryMB"_L1, value.estimatedMemoryMB);
    o.insert("lastActiveAt"_L1, timeValue(value.lastActiveAt, options));
    insertOptional(o, "groupName"_L1, value.groupName);
    insertOptional(o, "customIconPath"_L1, value.customIconPath);
    insertOptional(o, "postponedUntil"_L1, value.postponedUntil, options);
    insertOptional(o, "lastRestoredAt"_L1, value.lastRestoredAt, options);
    return o;
}

QJsonObject toJson(const FocusPolicy &value, const CodecOptions &)
{
    QJsonObject o;
    o.insert("allowedDomains"_L1, stringArray(value.allowedDomains));
    o.insert("blockedDomains"_L1, stringArray(value.blockedDomains));
    o.insert("confirmDomains"_L1, stringArray(value.confirmDomains));
    o.insert("disableAutoplay"_L1, value.disableAutoplay);
    insertOptional(o, "dailyLimitMinutes"_L1, value.dailyLimitMinutes);
    return o;
}

QJsonObject toJson(const MemoryPolicy &value, const CodecOptions &)
{
    QJsonObject o;
    o.insert("sleepAfterMinutes"_L1, value.sleepAfterMinutes);
    o.insert("archiveOnExit"_L1, value.archiveOnExit);
    o.insert("keepCoreActive"_L1, value.keepCoreActive);
    return o;
}

QJsonObject toJson(const WorkMode &value, const CodecOptions &options)
{
    QJsonObject o;
    o.insert("id"_L1, formatUuid(value.id));
    o.insert("name"_L1, value.name);
    o.insert("symbol"_L1, value.symbol);
    o.insert("shortcut"_L1, value.shortcut);
    o.insert("strategy"_L1, enumValue(value.strategy));
    o.insert("sessionGoal"_L1, value.sessionGoal);
    o.insert("tabs"_L1, recordArray(value.tabs, options));
    o.insert("focusPolicy"_L1, toJson(value.focusPolicy, options));
    o.insert("memoryPolicy"_L1, toJson(value.memoryPolicy, options));
    o.insert("isArchived"_L1, value.isArchived);
    o.insert("updatedAt"_L1, timeValue(value.updatedAt, options));
    insertOptional(o, "accentHex"_L1, value.accentHex);
    insertOptional(o, "customIconPath"_L1, value.customIconPath);
    insertOptional(o, "parentModeID"_L1, value.parentModeID);
    return o;
}

QJsonObject toJson(const Snapshot &value, const CodecOptions &options)
{
    QJsonObject o;
    o.insert("id"_L1, formatUuid(value.id));
    o.insert("modeID"_L1, formatUuid(value.modeID));
    o.insert("tabs"_L1, recordArray(value.tabs, options));
    insertOptional(o, "activeTabID"_L1, value.activeTabID);
    o.insert("createdAt"_L1, timeValue(value.createdAt, options));
    return o;
}

QJsonObject toJson(const HistoryEvent &value, const CodecOptions &options)
{
    QJsonObject o;
    o.insert("id"_L1, formatUuid(value.id));
    o.insert("kind"_L1, enumValue(value.kind));
    o.insert("title"_L1, value.title);
    o.insert("detail"_L1, value.detail);
    o.insert("createdAt"_L1, timeValue(value.createdAt, options));
    insertOptional(o, "snapshotID"_L1, value.snapshotID);
    insertOptional(o, "closedTabID"_L1, value.closedTabID);
    return o;
}

QJsonObject toJson(const AutomationRule &value, const CodecOptions &)
{
    QJsonObject o;
    o.insert("id"_L1, formatUuid(value.id));
    o.insert("title"_L1, value.title);
    o.insert("detail"_L1, value.detail);
    o.insert("trigger"_L1, enumValue(value.trigger));
    o.insert("enabled"_L1, value.enabled);
    o.insert("requiresApproval"_L1, value.requiresApproval);
    insertOptional(o, "targetModeID"_L1, value.targetModeID);
    insertOptional(o, "domain"_L1, value.domain);
    insertOptional(o, "hour"_L1, value.hour);
    insertOptional(o, "minute"_L1, value.minute);
    insertOptional(o, "idleMinutes"_L1, value.idleMinutes);
    insertOptional(o, "urlPathContains"_L1, value.urlPathContains);
    insertOptional(o, "sourceDomain"_L1, value.sourceDomain);
    return o;
}

QJsonObject toJson(const SyncMetadata &value, const CodecOptions &options)
{
    QJsonObject o;
    o.insert("revision"_L1, checkedRevision(value.revision));
    o.insert("modifiedAt"_L1, timeValue(value.modifiedAt, options));
    o.insert("deviceID"_L1, value.deviceID);
    return o;
}

QJsonObject toJson(const PersistedState &value, const CodecOptions &options)
{
    QJsonObject o;
    o.insert("schemaVersion"_L1, value.schemaVersion);
    o.insert("modes"_L1, recordArray(value.modes, options));
    o.insert("activeModeID"_L1, formatUuid(value.activeModeID));
    o.insert("inbox"_L1, recordArray(value.inbox, options));
    o.insert("history"_L1, recordArray(value.history, options));
    o.insert("snapshots"_L1, recordArray(value.snapshots, options));
    o.insert("automations"_L1, recordArray(value.automations, options));
    o.insert("selectedBrowser"_L1, enumValue(value.selectedBrowser));
    if (!value.recentlyClosedTabs.isEmpty())
        o.insert("recentlyClosedTabs"_L1, recordArray(value.recentlyClosedTabs, options));
    if (!value.modeUsageByDay.isEmpty()) {
        QJsonObject days;
        for (auto day = value.modeUsageByDay.constBegin(); day != value.modeUsageByDay.constEnd(); ++day) {
            QJsonArray flat;
            for (auto usage = day->constBegin(); usage != day->constEnd(); ++usage) {
                flat.append(formatUuid(usage.key()));
                flat.append(finiteNumber(usage.value()));
            }
            days.insert(day.key(), flat);
        }
        o.insert("modeUsageByDay"_L1, days);
    }
    if (value.syncMetadata)
        o.insert("syncMetadata"_L1, toJson(*value.syncMetadata, options));
    return o;
}

QJsonObject toJson(const BrowserConnection &value, const CodecOptions &)
{
    QJsonObject o;
    o.insert("kind"_L1, enumValue(value.kind));
    o.insert("isInstalled"_L1, value.isInstalled);
    o.insert("isSelected"_L1, value.isSelected);
    o.insert("extensionConnected"_L1, value.extensionConnected);
    o.insert("nativeHostConnected"_L1, value.nativeHostConnected);
    insertOptional(o, "version"_L1, value.version);
    return o;
}

} // namespace Quorvel
