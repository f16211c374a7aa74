#pragma once

#include "Enums.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>

namespace Quorvel {

// The library's records. Plain values: copying copies everything, records refer to each other only
// by identifier. Field order is declaration order, which is also the order of equality and hashing.
// Times are UTC QDateTime values; the codec writes them to the whole second.

// What a tab is titled when its page gives no title.
inline constexpr QStringView untitledTabTitle = u"Без названия";

struct BrowserTab {
    QUuid id;
    std::optional<QString> browserNativeID;
    QString title;
    QString url;
    QString domain;
    TabRole role = TabRole::session;
    bool isPinned = false;
    bool isSleeping = false;
    std::optional<qint64> estimatedMemoryMB;
    QDateTime lastActiveAt;
    std::optional<QString> groupName;
    std::optional<QString> customIconPath;
    std::optional<QDateTime> postponedUntil;
    std::optional<QDateTime> lastRestoredAt;

    // A browser-internal or otherwise non-web page (anything but http and https) that the system
    // must never close, move to the inbox or count as stale.
    bool isProtected() const;

    bool operator==(const BrowserTab &) const = default;
};

struct FocusPolicy {
    QStringList allowedDomains;
    QStringList blockedDomains;
    QStringList confirmDomains;
    bool disableAutoplay = false;
    std::optional<qint64> dailyLimitMinutes;

    QStringList &domains(FocusRuleKind kind);
    const QStringList &domains(FocusRuleKind kind) const;

    bool operator==(const FocusPolicy &) const = default;
};

struct MemoryPolicy {
    qint64 sleepAfterMinutes = 0;
    bool archiveOnExit = false;
    bool keepCoreActive = false;

    bool operator==(const MemoryPolicy &) const = default;
};

// What a mode is named when it is given no name.
inline constexpr QStringView unnamedModeName = u"Без названия";

struct WorkMode {
    QUuid id;
    QString name;
    QString symbol;
    QString shortcut;
    SwitchingStrategy strategy = SwitchingStrategy::archive;
    QString sessionGoal;
    QList<BrowserTab> tabs;
    FocusPolicy focusPolicy;
    MemoryPolicy memoryPolicy;
    bool isArchived = false;
    QDateTime updatedAt;
    std::optional<QString> accentHex;
    std::optional<QString> customIconPath;
    std::optional<QUuid> parentModeID;

    bool operator==(const WorkMode &) const = default;
};

struct Snapshot {
    QUuid id;
    QUuid modeID;
    QList<BrowserTab> tabs;
    std::optional<QUuid> activeTabID;
    QDateTime createdAt;

    bool operator==(const Snapshot &) const = default;
};

struct HistoryEvent {
    QUuid id;
    HistoryEventKind kind = HistoryEventKind::modeChanged;
    QString title;
    QString detail;
    QDateTime createdAt;
    std::optional<QUuid> snapshotID;
    std::optional<QUuid> closedTabID;

    bool operator==(const HistoryEvent &) const = default;
};

struct AutomationRule {
    QUuid id;
    QString title;
    QString detail;
    AutomationTrigger trigger = AutomationTrigger::domain;
    bool enabled = false;
    bool requiresApproval = false;
    std::optional<QUuid> targetModeID;
    std::optional<QString> domain;
    std::optional<qint64> hour;
    std::optional<qint64> minute;
    std::optional<qint64> idleMinutes;
    std::optional<QString> urlPathContains;
    std::optional<QString> sourceDomain;

    bool operator==(const AutomationRule &) const = default;
};

struct SyncMetadata {
    quint64 revision = 0;
    QDateTime modifiedAt;
    QString deviceID;

    bool operator==(const SyncMetadata &) const = default;
};

// Seconds spent per mode, per calendar day ("yyyy-MM-dd").
using ModeUsageByDay = QMap<QString, QMap<QUuid, double>>;

// The library: everything the application remembers between launches.
struct PersistedState {
    static constexpr qint64 currentSchemaVersion = 5;

    qint64 schemaVersion = currentSchemaVersion;
    QList<WorkMode> modes;
    QUuid activeModeID;
    QList<BrowserTab> inbox;
    QList<HistoryEvent> history;
    QList<Snapshot> snapshots;
    QList<AutomationRule> automations;
    BrowserKind selectedBrowser = BrowserKind::chrome;
    // Optional in the document: an empty list or map is not written, and a missing one reads empty.
    QList<BrowserTab> recentlyClosedTabs;
    ModeUsageByDay modeUsageByDay;
    std::optional<SyncMetadata> syncMetadata;
};

// Live status of one browser; rebuilt at run time, never part of the library.
struct BrowserConnection {
    BrowserKind kind = BrowserKind::chrome;
    bool isInstalled = false;
    bool isSelected = false;
    bool extensionConnected = false;
    bool nativeHostConnected = false;
    std::optional<QString> version;

    bool operator==(const BrowserConnection &) const = default;
};

size_t qHash(const BrowserTab &value, size_t seed = 0);
size_t qHash(const FocusPolicy &value, size_t seed = 0);
size_t qHash(const MemoryPolicy &value, size_t seed = 0);
size_t qHash(const WorkMode &value, size_t seed = 0);
size_t qHash(const Snapshot &value, size_t seed = 0);
size_t qHash(const HistoryEvent &value, size_t seed = 0);
size_t qHash(const AutomationRule &value, size_t seed = 0);
size_t qHash(const SyncMetadata &value, size_t seed = 0);
size_t qHash(const BrowserConnection &value, size_t seed = 0);

} // namespace Quorvel
