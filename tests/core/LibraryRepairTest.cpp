/*
 * Pins down how a stored library is mended and brought up to date. normalizeLoaded repairs
 * structure: missing modes, a dangling active mode, overlong lists, blank names and repeated ids.
 * migrateSeedContent turns the English seed texts of older libraries into Russian ones, completes
 * the seed rules and stamps version 5. The cases call the two separately and compare the result
 * with an expected one. The builders draw random ids, so an expected library is made by copying
 * the damaged one, not by building it afresh.
 */
#include "core/library/LibraryRepair.h"

#include "model/ModelCodec.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

#include <functional>
#include <optional>

using namespace Quorvel;
using namespace Qt::StringLiterals;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace LibraryRepairTest {

namespace {

// One fixed UTC instant serves as the builders' timestamp and as the ManualClock's time, so a time
// set by the code under test can be checked for equality.
const QDateTime loadedAt(QDate(2024, 6, 1), QTime(8, 0), QTimeZone::utc());

// Each call draws a fresh random id, so two tabs of one title share their address but not their
// id. A case that needs a repeated id has to copy it over by hand.
BrowserTab tab(const QString &title)
{
    BrowserTab t;
    t.id = QUuid::createUuid();
    t.title = title;
    t.url = u"https://example.com/"_s + title;
    t.lastActiveAt = loadedAt;
    return t;
}

WorkMode mode(const QString &name)
{
    WorkMode m;
    m.id = QUuid::createUuid();
    m.name = name;
    m.symbol = u"circle"_s;
    m.updatedAt = loadedAt;
    return m;
}

HistoryEvent event(const QString &title, const QString &detail = {})
{
    HistoryEvent e;
    e.id = QUuid::createUuid();
    e.title = title;
    e.detail = detail;
    e.createdAt = loadedAt;
    return e;
}

// The mode id is random and names no mode of the library. Normalisation keeps such a snapshot, as
// the row for a sound library shows.
Snapshot snapshot()
{
    Snapshot s;
    s.id = QUuid::createUuid();
    s.modeID = QUuid::createUuid();
    s.createdAt = loadedAt;
    return s;
}

// Target, domain, idle minutes, hour and minute are left unset. The migration rows rely on this: a
// rule straight from here counts as one whose details are missing.
AutomationRule rule(AutomationTrigger trigger, const QString &title = u"Правило"_s, const QString &detail = {})
{
    AutomationRule r;
    r.id = QUuid::createUuid();
    r.trigger = trigger;
    r.title = title;
    r.detail = detail;
    return r;
}

// Two modes, the second active, a little of everything else.
PersistedState library()
{
    PersistedState state;
    state.modes = { mode(u"Работа"_s), mode(u"Дом"_s) };
    // The second mode is active so that a wrongly reset active mode shows: repairs fall back to
    // the first one, which would then be a visible change.
    state.activeModeID = state.modes[1].id;
    state.inbox = { tab(u"входящая"_s) };
    state.history = { event(u"Событие"_s) };
    state.snapshots = { snapshot() };
    state.automations = { rule(AutomationTrigger::meeting) };
    state.recentlyClosedTabs = { tab(u"закрытая"_s) };
    state.syncMetadata = SyncMetadata { 7, loadedAt, u"DEVICE"_s };
    return state;
}

// PersistedState has no equality of its own; the encoded document shows every field, and a
// difference shows as a readable diff.
QString document(const PersistedState &state)
{
    return QString::fromUtf8(encodeLibrary(state, JsonFormat::indented));
}

// A file that does not open is recorded as a failure, but the function goes on and decodes the
// empty bytes that readAll yields. The case therefore fails even if both sides of its comparison
// come out alike.
PersistedState fixture(const QString &name)
{
    QFile file(QStringLiteral(QUORVEL_CORE_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot open fixture " << name.toStdString();
    return decodeLibrary(file.readAll());
}

// The sample library, written by the given version.
PersistedState olderLibrary(qint64 version)
{
    PersistedState state = library();
    // Nothing but the stamp is old: the texts are the Russian ones of the sample, so a case has to
    // plant the English wording that it wants migrated.
    state.schemaVersion = version;
    return state;
}

} // namespace

// ---- Normalisation --------------------------------------------------------------------------------

TEST(LibraryRepair, ALibraryWithoutModesGetsTheFirstRunModeAndKeepsEverythingElse)
{
    const ManualClock clock(loadedAt);
    PersistedState state = library();
    state.modes.clear();
    state.schemaVersion = 2;
    // The remaining steps still run on such a library.
    while (state.history.size() < 600)
        state.history.append(event(u"Старое"_s));
    const PersistedState before = state;

    EXPECT_EQ(LibraryRepair::normalizeLoaded(state, clock), LibraryRepair::Outcome::modesWereMissing);

    ASSERT_EQ(state.modes.size(), 1);
    const WorkMode &added = state.modes[0];
    EXPECT_EQ(added.name, u"Первый режим"_s);
    EXPECT_EQ(added.shortcut, u"Ctrl+Alt+1"_s);
    EXPECT_EQ(added.updatedAt, loadedAt);
    // The old active id belonged to a mode that was cleared, so it has to move to the added one.
    EXPECT_EQ(state.activeModeID, added.id);
    EXPECT_TRUE(state.inbox == before.inbox);
    // Of the 600 events the 500 at the front survive: the sample's own event and the first 499
    // appended ones.
    EXPECT_TRUE(state.history == before.history.first(500));
    EXPECT_TRUE(state.snapshots == before.snapshots);
    EXPECT_TRUE(state.automations == before.automations);
    EXPECT_TRUE(state.recentlyClosedTabs == before.recentlyClosedTabs);
    EXPECT_EQ(state.syncMetadata, before.syncMetadata);
    // Migration decides about the version, after normalisation.
    EXPECT_EQ(state.schemaVersion, 2);
}

// Each row damages a fresh sample library and applies the repair it expects, by hand, to a copy.
// Whatever the repair function leaves alone must also be left alone by normalisation, since whole
// documents are compared.
TEST(LibraryRepair, NormalisationRepairsWhatWouldBreakTheStore)
{
    struct Row {
        const char *why;
        std::function<void(PersistedState &)> damage;
        std::function<void(PersistedState &)> repair; // what normalisation should do to the damaged library
    };
    const auto grow = [](PersistedState &s, qsizetype events, qsizetype snapshots, qsizetype closedTabs) {
        while (s.history.size() < events)
            s.history.append(event(u"Событие"_s));
        while (s.snapshots.size() < snapshots)
            s.snapshots.append(snapshot());
        while (s.recentlyClosedTabs.size() < closedTabs)
            s.recentlyClosedTabs.append(tab(u"закрытая"_s));
    };
    const auto nothing = [](PersistedState &) {};
    const Row rows[] = {
        { "a sound library stays as it is", nothing, nothing },
        { "a dangling active mode points at the first mode",
            [](PersistedState &s) { s.activeModeID = QUuid::createUuid(); },
            [](PersistedState &s) { s.activeModeID = s.modes[0].id; } },
        { "a null active mode points at the first mode", [](PersistedState &s) { s.activeModeID = QUuid(); },
            [](PersistedState &s) { s.activeModeID = s.modes[0].id; } },
        { "500 events, 100 snapshots and 100 closed tabs stay", [&](PersistedState &s) { grow(s, 500, 100, 100); },
            nothing },
        { "longer lists keep their first entries", [&](PersistedState &s) { grow(s, 700, 101, 150); },
            [](PersistedState &s) {
                // Resizing drops the tail: 700 events become 500, while 101 snapshots and 150
                // closed tabs become 100 each.
                s.history.resize(500);
                s.snapshots.resize(100);
                s.recentlyClosedTabs.resize(100);
            } },
        { "blank names are replaced, others are not trimmed",
            [](PersistedState &s) {
                s.modes[0].name = u""_s;
                // Blank goes beyond ASCII white space: this name also holds a no-break space, an
                // em space and a line separator, and it still counts as empty.
                s.modes[1].name = u" \t\n\u00A0\u2003\u2028"_s;
                // This name has characters besides white space, so it keeps its leading spaces and
                // its line break; the expected repair does not mention it.
                s.modes.append(mode(u"  Имя \n"_s));
            },
            [](PersistedState &s) {
                s.modes[0].name = u"Без названия"_s;
                s.modes[1].name = u"Без названия"_s;
            } },
    };
    const ManualClock clock(loadedAt);
    for (const Row &row : rows) {
        PersistedState state = library();
        row.damage(state);
        PersistedState expected = state;
        row.repair(expected);
        // The outcome is unchanged in every row, even where something was repaired. It is
        // therefore no sign that the library was left as it was.
        EXPECT_EQ(LibraryRepair::normalizeLoaded(state, clock), LibraryRepair::Outcome::unchanged) << row.why;
        EXPECT_EQ(document(state), document(expected)) << row.why;
    }
}

// ---- Migration of older libraries -------------------------------------------------------------------

// Tabs are found by id: within a mode each id names one tab; the same tab in two modes keeps it.
TEST(LibraryRepair, RepeatedTabIdsWithinAModeArePartedAndTheFirstKeepsIt)
{
    PersistedState state;
    WorkMode work = mode(u"Работа"_s);
    const BrowserTab first = tab(u"a"_s);
    BrowserTab copy = tab(u"a"_s);
    copy.id = first.id;
    work.tabs = { first, tab(u"b"_s), copy };
    WorkMode reading = mode(u"Чтение"_s);
    reading.tabs = { first };
    state.modes = { work, reading };
    state.activeModeID = work.id;

    LibraryRepair::normalizeLoaded(state, Clock::system());
    const QList<BrowserTab> &tabs = state.modes[0].tabs;
    // A repeated tab is kept under a new id, not dropped, so the count stays at three. The check
    // is fatal because the lines below index the list.
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_EQ(tabs[0].id, first.id);
    EXPECT_NE(tabs[2].id, first.id);
    EXPECT_FALSE(tabs[2].id.isNull());
    EXPECT_NE(tabs[2].id, tabs[1].id);
    EXPECT_EQ(tabs[2].url, copy.url);
    EXPECT_EQ(state.modes[1].tabs[0].id, first.id);
}

// A mode under the id of an earlier one would be one mode twice in every menu: the first keeps
// the id, and with it the active mode and the rules that name it.
TEST(LibraryRepair, RepeatedModeIdsArePartedAndTheFirstKeepsIt)
{
    PersistedState state;
    const WorkMode work = mode(u"Работа"_s);
    WorkMode copy = mode(u"Работа (копия)"_s);
    copy.id = work.id;
    // The copy stands last, with another mode between, so the repeat has to be found among all
    // earlier modes and not just the one before.
    state.modes = { work, mode(u"Чтение"_s), copy };
    state.activeModeID = work.id;

    LibraryRepair::normalizeLoaded(state, Clock::system());
    ASSERT_EQ(state.modes.size(), 3);
    EXPECT_EQ(state.modes[0].id, work.id);
    EXPECT_EQ(state.activeModeID, work.id);
    EXPECT_NE(state.modes[2].id, work.id);
    // A null id would pass the inequality above, yet null is what an unset active mode holds, so
    // it cannot name a mode.
    EXPECT_FALSE(state.modes[2].id.isNull());
    EXPECT_NE(state.modes[2].id, state.modes[1].id);
    EXPECT_EQ(state.modes[2].name, copy.name);
}

// Migration runs on the decoded file without normalisation before it. The expected file is decoded
// and encoded again too, so its spacing does not have to match what the encoder writes.
TEST(LibraryRepair, MigrationOfFixtureLibraries)
{
    const std::pair<const char *, const char *> rows[] = {
        { "version-2-library.json", "version-2-migrated.json" },
        { "version-3-library.json", "version-3-migrated.json" },
        { "version-4-library.json", "version-4-migrated.json" },
        // The current version passes through untouched, and so does a migrated library.
        { "version-2-migrated.json", "version-2-migrated.json" },
        { "version-4-migrated.json", "version-4-migrated.json" },
    };
    for (const auto &[input, expected] : rows) {
        PersistedState state = fixture(QString::fromLatin1(input));
        LibraryRepair::migrateSeedContent(state);
        EXPECT_EQ(document(state), document(fixture(QString::fromLatin1(expected)))) << input;
    }
}

// The planted mode name, history title and idle rule are ones that migration would rewrite in an
// older library. That they survive shows that the version decides, not the texts. Version 5 is the
// one migration itself writes, so it is the lowest that must pass through.
TEST(LibraryRepair, NewerLibrariesPassThroughUnchanged)
{
    for (const qint64 version : { 5, 6, 1000 }) {
        PersistedState state = olderLibrary(version);
        state.modes[0].name = u"Personal Copy"_s;
        state.history[0].title = u"Switched to Development"_s;
        state.automations = { rule(AutomationTrigger::idle, u"Sleep inactive tabs"_s) };
        const PersistedState before = state;
        LibraryRepair::migrateSeedContent(state);
        EXPECT_EQ(document(state), document(before)) << version;
    }
}

// A name changes by one of two rules. A name equal to a seed name is replaced outright. Otherwise
// a trailing " Copy" is taken off once, the rest is translated if it is a seed name, and " —
// копия" is added. So "Personal Copy" becomes "Личное — копия", while "Personal Copy Copy" leaves
// "Personal Copy", which is no seed name and stays English.
TEST(LibraryRepair, ModeNamesAndGoalsOfTheSeed)
{
    // The comparison is exact: "personal" and "Personal " with its trailing space stay as they
    // are. The suffix needs its space and its capital, so "Copy", "PersonalCopy" and "Personal
    // copy" stay too. Names outside the seed, such as "Foo Copy", still get the new suffix.
    const std::pair<QString, QString> names[] = {
        { u"Development"_s, u"Разработка"_s },
        { u"Design"_s, u"Дизайн"_s },
        { u"Research"_s, u"Исследования"_s },
        { u"Personal"_s, u"Личное"_s },
        { u"New mode"_s, u"Новый режим"_s },
        { u"Personal Copy"_s, u"Личное — копия"_s },
        { u"Research Copy"_s, u"Исследования — копия"_s },
        { u"New mode Copy"_s, u"Новый режим — копия"_s },
        { u"Foo Copy"_s, u"Foo — копия"_s },
        { u"Personal Copy Copy"_s, u"Personal Copy — копия"_s },
        { u" Copy"_s, u" — копия"_s },
        { u"Работа Copy"_s, u"Работа — копия"_s },
        { u"Copy"_s, u"Copy"_s },
        { u"PersonalCopy"_s, u"PersonalCopy"_s },
        { u"Personal copy"_s, u"Personal copy"_s },
        { u"personal"_s, u"personal"_s },
        { u"Personal "_s, u"Personal "_s },
        { u"Разработка"_s, u"Разработка"_s },
    };
    for (const auto &[name, expected] : names) {
        PersistedState state = olderLibrary(2);
        state.modes[0].name = name;
        LibraryRepair::migrateSeedContent(state);
        EXPECT_EQ(state.modes[0].name, expected) << name.toStdString();
        EXPECT_EQ(state.schemaVersion, 5);
    }

    // Goals match as whole strings against their own short list: an added full stop is enough to
    // miss, and "Development", though a seed mode name, is no seed goal.
    const std::pair<QString, QString> goals[] = {
        { u"Ship the browser connector"_s, u"Завершить браузерный коннектор"_s },
        { u"Continue where you left off"_s, u"Продолжить с места остановки"_s },
        { u"Define this session"_s, u"Определите цель сессии"_s },
        { u"Define this session."_s, u"Define this session."_s },
        { u"Development"_s, u"Development"_s },
    };
    for (const auto &[goal, expected] : goals) {
        PersistedState state = olderLibrary(2);
        state.modes[0].name = u"Personal Copy"_s; // the goal is translated after either name rule
        state.modes[0].sessionGoal = goal;
        state.modes[1].name = u"Design"_s;
        state.modes[1].sessionGoal = goal;
        LibraryRepair::migrateSeedContent(state);
        EXPECT_EQ(state.modes[0].sessionGoal, expected) << goal.toStdString();
        EXPECT_EQ(state.modes[1].sessionGoal, expected) << goal.toStdString();
    }
}

// History texts are searched for phrases, whereas goals have to match as a whole. Mode names in
// titles are set in guillemets at each place they occur, so "Design, Research, Design" has three
// replacements. Word boundaries play no part: "Developments" becomes "«Разработка»s".
TEST(LibraryRepair, HistoryTextsOfTheSeed)
{
    struct Row {
        QString title;
        QString detail;
        QString expectedTitle;
        QString expectedDetail;
    };
    // Longer phrases have to win over shorter ones inside them. Were "Personal" replaced first,
    // "Personal Copy" would end as "«Личное» Copy" instead of "«Личное — копия»". Case counts as
    // well, which is why "4 Tabs Ready" stays.
    const Row rows[] = {
        { u"Switched to Development"_s, u""_s, u"Переключение на «Разработка»"_s, u""_s },
        { u"Switched to Personal Copy"_s, u""_s, u"Переключение на «Личное — копия»"_s, u""_s },
        { u"Personal Copy"_s, u""_s, u"«Личное — копия»"_s, u""_s },
        { u"Switched to Personal"_s, u""_s, u"Переключение на «Личное»"_s, u""_s },
        { u"Switched to Research"_s, u""_s, u"Переключение на «Исследования»"_s, u""_s },
        { u"Switched to Design"_s, u""_s, u"Переключение на «Дизайн»"_s, u""_s },
        { u"Snapshot saved"_s, u"snapshot secured"_s, u"Снимок сохранён"_s, u"снимок сохранён"_s },
        { u"Temporary tab restored"_s, u"2 tabs restored"_s, u"Временная вкладка восстановлена"_s,
            u"2 вкладок восстановлено"_s },
        { u"Design, Research, Design"_s, u"4 tabs slept"_s, u"«Дизайн», «Исследования», «Дизайн»"_s,
            u"4 вкладок усыплено"_s },
        { u"switched to development"_s, u"4 Tabs Ready"_s, u"switched to development"_s, u"4 Tabs Ready"_s },
        { u"Developments of Personal Copy"_s, u""_s, u"«Разработка»s of «Личное — копия»"_s, u""_s },
    };
    for (const Row &row : rows) {
        PersistedState state = olderLibrary(2);
        state.history = { event(row.title, row.detail) };
        LibraryRepair::migrateSeedContent(state);
        EXPECT_EQ(state.history[0].title, row.expectedTitle) << row.title.toStdString();
        EXPECT_EQ(state.history[0].detail, row.expectedDetail) << row.detail.toStdString();
    }
}

// The phrase "tabs ready" becomes the general form "вкладок готово". When the text starts with a
// number directly followed by that phrase, the noun goes by the number: 1 and 21 take "вкладка", 3
// and 22 take "вкладки", 0 and 12 keep "вкладок". A later count in the same text keeps the general
// form, as do "tabs restored" and "tabs slept".
TEST(LibraryRepair, TabCountsTakeTheirPluralForm)
{
    // The count is written back as a parsed number, so "+12" loses its sign and "01" its zero,
    // while "-1" keeps the minus and the general form. Range matters too: 18446744073709551617 is
    // 2^64 + 1 and would wrap to 1 in 64 bits, giving "вкладка"; it has to fail to parse, so the
    // general form stays.
    const std::pair<QString, QString> rows[] = {
        { u"12 tabs ready"_s, u"12 вкладок готово"_s },
        { u"1 tabs ready"_s, u"1 вкладка готово"_s },
        { u"3 tabs ready"_s, u"3 вкладки готово"_s },
        { u"21 tabs ready"_s, u"21 вкладка готово"_s },
        { u"0 tabs ready"_s, u"0 вкладок готово"_s },
        { u"+12 tabs ready"_s, u"12 вкладок готово"_s },
        { u"+1 tabs ready"_s, u"1 вкладка готово"_s },
        { u"-1 tabs ready"_s, u"-1 вкладок готово"_s },
        { u"01 tabs ready"_s, u"1 вкладка готово"_s },
        { u"2 tabs ready, 1 tabs slept"_s, u"2 вкладки готово, 1 вкладок усыплено"_s },
        { u"2 tabs ready 1 tabs ready"_s, u"2 вкладки готово 1 вкладок готово"_s },
        // Empty pieces do not count: leading spaces go, the count is the first word.
        { u" 1 tabs ready"_s, u"1 вкладка готово"_s },
        { u"   22 tabs ready"_s, u"22 вкладки готово"_s },
        // The second piece must start with the phrase itself.
        { u"1  tabs ready"_s, u"1  вкладок готово"_s },
        // Only ASCII digits after an optional sign make a count: no white space, no other digits.
        { u"\t1 tabs ready"_s, u"\t1 вкладок готово"_s },
        { u"1\n tabs ready"_s, u"1\n вкладок готово"_s },
        { u"\u00A01 tabs ready"_s, u"\u00A01 вкладок готово"_s },
        { u"١ tabs ready"_s, u"١ вкладок готово"_s },
        { u"１ tabs ready"_s, u"１ вкладок готово"_s },
        { u"1\ttabs ready"_s, u"1\tвкладок готово"_s },
        { u"1 tabs ready"_s + QChar(u'\u00A0'), u"1 вкладка готово"_s + QChar(u'\u00A0') },
        { u"1 tabs restored"_s, u"1 вкладок восстановлено"_s },
        { u"1 "_s, u"1 "_s },
        // No count: the replaced words stay as they are.
        { u"tabs ready"_s, u"вкладок готово"_s },
        { u"Все tabs ready"_s, u"Все вкладок готово"_s },
        { u"+ tabs ready"_s, u"+ вкладок готово"_s },
        { u"- tabs ready"_s, u"- вкладок готово"_s },
        { u"1.5 tabs ready"_s, u"1.5 вкладок готово"_s },
        { u"1e3 tabs ready"_s, u"1e3 вкладок готово"_s },
        { u"0x1 tabs ready"_s, u"0x1 вкладок готово"_s },
        { u"+-1 tabs ready"_s, u"+-1 вкладок готово"_s },
        // The largest counts a 64-bit number holds still parse; one beyond is no count (and must not
        // come back wrapped round to a small one).
        { u"9223372036854775801 tabs ready"_s, u"9223372036854775801 вкладка готово"_s },
        { u"-9223372036854775808 tabs ready"_s, u"-9223372036854775808 вкладок готово"_s },
        { u"9223372036854775809 tabs ready"_s, u"9223372036854775809 вкладок готово"_s },
        { u"18446744073709551617 tabs ready"_s, u"18446744073709551617 вкладок готово"_s },
        { u"99999999999999999999999999 tabs ready"_s, u"99999999999999999999999999 вкладок готово"_s },
    };
    for (const auto &[detail, expected] : rows) {
        PersistedState state = olderLibrary(2);
        state.history = { event(u"Switched to Design"_s, detail) };
        LibraryRepair::migrateSeedContent(state);
        EXPECT_EQ(state.history[0].detail, expected) << detail.toStdString();
    }
}

// Rule texts match as whole strings, titles and details each against their own list. History's
// phrase search must not reach them: "Personal" as a title and "tabs ready" as a detail stay
// English, and so does a seed title with an exclamation mark added.
TEST(LibraryRepair, RuleTextsOfTheSeed)
{
    const std::pair<QString, QString> titles[] = {
        { u"Route GitHub to Development"_s, u"Открывать GitHub в «Разработке»"_s },
        { u"Sleep inactive tabs"_s, u"Усыплять неактивные вкладки"_s },
        { u"Suggest Personal in the evening"_s, u"Предлагать «Личное» вечером"_s },
        { u"Route GitHub to Development!"_s, u"Route GitHub to Development!"_s },
        { u"Personal"_s, u"Personal"_s },
    };
    const std::pair<QString, QString> details[] = {
        { u"When github.com opens outside a mode"_s, u"Если github.com открыт вне режима"_s },
        { u"After 30 minutes, except core tabs"_s, u"Через 30 минут, кроме основных вкладок"_s },
        { u"At 19:00 on weekdays"_s, u"В 19:00 по будням"_s },
        { u"When gitlab.com opens outside a mode"_s, u"When gitlab.com opens outside a mode"_s },
        { u"tabs ready"_s, u"tabs ready"_s },
    };
    for (const auto &[title, expected] : titles) {
        PersistedState state = olderLibrary(2);
        state.automations = { rule(AutomationTrigger::meeting, title) };
        LibraryRepair::migrateSeedContent(state);
        EXPECT_EQ(state.automations[0].title, expected) << title.toStdString();
    }
    for (const auto &[detail, expected] : details) {
        PersistedState state = olderLibrary(2);
        state.automations = { rule(AutomationTrigger::exitMode, u"Правило"_s, detail) };
        LibraryRepair::migrateSeedContent(state);
        EXPECT_EQ(state.automations[0].detail, expected) << detail.toStdString();
    }
}

// Libraries older than version 4 have their domain, idle and time rules completed. Domain and idle
// rules are pointed at the first mode named "Разработка", time rules at the first named "Личное";
// failing that, at the first mode of the library, and with no modes the target is cleared. A
// stored target is overwritten, whereas a stored domain, idle time, hour or minute is kept and a
// missing one gets its default.
TEST(LibraryRepair, SeedRulesGetTheirTargetsAndDefaults)
{
    // The enumerators stand for places in the row's mode list, because mode ids are random and not
    // known until the modes are built: first is index 0, development 1 and personal 2. none
    // expects a cleared target, previous the stored one.
    enum Target { none, first, development, personal, previous };
    struct Row {
        const char *why;
        qint64 version;
        QStringList modeNames;
        std::function<void(AutomationRule &)> stored;
        Target target;
        std::function<void(AutomationRule &)> expected; // applied to the stored rule
    };
    const auto nothing = [](AutomationRule &) {};
    // Both target names occur twice, so that taking the last match instead of the first would
    // show. Another mode stands in front, so that a match cannot be mistaken for the fallback to
    // the first mode.
    const QStringList seed { u"Дизайн"_s, u"Разработка"_s, u"Личное"_s, u"Разработка"_s, u"Личное"_s };
    // Mode names are compared exactly: in the row without a matching mode, "Разработка " has a
    // trailing space and "личное" a small letter, so the idle rule falls back to "Дизайн".
    const Row rows[] = {
        { "domain rule without a domain", 3, seed, [](AutomationRule &r) { r.trigger = AutomationTrigger::domain; },
            development, [](AutomationRule &r) { r.domain = u"github.com"_s; } },
        { "domain rule keeps its domain and loses its target", 3, seed,
            [](AutomationRule &r) {
                r.trigger = AutomationTrigger::domain;
                r.domain = u"gitlab.com"_s;
                r.targetModeID = QUuid::createUuid();
            },
            development, nothing },
        { "idle rule without minutes", 3, seed, [](AutomationRule &r) { r.trigger = AutomationTrigger::idle; },
            development, [](AutomationRule &r) { r.idleMinutes = 30; } },
        { "idle rule keeps its minutes, even none", 3, seed,
            [](AutomationRule &r) {
                r.trigger = AutomationTrigger::idle;
                // Zero is a stored value, not a missing one, so the default of 30 must not replace
                // it. Testing the number instead of its presence would break this row.
                r.idleMinutes = 0;
            },
            development, nothing },
        { "time rule without hour and minute", 3, seed, [](AutomationRule &r) { r.trigger = AutomationTrigger::time; },
            personal,
            [](AutomationRule &r) {
                r.hour = 19;
                r.minute = 0;
            } },
        { "time rule keeps hour and minute and loses its target", 3, seed,
            [](AutomationRule &r) {
                r.trigger = AutomationTrigger::time;
                r.hour = 7;
                r.minute = 45;
                r.targetModeID = QUuid::createUuid();
            },
            personal, nothing },
        { "time rule with a minute only", 3, seed,
            [](AutomationRule &r) {
                r.trigger = AutomationTrigger::time;
                // Hour and minute are filled in separately: the missing hour becomes 19 and the
                // stored minute stays, which gives 19:05.
                r.minute = 5;
            },
            personal, [](AutomationRule &r) { r.hour = 19; } },
        { "no mode named for the target: the first mode", 3, { u"Дизайн"_s, u"Разработка "_s, u"личное"_s },
            [](AutomationRule &r) { r.trigger = AutomationTrigger::idle; }, first,
            [](AutomationRule &r) { r.idleMinutes = 30; } },
        { "no mode named for the personal target: the first mode", 3, { u"Дизайн"_s, u"Разработка"_s },
            [](AutomationRule &r) { r.trigger = AutomationTrigger::time; }, first,
            [](AutomationRule &r) {
                r.hour = 19;
                r.minute = 0;
            } },
        { "no modes: no target, even for a rule that had one", 3, {},
            [](AutomationRule &r) {
                r.trigger = AutomationTrigger::domain;
                r.targetModeID = QUuid::createUuid();
            },
            none, [](AutomationRule &r) { r.domain = u"github.com"_s; } },
        { "a version-2 library's English names are translated first", 2, { u"Design"_s, u"Development"_s },
            [](AutomationRule &r) { r.trigger = AutomationTrigger::idle; }, development,
            [](AutomationRule &r) { r.idleMinutes = 30; } },
        { "meeting rules are not touched", 3, seed,
            [](AutomationRule &r) {
                r.trigger = AutomationTrigger::meeting;
                // The random id names no mode in the library, yet it survives, since meeting rules
                // are skipped altogether.
                r.targetModeID = QUuid::createUuid();
            },
            previous, nothing },
        { "external-link rules are not touched", 3, seed,
            [](AutomationRule &r) { r.trigger = AutomationTrigger::externalLink; }, previous, nothing },
        { "exit rules are not touched", 3, seed, [](AutomationRule &r) { r.trigger = AutomationTrigger::exitMode; },
            previous, nothing },
        { "a version-4 library is not touched", 4, seed,
            [](AutomationRule &r) { r.trigger = AutomationTrigger::domain; }, previous, nothing },
    };
    for (const Row &row : rows) {
        PersistedState state = olderLibrary(row.version);
        state.modes.clear();
        for (const QString &name : row.modeNames)
            state.modes.append(mode(name));
        AutomationRule stored = rule(AutomationTrigger::domain);
        row.stored(stored);
        state.automations = { stored };

        // Starting from the stored rule keeps its id, title and trigger the same on both sides, so
        // the whole rule can be compared.
        AutomationRule expected = stored;
        row.expected(expected);
        switch (row.target) {
        case none:
            expected.targetModeID.reset();
            break;
        case first:
            expected.targetModeID = state.modes[0].id;
            break;
        case development:
            // Holds for the version-2 row too, where "Development" stands at index 1: the mode
            // names have to be translated before the rules look for them, or the target would fall
            // back to index 0.
            expected.targetModeID = state.modes[1].id;
            break;
        case personal:
            expected.targetModeID = state.modes[2].id;
            break;
        case previous:
            break;
        }

        LibraryRepair::migrateSeedContent(state);
        EXPECT_EQ(state.automations[0], expected) << row.why;
        // A version-4 library keeps its rule as stored but is still stamped 5.
        EXPECT_EQ(state.schemaVersion, 5) << row.why;
    }
}

} // namespace LibraryRepairTest
