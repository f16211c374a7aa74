/*
 * Pins the text that onboardingConfigurationFingerprint produces and which parts of a
 * PersistedState it depends on. A fixed configuration is compared with its full expected text,
 * then changed one row at a time: edits in one table must leave the fingerprint as it was, edits
 * in the other must alter it. Both tables rely on configuration() returning equal content at each
 * call, which is why its ids and times are constants. A field added to or dropped from the
 * fingerprint has to be reflected in the expected text and in the right table.
 */
#include "core/onboarding/OnboardingFingerprint.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>

using namespace Quorvel;
using namespace Qt::StringLiterals;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace OnboardingFingerprintTest {

namespace {

// QUuid::fromString returns a null id for text it can't parse, so a mistyped constant would show
// up as zeros in the fingerprint and not as an error here.
QUuid id(const char *text)
{
    return QUuid::fromString(QLatin1StringView(text));
}

// Title, domain and activity time are the same for each tab whatever its address; the tests tell
// tabs apart by id, address and role.
BrowserTab tab(const char *identifier, const QString &url, TabRole role)
{
    BrowserTab t;
    t.id = id(identifier);
    t.title = u"Вкладка"_s;
    t.url = url;
    t.domain = u"example.com"_s;
    t.role = role;
    t.lastActiveAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0), QTimeZone::utc());
    return t;
}

// What the wizard hands over: two modes (one without tabs) and two rules (one with neither target
// nor domain).
PersistedState configuration()
{
    WorkMode work;
    work.id = id("a0000000-0000-4000-8000-00000000000a");
    work.name = u"Работа"_s;
    work.symbol = u"briefcase"_s;
    work.strategy = SwitchingStrategy::mixed;
    work.sessionGoal = u"Закончить отчёт"_s;
    work.tabs = {
        tab("b0000000-0000-4000-8000-00000000000b", u"HTTP://EXAMPLE.COM:80/?utm_source=news&page=2#Top"_s,
            TabRole::core),
        tab("c0000000-0000-4000-8000-00000000000c", u"about:blank"_s, TabRole::reference),
    };
    // Without tabs, this mode's line ends right after the separator that follows its strategy:
    // "sleep|".
    WorkMode home;
    home.id = id("d0000000-0000-4000-8000-00000000000d");
    home.name = u"Дом"_s;
    home.strategy = SwitchingStrategy::sleep;

    AutomationRule route;
    route.id = id("e0000000-0000-4000-8000-00000000000e");
    route.title = u"В работу"_s;
    route.trigger = AutomationTrigger::domain;
    route.targetModeID = work.id;
    route.domain = u"github.com"_s;
    // With no target and no domain, this rule's line keeps both separators and ends in "time||",
    // so the number of fields stays the same.
    AutomationRule evening;
    evening.id = id("f0000000-0000-4000-8000-00000000000f");
    evening.trigger = AutomationTrigger::time;
    evening.hour = 19;

    PersistedState state;
    state.selectedBrowser = BrowserKind::brave;
    state.modes = { work, home };
    // The active mode is the second in the list, so a fingerprint that took the first mode instead
    // would fail.
    state.activeModeID = home.id;
    state.automations = { route, evening };
    return state;
}

} // namespace

TEST(OnboardingFingerprint, FourBlocksInOrder)
{
    // The blocks are browser, active mode, modes and rules, joined by newlines. A mode's line
    // holds id, name, strategy and tabs split by "|", with ";" between tabs; each tab is id,
    // address and role. A rule's line holds id, trigger, target and domain. Ids come out in
    // capitals although the fixture writes them in lower case.
    EXPECT_EQ(onboardingConfigurationFingerprint(configuration()),
        u"brave\n"
        "D0000000-0000-4000-8000-00000000000D\n"
        "A0000000-0000-4000-8000-00000000000A|Работа|mixed|"
        "B0000000-0000-4000-8000-00000000000B|http://example.com?page=2#Top|core;"
        "C0000000-0000-4000-8000-00000000000C|about:blank|reference\n"
        "D0000000-0000-4000-8000-00000000000D|Дом|sleep|\n"
        "E0000000-0000-4000-8000-00000000000E|domain|A0000000-0000-4000-8000-00000000000A|github.com\n"
        "F0000000-0000-4000-8000-00000000000F|time||"_s);

    // Four blocks need three newlines, so empty mode and rule lists still leave two at the end. An
    // unset active mode is written as the null id, unlike a rule's missing target, which is an
    // empty field.
    PersistedState empty;
    empty.selectedBrowser = BrowserKind::firefox;
    EXPECT_EQ(onboardingConfigurationFingerprint(empty), u"firefox\n00000000-0000-0000-0000-000000000000\n\n"_s);
}

TEST(OnboardingFingerprint, OnlyTheConfigurationCounts)
{
    using Edit = std::function<void(PersistedState &)>;
    const std::pair<const char *, Edit> same[] = {
        { "mode symbol", [](PersistedState &s) { s.modes[0].symbol = u"star"_s; } },
        { "session goal", [](PersistedState &s) { s.modes[0].sessionGoal.clear(); } },
        { "shortcut", [](PersistedState &s) { s.modes[1].shortcut = u"Ctrl+Alt+2"_s; } },
        { "focus policy", [](PersistedState &s) { s.modes[0].focusPolicy.blockedDomains = { u"x.com"_s }; } },
        { "memory policy", [](PersistedState &s) { s.modes[0].memoryPolicy.sleepAfterMinutes = 5; } },
        { "archived flag and update time",
            [](PersistedState &s) {
                s.modes[1].isArchived = true;
                s.modes[1].updatedAt = QDateTime::currentDateTimeUtc();
            } },
        { "tab title, domain and pin",
            [](PersistedState &s) {
                s.modes[0].tabs[0].title = u"Другая"_s;
                s.modes[0].tabs[0].domain.clear();
                s.modes[0].tabs[0].isPinned = true;
            } },
        { "address equal after normalisation",
            [](PersistedState &s) { s.modes[0].tabs[0].url = u"http://example.com/?page=2#Top"_s; } },
        { "rule hour, title and approval",
            [](PersistedState &s) {
                // The hour goes from 19 to 7, yet the rule's line has no field for it and still
                // reads "time||".
                s.automations[1].hour = 7;
                s.automations[1].title = u"Утро"_s;
                s.automations[1].requiresApproval = true;
            } },
        { "history, inbox, snapshots and stamp",
            [](PersistedState &s) {
                // The inbox receives a copy of a tab that is already in a mode: tabs count through
                // the modes that hold them, not through the inbox.
                s.history.append(HistoryEvent());
                s.inbox.append(s.modes[0].tabs[1]);
                s.snapshots.append(Snapshot());
                s.syncMetadata = SyncMetadata { 3, QDateTime::currentDateTimeUtc(), u"D"_s };
                s.schemaVersion = 2;
            } },
    };
    // Edits that must show. Names are taken exactly, so a trailing space in "Дом " counts; a
    // fragment counts, as in about:blank#x; a mode listed twice is not collapsed into one; and
    // moving a tab to the next mode changes the text although the set of tabs is the same.
    const std::pair<const char *, Edit> different[] = {
        { "browser", [](PersistedState &s) { s.selectedBrowser = BrowserKind::chrome; } },
        { "active mode", [](PersistedState &s) { s.activeModeID = s.modes[0].id; } },
        { "mode identifier", [](PersistedState &s) { s.modes[1].id = QUuid::createUuid(); } },
        { "mode name", [](PersistedState &s) { s.modes[1].name = u"Дом "_s; } },
        { "strategy", [](PersistedState &s) { s.modes[1].strategy = SwitchingStrategy::archive; } },
        { "mode order", [](PersistedState &s) { s.modes.swapItemsAt(0, 1); } },
        { "mode added", [](PersistedState &s) { s.modes.append(s.modes[1]); } },
        { "tab identifier", [](PersistedState &s) { s.modes[0].tabs[1].id = QUuid::createUuid(); } },
        { "tab address", [](PersistedState &s) { s.modes[0].tabs[1].url = u"about:blank#x"_s; } },
        { "tab role", [](PersistedState &s) { s.modes[0].tabs[1].role = TabRole::global; } },
        { "tab order", [](PersistedState &s) { s.modes[0].tabs.swapItemsAt(0, 1); } },
        { "tab moved to the next mode", [](PersistedState &s) { s.modes[1].tabs.append(s.modes[0].tabs.takeLast()); } },
        { "rule identifier", [](PersistedState &s) { s.automations[0].id = QUuid::createUuid(); } },
        { "trigger", [](PersistedState &s) { s.automations[1].trigger = AutomationTrigger::meeting; } },
        { "target", [](PersistedState &s) { s.automations[1].targetModeID = s.modes[1].id; } },
        { "target removed", [](PersistedState &s) { s.automations[0].targetModeID.reset(); } },
        { "domain", [](PersistedState &s) { s.automations[1].domain = u"github.com"_s; } },
        { "rule order", [](PersistedState &s) { s.automations.swapItemsAt(0, 1); } },
        { "rule removed", [](PersistedState &s) { s.automations.removeLast(); } },
    };
    // Computed once from an unedited configuration and used as the reference for both loops.
    const QString original = onboardingConfigurationFingerprint(configuration());
    for (const auto &[why, edit] : same) {
        // A fresh copy for each row keeps edits from adding up, so a failure points to the single
        // row named in its message.
        PersistedState state = configuration();
        edit(state);
        EXPECT_EQ(onboardingConfigurationFingerprint(state), original) << why;
    }
    for (const auto &[why, edit] : different) {
        PersistedState state = configuration();
        edit(state);
        // EXPECT lets the remaining rows run after a failure, so one run lists each edit that went
        // unnoticed.
        EXPECT_NE(onboardingConfigurationFingerprint(state), original) << why;
    }
}

} // namespace OnboardingFingerprintTest
