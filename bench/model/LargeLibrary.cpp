/*
 * Builds a large synthetic library from a seed and a set of counts. One Generator supplies the
 * random values, and each draw moves its state on, so adding, removing or reordering a draw
 * changes the values that come after it. Records are made in the order of their links: modes
 * first, then the snapshots that point to modes, the history events that point to snapshots, and
 * the rules and daily usage that refer to modes again. Links are taken from records already in the
 * state, with a fallback or no link where a list is empty.
 */
#include "LargeLibrary.h"

#include <QRandomGenerator>

namespace Quorvel::Bench {

namespace {

// Holds the single random stream; copying it would fork the stream and repeat the same values in
// both copies.
class Generator {
public:
    explicit Generator(quint32 seed)
        : m_random(seed)
    {
    }

    QUuid uuid()
    {
        // A version-4 identifier drawn from the seeded generator rather than the system's.
        const quint64 high = m_random.generate64();
        // Two separate statements fix which draw becomes which half; as arguments of one call
        // their order would be open. Below, the masks set the version and variant bits: a 16-bit
        // group ABCD becomes 4BCD, and a leading byte FF becomes BF.
        const quint64 low = m_random.generate64();
        return QUuid(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0FFF) | 0x4000),
            uchar(((low >> 56) & 0x3F) | 0x80), uchar(low >> 48), uchar(low >> 40), uchar(low >> 32), uchar(low >> 24),
            uchar(low >> 16), uchar(low >> 8), uchar(low));
    }

    // The bound itself is excluded and must be positive, so callers that pick from a list check
    // first that it has elements.
    int below(int bound) { return int(m_random.bounded(bound)); }
    // One draw from 0 to 99: 30 percent means 0 to 29, so 0 never succeeds and 100 always does.
    bool chance(int percent) { return below(100) < percent; }

    // Whole seconds in the two years before 2025-03-01.
    QDateTime time()
    {
        // The offset runs from 0 to 63071999 seconds, which fits an int, and is subtracted, so no
        // time lies after this end.
        constexpr qint64 end = 1740787200;
        return QDateTime::fromSecsSinceEpoch(end - m_random.bounded(2 * 365 * 86400), Qt::UTC);
    }

    BrowserTab tab(int index)
    {
        static const char *const hosts[] = { "docs.example.com", "tracker.example.com", "mail.example.com",
            "news.example.org", "shop.example.com", "wiki.example.net" };
        static const QString titles[] = { QStringLiteral("Доска задач"), QStringLiteral("Справочник API"),
            QStringLiteral("Входящие письма"), QStringLiteral("Новости дня"), QStringLiteral("Корзина покупок"),
            QStringLiteral("Статья в энциклопедии") };
        // One draw picks both title and host, so the two arrays must keep the same length as this
        // bound.
        const int kind = below(6);
        BrowserTab tab;
        tab.id = uuid();
        tab.title = titles[kind] + QStringLiteral(" №") + QString::number(index);
        tab.domain = QString::fromLatin1(hosts[kind]);
        tab.url = QStringLiteral("https://") + tab.domain + QStringLiteral("/page/")
            + QString::number(m_random.generate()) + QStringLiteral("?ref=quorvel&view=") + QString::number(index);
        tab.role = TabRole(below(5));
        tab.isPinned = chance(10);
        tab.isSleeping = chance(30);
        tab.lastActiveAt = time();
        // From here on, fields are filled in for only a share of the tabs, so the library holds
        // records both with and without them.
        if (chance(60))
            tab.browserNativeID = QString::number(1000 + below(90000));
        if (chance(50))
            tab.estimatedMemoryMB = 40 + below(900);
        if (chance(25))
            tab.groupName = QStringLiteral("Группа ") + QString::number(below(8));
        if (chance(5))
            tab.customIconPath = QStringLiteral("/home/user/.local/share/Quorvel/icons/") + QString::number(index)
                + QStringLiteral(".png");
        if (chance(10))
            tab.postponedUntil = time();
        if (chance(20))
            tab.lastRestoredAt = time();
        return tab;
    }

    QList<BrowserTab> tabs(int count)
    {
        QList<BrowserTab> result;
        result.reserve(count);
        // Numbering starts at 0 in each list, so numbers recur between lists; the random ids and
        // the random part of the address tell those tabs apart.
        for (int i = 0; i < count; ++i)
            result.append(tab(i));
        return result;
    }

private:
    QRandomGenerator m_random;
};

} // namespace

// Zero counts are accepted: without modes the active mode is a null id, snapshots get a freshly
// drawn mode id and rules get no target.
PersistedState makeLargeLibrary(const LargeLibraryShape &shape, quint32 seed)
{
    Generator g(seed);
    PersistedState state;
    state.schemaVersion = PersistedState::currentSchemaVersion;
    state.selectedBrowser = BrowserKind::chrome;

    state.modes.reserve(shape.modes);
    for (int i = 0; i < shape.modes; ++i) {
        WorkMode mode;
        mode.id = g.uuid();
        mode.name = QStringLiteral("Режим ") + QString::number(i + 1);
        mode.symbol = QStringLiteral("square.stack.3d.up");
        // Only the first nine modes get a shortcut, so the number after the sign stays a single
        // digit from 1 to 9.
        mode.shortcut = i < 9 ? QStringLiteral("⌃") + QString::number(i + 1) : QString();
        mode.strategy = SwitchingStrategy(g.below(3));
        mode.sessionGoal = QStringLiteral("Закончить задачу номер ") + QString::number(i);
        mode.tabs = g.tabs(shape.tabsPerMode);
        mode.focusPolicy.allowedDomains = { QStringLiteral("docs.example.com"), QStringLiteral("tracker.example.com") };
        mode.focusPolicy.blockedDomains = { QStringLiteral("video.example.net") };
        mode.focusPolicy.disableAutoplay = g.chance(50);
        if (g.chance(30))
            mode.focusPolicy.dailyLimitMinutes = 30 + g.below(300);
        mode.memoryPolicy = MemoryPolicy { qint64(g.below(120)), g.chance(50), g.chance(50) };
        mode.isArchived = g.chance(10);
        mode.updatedAt = g.time();
        if (g.chance(50))
            mode.accentHex = QStringLiteral("#3366FF");
        // A parent is picked among the modes already appended, so no mode is its own ancestor. The
        // test of i comes first, as the first mode has nothing to pick from.
        if (i > 0 && g.chance(20))
            mode.parentModeID = state.modes[g.below(i)].id;
        state.modes.append(mode);
    }
    state.activeModeID = state.modes.isEmpty() ? QUuid() : state.modes.first().id;
    state.inbox = g.tabs(shape.inboxTabs);
    state.recentlyClosedTabs = g.tabs(shape.recentlyClosedTabs);

    state.snapshots.reserve(shape.snapshots);
    for (int i = 0; i < shape.snapshots; ++i) {
        Snapshot snapshot;
        snapshot.id = g.uuid();
        snapshot.modeID = state.modes.isEmpty() ? g.uuid() : state.modes[g.below(int(state.modes.size()))].id;
        snapshot.tabs = g.tabs(shape.tabsPerSnapshot);
        // An active tab is always one of the snapshot's own; an empty snapshot leaves the field
        // unset.
        if (!snapshot.tabs.isEmpty())
            snapshot.activeTabID = snapshot.tabs[g.below(int(snapshot.tabs.size()))].id;
        snapshot.createdAt = g.time();
        state.snapshots.append(snapshot);
    }

    state.history.reserve(shape.historyEvents);
    for (int i = 0; i < shape.historyEvents; ++i) {
        HistoryEvent event;
        event.id = g.uuid();
        event.kind = HistoryEventKind(g.below(6));
        event.title = QStringLiteral("Режим переключён");
        event.detail = QStringLiteral("Событие журнала номер ") + QString::number(i);
        // Each time is drawn independently, so the journal is not in order of time.
        event.createdAt = g.time();
        if (!state.snapshots.isEmpty() && g.chance(30))
            event.snapshotID = state.snapshots[g.below(int(state.snapshots.size()))].id;
        state.history.append(event);
    }

    for (int i = 0; i < shape.automations; ++i) {
        AutomationRule rule;
        rule.id = g.uuid();
        rule.title = QStringLiteral("Правило ") + QString::number(i + 1);
        rule.detail = QStringLiteral("Переключает режим автоматически");
        // Triggers go round by index, so the default six rules take each value from 0 to 5 once.
        // The branches below fill in only the fields that belong to the rule's trigger.
        rule.trigger = AutomationTrigger(i % 6);
        rule.enabled = true;
        rule.requiresApproval = g.chance(50);
        if (!state.modes.isEmpty())
            rule.targetModeID = state.modes[g.below(int(state.modes.size()))].id;
        if (rule.trigger == AutomationTrigger::domain) {
            rule.domain = QStringLiteral("tracker.example.com");
            rule.urlPathContains = QStringLiteral("/board");
        } else if (rule.trigger == AutomationTrigger::time) {
            rule.hour = 9;
            rule.minute = 30;
        } else if (rule.trigger == AutomationTrigger::idle) {
            rule.idleMinutes = 15;
        }
        state.automations.append(rule);
    }

    for (int day = 0; day < shape.usageDays; ++day) {
        const QString key = QDate(2025, 1, 1).addDays(day).toString(Qt::ISODate);
        // operator[] creates the day's entry, so a day is present even when there are no modes to
        // fill it.
        QMap<QUuid, double> &usage = state.modeUsageByDay[key];
        // Quarter seconds are exact in binary, so a value such as 120.75 can be written and read
        // back without rounding.
        for (const WorkMode &mode : std::as_const(state.modes))
            usage.insert(mode.id, g.below(36000) + g.below(4) * 0.25);
    }

    // The first number is 2^53 + 1, which a double rounds down to 9007199254740992; a codec that
    // passed it through a double would not give it back.
    state.syncMetadata = SyncMetadata { quint64(9007199254740993ULL),
        QDateTime::fromSecsSinceEpoch(1740787200, Qt::UTC), QStringLiteral("F1B2C3D4-E5F6-4789-9ABC-DEF012345651") };
    return state;
}

} // namespace Quorvel::Bench
