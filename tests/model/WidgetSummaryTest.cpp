/*
 * Checks that a summary built from application state survives the trip through JSON, and that the
 * reader turns away text that is wrong in a single place. The first test goes from a
 * PersistedState through of() and toJson() back into fromJson(); the second feeds hand-written
 * JSON to fromJson() alone.
 */
#include "model/WidgetSummary.h"
#include "model/ModelCodec.h"
#include "model/Records.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace Quorvel;

namespace {
// A quarter of a second is exact in a double; as seconds since 1970 this moment is 1772357415.25,
// the number in the reader test below.
const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 250), QTimeZone::utc());
}

TEST(WidgetSummary, NamesTheActiveModeOnlyAndRoundTrips)
{
    PersistedState state;
    WorkMode mode;
    mode.id = QUuid::createUuid();
    mode.name = QStringLiteral("Разработка \"ночью\"");
    mode.symbol = QStringLiteral("bolt.fill");
    mode.tabs.resize(3);
    // An unrelated mode goes first, so taking the front entry instead of matching the ID would be
    // noticed.
    state.modes.append(WorkMode {});
    state.modes.append(mode);
    state.inbox.resize(2);
    state.activeModeID = QUuid::createUuid();
    EXPECT_FALSE(WidgetSummary::of(state, now)); // never falls back to the first mode

    state.activeModeID = mode.id;
    const auto summary = WidgetSummary::of(state, now);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->activeTabCount, 3);
    EXPECT_EQ(summary->inboxCount, 2);
    const QByteArray json = summary->toJson();
    EXPECT_TRUE(json.contains(formatUuid(mode.id).toLatin1()));
    EXPECT_TRUE(json.contains("\"widgetSchemaVersion\":1"));
    EXPECT_EQ(WidgetSummary::fromJson(json), summary);
}

TEST(WidgetSummary, TheReaderRefusesWhatIsNotASummaryItKnows)
{
    const QByteArray good = R"({"widgetSchemaVersion":1,"widgetActiveModeID":"0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3",)"
                            R"("widgetActiveModeName":"Личное","widgetActiveModeSymbol":"house",)"
                            R"("widgetActiveTabCount":4,"widgetInboxCount":0,"widgetUpdatedAt":1772357415.25})";
    ASSERT_TRUE(WidgetSummary::fromJson(good));
    // Each pair changes one fragment and leaves valid JSON, so the refusal has to come from
    // checking the value.
    const std::pair<const char *, const char *> spoiled[] = {
        { "\"widgetSchemaVersion\":1", "\"widgetSchemaVersion\":2" },
        { "\"widgetSchemaVersion\":1", "\"widgetSchemaVersion\":\"1\"" },
        { "\"0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3\"", "\"не идентификатор\"" },
        { "\"widgetActiveTabCount\":4", "\"widgetActiveTabCount\":4.5" },
        { "\"widgetInboxCount\":0,", "" },
        { "1772357415.25", "1e300" },
        { "\"house\"", "null" },
    };
    for (const auto &[from, to] : spoiled) {
        QByteArray bad = good;
        // A fragment that is not found leaves the good text as it was, and the expectation below
        // then fails.
        bad.replace(from, to);
        EXPECT_FALSE(WidgetSummary::fromJson(bad)) << bad.constData();
    }
    EXPECT_FALSE(WidgetSummary::fromJson("[1]"));
    EXPECT_FALSE(WidgetSummary::fromJson(""));
}
