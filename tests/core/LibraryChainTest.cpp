/*
 * Checks the steps a library goes through for a save: capping the history, compacting the
 * snapshots, numbering the mode shortcuts and stamping the sync revision. Small builders make the
 * libraries around one fixed time, so ages are exact on every run, and expected survivors are
 * named by their index in the input. The steps are first tried alone with values around their
 * limits. The last case then runs all four in order on one library, where events must also lose
 * their pointers to snapshots that are gone.
 */
#include "core/library/LibraryChain.h"

#include "model/ModelCodec.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <limits>
#include <optional>
#include <vector>

using namespace Quorvel;
using namespace Qt::StringLiterals;

// This file's fixtures and cases, kept apart from the files a unity build compiles with it.
namespace LibraryChainTest {

namespace {

// Ages are counted back from this moment. It is in UTC, so a day is 86,400 seconds whatever the
// zone of the machine.
const QDateTime now(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc());
constexpr qint64 day = 86'400;
const QUuid workMode = QUuid::fromString(u"0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3"_s);
const QUuid otherMode = QUuid::fromString(u"1a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3"_s);

// The id is new on each call, so two tabs on one page differ in it. Snapshots can match as copies
// only if the comparison leaves tab ids out.
BrowserTab tab(const QString &url, TabRole role = TabRole::session)
{
    BrowserTab t;
    t.id = QUuid::createUuid();
    t.title = u"Страница"_s;
    t.url = url;
    t.role = role;
    t.lastActiveAt = now;
    return t;
}

// What a compaction row says about one snapshot: the page it holds (one tab), how old it is.
struct Shot {
    QString page;
    qint64 ageSeconds = 0;
    TabRole role = TabRole::session;
    QUuid mode = workMode;
};

std::vector<Shot> repeated(qsizetype count, const Shot &shot)
{
    return std::vector<Shot>(count, shot);
}

// count snapshots of distinct pages, all from now.
std::vector<Shot> distinct(qsizetype count, const QString &prefix)
{
    // The pages are numbered from 0: a prefix of "x" and a count of 20 give x0 to x19, so a later
    // "x0" is a copy of the first.
    std::vector<Shot> shots;
    for (qsizetype i = 0; i < count; ++i)
        shots.push_back({ prefix + QString::number(i) });
    return shots;
}

// Joins in stored order, so a shot's place in the sum is the index that the expected rows use.
std::vector<Shot> operator+(std::vector<Shot> a, const std::vector<Shot> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Both ends are included: indices(0, 19) is twenty entries, and a last below the first gives none.
std::vector<qsizetype> indices(qsizetype first, qsizetype last)
{
    std::vector<qsizetype> result;
    for (qsizetype i = first; i <= last; ++i)
        result.push_back(i);
    return result;
}

std::vector<qsizetype> operator+(std::vector<qsizetype> a, const std::vector<qsizetype> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A positive age lies in the past. Each call makes a new snapshot id, which tells apart copies
// that look the same.
Snapshot snapshot(const Shot &shot)
{
    Snapshot s;
    s.id = QUuid::createUuid();
    s.modeID = shot.mode;
    s.tabs = { tab(u"https://example.com/"_s + shot.page, shot.role) };
    s.createdAt = now.addSecs(-shot.ageSeconds);
    return s;
}

// Comparing ids shows which of several identical snapshots survived, and in what order.
QList<QUuid> idsOf(const QList<Snapshot> &snapshots)
{
    QList<QUuid> ids;
    for (const Snapshot &s : snapshots)
        ids.append(s.id);
    return ids;
}

// The number is also the age in seconds, so appending events 0, 1, 2 and so on lists the newest
// first, the order in which the cap keeps them.
HistoryEvent event(qsizetype number, std::optional<QUuid> snapshotID = std::nullopt)
{
    HistoryEvent e;
    e.id = QUuid::createUuid();
    e.kind = HistoryEventKind::snapshot;
    e.title = u"Событие "_s + QString::number(number);
    e.detail = u"подробности"_s;
    e.createdAt = now.addSecs(-number);
    e.snapshotID = snapshotID;
    return e;
}

WorkMode mode(const QString &name, bool archived = false, const QString &shortcut = {})
{
    WorkMode m;
    m.id = QUuid::createUuid();
    m.name = name;
    m.shortcut = shortcut;
    m.isArchived = archived;
    m.updatedAt = now;
    return m;
}

} // namespace

TEST(LibraryChain, HistoryKeepsTheNewestFiveHundred)
{
    for (const qsizetype count : { 0, 1, 499, 500, 501, 1200 }) {
        PersistedState state;
        for (qsizetype i = 0; i < count; ++i)
            state.history.append(event(i));
        // Kept from before the cap, so that whole events are compared: those that stay must be
        // unchanged and in their old order.
        const QList<HistoryEvent> before = state.history;
        LibraryChain::capHistory(state);
        const qsizetype expected = std::min<qsizetype>(count, 500);
        EXPECT_TRUE(state.history == before.first(expected)) << count << " events";
    }
}

TEST(LibraryChain, SnapshotSignatureNamesModePagesAndRoles)
{
    // Without tabs the signature is the mode's id in capitals and the bar.
    Snapshot empty;
    empty.modeID = workMode;
    EXPECT_EQ(LibraryChain::snapshotSignature(empty), u"0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3|"_s);

    Snapshot full = empty;
    // The first address loses its capitals in scheme and host, port 80, the slash before the query
    // and the utm_source parameter, but keeps page=2 and #Top. The docs page appears twice, so
    // tabs are listed in order and not merged, and the spaces around the settings address go.
    full.tabs = {
        tab(u"HTTP://EXAMPLE.COM:80/?utm_source=news&page=2#Top"_s, TabRole::core),
        tab(u"https://e.com/docs/"_s, TabRole::session),
        tab(u"about:blank"_s, TabRole::temporary),
        tab(u"https://e.com/docs/"_s, TabRole::reference),
        tab(u" chrome://settings "_s, TabRole::global),
    };
    EXPECT_EQ(LibraryChain::snapshotSignature(full),
        u"0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3|http://example.com?page=2#Top:core,https://e.com/docs/:session,"
        "about:blank:temporary,https://e.com/docs/:reference,chrome://settings:global"_s);
}

TEST(LibraryChain, CompactionKeepsTheNewestAndDropsOldOrRepeatedOnes)
{
    const qint64 limitAge = LibraryChain::snapshotMaximumAgeSeconds;
    struct Row {
        const char *why;
        std::vector<Shot> shots;
        std::vector<qsizetype> kept;
    };
    // The first twenty stay whatever their age or content. After them a snapshot goes if it is
    // older than the limit or repeats the signature of one already kept, until a hundred are kept.
    // In the last row the ten copies of x0 at 20 to 29 go, so eighty of the y pages, 30 to 109,
    // fill the hundred.
    const Row rows[] = {
        { "no snapshots", {}, {} },
        { "fewer than twenty stay however old and alike", repeated(5, { u"a"_s, 400 * day }), indices(0, 4) },
        { "25 identical from today: the first 20 stay", repeated(25, { u"a"_s }), indices(0, 19) },
        { "a 91-day-old unique snapshot at position 21 is dropped",
            repeated(20, { u"a"_s }) + repeated(1, { u"b"_s, 91 * day }), indices(0, 19) },
        { "the same snapshot at position 5 stays",
            repeated(4, { u"a"_s }) + repeated(1, { u"b"_s, 91 * day }) + repeated(16, { u"a"_s }), indices(0, 19) },
        { "exactly 90 days old is not earlier than the cut-off, one second more is",
            distinct(20, u"x"_s) + repeated(1, { u"b"_s, limitAge }) + repeated(1, { u"c"_s, limitAge + 1 }),
            indices(0, 20) },
        { "a page among the first twenty still blocks an older copy",
            repeated(1, { u"a"_s }) + distinct(19, u"x"_s) + repeated(1, { u"a"_s }) + repeated(1, { u"b"_s }),
            indices(0, 19) + std::vector<qsizetype> { 21 } },
        { "a kept snapshot beyond twenty blocks its older copies",
            distinct(20, u"x"_s) + repeated(3, { u"b"_s }) + repeated(1, { u"c"_s }),
            indices(0, 20) + indices(23, 23) },
        { "a snapshot dropped for its age does not block a newer copy stored after it",
            distinct(20, u"x"_s) + repeated(1, { u"b"_s, 100 * day }) + repeated(1, { u"b"_s }),
            indices(0, 19) + indices(21, 21) },
        { "pages equal after normalisation are copies",
            distinct(20, u"x"_s) + repeated(1, { u"a"_s }) + repeated(1, { u"a?utm_source=mail"_s }), indices(0, 20) },
        { "the same page in another role or another mode is no copy",
            distinct(20, u"x"_s) + repeated(1, { u"a"_s }) + repeated(1, { u"a"_s, 0, TabRole::core })
                + repeated(1, { u"a"_s, 0, TabRole::session, otherMode }),
            indices(0, 22) },
        { "never more than a hundred", distinct(150, u"x"_s), indices(0, 99) },
        { "a hundred are counted after copies were dropped",
            distinct(20, u"x"_s) + repeated(10, { u"x0"_s }) + distinct(100, u"y"_s),
            indices(0, 19) + indices(30, 109) },
    };
    for (const Row &row : rows) {
        PersistedState state;
        for (const Shot &shot : row.shots)
            state.snapshots.append(snapshot(shot));
        // The ids are collected before the compaction, because the indices refer to the
        // uncompacted list.
        QList<QUuid> expected;
        for (const qsizetype index : row.kept)
            expected.append(state.snapshots.at(index).id);
        LibraryChain::compactSnapshots(state, now);
        EXPECT_EQ(idsOf(state.snapshots), expected) << row.why;
    }
}

TEST(LibraryChain, ShortcutLabelsNameTheNineHotKeys)
{
    // Positions count from 1. Outside 1 to 9, zero and negative numbers included, the label is a
    // dash.
    const std::pair<qsizetype, QString> rows[] = {
        { 1, u"Ctrl+Alt+1"_s },
        { 5, u"Ctrl+Alt+5"_s },
        { 9, u"Ctrl+Alt+9"_s },
        { 10, u"—"_s },
        { 11, u"—"_s },
        { 1000, u"—"_s },
        { 0, u"—"_s },
        { -1, u"—"_s },
    };
    for (const auto &[position, label] : rows)
        EXPECT_EQ(LibraryChain::shortcutLabel(position), label) << position;
}

TEST(LibraryChain, ArchivedModesKeepTheirLabelAndUseNoNumber)
{
    PersistedState state;
    // The two active modes stand second and fourth but get 1 and 2, since archived ones are passed
    // over in the count. The old ⌃7 is replaced, while an archived mode keeps even an empty label.
    state.modes
        = { mode(u"Архив"_s, true, u"⌃1"_s), mode(u"Один"_s, false, u"⌃7"_s), mode(u"Старый"_s, true), mode(u"Два"_s) };
    LibraryChain::assignModeShortcuts(state);
    EXPECT_EQ(state.modes[0].shortcut, u"⌃1"_s);
    EXPECT_EQ(state.modes[1].shortcut, u"Ctrl+Alt+1"_s);
    EXPECT_EQ(state.modes[2].shortcut, u""_s);
    EXPECT_EQ(state.modes[3].shortcut, u"Ctrl+Alt+2"_s);
}

TEST(LibraryChain, StampCountsRevisionsUpWithoutWrapping)
{
    // Revisions are unsigned, but the ceiling is the largest signed 64-bit value. A stored number
    // above it is brought down to it, and a library with no stamp starts at 1.
    constexpr quint64 highest = quint64(std::numeric_limits<qint64>::max());
    const std::pair<std::optional<quint64>, quint64> rows[] = {
        { std::nullopt, 1 },
        { 0, 1 },
        { 41, 42 },
        { highest - 1, highest },
        // The document cannot hold more; the save must stay possible.
        { highest, highest },
        { std::numeric_limits<quint64>::max(), highest },
    };
    for (const auto &[stored, expected] : rows) {
        PersistedState state;
        state.modes = { mode(u"Работа"_s) };
        // The old stamp has another time and device, so all three of its fields are seen to be
        // replaced.
        if (stored)
            state.syncMetadata = SyncMetadata { *stored, now.addDays(-3), u"OTHER-DEVICE"_s };
        LibraryChain::stampForSync(state, now, u"THIS-DEVICE"_s);
        ASSERT_TRUE(state.syncMetadata);
        EXPECT_EQ(state.syncMetadata->revision, expected) << stored.value_or(0);
        EXPECT_EQ(state.syncMetadata->modifiedAt, now);
        EXPECT_EQ(state.syncMetadata->deviceID, u"THIS-DEVICE"_s);
        // Encoding is tried as well, because a revision too large for the document would make the
        // save itself fail.
        EXPECT_NO_THROW(encodeLibrary(state)) << stored.value_or(0);
    }
}

// The library of one save, run through the chain's pure steps in the store's order.
TEST(LibraryChain, OneSaveOfALargeLibrary)
{
    PersistedState state;
    // 25 identical snapshots from today, with unique 91-day-old ones at positions 5 and 21.
    const std::vector<Shot> shots = repeated(4, { u"same"_s, 3600 }) + repeated(1, { u"five"_s, 91 * day })
        + repeated(15, { u"same"_s, 3600 }) + repeated(1, { u"twenty-one"_s, 91 * day })
        + repeated(6, { u"same"_s, 3600 });
    for (const Shot &shot : shots)
        state.snapshots.append(snapshot(shot));
    // 4 + 1 + 15 + 1 + 6. The positions above count from 1, so the old snapshots are at indices 4
    // and 20, one on each side of the twenty that always stay.
    ASSERT_EQ(state.snapshots.size(), 27);
    const QList<Snapshot> allSnapshots = state.snapshots;

    state.history.append(event(0, allSnapshots[20].id)); // dropped for its age
    state.history.append(event(1, allSnapshots[4].id)); // kept
    state.history.append(event(2, allSnapshots[24].id)); // dropped as a copy
    state.history.append(event(3, QUuid::createUuid())); // already dangling
    // Fills up to one event over the cap, so that exactly the last, number 500, has to go.
    while (state.history.size() < 501)
        state.history.append(event(state.history.size()));
    const QList<HistoryEvent> allEvents = state.history;

    for (int i = 1; i <= 11; ++i)
        state.modes.append(mode(u"Режим "_s + QString::number(i), false, u"?"_s));
    // Put between the third and fourth active modes, it must not use up the number 4.
    state.modes.insert(3, mode(u"В архиве"_s, true, u"⌃4"_s));
    state.syncMetadata = SyncMetadata { 41, now.addDays(-1), u"OLD"_s };

    LibraryChain::capHistory(state);
    LibraryChain::compactSnapshots(state, now);
    LibraryChain::assignModeShortcuts(state);
    LibraryChain::stampForSync(state, now, u"DEVICE"_s);

    ASSERT_EQ(state.history.size(), 500);
    EXPECT_EQ(state.history.constLast().id, allEvents[499].id);
    EXPECT_FALSE(state.history[0].snapshotID);
    EXPECT_EQ(state.history[1].snapshotID, allSnapshots[4].id);
    EXPECT_FALSE(state.history[2].snapshotID);
    // This pointer named no snapshot even before the compaction, so the clean-up has to test
    // whether the target exists, not just whether it was dropped in this run.
    EXPECT_FALSE(state.history[3].snapshotID);
    // Losing the pointer changes nothing else about an event.
    HistoryEvent first = allEvents[0];
    first.snapshotID.reset();
    EXPECT_EQ(state.history[0], first);

    // Index 20 is too old, and 21 to 26 repeat the page of the first snapshot, so nothing beyond
    // the first twenty is left.
    EXPECT_EQ(idsOf(state.snapshots), idsOf(allSnapshots.first(20)));

    QStringList labels;
    for (const WorkMode &m : std::as_const(state.modes))
        labels.append(m.shortcut);
    // Eleven active modes share nine keys, so the last two get a dash, and the archived one in
    // fourth place still has its old label.
    EXPECT_EQ(labels,
        QStringList({ u"Ctrl+Alt+1"_s, u"Ctrl+Alt+2"_s, u"Ctrl+Alt+3"_s, u"⌃4"_s, u"Ctrl+Alt+4"_s, u"Ctrl+Alt+5"_s,
            u"Ctrl+Alt+6"_s, u"Ctrl+Alt+7"_s, u"Ctrl+Alt+8"_s, u"Ctrl+Alt+9"_s, u"—"_s, u"—"_s }));

    EXPECT_EQ(state.syncMetadata, (SyncMetadata { 42, now, u"DEVICE"_s }));
}

} // namespace LibraryChainTest
