/*
 * Checks that library records survive the way to JSON and back, and that damaged JSON is refused
 * with the name of the field at fault. Many cases load a fixture, change one value at a field path
 * and decode the result, so the path of the edit is also the path the error has to carry. Others
 * build records by hand and pass them through toJson and fromJson, which shows the rules for
 * optionals, numbers, times and identifiers. The last cases compare encodeLibrary byte for byte
 * with QJsonDocument's writing of the toJson tree, so a change to one way of writing must be
 * matched in the other.
 */
#include "model/ModelCodec.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <functional>
#include <limits>
#include <ostream>
#include <span>
#include <variant>
#include <vector>

using namespace Quorvel;
using namespace Qt::StringLiterals;

namespace {

// A file that does not open is noted as a failure without ending the test, which goes on with the
// empty array readAll gives.
QByteArray fixture(const char *name)
{
    QFile file(QuorvelTest::sourceFile(u"model/fixtures/"_s + QLatin1StringView(name)));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot open fixture " << name;
    return file.readAll();
}

// Parsed by Qt and not by the codec, so preparing an edited document does not depend on the code
// being tested. Text that does not parse would come back as an empty object.
QJsonObject fixtureObject(const char *name)
{
    return QJsonDocument::fromJson(fixture(name)).object();
}

// Uses the codec's own parseTime, so tests built on this helper lean on ParsingIsStrict. A time
// that does not parse is noted as a failure and becomes an invalid QDateTime, which the encoder
// refuses later on.
QDateTime utc(const char *text)
{
    const std::optional<QDateTime> time = parseTime(QString::fromLatin1(text));
    if (!time)
        ADD_FAILURE() << "test time does not parse: " << text;
    return time.value_or(QDateTime());
}

// Reads through Qt instead of parseUuid, which gives the identifier checks an independent expected
// value. Malformed text yields a null identifier without any failure here, so a typing error shows
// up only in the comparison.
QUuid uuid(const char *text)
{
    return QUuid::fromString(QLatin1StringView(text));
}

// PersistedState has no equality of its own; compare it field by field with the records' own.
void expectSameLibrary(const PersistedState &a, const PersistedState &b)
{
    EXPECT_EQ(a.schemaVersion, b.schemaVersion);
    // Comparing inside EXPECT_TRUE asks no more of the records than their ==. A failure tells
    // which field differs but does not print its contents.
    EXPECT_TRUE(a.modes == b.modes);
    EXPECT_EQ(a.activeModeID, b.activeModeID);
    EXPECT_TRUE(a.inbox == b.inbox);
    EXPECT_TRUE(a.history == b.history);
    EXPECT_TRUE(a.snapshots == b.snapshots);
    EXPECT_TRUE(a.automations == b.automations);
    EXPECT_EQ(a.selectedBrowser, b.selectedBrowser);
    EXPECT_TRUE(a.recentlyClosedTabs == b.recentlyClosedTabs);
    EXPECT_TRUE(a.modeUsageByDay == b.modeUsageByDay);
    EXPECT_TRUE(a.syncMetadata == b.syncMetadata);
}

// ---- Editing a document at a field path such as "modes[0].tabs[1].role" ---------------------

using Segment = std::variant<QString, qsizetype>;

// Splits "modes[0].tabs[1].role" into the key modes, index 0, the key tabs, index 1 and the key
// role. A key may hold anything but a dot or a bracket, so a day such as 2025-03-01 stays one key.
std::vector<Segment> segments(const QString &path)
{
    std::vector<Segment> result;
    // The first group catches a key, the second the digits between brackets. Being static, the
    // pattern is compiled once for all calls.
    static const QRegularExpression token(u"([^.\\[\\]]+)|\\[(\\d+)\\]"_s);
    for (auto it = token.globalMatch(path); it.hasNext();) {
        const auto match = it.next();
        // Exactly one of the two groups takes part in a match, and which one decides the kind of
        // segment. Digits outside brackets are therefore a key.
        if (match.hasCaptured(1))
            result.emplace_back(match.captured(1));
        else
            result.emplace_back(match.captured(2).toLongLong());
    }
    return result;
}

// Replaces (or, given nothing, removes) the value at the path.
QJsonValue edited(const QJsonValue &node, std::span<const Segment> path, const std::optional<QJsonValue> &value)
{
    // The path must hold at least one segment, since its first is read on every call. Each step
    // down drops one, and the value is put in place or taken out when a single one is left.
    const bool last = path.size() == 1;
    // The kind of segment, not the kind of node, decides whether the node is treated as an object
    // or as an array, so a path has to match the shape of the document.
    if (const auto *key = std::get_if<QString>(&path[0])) {
        QJsonObject object = node.toObject();
        if (!last)
            object[*key] = edited(object.value(*key), path.subspan(1), value);
        else if (value)
            object[*key] = *value;
        else
            object.remove(*key);
        // Qt's JSON values are copied on change, so the edit touches a copy. Every level returns
        // its changed copy for the level above to store, and the caller's document stays as it
        // was.
        return object;
    }
    // Indices count from zero and must lie within the array.
    const qsizetype index = std::get<qsizetype>(path[0]);
    QJsonArray array = node.toArray();
    if (!last)
        array[index] = edited(array.at(index), path.subspan(1), value);
    else if (value)
        array[index] = *value;
    else
        array.removeAt(index);
    return array;
}

// Gives the document as text again, so an edit passes through the same bytes entry point as a real
// library. Keys and white space may come out differently from the fixture; only the value at the
// path changes as JSON.
QByteArray editedFixture(const char *name, const QString &path, const std::optional<QJsonValue> &value)
{
    const std::vector<Segment> parts = segments(path);
    return QJsonDocument(edited(fixtureObject(name), parts, value).toObject()).toJson();
}

// The error of decoding, or nothing when the document decodes.
std::optional<DecodingError> decodingError(const QByteArray &json, const CodecOptions &options = {})
{
    // Only DecodingError counts as a refusal. Any other exception leaves this function and fails
    // the test instead of passing for an expected error.
    try {
        decodeLibrary(json, options);
    } catch (const DecodingError &error) {
        return error;
    }
    return std::nullopt;
}

// Marks a removal in the refusal tables. It is turned into an empty optional before the edit, so
// it never becomes part of a document.
const QJsonValue removed = QJsonValue::Undefined;

} // namespace

// ---- Whole documents ----------------------------------------------------------------------------

TEST(ModelCodecFixtures, FullLibraryDecodesEveryField)
{
    const PersistedState state = decodeLibrary(fixture("full-library.json"));

    EXPECT_EQ(state.schemaVersion, 5);
    EXPECT_EQ(state.selectedBrowser, BrowserKind::brave);
    // A fatal check, since the lines below index both modes.
    ASSERT_EQ(state.modes.size(), 2);
    const WorkMode &work = state.modes[0];
    EXPECT_EQ(work.name, u"Работа"_s);
    EXPECT_EQ(work.shortcut, u"⌃1"_s);
    EXPECT_EQ(work.strategy, SwitchingStrategy::mixed);
    EXPECT_EQ(work.accentHex, u"#3366FF"_s);
    EXPECT_EQ(work.focusPolicy.dailyLimitMinutes, 240);
    EXPECT_EQ(work.focusPolicy.blockedDomains, QStringList { u"video.example.net"_s });
    EXPECT_EQ(state.modes[1].parentModeID, work.id);
    EXPECT_FALSE(state.modes[1].focusPolicy.dailyLimitMinutes);

    ASSERT_EQ(work.tabs.size(), 2);
    const BrowserTab &tab = work.tabs[0];
    EXPECT_EQ(tab.id, uuid("B1B2C3D4-E5F6-4789-9ABC-DEF012345611"));
    EXPECT_EQ(tab.browserNativeID, u"1234"_s);
    EXPECT_EQ(tab.role, TabRole::core);
    EXPECT_EQ(tab.estimatedMemoryMB, 512);
    EXPECT_EQ(tab.groupName, u"Задачи"_s);
    EXPECT_EQ(tab.lastActiveAt, QDateTime(QDate(2025, 3, 1), QTime(9, 29, 59), Qt::UTC));
    EXPECT_EQ(tab.lastRestoredAt, QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40), Qt::UTC));
    // The first instant parseTime accepts, far outside what counting from 1970 in small numbers
    // would hold. The inbox time below lies in the year 4001, so both directions are covered.
    EXPECT_EQ(tab.postponedUntil, QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(state.inbox[0].postponedUntil, QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC));

    EXPECT_EQ(state.history[0].snapshotID, state.snapshots[0].id);
    EXPECT_EQ(state.snapshots[0].activeTabID, state.snapshots[0].tabs[0].id);
    EXPECT_EQ(state.automations[0].urlPathContains, u"/board"_s);
    EXPECT_EQ(state.automations[0].hour, 9);
    EXPECT_EQ(state.recentlyClosedTabs.size(), 1);

    const QUuid study = uuid("A1B2C3D4-E5F6-4789-9ABC-DEF012345602");
    ASSERT_EQ(state.modeUsageByDay.size(), 2);
    // The state is const, so looking up a day or mode inserts nothing. An entry lost in decoding
    // would read as 0 and fail the comparison.
    EXPECT_EQ(state.modeUsageByDay[u"2025-03-01"_s][work.id], 3600.0);
    EXPECT_EQ(state.modeUsageByDay[u"2025-03-01"_s][study], 1250.5);
    EXPECT_EQ(state.modeUsageByDay[u"2025-03-02"_s][work.id], 5400.25);

    ASSERT_TRUE(state.syncMetadata);
    // This is 2^53 + 1, the first whole number a double cannot hold. Passing through a double
    // would give 9007199254740992.
    EXPECT_EQ(state.syncMetadata->revision, 9007199254740993ULL);
    EXPECT_EQ(state.syncMetadata->deviceID, u"F1B2C3D4-E5F6-4789-9ABC-DEF012345651"_s);
}

// Goes round through both layouts: records, text, records, text. Comparing records alone would
// miss a field that neither way of coding knows, so the text is also compared with the fixture.
TEST(ModelCodecFixtures, FullLibraryRoundTripsExactly)
{
    const QByteArray original = fixture("full-library.json");
    const PersistedState first = decodeLibrary(original);
    for (const JsonFormat format : { JsonFormat::compact, JsonFormat::indented }) {
        const QByteArray encoded = encodeLibrary(first, format);
        const PersistedState second = decodeLibrary(encoded);
        expectSameLibrary(first, second);
        // Equal bytes on the second writing show that the output depends on the records alone and
        // that nothing drifts from save to save.
        EXPECT_EQ(encodeLibrary(second, format), encoded);
        // Nothing dropped, nothing added: the written document equals the fixture as JSON.
        EXPECT_EQ(QJsonDocument::fromJson(encoded), QJsonDocument::fromJson(original));
    }
    // A line break within a text is written as an escape, so a raw one could only come from the
    // layout.
    EXPECT_FALSE(encodeLibrary(first, JsonFormat::compact).contains('\n'));
}

TEST(ModelCodecFixtures, MinimalLibraryLeavesEveryOptionalEmpty)
{
    const PersistedState state = decodeLibrary(fixture("minimal-library.json"));
    EXPECT_EQ(state.schemaVersion, 4); // a loaded library keeps the version it was read with
    EXPECT_TRUE(state.recentlyClosedTabs.isEmpty());
    EXPECT_TRUE(state.modeUsageByDay.isEmpty());
    EXPECT_FALSE(state.syncMetadata);

    const WorkMode &mode = state.modes.at(0);
    // One check for several optionals: it fails as soon as any of them holds a value, but the
    // message does not tell which.
    EXPECT_FALSE(mode.accentHex || mode.customIconPath || mode.parentModeID || mode.focusPolicy.dailyLimitMinutes);
    const BrowserTab &tab = mode.tabs.at(0);
    EXPECT_FALSE(tab.browserNativeID || tab.estimatedMemoryMB || tab.groupName || tab.customIconPath
        || tab.postponedUntil || tab.lastRestoredAt);
    EXPECT_FALSE(state.history.at(0).snapshotID || state.history.at(0).closedTabID);
    EXPECT_FALSE(state.snapshots.at(0).activeTabID);
    const AutomationRule &rule = state.automations.at(0);
    EXPECT_FALSE(rule.targetModeID || rule.domain || rule.hour || rule.minute || rule.idleMinutes
        || rule.urlPathContains || rule.sourceDomain);

    // Lower-case (and mixed-case) identifiers read; offsets are converted to UTC.
    EXPECT_EQ(state.activeModeID, uuid("A1B2C3D4-E5F6-4789-9ABC-DEF012345601"));
    EXPECT_EQ(tab.id, uuid("B1B2C3D4-E5F6-4789-9ABC-DEF012345611"));
    EXPECT_EQ(mode.updatedAt, QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(tab.lastActiveAt, QDateTime(QDate(2025, 3, 1), QTime(1, 30), Qt::UTC));
}

TEST(ModelCodecFixtures, MinimalLibraryIsWrittenWithoutOptionalKeysOrNulls)
{
    const QByteArray encoded = encodeLibrary(decodeLibrary(fixture("minimal-library.json")));
    const QJsonObject written = QJsonDocument::fromJson(encoded).object();
    EXPECT_FALSE(written.contains(u"recentlyClosedTabs"_s));
    EXPECT_FALSE(written.contains(u"modeUsageByDay"_s));
    EXPECT_FALSE(written.contains(u"syncMetadata"_s));
    // Searches the whole text, so it also covers nested records. It depends on no text in the
    // fixture containing the word.
    EXPECT_FALSE(encoded.contains("null"));
    // Identifiers come out upper-case, times in UTC with "Z".
    EXPECT_EQ(written.value(u"activeModeID"_s).toString(), u"A1B2C3D4-E5F6-4789-9ABC-DEF012345601"_s);
    const QJsonObject mode = written.value(u"modes"_s).toArray().at(0).toObject();
    EXPECT_EQ(mode.value(u"updatedAt"_s).toString(), u"2025-03-01T09:30:00Z"_s);
    EXPECT_EQ(mode.value(u"tabs"_s).toArray().at(0).toObject().value(u"id"_s).toString(),
        u"B1B2C3D4-E5F6-4789-9ABC-DEF012345611"_s);
}

// Records with every optional set to nothing are written with exactly their required keys.
TEST(ModelCodecWriting, OptionalsHoldingNothingAreLeftOut)
{
    // Times are required and an unset one cannot be written: toJson would throw EncodingError
    // before the keys could be compared. That is why just the records with a required time are
    // given one.
    const QDateTime at = utc("2025-03-01T09:30:00Z");
    BrowserTab tab;
    tab.lastActiveAt = at;
    WorkMode mode;
    mode.updatedAt = at;
    Snapshot snapshot;
    snapshot.createdAt = at;
    HistoryEvent event;
    event.createdAt = at;
    SyncMetadata sync;
    sync.modifiedAt = at;

    const struct {
        QJsonObject json;
        // QJsonObject::keys returns the keys sorted, so each list has to be in alphabetical order,
        // and a new required field belongs at its sorted place.
        QStringList keys;
    } cases[] = {
        { toJson(tab),
            { u"domain"_s, u"id"_s, u"isPinned"_s, u"isSleeping"_s, u"lastActiveAt"_s, u"role"_s, u"title"_s,
                u"url"_s } },
        { toJson(mode),
            { u"focusPolicy"_s, u"id"_s, u"isArchived"_s, u"memoryPolicy"_s, u"name"_s, u"sessionGoal"_s, u"shortcut"_s,
                u"strategy"_s, u"symbol"_s, u"tabs"_s, u"updatedAt"_s } },
        { toJson(FocusPolicy()),
            { u"allowedDomains"_s, u"blockedDomains"_s, u"confirmDomains"_s, u"disableAutoplay"_s } },
        { toJson(snapshot), { u"createdAt"_s, u"id"_s, u"modeID"_s, u"tabs"_s } },
        { toJson(event), { u"createdAt"_s, u"detail"_s, u"id"_s, u"kind"_s, u"title"_s } },
        { toJson(AutomationRule()),
            { u"detail"_s, u"enabled"_s, u"id"_s, u"requiresApproval"_s, u"title"_s, u"trigger"_s } },
        { toJson(BrowserConnection()),
            { u"extensionConnected"_s, u"isInstalled"_s, u"isSelected"_s, u"kind"_s, u"nativeHostConnected"_s } },
        { toJson(sync), { u"deviceID"_s, u"modifiedAt"_s, u"revision"_s } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.json.keys(), c.keys);

    // An optional that holds an empty text still holds something.
    tab.groupName = QString();
    // Being set is what counts, not having content: a null QString inside the optional is written
    // as "" and the key stays.
    EXPECT_EQ(toJson(tab).value(u"groupName"_s), QJsonValue(u""_s));
}

// ---- Refusals -----------------------------------------------------------------------------------

struct Refusal {
    // Same form as segments reads, and normally also the path the decoder has to report.
    const char *path; // where the fixture is edited
    QJsonValue value; // what is put there (Undefined: the key is removed)
    const char *errorPath; // where the error must point (nullptr: the edited path)
};

// GoogleTest finds this by its name and uses it to print the parameter of a failing case. JSON has
// no text for an undefined value, so a removal is put in words.
void PrintTo(const Refusal &r, std::ostream *out)
{
    if (r.value.isUndefined()) {
        *out << r.path << " removed";
        return;
    }
    // QJsonDocument writes only objects and arrays, so the value is wrapped in an array and the
    // brackets are cut off again: [42] is four bytes, and the two from index 1 are 42.
    const QByteArray value = QJsonDocument(QJsonArray { r.value }).toJson(QJsonDocument::Compact);
    *out << r.path << " = " << value.mid(1, value.size() - 2).constData();
}

class ModelCodecRefusal : public testing::TestWithParam<Refusal> { };

// Runs once for every row of the tables below. Each row spoils a single place in the full fixture,
// and the whole document has to be refused for it.
TEST_P(ModelCodecRefusal, FailsTheWholeDocumentNamingTheField)
{
    const Refusal &r = GetParam();
    // Turns the marker for a removal into an empty optional, which edited understands as an order
    // to take the key or element out.
    const std::optional<QJsonValue> value = r.value.isUndefined() ? std::nullopt : std::optional(r.value);
    const std::optional<DecodingError> error
        = decodingError(editedFixture("full-library.json", QString::fromUtf8(r.path), value));
    // Fatal, because the next lines read the error through the optional.
    ASSERT_TRUE(error) << "decoded although " << r.path << " was spoilt";
    EXPECT_EQ(error->path(), QString::fromUtf8(r.errorPath ? r.errorPath : r.path)) << error->what();
    EXPECT_FALSE(error->reason().isEmpty());
    EXPECT_TRUE(error->description().contains(error->path()));
}

// Required fields refuse null as well as absence. syncMetadata as a whole may be left out, yet
// once it is there its own fields are required, as the deviceID and revision rows show.
INSTANTIATE_TEST_SUITE_P(MissingOrNull, ModelCodecRefusal,
    testing::Values(Refusal { "schemaVersion", removed, nullptr }, Refusal { "inbox", removed, nullptr },
        Refusal { "selectedBrowser", removed, nullptr }, Refusal { "modes[0].tabs[1].isSleeping", removed, nullptr },
        Refusal { "modes[1].focusPolicy.disableAutoplay", removed, nullptr },
        Refusal { "modes[0].memoryPolicy.keepCoreActive", removed, nullptr },
        Refusal { "snapshots[0].tabs[0].lastActiveAt", removed, nullptr },
        Refusal { "history[1].kind", removed, nullptr }, Refusal { "automations[0].enabled", removed, nullptr },
        Refusal { "syncMetadata.deviceID", removed, nullptr },
        Refusal { "activeModeID", QJsonValue(QJsonValue::Null), nullptr },
        Refusal { "modes[0].name", QJsonValue(QJsonValue::Null), nullptr },
        Refusal { "modes[0].tabs", QJsonValue(QJsonValue::Null), nullptr },
        Refusal { "syncMetadata.revision", QJsonValue(QJsonValue::Null), nullptr }));

// Nothing is converted: "true" and 1 are no booleans, and "512" is no number. An optional field
// with a value of the wrong type is an error too and does not count as absent, as with
// estimatedMemoryMB, syncMetadata and modeUsageByDay. The allowedDomains row checks that the error
// names the element inside a list.
INSTANTIATE_TEST_SUITE_P(WrongJsonType, ModelCodecRefusal,
    testing::Values(Refusal { "modes[0].tabs[0].isPinned", QJsonValue(u"true"_s), nullptr },
        Refusal { "modes[0].tabs[0].isPinned", QJsonValue(1), nullptr },
        Refusal { "modes[0].tabs[0].title", QJsonValue(42), nullptr },
        Refusal { "modes[0].memoryPolicy.sleepAfterMinutes", QJsonValue(true), nullptr },
        Refusal { "modes[0].tabs[0].estimatedMemoryMB", QJsonValue(u"512"_s), nullptr },
        Refusal { "modes[0].focusPolicy", QJsonArray(), nullptr },
        Refusal { "modes[0].focusPolicy.allowedDomains[1]", QJsonObject(), nullptr },
        Refusal { "modes[0].focusPolicy.confirmDomains", QJsonValue(u"social.example.net"_s), nullptr },
        Refusal { "inbox", QJsonObject(), nullptr }, Refusal { "modes[1]", QJsonValue(u"mode"_s), nullptr },
        Refusal { "activeModeID", QJsonValue(7), nullptr },
        Refusal { "history[0].createdAt", QJsonValue(760000000), nullptr },
        Refusal { "syncMetadata", QJsonArray(), nullptr },
        Refusal { "recentlyClosedTabs", QJsonValue(u"none"_s), nullptr },
        Refusal { "modeUsageByDay", QJsonArray(), nullptr }));

// The text must match exactly. Another case, a leading space or an empty text is refused, and
// there is no default to fall back on for an unknown value.
INSTANTIATE_TEST_SUITE_P(UnknownEnumerationText, ModelCodecRefusal,
    testing::Values(Refusal { "modes[0].tabs[1].role", QJsonValue(u"Core"_s), nullptr },
        Refusal { "modes[0].tabs[1].role", QJsonValue(u"pinned"_s), nullptr },
        Refusal { "modes[0].tabs[1].role", QJsonValue(u" core"_s), nullptr },
        Refusal { "modes[1].strategy", QJsonValue(u"ARCHIVE"_s), nullptr },
        Refusal { "history[0].kind", QJsonValue(u""_s), nullptr },
        Refusal { "automations[1].trigger", QJsonValue(u"Time"_s), nullptr },
        Refusal { "selectedBrowser", QJsonValue(u"opera"_s), nullptr },
        Refusal { "selectedBrowser", QJsonValue(3), nullptr }));

// Optional fields are as strict as required ones here: postponedUntil with February 29 of 2025,
// which is no leap year, refuses the document instead of being dropped. Identifiers in braces or
// without hyphens are refused although QUuid itself can read them.
INSTANTIATE_TEST_SUITE_P(MalformedTimeOrIdentifier, ModelCodecRefusal,
    testing::Values(Refusal { "modes[0].updatedAt", QJsonValue(u"2025-03-01T09:30:00.250Z"_s), nullptr },
        Refusal { "modes[0].updatedAt", QJsonValue(u"2025-03-01 09:30:00Z"_s), nullptr },
        Refusal { "inbox[0].lastActiveAt", QJsonValue(u"2025-03-01T09:30:00"_s), nullptr },
        Refusal { "inbox[0].postponedUntil", QJsonValue(u"2025-02-29T09:30:00Z"_s), nullptr },
        Refusal { "syncMetadata.modifiedAt", QJsonValue(u""_s), nullptr },
        Refusal { "modes[0].id", QJsonValue(u"{A1B2C3D4-E5F6-4789-9ABC-DEF012345601}"_s), nullptr },
        Refusal { "modes[1].parentModeID", QJsonValue(u"A1B2C3D4E5F647899ABCDEF012345601"_s), nullptr },
        Refusal { "snapshots[0].activeTabID", QJsonValue(u"not-an-identifier"_s), nullptr },
        Refusal { "history[0].closedTabID", QJsonValue(5), nullptr }));

// The fractional rows are within range but not whole, while 1e300 is whole but far too large. For
// the revision, -1 lies below the unsigned range and 1.8446744073709552e19 is 2^64, just above it.
INSTANTIATE_TEST_SUITE_P(NumberOutOfKind, ModelCodecRefusal,
    testing::Values(Refusal { "modes[0].tabs[0].estimatedMemoryMB", QJsonValue(1.5), nullptr },
        Refusal { "schemaVersion", QJsonValue(5.5), nullptr },
        Refusal { "automations[0].hour", QJsonValue(1e300), nullptr },
        Refusal { "syncMetadata.revision", QJsonValue(-1), nullptr },
        Refusal { "syncMetadata.revision", QJsonValue(1.8446744073709552e19), nullptr }));

// A day's array alternates identifier and seconds, so even positions hold identifiers and odd ones
// numbers. Removing element 3 of the first day leaves three elements, and the error then points at
// the day, because the pairing is broken and no single element is wrong.
INSTANTIATE_TEST_SUITE_P(ModeUsageArrays, ModelCodecRefusal,
    testing::Values(Refusal { "modeUsageByDay.2025-03-01[3]", removed, "modeUsageByDay.2025-03-01" },
        Refusal { "modeUsageByDay.2025-03-01[0]", QJsonValue(1), nullptr },
        Refusal { "modeUsageByDay.2025-03-02[2]", QJsonValue(u"{A1B2C3D4-E5F6-4789-9ABC-DEF012345602}"_s), nullptr },
        Refusal { "modeUsageByDay.2025-03-02[3]", QJsonValue(u"60"_s), nullptr },
        Refusal { "modeUsageByDay.2025-03-02[1]", QJsonValue(QJsonValue::Null), nullptr },
        Refusal { "modeUsageByDay.2025-03-02", QJsonObject(), nullptr }));

TEST(ModelCodecRefusalText, TextThatIsNotOneObjectFailsAtTheDocument)
{
    // None of these has a field to blame, so the path has to be empty while the reason still says
    // something. They range from no text at all to valid JSON that is not an object, and one
    // object followed by another.
    for (const QByteArray &json : { QByteArray(), QByteArray("{"), QByteArray("not json"), QByteArray("{\"a\":1}{}"),
             QByteArray("[]"), QByteArray("\"text\""), QByteArray("null"), QByteArray("5") }) {
        const std::optional<DecodingError> error = decodingError(json);
        ASSERT_TRUE(error) << json.constData();
        EXPECT_TRUE(error->path().isEmpty()) << json.constData();
        EXPECT_FALSE(error->reason().isEmpty());
    }
    // The JSON layer's own message comes through.
    QJsonParseError parse;
    // The expected wording is taken from Qt at run time, so the check does not depend on how a
    // particular Qt release phrases the error.
    QJsonDocument::fromJson("{", &parse);
    EXPECT_TRUE(decodingError("{")->reason().contains(parse.errorString()));
}

TEST(ModelCodecRefusalText, WholeRecordsRefuseNonObjects)
{
    EXPECT_THROW(fromJson<BrowserTab>(QJsonValue(u"tab"_s)), DecodingError);
    EXPECT_THROW(fromJson<MemoryPolicy>(QJsonArray()), DecodingError);
    // A default QJsonValue is null, which is refused for a whole record just like a text or an
    // array.
    EXPECT_THROW(fromJson<BrowserConnection>(QJsonValue()), DecodingError);
}

// ---- Optional fields on reading ---------------------------------------------------------------

TEST(ModelCodecOptionals, MissingAndNullBothReadAsNothing)
{
    const struct {
        const char *path;
        // A function for each field, since the fields differ in type. For the two containers,
        // holding nothing means being empty, as they are not optionals themselves.
        std::function<bool(const PersistedState &)> holdsNothing;
    } cases[] = {
        { "modes[0].tabs[0].browserNativeID", [](const auto &s) { return !s.modes[0].tabs[0].browserNativeID; } },
        { "modes[0].tabs[0].estimatedMemoryMB", [](const auto &s) { return !s.modes[0].tabs[0].estimatedMemoryMB; } },
        { "modes[0].tabs[0].postponedUntil", [](const auto &s) { return !s.modes[0].tabs[0].postponedUntil; } },
        { "modes[0].tabs[0].lastRestoredAt", [](const auto &s) { return !s.modes[0].tabs[0].lastRestoredAt; } },
        { "modes[0].accentHex", [](const auto &s) { return !s.modes[0].accentHex; } },
        { "modes[1].parentModeID", [](const auto &s) { return !s.modes[1].parentModeID; } },
        { "modes[0].focusPolicy.dailyLimitMinutes",
            [](const auto &s) { return !s.modes[0].focusPolicy.dailyLimitMinutes; } },
        { "snapshots[0].activeTabID", [](const auto &s) { return !s.snapshots[0].activeTabID; } },
        { "history[0].snapshotID", [](const auto &s) { return !s.history[0].snapshotID; } },
        { "automations[0].idleMinutes", [](const auto &s) { return !s.automations[0].idleMinutes; } },
        { "automations[0].sourceDomain", [](const auto &s) { return !s.automations[0].sourceDomain; } },
        { "recentlyClosedTabs", [](const auto &s) { return s.recentlyClosedTabs.isEmpty(); } },
        { "modeUsageByDay", [](const auto &s) { return s.modeUsageByDay.isEmpty(); } },
        { "syncMetadata", [](const auto &s) { return !s.syncMetadata; } },
    };
    for (const auto &c : cases) {
        // First the key is removed, then it is set to null. Both must decode to the same result,
        // unlike in a required field, where null is an error.
        for (const std::optional<QJsonValue> &value :
            { std::optional<QJsonValue>(), std::optional(QJsonValue(QJsonValue::Null)) }) {
            SCOPED_TRACE(std::string(c.path) + (value ? " = null" : " removed"));
            const PersistedState state
                = decodeLibrary(editedFixture("full-library.json", QString::fromUtf8(c.path), value));
            EXPECT_TRUE(c.holdsNothing(state));
            // ... and writing it back leaves the key out.
            const QByteArray written = encodeLibrary(state);
            EXPECT_FALSE(written.contains("null"));
            // Every path in the table ends in a key and not in an index, so the last segment holds
            // a QString.
            const QString key = std::get<QString>(segments(QString::fromUtf8(c.path)).back());
            // Other records may use the same key, so the check is on the count: if the fixture has
            // it n times, the written text must have it n - 1 times. The search in the written
            // text takes no space after the colon, so it fits either layout.
            EXPECT_EQ(written.count(("\"" + key + "\":").toUtf8()),
                fixture("full-library.json").count(("\"" + key + "\": ").toUtf8()) - 1);
        }
    }
}

// ---- Numbers ------------------------------------------------------------------------------------

TEST(ModelCodecNumbers, IntegersAreExactAndWhole)
{
    // Integral values are accepted however they are spelt, so 5.0 and 1e3 pass.
    // 4611686018427387905 is 2^62 + 1, which a double would round, and the two qint64 limits show
    // that the whole range is usable.
    const struct {
        const char *text;
        std::optional<qint64> expected;
    } cases[] = {
        { "5", 5 },
        { "-7", -7 },
        { "5.0", 5 },
        { "1e3", 1000 },
        { "4611686018427387905", 4611686018427387905LL },
        { "9223372036854775807", std::numeric_limits<qint64>::max() },
        { "-9223372036854775808", std::numeric_limits<qint64>::min() },
        { "1.5", std::nullopt },
        { "-0.25", std::nullopt },
        { "9223372036854775808", std::nullopt },
        { "1e19", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The text is parsed by Qt first, so these rows test what fromJson makes of a number that
        // is already a QJsonValue, including whether Qt held it as an integer or as a double.
        const QJsonObject json = QJsonDocument::fromJson(
            QByteArray("{\"sleepAfterMinutes\": ") + c.text + ", \"archiveOnExit\": false, \"keepCoreActive\": false}")
                                     .object();
        if (c.expected) {
            const MemoryPolicy policy = fromJson<MemoryPolicy>(json);
            EXPECT_EQ(policy.sleepAfterMinutes, *c.expected);
            // Writes the accepted number as text and reads it again, so digits lost in writing
            // would show as well as those lost in reading.
            EXPECT_EQ(fromJson<MemoryPolicy>(QJsonDocument::fromJson(QJsonDocument(toJson(policy)).toJson()).object()),
                policy);
        } else {
            try {
                fromJson<MemoryPolicy>(json);
                ADD_FAILURE() << "accepted";
            } catch (const DecodingError &error) {
                // The record is decoded on its own, so the path starts at its field, without a
                // prefix from the library.
                EXPECT_EQ(error.path(), u"sleepAfterMinutes"_s);
            }
        }
    }
}

TEST(ModelCodecNumbers, RevisionIsNeverRounded)
{
    // The field is unsigned, yet 9223372036854775808 is refused: it is one above the largest
    // qint64, the widest integer QJsonValue holds, so a larger number could only arrive as a
    // double and might already be rounded. 9007199254740992.0 passes, as 2^53 is exact in a
    // double.
    const struct {
        const char *text;
        std::optional<quint64> expected;
    } cases[] = {
        { "0", 0 },
        { "9007199254740993", 9007199254740993ULL },
        { "9223372036854775807", 9223372036854775807ULL },
        { "9007199254740992.0", 9007199254740992ULL },
        { "9223372036854775808", std::nullopt },
        { "18446744073709551615", std::nullopt },
        { "1e19", std::nullopt },
        { "-1", std::nullopt },
        { "2.5", std::nullopt },
        { "\"12\"", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray text
            = QByteArray(R"({"deviceID": "d", "modifiedAt": "2025-03-01T09:30:00Z", "revision": )") + c.text + "}";
        const QJsonObject json = QJsonDocument::fromJson(text).object();
        if (c.expected) {
            const SyncMetadata sync = fromJson<SyncMetadata>(json);
            EXPECT_EQ(sync.revision, *c.expected);
            const QByteArray written = QJsonDocument(toJson(sync)).toJson(QJsonDocument::Compact);
            // Looks for the digits themselves, because parsing the text again could hide a
            // rounding that happens in both directions. The search relies on the compact layout,
            // which puts no space after the colon.
            EXPECT_TRUE(written.contains(QByteArray("\"revision\":" + QByteArray::number(*c.expected))))
                << written.constData();
            EXPECT_EQ(fromJson<SyncMetadata>(QJsonDocument::fromJson(written).object()), sync);
        } else {
            EXPECT_THROW(fromJson<SyncMetadata>(json), DecodingError);
        }
    }
}

TEST(ModelCodecNumbers, UnwritableValuesThrowEncodingError)
{
    SyncMetadata sync;
    sync.modifiedAt = utc("2025-03-01T09:30:00Z");
    // The sum is 9223372036854775808. It fits in quint64, but reading would refuse it, so writing
    // must not produce it.
    sync.revision = quint64(std::numeric_limits<qint64>::max()) + 1;
    EXPECT_THROW(toJson(sync), EncodingError);

    PersistedState state;
    // JSON has no form for NaN or infinity, and a library saved with a substitute in its place
    // would not read back as the same records.
    state.modeUsageByDay[u"2025-03-01"_s][QUuid::createUuid()] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(encodeLibrary(state), EncodingError);
    // The map of that day has a single entry, so first() is the one just set, and infinity takes
    // the place of NaN.
    state.modeUsageByDay[u"2025-03-01"_s].first() = std::numeric_limits<double>::infinity();
    EXPECT_THROW(encodeLibrary(state), EncodingError);

    BrowserTab tab; // its time was never set
    // A default QDateTime is invalid. The encoder refuses it instead of writing an empty text,
    // which the decoder would reject later.
    EXPECT_THROW(toJson(tab), EncodingError);
}

TEST(ModelCodecNumbers, UsageSecondsWriteTheSameEveryTime)
{
    PersistedState state;
    const QUuid id = uuid("A1B2C3D4-E5F6-4789-9ABC-DEF012345601");
    // The day key is merely the number's own text. It shows on the way that a key need not be a
    // date to be written and read back.
    for (const double seconds : { 0.0, -0.0, 1e-7, 86400.0, 1e21, 3600.125 })
        state.modeUsageByDay[QString::number(seconds)][id] = seconds;
    const QByteArray once = encodeLibrary(state);
    const PersistedState back = decodeLibrary(once);
    EXPECT_TRUE(back.modeUsageByDay == state.modeUsageByDay);
    // Equal doubles may still print differently, as 0.0 and -0.0 can, so the texts are compared
    // besides the records.
    EXPECT_EQ(encodeLibrary(back), once);
}

// ---- Times --------------------------------------------------------------------------------------

TEST(ModelCodecTimes, ParsingIsStrict)
{
    // Offsets are applied, so 12:30 at +03:00 and 04:00 at -05:30 both give 09:30 UTC. The year
    // limits hold after that conversion: 0001-01-01T00:00:00+00:01 falls a minute before year 1
    // and is refused. The row ending in ZZ is 20 characters long like the valid form, so checking
    // the length alone would not catch it.
    const struct {
        const char *text;
        std::optional<qint64> utcSeconds; // seconds since 1970, or refused
    } cases[] = {
        { "2025-03-01T09:30:00Z", 1740821400 },
        { "2025-03-01T12:30:00+03:00", 1740821400 },
        { "2025-03-01T04:00:00-05:30", 1740821400 },
        { "2025-03-01T09:30:00-00:00", 1740821400 },
        { "1970-01-01T00:00:00Z", 0 },
        { "1969-12-31T23:59:59Z", -1 },
        { "2024-02-29T00:00:00Z", 1709164800 },
        { "2000-02-29T00:00:00Z", 951782400 },
        { "0001-01-01T00:00:00Z", -62135596800 },
        { "9999-12-31T23:59:59Z", 253402300799 },
        { "2025-03-01T09:30:00.250Z", std::nullopt },
        { "2025-03-01T09:30:00.000Z", std::nullopt },
        { "2025-03-01 09:30:00Z", std::nullopt },
        { "2025-03-01t09:30:00Z", std::nullopt },
        { "2025-03-01T09:30:00", std::nullopt },
        { "2025-03-01T09:30:00z", std::nullopt },
        { "2025-03-01T09:30Z", std::nullopt },
        { "2025-03-01", std::nullopt },
        { "2025-03-01T09:30:00+0300", std::nullopt },
        { "2025-03-01T09:30:00+03", std::nullopt },
        { "2025-03-01T09:30:00 Z", std::nullopt },
        { "25-03-01T09:30:00Z", std::nullopt },
        { "+2025-03-01T09:30:00Z", std::nullopt },
        { "2025-3-01T09:30:00ZZ", std::nullopt },
        { "2025-00-01T09:30:00Z", std::nullopt },
        { "2025-13-01T09:30:00Z", std::nullopt },
        { "2025-04-31T09:30:00Z", std::nullopt },
        { "2025-02-29T09:30:00Z", std::nullopt },
        { "1900-02-29T09:30:00Z", std::nullopt },
        { "2025-03-00T09:30:00Z", std::nullopt },
        { "2025-03-01T24:00:00Z", std::nullopt },
        { "2025-03-01T09:60:00Z", std::nullopt },
        { "2025-03-01T09:30:60Z", std::nullopt },
        { "2025-03-01T09:30:00+24:00", std::nullopt },
        { "2025-03-01T09:30:00+03:60", std::nullopt },
        { "0000-01-01T00:00:00Z", std::nullopt },
        { "0001-01-01T00:00:00+00:01", std::nullopt },
        { "9999-12-31T23:59:59-00:01", std::nullopt },
        { "２０２５-03-01T09:30:00Z", std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Read as UTF-8 for the sake of the last row, whose full-width digits count as digits in
        // Unicode but must not be accepted in a time.
        const std::optional<QDateTime> time = parseTime(QString::fromUtf8(c.text));
        // Fatal on a mismatch, so the block below can read both optionals once one of them is
        // known to hold a value.
        ASSERT_EQ(time.has_value(), c.utcSeconds.has_value());
        if (time) {
            EXPECT_EQ(time->toSecsSinceEpoch(), *c.utcSeconds);
            // Seconds since the epoch are the same in every zone, so they would not reveal a time
            // kept in its original offset.
            EXPECT_EQ(time->timeSpec(), Qt::UTC);
        }
    }
}

TEST(ModelCodecTimes, WritingDropsTheFractionRoundingDown)
{
    const struct {
        // Negative values tell rounding down from cutting off. -1 is 23:59:59.999 on the last day
        // of 1969 and must give 23:59:59; dropping the fraction towards zero would move it into
        // 1970.
        qint64 msecs;
        const char *text;
    } cases[] = {
        { 1740821400999, "2025-03-01T09:30:00Z" },
        { 1740821400000, "2025-03-01T09:30:00Z" },
        { 0, "1970-01-01T00:00:00Z" },
        { -1, "1969-12-31T23:59:59Z" },
        { -1500, "1969-12-31T23:59:58Z" },
        { -14182939999, "1969-07-20T20:17:40Z" },
        { -62135596800000 + 500, "0001-01-01T00:00:00Z" },
        { 64092211200000, "4001-01-01T00:00:00Z" },
        { 253402300799999, "9999-12-31T23:59:59Z" },
        { 951868799999, "2000-02-29T23:59:59Z" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(c.msecs, Qt::UTC);
        EXPECT_EQ(formatTime(time), QLatin1StringView(c.text));
        // The expression gives the part of a second above the whole one, also for times before
        // 1970. For -1500 the remainder is -500, adding 1000 gives 500, and -1500 - 500 is -2000.
        // The outer remainder brings 1000 back to 0 for whole seconds.
        EXPECT_EQ(parseTime(formatTime(time))->toMSecsSinceEpoch(), c.msecs - (((c.msecs % 1000) + 1000) % 1000));
    }
    // A time held in another zone is written as the same instant in UTC.
    const QDateTime moscow(QDate(2025, 3, 1), QTime(12, 30, 0, 250), Qt::OffsetFromUTC, 3 * 3600);
    EXPECT_EQ(formatTime(moscow), u"2025-03-01T09:30:00Z"_s);

    // An invalid time, the last millisecond before year 1 and the first of year 10000. These lie
    // just outside what four digits of a year from 0001 can express, so writing them has to fail.
    for (const QDateTime &unwritable : { QDateTime(), QDateTime::fromMSecsSinceEpoch(-62135596800001, Qt::UTC),
             QDateTime::fromMSecsSinceEpoch(253402300800000, Qt::UTC) })
        EXPECT_THROW(formatTime(unwritable), EncodingError);
}

TEST(ModelCodecTimes, RecordTimesComeBackToTheWholeSecond)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.lastActiveAt = QDateTime::fromMSecsSinceEpoch(1740821400999, Qt::UTC);
    // One millisecond before 1970, in an optional field: the rounding down applies there too, and
    // the time comes back as -1000.
    tab.postponedUntil = QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC);
    const BrowserTab back = fromJson<BrowserTab>(toJson(tab));
    EXPECT_EQ(back.lastActiveAt.toMSecsSinceEpoch(), 1740821400000);
    EXPECT_EQ(back.postponedUntil->toMSecsSinceEpoch(), -1000);
}

TEST(ModelCodecTimes, SecondsSinceReferenceDateKeepMilliseconds)
{
    const CodecOptions seconds { TimeEncoding::secondsSinceReferenceDate };
    // Pairs of the same instant, in milliseconds since 1970 and in seconds since the start of
    // 2001. 1740821400123 - 978307200000 is 762514200123, hence 762514200.123. The last two rows
    // are the earliest and latest instants accepted.
    const struct {
        qint64 msecs;
        double number;
    } cases[] = {
        { 978307200000, 0.0 },
        { 978307201250, 1.25 },
        { 978307199999, -0.001 },
        { 1740821400123, 762514200.123 },
        { -62135596800000, -63113904000.0 },
        { 253402300799999, 252423993599.999 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.msecs);
        HistoryEvent event;
        event.createdAt = QDateTime::fromMSecsSinceEpoch(c.msecs, Qt::UTC);
        const QJsonObject json = toJson(event, seconds);
        // Allows for the last bits of a double, since a value such as 762514200.123 has no exact
        // binary form.
        EXPECT_DOUBLE_EQ(json.value(u"createdAt"_s).toDouble(), c.number);
        // Goes through text, so that the printing and parsing of the number are part of the check.
        const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
        // Here nothing is allowed for: the inexact seconds must lead back to the very same
        // millisecond, which simply cutting off the product with 1000 could miss by one.
        EXPECT_EQ(fromJson<HistoryEvent>(reread, seconds).createdAt.toMSecsSinceEpoch(), c.msecs);
    }

    HistoryEvent event;
    event.createdAt = utc("2025-03-01T09:30:00Z");
    QJsonObject json = toJson(event, seconds);
    // Each form refuses the other.
    EXPECT_THROW(fromJson<HistoryEvent>(json), DecodingError);
    // The form is chosen by the options and not recognised from the value, so reader and writer
    // must be given the same options.
    EXPECT_THROW(fromJson<HistoryEvent>(toJson(event), seconds), DecodingError);
    // One millisecond before the earliest time, the first instant after the year 9999, and a
    // number too large to be turned into milliseconds at all.
    for (const double outOfRange : { -63113904000.001, 252423993600.0, 1e300 }) {
        json.insert(u"createdAt"_s, outOfRange);
        EXPECT_THROW(fromJson<HistoryEvent>(json, seconds), DecodingError) << outOfRange;
    }
}

TEST(ModelCodecTimes, WholeLibraryRoundTripsInEitherTimeForm)
{
    const PersistedState state = decodeLibrary(fixture("full-library.json"));
    const CodecOptions seconds { TimeEncoding::secondsSinceReferenceDate };
    const QByteArray encoded = encodeLibrary(state, JsonFormat::compact, seconds);
    // Shows that the option reaches the nested records too: no time in the usual text form may be
    // left anywhere in the library.
    EXPECT_FALSE(encoded.contains("T09:30:00Z"));
    expectSameLibrary(decodeLibrary(encoded, seconds), state);

    const std::optional<DecodingError> error = decodingError(encoded);
    ASSERT_TRUE(error);
    // Which time is met first depends on the decoder's order of fields, so only the ending of the
    // field name is checked.
    EXPECT_TRUE(error->path().endsWith(u"At"_s) || error->path().endsWith(u"Until"_s)) << error->what();
}

// ---- Identifiers --------------------------------------------------------------------------------

TEST(ModelCodecIdentifiers, ReadInEitherCaseWrittenUpperCase)
{
    const QUuid expected = uuid("A1B2C3D4-E5F6-4789-9ABC-DEF012345601");
    // Several refused rows have the full 36 characters and fail for another reason: an underscore
    // for a hyphen, the letter G, a doubled hyphen or a leading space with one digit fewer at the
    // end. A check of the length alone would let them through.
    const struct {
        const char *text;
        bool accepted;
    } cases[] = {
        { "A1B2C3D4-E5F6-4789-9ABC-DEF012345601", true },
        { "a1b2c3d4-e5f6-4789-9abc-def012345601", true },
        { "a1B2c3D4-E5f6-4789-9aBc-DeF012345601", true },
        { "{A1B2C3D4-E5F6-4789-9ABC-DEF012345601}", false },
        { "A1B2C3D4E5F647899ABCDEF012345601", false },
        { "urn:uuid:a1b2c3d4-e5f6-4789-9abc-def012345601", false },
        { "A1B2C3D4-E5F6-4789-9ABC-DEF01234560", false },
        { "A1B2C3D4-E5F6-4789-9ABC-DEF0123456011", false },
        { "A1B2C3D4-E5F6-4789-9ABC_DEF012345601", false },
        { "A1B2C3D4-E5F6-4789-9ABC-DEF01234560G", false },
        { "A1B2C3D4--E5F6-4789-9ABC-DEF01234560", false },
        { " A1B2C3D4-E5F6-4789-9ABC-DEF01234560", false },
        { "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QUuid> id = parseUuid(QString::fromLatin1(c.text));
        ASSERT_EQ(id.has_value(), c.accepted);
        if (id) {
            EXPECT_EQ(*id, expected);
        }
    }
    EXPECT_EQ(formatUuid(expected), u"A1B2C3D4-E5F6-4789-9ABC-DEF012345601"_s);
    // The null identifier is written like any other and raises no error.
    EXPECT_EQ(formatUuid(QUuid()), u"00000000-0000-0000-0000-000000000000"_s);
    for (int i = 0; i < 100; ++i) {
        const QUuid random = QUuid::createUuid();
        // Qt's own writing serves as the reference, with the case changed, since QUuid writes
        // lower-case letters.
        EXPECT_EQ(formatUuid(random), random.toString(QUuid::WithoutBraces).toUpper());
        EXPECT_EQ(parseUuid(formatUuid(random)), random);
    }
}

// ---- Browser connection -------------------------------------------------------------------------

TEST(ModelCodecConnection, RoundTripsAndIsStrictLikeTheRecords)
{
    BrowserConnection connection;
    connection.kind = BrowserKind::edge;
    connection.isInstalled = true;
    connection.nativeHostConnected = true;
    // The version has not been set at this point, so the first round trip covers the record
    // without it and the second one with it.
    EXPECT_EQ(fromJson<BrowserConnection>(toJson(connection)), connection);
    connection.version = u"131.0.2903.70"_s;
    const QJsonObject json = toJson(connection);
    EXPECT_EQ(json.value(u"kind"_s).toString(), u"edge"_s);
    EXPECT_EQ(fromJson<BrowserConnection>(json), connection);

    // Each key is removed from a fresh copy, so an error can only be about that key. The record
    // stands alone, and its error path is the bare key.
    for (const char *key : { "kind", "isSelected", "nativeHostConnected" }) {
        QJsonObject spoilt = json;
        spoilt.remove(QLatin1StringView(key));
        try {
            fromJson<BrowserConnection>(spoilt);
            ADD_FAILURE() << key << " was not required";
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.path(), QLatin1StringView(key));
        }
    }
    QJsonObject unknownKind = json;
    // Differs from the written form only in its capital letter, which is enough to be refused.
    unknownKind.insert(u"kind"_s, u"Edge"_s);
    EXPECT_THROW(fromJson<BrowserConnection>(unknownKind), DecodingError);
}

// ---- The library text against the JSON layer's own writing ------------------------------------

namespace {

// The expected text: toJson builds the whole tree and Qt writes it out. encodeLibrary has to give
// the same bytes for the same records, layout and options.
QByteArray throughJsonLayer(const PersistedState &state, JsonFormat format, const CodecOptions &options = {})
{
    return QJsonDocument(toJson(state, options))
        .toJson(format == JsonFormat::compact ? QJsonDocument::Compact : QJsonDocument::Indented);
}

// Points at the first difference instead of dumping two large documents.
void expectSameBytes(const QByteArray &ours, const QByteArray &layer)
{
    if (ours == layer)
        return;
    qsizetype at = 0;
    // Both lengths are checked on each step, so when one text is the beginning of the other, the
    // loop ends at the shorter one's size and reports that as the difference.
    while (at < ours.size() && at < layer.size() && ours[at] == layer[at])
        ++at;
    // Shows up to 40 bytes before the difference and 100 in all. A difference at byte 12 would
    // give -28, so the start is held at 0.
    const qsizetype from = std::max<qsizetype>(0, at - 40);
    // Percent encoding makes control characters and bytes beyond ASCII visible, while the
    // characters listed are left as they are so that the JSON stays readable.
    ADD_FAILURE() << "texts differ at byte " << at
                  << "\nours:  " << ours.mid(from, 100).toPercentEncoding(" {}[]\":,").constData()
                  << "\nlayer: " << layer.mid(from, 100).toPercentEncoding(" {}[]\":,").constData();
}

void expectSameTextAsJsonLayer(const PersistedState &state, const CodecOptions &options = {})
{
    // Both layouts are compared, as the indented one adds line breaks and spaces that have to
    // match Qt's as well.
    for (const JsonFormat format : { JsonFormat::compact, JsonFormat::indented })
        expectSameBytes(encodeLibrary(state, format, options), throughJsonLayer(state, format, options));
}

} // namespace

TEST(ModelCodecLibraryText, MatchesTheJsonLayerForTheFixtures)
{
    for (const char *name : { "full-library.json", "minimal-library.json" }) {
        SCOPED_TRACE(name);
        const PersistedState state = decodeLibrary(fixture(name));
        expectSameTextAsJsonLayer(state);
        expectSameTextAsJsonLayer(state, CodecOptions { TimeEncoding::secondsSinceReferenceDate });
    }
    // A default library covers the smallest output, where containers have nothing in them.
    expectSameTextAsJsonLayer(PersistedState());
}

TEST(ModelCodecLibraryText, MatchesTheJsonLayerForEveryCharacterAndNumberForm)
{
    PersistedState state = decodeLibrary(fixture("minimal-library.json"));
    BrowserTab tab = state.modes[0].tabs[0];

    // Every UTF-16 code unit once (lone surrogates included), then pairs, then surrogates at the
    // edges of a text.
    QString everyUnit;
    // The counter is wider than 16 bits on purpose: a char16_t would wrap from 0xFFFF to 0 and the
    // loop would never end. Zero is left to a text of its own below. In this sequence 0xDBFF is
    // followed by 0xDC00 and forms a pair with it; the other surrogates stand alone.
    for (char32_t u = 1; u <= 0xFFFF; ++u)
        everyUnit.append(QChar(char16_t(u)));
    const QString texts[] = { everyUnit, u"\U0001F600 пара \U00010000\U0010FFFF"_s, QString(QChar(0xD800)),
        QString(QChar(0xDC00)) + u"x"_s, u"x"_s + QChar(0xDBFF), QString(QChar(0)), u"\"\\/\b\f\n\r\t"_s, QString() };
    // Every text is used twice, in a required field and in an optional one, and each gets a tab of
    // its own, so a difference can be located in the output.
    for (const QString &text : texts) {
        tab.title = text;
        tab.groupName = text;
        state.inbox.append(tab);
    }
    // Texts within a list take another place in the layout than those behind a key. The first 300
    // units, from 1 to 300, include the control characters and the first letters beyond ASCII.
    state.modes[0].focusPolicy.confirmDomains = { everyUnit.left(300), u"ёжик"_s };

    // Day keys the JSON layer must order exactly as the map does, and numbers of every form.
    const QUuid id = state.modes[0].id;
    // Covers both zeros, whole and fractional numbers, the change to exponents and the extremes.
    // The literal 9007199254740993.0 is already rounded to 9007199254740992 as a double.
    const double numbers[] = { 0.0, -0.0, 1.0, -1.5, 0.1, 1e-7, 123456789.125, 1e15, 1e16, 1e21, 1e300, 5e-324,
        9007199254740993.0, -9.2233720368547758e18 };
    int n = 0;
    // The keys are chosen for their order. U+1F600 starts with the unit 0xD83D, so it comes before
    // U+E000 when UTF-16 units are compared and after it when code points are. The remainder keeps
    // the index within the numbers even if days are added.
    for (const QString &day :
        { u"2025-03-01"_s, u"2025-03-01 "_s, u"Ä"_s, u"Z"_s, u"a"_s, u"\uFFFD"_s, u"\U0001F600"_s, u"\uE000"_s, u""_s })
        state.modeUsageByDay[day][id] = numbers[n++ % std::size(numbers)];
    // Each number gets a new identifier, so none replaces another within the day and all of them
    // end up in one array.
    for (const double number : numbers)
        state.modeUsageByDay[u"numbers"_s][QUuid::createUuid()] = number;

    // The largest revision that can be written, beside the smallest schemaVersion below, so both
    // ends of the integer range go through the writer.
    state.syncMetadata
        = SyncMetadata { quint64(std::numeric_limits<qint64>::max()), utc("0001-01-01T00:00:00Z"), u"устройство"_s };
    state.schemaVersion = std::numeric_limits<qint64>::min();
    state.modes[0].tabs[0].estimatedMemoryMB = -1;
    // The default form rounds this down to -1000, while the other form keeps the millisecond, so
    // the two comparisons below differ in this value.
    state.modes[0].tabs[0].lastActiveAt = QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC);

    expectSameTextAsJsonLayer(state);
    expectSameTextAsJsonLayer(state, CodecOptions { TimeEncoding::secondsSinceReferenceDate });
    // And the text reads back to the same library.
    expectSameLibrary(decodeLibrary(encodeLibrary(state)), [&] {
        // Changes a copy, so the input stays as it was encoded. Only this time has a fraction of a
        // second, which the written text does not keep, so the library read back differs from the
        // state in that one field.
        PersistedState expected = state;
        expected.modes[0].tabs[0].lastActiveAt = QDateTime::fromMSecsSinceEpoch(-1000, Qt::UTC);
        return expected;
    }());
}
