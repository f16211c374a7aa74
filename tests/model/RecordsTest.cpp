/*
 * Checks the value semantics of the library's record types: which tab addresses count as
 * protected, which list a focus policy hands out for a rule kind, and that equality and qHash both
 * notice a change to any listed field. The field tests build a filled record and pass it with a
 * table of single-field changes to expectEveryFieldCounts, which applies each change to a new
 * copy. fullTab supplies the tab that several tests vary or nest inside a mode or snapshot. The
 * last test shows the outcome in a QSet, where records fold only when their whole values agree.
 */
#include "model/Records.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimeZone>

#include <functional>
#include <limits>

using namespace Quorvel;
using namespace Qt::StringLiterals;

namespace {

// For tests where only the address matters. The id is new on each call, so two tabs built from the
// same address still differ as values.
BrowserTab tabAt(const QString &url)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.url = url;
    return tab;
}

// The fixed id and times make two calls give equal tabs, so a difference a test sees comes from
// its own change. The optional fields are filled except lastRestoredAt, which lets the change
// tables go both ways: from a value to nothing and from nothing to a value.
BrowserTab fullTab()
{
    BrowserTab tab;
    tab.id = QUuid(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s);
    tab.browserNativeID = u"17"_s;
    tab.title = u"Документация"_s;
    tab.url = u"https://example.com/docs"_s;
    tab.domain = u"example.com"_s;
    tab.role = TabRole::reference;
    tab.isPinned = true;
    tab.isSleeping = false;
    tab.estimatedMemoryMB = 120;
    tab.lastActiveAt = QDateTime::fromSecsSinceEpoch(1'740'000'000, QTimeZone::utc());
    tab.groupName = u"Работа"_s;
    tab.customIconPath = u"/icons/a.png"_s;
    // One hour after lastActiveAt (3600 seconds more), so the two times are distinct and a
    // comparison that mixed them up would already fail on an unchanged copy.
    tab.postponedUntil = QDateTime::fromSecsSinceEpoch(1'740'003'600, QTimeZone::utc());
    tab.lastRestoredAt = std::nullopt;
    return tab;
}

// Applies each single-field change to a copy of `base` and checks that the copy is a different
// value whose hash differs too: a field left out of either would let two different records pass
// as one in sets and change detection.
template<typename T>
void expectEveryFieldCounts(
    const T &base, const std::vector<std::pair<const char *, std::function<void(T &)>>> &changes)
{
    // The unchanged copy is checked first: without it, an operator== that returned false for
    // everything, or a hash that varied between calls, would pass the loop below.
    const T copy = base;
    EXPECT_TRUE(copy == base);
    EXPECT_EQ(qHash(copy), qHash(base));
    for (const auto &[field, change] : changes) {
        // Starting from base again each time keeps the changes from piling up, so a failure
        // belongs to the one field named in its message.
        T changed = base;
        change(changed);
        EXPECT_FALSE(changed == base) << field;
        // qHash's contract lets different values share a hash, so this asks more than a QSet needs
        // to work. It is what reveals a field that is compared but not hashed.
        EXPECT_NE(qHash(changed), qHash(base)) << field;
    }
}

} // namespace

TEST(Records, ProtectedPages)
{
    // The false rows show what makes a page ordinary: an http or https scheme in any letter case
    // and a usable host, with port, query, fragment or non-Latin letters allowed. An empty
    // address, another scheme, no scheme at all, or a host broken by a space leaves the tab
    // protected.
    const std::pair<QString, bool> cases[] = {
        { u""_s, true },
        { u"about:blank"_s, true },
        { u"about:newtab"_s, true },
        { u"chrome://settings"_s, true },
        { u"brave://rewards"_s, true },
        { u"edge://flags"_s, true },
        { u"chrome-extension://abcdef/popup.html"_s, true },
        { u"moz-extension://1234/page.html"_s, true },
        { u"safari-web-extension://x/index.html"_s, true },
        { u"file:///home/user/notes.html"_s, true },
        { u"ftp://ftp.example.com/pub"_s, true },
        { u"javascript:void(0)"_s, true },
        { u"example.com/no-scheme"_s, true },
        { u"http://exa mple.com/"_s, true },
        { u"HTTPS://Example.com"_s, false },
        { u"http://host:8080/x"_s, false },
        { u"https://пример.рф/путь"_s, false },
        { u"Http://example.com/?q=1#top"_s, false },
    };
    for (const auto &[url, isProtected] : cases)
        EXPECT_EQ(tabAt(url).isProtected(), isProtected) << url.toStdString();
}

TEST(Records, FocusPolicyListsByKind)
{
    // Each append goes through the reference that domains() returns, so it must land in the policy
    // itself. A returned copy, or two kinds mapped to the wrong lists, would leave a field below
    // empty or holding another kind's domain.
    FocusPolicy policy;
    policy.domains(FocusRuleKind::allowed).append(u"docs.example.com"_s);
    policy.domains(FocusRuleKind::blocked).append(u"video.example.com"_s);
    policy.domains(FocusRuleKind::confirm).append(u"mail.example.com"_s);
    EXPECT_EQ(policy.allowedDomains, QStringList { u"docs.example.com"_s });
    EXPECT_EQ(policy.blockedDomains, QStringList { u"video.example.com"_s });
    EXPECT_EQ(policy.confirmDomains, QStringList { u"mail.example.com"_s });
    // Reading through a const policy picks the const overload. Comparing addresses rather than
    // contents shows that it too refers to the policy's own list and makes no copy.
    const FocusPolicy &readOnly = policy;
    EXPECT_EQ(&readOnly.domains(FocusRuleKind::blocked), &policy.blockedDomains);
}

TEST(Records, TabEqualityAndHashCoverEveryField)
{
    // One row per field. A field added to BrowserTab needs a row here, with a new value that
    // differs from what fullTab gives it, or the row would change nothing and fail.
    expectEveryFieldCounts<BrowserTab>(fullTab(),
        {
            { "id", [](BrowserTab &t) { t.id = QUuid::createUuid(); } },
            { "browserNativeID", [](BrowserTab &t) { t.browserNativeID = std::nullopt; } },
            { "title", [](BrowserTab &t) { t.title = u"Другое"_s; } },
            { "url", [](BrowserTab &t) { t.url = u"https://example.com/other"_s; } },
            { "domain", [](BrowserTab &t) { t.domain = u"example.org"_s; } },
            { "role", [](BrowserTab &t) { t.role = TabRole::core; } },
            { "isPinned", [](BrowserTab &t) { t.isPinned = false; } },
            { "isSleeping", [](BrowserTab &t) { t.isSleeping = true; } },
            { "estimatedMemoryMB", [](BrowserTab &t) { t.estimatedMemoryMB = 121; } },
            { "lastActiveAt", [](BrowserTab &t) { t.lastActiveAt = t.lastActiveAt.addSecs(1); } },
            { "groupName", [](BrowserTab &t) { t.groupName = std::nullopt; } },
            { "customIconPath", [](BrowserTab &t) { t.customIconPath = u"/icons/b.png"_s; } },
            { "postponedUntil", [](BrowserTab &t) { t.postponedUntil = std::nullopt; } },
            { "lastRestoredAt", [](BrowserTab &t) { t.lastRestoredAt = t.lastActiveAt; } },
        });
}

TEST(Records, OptionalHoldingEmptyValueDiffersFromNothing)
{
    // The two tabs differ only in whether groupName is present: nothing in one, an empty string in
    // the other. The hash has to take in the presence as well as the content.
    BrowserTab absent = fullTab();
    absent.groupName = std::nullopt;
    BrowserTab empty = absent;
    empty.groupName = QString();
    EXPECT_FALSE(absent == empty);
    EXPECT_NE(qHash(absent), qHash(empty));

    // The same rule for numbers: hour 0 is midnight, not a missing hour, so a hash that read an
    // absent hour as 0 would make these two equal.
    AutomationRule zero;
    zero.hour = 0;
    EXPECT_NE(qHash(zero), qHash(AutomationRule {}));
}

TEST(Records, ModeEqualityAndHashCoverEveryField)
{
    // Fields left at their defaults here, such as isArchived and parentModeID, are the ones whose
    // rows set a value; filled ones are replaced or cleared.
    WorkMode mode;
    mode.id = QUuid::createUuid();
    mode.name = u"Разработка"_s;
    mode.symbol = u"hammer"_s;
    mode.shortcut = u"Ctrl+Alt+1"_s;
    mode.strategy = SwitchingStrategy::mixed;
    mode.sessionGoal = u"Релиз"_s;
    mode.tabs = { fullTab() };
    mode.focusPolicy.blockedDomains = { u"news.example.com"_s };
    mode.memoryPolicy.sleepAfterMinutes = 30;
    mode.updatedAt = QDateTime::fromSecsSinceEpoch(1'740'000'000, QTimeZone::utc());
    mode.accentHex = u"#FF8800"_s;

    // Nested records are probed deeper than one row each. Swapping blockedDomains with
    // confirmDomains keeps the same strings in the policy but under another rule, so equality and
    // hash must depend on which list holds them.
    expectEveryFieldCounts<WorkMode>(mode,
        {
            { "id", [](WorkMode &m) { m.id = QUuid::createUuid(); } },
            { "name", [](WorkMode &m) { m.name = u"Отдых"_s; } },
            { "symbol", [](WorkMode &m) { m.symbol = u"leaf"_s; } },
            { "shortcut", [](WorkMode &m) { m.shortcut = u"—"_s; } },
            { "strategy", [](WorkMode &m) { m.strategy = SwitchingStrategy::sleep; } },
            { "sessionGoal", [](WorkMode &m) { m.sessionGoal.clear(); } },
            { "tabs: one tab's title", [](WorkMode &m) { m.tabs[0].title = u"x"_s; } },
            { "tabs: order",
                [](WorkMode &m) {
                    // The mode starts with a single tab, so a second is appended first; index 1 in
                    // the swap exists only after that.
                    m.tabs.append(tabAt(u"https://a.example/"_s));
                    std::swap(m.tabs[0], m.tabs[1]);
                } },
            { "focusPolicy", [](WorkMode &m) { m.focusPolicy.disableAutoplay = true; } },
            { "focusPolicy: list moved",
                [](WorkMode &m) { std::swap(m.focusPolicy.blockedDomains, m.focusPolicy.confirmDomains); } },
            { "focusPolicy: limit", [](WorkMode &m) { m.focusPolicy.dailyLimitMinutes = 0; } },
            { "memoryPolicy", [](WorkMode &m) { m.memoryPolicy.keepCoreActive = true; } },
            { "memoryPolicy: minutes", [](WorkMode &m) { m.memoryPolicy.sleepAfterMinutes = 31; } },
            { "isArchived", [](WorkMode &m) { m.isArchived = true; } },
            { "updatedAt", [](WorkMode &m) { m.updatedAt = m.updatedAt.addSecs(-1); } },
            { "accentHex", [](WorkMode &m) { m.accentHex = std::nullopt; } },
            { "customIconPath", [](WorkMode &m) { m.customIconPath = u"/i.png"_s; } },
            { "parentModeID", [](WorkMode &m) { m.parentModeID = QUuid::createUuid(); } },
        });
}

TEST(Records, OtherRecordsCompareAndHashEveryField)
{
    // The snapshot needs at least one tab: one row clears the list, and another takes tabs[0].id
    // as the active tab, which would be out of range on an empty list.
    Snapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.modeID = QUuid::createUuid();
    snapshot.tabs = { fullTab() };
    snapshot.createdAt = QDateTime::fromSecsSinceEpoch(1'740'000'000, QTimeZone::utc());
    expectEveryFieldCounts<Snapshot>(snapshot,
        {
            { "id", [](Snapshot &s) { s.id = QUuid::createUuid(); } },
            { "modeID", [](Snapshot &s) { s.modeID = QUuid::createUuid(); } },
            { "tabs", [](Snapshot &s) { s.tabs.clear(); } },
            { "activeTabID", [](Snapshot &s) { s.activeTabID = s.tabs[0].id; } },
            { "createdAt", [](Snapshot &s) { s.createdAt = s.createdAt.addDays(1); } },
        });

    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = HistoryEventKind::switchMode;
    event.title = u"Переключение"_s;
    event.createdAt = QDateTime::fromSecsSinceEpoch(1'740'000'000, QTimeZone::utc());
    expectEveryFieldCounts<HistoryEvent>(event,
        {
            { "id", [](HistoryEvent &e) { e.id = QUuid::createUuid(); } },
            { "kind", [](HistoryEvent &e) { e.kind = HistoryEventKind::snapshot; } },
            { "title", [](HistoryEvent &e) { e.title.clear(); } },
            { "detail", [](HistoryEvent &e) { e.detail = u"подробности"_s; } },
            { "createdAt", [](HistoryEvent &e) { e.createdAt = e.createdAt.addSecs(60); } },
            { "snapshotID", [](HistoryEvent &e) { e.snapshotID = QUuid::createUuid(); } },
            { "closedTabID", [](HistoryEvent &e) { e.closedTabID = QUuid::createUuid(); } },
        });

    // The minute is set to 0 on purpose, since its row goes from 0 to nothing and so checks again
    // that zero and absent hash apart.
    AutomationRule rule;
    rule.id = QUuid::createUuid();
    rule.title = u"Почта утром"_s;
    rule.trigger = AutomationTrigger::time;
    rule.hour = 9;
    rule.minute = 0;
    expectEveryFieldCounts<AutomationRule>(rule,
        {
            { "id", [](AutomationRule &r) { r.id = QUuid::createUuid(); } },
            { "title", [](AutomationRule &r) { r.title.clear(); } },
            { "detail", [](AutomationRule &r) { r.detail = u"d"_s; } },
            { "trigger", [](AutomationRule &r) { r.trigger = AutomationTrigger::idle; } },
            { "enabled", [](AutomationRule &r) { r.enabled = true; } },
            { "requiresApproval", [](AutomationRule &r) { r.requiresApproval = true; } },
            { "targetModeID", [](AutomationRule &r) { r.targetModeID = QUuid::createUuid(); } },
            { "domain", [](AutomationRule &r) { r.domain = u"mail.example.com"_s; } },
            { "hour", [](AutomationRule &r) { r.hour = 10; } },
            { "minute", [](AutomationRule &r) { r.minute = std::nullopt; } },
            { "idleMinutes", [](AutomationRule &r) { r.idleMinutes = 5; } },
            { "urlPathContains", [](AutomationRule &r) { r.urlPathContains = u"/inbox"_s; } },
            { "sourceDomain", [](AutomationRule &r) { r.sourceDomain = u"chat.example.com"_s; } },
        });

    SyncMetadata sync;
    // The row goes from 7 to the largest quint64, so the revision is compared and hashed across
    // the full unsigned range.
    sync.revision = 7;
    sync.modifiedAt = QDateTime::fromSecsSinceEpoch(1'740'000'000, QTimeZone::utc());
    sync.deviceID = u"device-1"_s;
    expectEveryFieldCounts<SyncMetadata>(sync,
        {
            { "revision", [](SyncMetadata &s) { s.revision = std::numeric_limits<quint64>::max(); } },
            { "modifiedAt", [](SyncMetadata &s) { s.modifiedAt = s.modifiedAt.addSecs(1); } },
            { "deviceID", [](SyncMetadata &s) { s.deviceID = u"device-2"_s; } },
        });
}

TEST(Records, ConnectionsDifferingOnlyInVersionAreDifferentValuesOfOneBrowser)
{
    // The flags start as true, true, true, false and each row below flips one, so this positional
    // list has to follow the order in which the type declares its fields.
    BrowserConnection installed { BrowserKind::brave, true, true, true, false, u"124.1.65"_s };
    BrowserConnection updated = installed;
    updated.version = u"125.1.66"_s;
    EXPECT_EQ(installed.kind, updated.kind);
    EXPECT_FALSE(installed == updated);
    EXPECT_NE(qHash(installed), qHash(updated));

    expectEveryFieldCounts<BrowserConnection>(installed,
        {
            { "kind", [](BrowserConnection &c) { c.kind = BrowserKind::chrome; } },
            { "isInstalled", [](BrowserConnection &c) { c.isInstalled = false; } },
            { "isSelected", [](BrowserConnection &c) { c.isSelected = false; } },
            { "extensionConnected", [](BrowserConnection &c) { c.extensionConnected = false; } },
            { "nativeHostConnected", [](BrowserConnection &c) { c.nativeHostConnected = true; } },
            { "version", [](BrowserConnection &c) { c.version = std::nullopt; } },
        });
}

TEST(Records, EqualRecordsFoldInHashedSets)
{
    const BrowserTab tab = fullTab();
    BrowserTab sameValue = tab;
    BrowserTab sameIdOtherTitle = tab;
    sameIdOtherTitle.title = u"Новая страница"_s;
    // tab and sameValue are equal and take one place. The third shares their id but not their
    // title, so it stays separate: three values go in, two remain. Membership goes by the whole
    // value, never by id alone.
    const QSet<BrowserTab> set { tab, sameValue, sameIdOtherTitle };
    EXPECT_EQ(set.size(), 2);
}
