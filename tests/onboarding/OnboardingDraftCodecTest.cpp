/*
 * Pins the JSON form of an onboarding draft in both directions. A sample draft built in code and a
 * fixture file must turn into each other exactly, which fixes key names, number format and byte
 * order. The other tests encode the sample, parse it to a JSON object, change one thing and decode
 * it again. They then compare the draft, or the path that the decoding error names. A change to
 * the written format therefore needs a new fixture as well as new expectations here.
 */
#include "SampleDraft.h"

#include "onboarding/OnboardingDraftCodec.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

using namespace Quorvel;

namespace {

QByteArray fixture()
{
    return QuorvelTest::readFile(QStringLiteral(QUORVEL_ONBOARDING_FIXTURES "/full-draft.json"));
}

// Goes through the encoder, so the tests that edit this object start from exactly the keys the
// codec writes.
QJsonObject fullDraftJson()
{
    return QJsonDocument::fromJson(encodeOnboardingDraft(QuorvelTest::fullDraft())).object();
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The path a failed decode names, or "decoded" when it did not fail.
QString failurePath(const QByteArray &json)
{
    // Just DecodingError is turned into a path; another exception type leaves this function and
    // fails the test. A document broken at its root gives an empty path, which is why success
    // returns a word and not an empty string.
    try {
        decodeOnboardingDraft(json);
    } catch (const DecodingError &error) {
        return error.path();
    }
    return QStringLiteral("decoded");
}

} // namespace

TEST(OnboardingDraftCodec, TheFixtureDecodesToTheSampleAndTheSampleEncodesToTheFixtureByteForByte)
{
    const QByteArray expected = fixture();
    // An empty read ends the test here, before it could show up as a confusing decoding error.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(decodeOnboardingDraft(expected), QuorvelTest::fullDraft());
    // Comparing bytes is stricter than comparing drafts: whitespace, key order and number spelling
    // have to match as well.
    EXPECT_EQ(encodeOnboardingDraft(QuorvelTest::fullDraft()), expected);
}

TEST(OnboardingDraftCodec, AFullDraftRoundTripsEqualWithMillisecondsAndTheFlatAssignmentArray)
{
    const OnboardingDraft draft = QuorvelTest::fullDraft();
    const QByteArray json = encodeOnboardingDraft(draft);
    EXPECT_EQ(decodeOnboardingDraft(json), draft);

    // The time checked below, 762514867.005, is 8825 days and 34867.005 seconds, which lands on
    // 2025-03-01 at 09:41:07.005.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // Seconds since 2001-01-01, milliseconds kept.
    EXPECT_DOUBLE_EQ(object["previewModes"].toArray()[0].toObject()["updatedAt"].toDouble(), 762514867.005);
    // A map from mode to assignment is written as one array with key and value in turn, so the
    // sample's single pair gives two elements.
    const QJsonArray flat = object["previewAssignments"].toArray();
    EXPECT_EQ(flat, QJsonArray({ QStringLiteral("33333333-3333-4333-8333-333333333333"), QStringLiteral("1001") }));
    // Only the service with a logo writes the key.
    const QJsonArray services = object["customServices"].toArray();
    EXPECT_TRUE(services[0].toObject().contains("customIconPath"));
    EXPECT_FALSE(services[1].toObject().contains("customIconPath"));
}

TEST(OnboardingDraftCodec, SpecializationMayBeAbsentOrNullAndIsWrittenOnlyWhenPresent)
{
    // An optional value has three forms in JSON: no key, null and a string. The first two must
    // both decode to an empty optional, while the encoder writes just the first.
    OnboardingDraft draft = QuorvelTest::fullDraft();
    draft.specializationID.reset();
    const QJsonObject written = QJsonDocument::fromJson(encodeOnboardingDraft(draft)).object();
    EXPECT_FALSE(written.contains("specializationID"));
    EXPECT_EQ(decodeOnboardingDraft(compact(written)), draft);

    QJsonObject withNull = written;
    withNull.insert("specializationID", QJsonValue::Null);
    EXPECT_EQ(decodeOnboardingDraft(compact(withNull)), draft);

    QJsonObject present = written;
    present.insert("specializationID", QStringLiteral("backend"));
    EXPECT_EQ(decodeOnboardingDraft(compact(present)).specializationID, QStringLiteral("backend"));
}

TEST(OnboardingDraftCodec, EveryOtherKeyIsRequired)
{
    const QJsonObject full = fullDraftJson();
    for (const QString &key : full.keys()) {
        if (key == QStringLiteral("specializationID"))
            continue;
        // A fresh copy per round keeps one key missing at a time, so the path reported can come
        // from no other key.
        QJsonObject without = full;
        without.remove(key);
        EXPECT_EQ(failurePath(compact(without)), key);
    }
}

// Each case breaks one place in an otherwise valid draft and expects the path of that place, with
// list positions counted from zero.
TEST(OnboardingDraftCodec, FailuresNameTheField)
{
    const auto changed = [](const std::function<void(QJsonObject &)> &change) {
        QJsonObject object = fullDraftJson();
        change(object);
        return compact(object);
    };
    // Qt's JSON types hand out copies, so a changed element has to be put back into its array and
    // the array back into the object. Without these two steps the edit would be lost and the draft
    // would decode.
    const auto editNested = [](QJsonObject &object, const char *list, const std::function<void(QJsonObject &)> &edit) {
        QJsonArray items = object[QLatin1StringView(list)].toArray();
        QJsonObject first = items[0].toObject();
        edit(first);
        items[0] = first;
        object.insert(QLatin1StringView(list), items);
    };

    const struct {
        const char *name;
        std::function<void(QJsonObject &)> change;
        QString path;
    } cases[] = {
        { "unknown path", [](QJsonObject &o) { o.insert("path", QStringLiteral("wizard")); }, QStringLiteral("path") },
        { "goal of another spelling", [](QJsonObject &o) { o.insert("goals", QJsonArray { QStringLiteral("Focus") }); },
            QStringLiteral("goals[0]") },
        { "odd assignment array",
            [](QJsonObject &o) {
                // The sample's two elements become three, which leaves the last key without a
                // value. The path names the array because no single element is at fault.
                QJsonArray flat = o["previewAssignments"].toArray();
                flat.append(QStringLiteral("33333333-3333-4333-8333-333333333333"));
                o.insert("previewAssignments", flat);
            },
            QStringLiteral("previewAssignments") },
        { "assignment key no identifier",
            [](QJsonObject &o) {
                // The count is even here, so decoding reaches the elements and stops at the key in
                // position 0.
                o.insert("previewAssignments", QJsonArray { QStringLiteral("mode"), QStringLiteral("1") });
            },
            QStringLiteral("previewAssignments[0]") },
        { "odd assignment array with a wrong element",
            [](QJsonObject &o) {
                // Two faults at once: three elements, and a first key that is no identifier. The
                // expected path has no index, so the count is checked before the elements.
                o.insert("previewAssignments",
                    QJsonArray { QStringLiteral("mode"), QStringLiteral("1"), QStringLiteral("mode") });
            },
            QStringLiteral("previewAssignments") },
        { "mode assigned twice",
            [](QJsonObject &o) {
                // With two pairs the keys sit at positions 0 and 2. The repeat is refused at
                // position 2 and does not replace the first assignment.
                const QString mode = QStringLiteral("33333333-3333-4333-8333-333333333333");
                o.insert("previewAssignments",
                    QJsonArray { mode, QStringLiteral("1"), mode.toLower(), QStringLiteral("2") });
            },
            QStringLiteral("previewAssignments[2]") },
        { "fractional step", [](QJsonObject &o) { o.insert("step", 1.5); }, QStringLiteral("step") },
        { "string count", [](QJsonObject &o) { o.insert("projectCount", QStringLiteral("3")); },
            QStringLiteral("projectCount") },
        { "tab role inside a preview mode",
            [&](QJsonObject &o) {
                editNested(o, "previewModes", [](QJsonObject &mode) {
                    // The tab lies two levels below the mode, so it is written back to its array
                    // and then to the mode, and editNested does the rest.
                    QJsonArray tabs = mode["tabs"].toArray();
                    QJsonObject tab = tabs[0].toObject();
                    tab.insert("role", QStringLiteral("pinned"));
                    tabs[0] = tab;
                    mode.insert("tabs", tabs);
                });
            },
            QStringLiteral("previewModes[0].tabs[0].role") },
        { "ISO time where seconds belong",
            [&](QJsonObject &o) {
                editNested(o, "previewModes",
                    [](QJsonObject &mode) { mode.insert("updatedAt", QStringLiteral("2025-03-01T09:30:00Z")); });
            },
            QStringLiteral("previewModes[0].updatedAt") },
        { "window without its snapshot's window id",
            [&](QJsonObject &o) {
                editNested(o, "windowDrafts", [](QJsonObject &window) {
                    QJsonObject snapshot = window["snapshot"].toObject();
                    snapshot.remove("windowID");
                    window.insert("snapshot", snapshot);
                });
            },
            QStringLiteral("windowDrafts[0].snapshot.windowID") },
        { "custom service without url",
            [&](QJsonObject &o) { editNested(o, "customServices", [](QJsonObject &s) { s.remove("url"); }); },
            QStringLiteral("customServices[0].url") },
        { "rule trigger",
            [&](QJsonObject &o) {
                editNested(o, "previewAutomations", [](QJsonObject &r) { r.insert("trigger", 3); });
            },
            QStringLiteral("previewAutomations[0].trigger") },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(failurePath(changed(each.change)), each.path);
    }
    // The first text is valid JSON but no object, and the second breaks off in the middle. Neither
    // failure belongs to a field, so the path is empty.
    EXPECT_EQ(failurePath("[]"), QString());
    EXPECT_EQ(failurePath("{\"schemaVersion\":"), QString());
}

TEST(OnboardingDraftCodec, GoalAndServiceOrderDoNotCountButListOrderDoes)
{
    const OnboardingDraft draft = QuorvelTest::fullDraft();
    QJsonObject reordered = fullDraftJson();
    for (const char *key : { "goals", "selectedServiceIDs" }) {
        // Prepending while walking forward reverses the array: a, b, c becomes c, b, a.
        QJsonArray reversed;
        for (const QJsonValue &item : reordered[QLatin1StringView(key)].toArray())
            reversed.prepend(item);
        reordered.insert(QLatin1StringView(key), reversed);
    }
    EXPECT_EQ(decodeOnboardingDraft(compact(reordered)), draft);
    // Sets are written sorted, so equal drafts give equal bytes.
    EXPECT_EQ(encodeOnboardingDraft(decodeOnboardingDraft(compact(reordered))), encodeOnboardingDraft(draft));

    OnboardingDraft swapped = draft;
    // Custom services are a list whose order is part of the draft, so the swap must show in the
    // comparison and survive a round trip.
    std::swap(swapped.customServices[0], swapped.customServices[1]);
    EXPECT_NE(swapped, draft);
    EXPECT_NE(decodeOnboardingDraft(encodeOnboardingDraft(swapped)), draft);
}

// Equality covers the mode name but id() does not, so a renamed window still counts as the same
// one.
TEST(OnboardingDraftCodec, WindowDraftsDifferingOnlyInNameShareTheirIdentity)
{
    const OnboardingWindowDraft window = QuorvelTest::fullDraft().windowDrafts.first();
    OnboardingWindowDraft renamed = window;
    renamed.modeName = QStringLiteral("Другое");
    EXPECT_NE(renamed, window);
    EXPECT_EQ(renamed.id(), window.id());
}

TEST(OnboardingDraftCodec, WholeNumbersRoundTripAcrossTheirRangeAndNothingElseReadsAsOne)
{
    OnboardingDraft draft = QuorvelTest::fullDraft();
    // A double holds whole numbers exactly up to 2^53, so the two ends of the 64-bit range survive
    // only if they are written and read as integers.
    draft.projectCount = std::numeric_limits<qint64>::max();
    draft.clientCount = std::numeric_limits<qint64>::min();
    // A negative hour comes back unchanged: the codec checks the type of a number, not whether the
    // value makes sense.
    draft.workdayStartHour = -1;
    EXPECT_EQ(decodeOnboardingDraft(encodeOnboardingDraft(draft)), draft);

    QJsonObject object = fullDraftJson();
    // The first value is whole but far beyond 64 bits, and the other two have fractions. None may
    // be rounded or clamped into a count.
    for (const double number : { 1e300, 0.5, -2.25 }) {
        object.insert("monitorCount", number);
        EXPECT_EQ(failurePath(compact(object)), QStringLiteral("monitorCount")) << number;
    }
    // A whole value is accepted even when it was put in as a double.
    object.insert("monitorCount", 3.0);
    EXPECT_EQ(decodeOnboardingDraft(compact(object)).monitorCount, 3);
}
