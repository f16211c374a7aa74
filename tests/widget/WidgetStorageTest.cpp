/*
 * Checks how the storage turns the summary file into an entry, and how the provider builds
 * snapshots and timelines from it. A test writes raw bytes to the storage's path and reads them
 * back through published(), which gives nothing for a file it refuses, or summary(), which then
 * gives the placeholder. The manual clock sets the placeholder's date and the time of the next
 * reload.
 */
#include "WidgetStorage.h"
#include "QuorvelWidgetProvider.h"

#include "platform/Clock.h"
#include "platform/XdgPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace Quorvel;

namespace Quorvel {
// GoogleTest finds this through the entry's namespace and uses it to print entries when a
// comparison fails, so it has to stay in Quorvel.
void PrintTo(const QuorvelWidgetEntry &entry, std::ostream *out)
{
    *out << qPrintable(entry.date.toString(Qt::ISODateWithMs)) << " \"" << qPrintable(entry.modeName) << "\" "
         << qPrintable(entry.symbol) << ' ' << entry.tabCount << ' ' << entry.inboxCount;
}
} // namespace Quorvel

namespace {

// The date an entry gets when the file has no usable time.
const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);

class WidgetStorageTest : public testing::Test {
protected:
    // Makes the folder alone; write() needs it, and the file itself is still absent when a test
    // begins.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(storage.directory())); }

    void write(const QByteArray &bytes)
    {
        // Truncating matters, as the cases reuse one path: the rest of a longer summary would
        // otherwise stay behind a shorter one.
        QFile file(storage.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    ManualClock clock;
    WidgetStorage storage { XdgPaths::applicationDataDirectory(), clock };
};

// Overrides are added after the full set of keys, so an overridden key stands in the object twice
// and the tests rely on the later one counting. With "widgetSchemaVersion":2 the text holds both 1
// and 2, and the file is refused.
QByteArray summaryJson(const QByteArray &overrides = {})
{
    QByteArray json = R"({"widgetSchemaVersion":1,"widgetActiveModeID":"0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3",)"
                      R"("widgetActiveModeName":"Разработка","widgetActiveModeSymbol":"hammer",)"
                      R"("widgetActiveTabCount":7,"widgetInboxCount":3,"widgetUpdatedAt":1772357415.25)";
    if (!overrides.isEmpty())
        json += ',' + overrides;
    return json + '}';
}

QuorvelWidgetEntry entry(QDateTime date, const QString &name, const QString &symbol, qint64 tabs, qint64 inbox)
{
    return { date, name, symbol, tabs, inbox };
}

} // namespace

TEST_F(WidgetStorageTest, ReadsWhatTheFileHoldsKeyByKey)
{
    // The same moment as widgetUpdatedAt in summaryJson(): 1772357415.25 seconds, in milliseconds.
    const QDateTime published = QDateTime::fromMSecsSinceEpoch(1772357415250, Qt::UTC);
    // A wrong version or broken JSON refuses the whole file, while another bad key falls back
    // alone: the name to "Quorvel", the symbol to the stack, a count to 0, the time to 1970. The
    // time -9.3e15 seconds is -9.3e18 milliseconds, just below the least 64-bit integer, about
    // -9.22e18.
    const struct {
        const char *what;
        QByteArray json;
        std::optional<QuorvelWidgetEntry> expected;
    } cases[] = {
        { "every key", summaryJson(), entry(published, "Разработка", "hammer", 7, 3) },
        { "another schema version with every key", summaryJson(R"("widgetSchemaVersion":2)"), std::nullopt },
        { "the version as text", summaryJson(R"("widgetSchemaVersion":"1")"), std::nullopt },
        { "the version as a fraction", summaryJson(R"("widgetSchemaVersion":1.5)"), std::nullopt },
        { "the version alone", R"({"widgetSchemaVersion":1})", entry(epoch, "Quorvel", "square.stack.3d.up", 0, 0) },
        { "an empty name stays empty", summaryJson(R"("widgetActiveModeName":"")"),
            entry(published, "", "hammer", 7, 3) },
        { "negative counts stay negative", summaryJson(R"("widgetActiveTabCount":-4,"widgetInboxCount":-1)"),
            entry(published, "Разработка", "hammer", -4, -1) },
        { "keys of the wrong type read as absent",
            summaryJson(R"("widgetActiveModeName":5,"widgetActiveModeSymbol":null,"widgetActiveTabCount":"7",)"
                        R"("widgetInboxCount":[3],"widgetUpdatedAt":"2026-03-01")"),
            entry(epoch, "Quorvel", "square.stack.3d.up", 0, 0) },
        { "counts that are not whole numbers read as absent",
            summaryJson(R"("widgetActiveTabCount":7.5,"widgetInboxCount":1e300)"),
            entry(published, "Разработка", "hammer", 0, 0) },
        { "a time beyond every date reads as 1970", summaryJson(R"("widgetUpdatedAt":1e300)"),
            entry(epoch, "Разработка", "hammer", 7, 3) },
        { "a time just past what milliseconds hold", summaryJson(R"("widgetUpdatedAt":-9.3e15)"),
            entry(epoch, "Разработка", "hammer", 7, 3) },
        { "broken JSON", summaryJson().chopped(1), std::nullopt },
        { "not an object", "[1]", std::nullopt },
        { "empty", "", std::nullopt },
    };
    for (const auto &each : cases) {
        write(each.json);
        EXPECT_EQ(storage.published(), each.expected) << each.what;
        // The clock has not moved, so the placeholder made here equals the one summary() falls
        // back to.
        EXPECT_EQ(storage.summary(), each.expected.value_or(QuorvelWidgetEntry::placeholder(clock))) << each.what;
    }
}

TEST_F(WidgetStorageTest, OnlyASmallRegularFileIsRead)
{
    EXPECT_EQ(storage.published(), std::nullopt) << "no file";

    // Padding inside the object keeps the JSON valid, so only the size decides.
    QByteArray atLimit = summaryJson();
    // Index 1 is just behind the opening brace. The spaces fill the file to exactly
    // maximumFileSize, which is still accepted.
    atLimit.insert(1, QByteArray(WidgetStorage::maximumFileSize - atLimit.size(), ' '));
    write(atLimit);
    EXPECT_TRUE(storage.published());
    write(atLimit.insert(1, ' '));
    EXPECT_EQ(storage.published(), std::nullopt) << "one byte over the bound";

    // The path has to be free before a folder, and later the FIFO, can take the same name.
    ASSERT_TRUE(QFile::remove(storage.filePath()));
    ASSERT_TRUE(QDir().mkdir(storage.filePath()));
    EXPECT_EQ(storage.published(), std::nullopt) << "a folder";
    ASSERT_TRUE(QDir().rmdir(storage.filePath()));

    // Nobody writes into the FIFO: reading it would wait forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(storage.filePath()).constData(), 0600), 0);
    EXPECT_EQ(storage.published(), std::nullopt) << "a FIFO";
    EXPECT_EQ(storage.summary().modeName, QStringLiteral("Рабочий режим"));
}

TEST_F(WidgetStorageTest, ThePlaceholderIsMadeOnceAndKeepsItsDate)
{
    const QDateTime firstUse = clock.now();
    const QuorvelWidgetEntry first = QuorvelWidgetEntry::placeholder(clock);
    EXPECT_EQ(first, entry(firstUse, "Рабочий режим", "terminal", 5, 2));
    // Both steps move the clock away from the first use; a placeholder made anew would carry a
    // later date.
    clock.advance(std::chrono::hours(5));
    clock.setNow(firstUse.addDays(3));
    const QuorvelWidgetProvider provider(storage, clock);
    EXPECT_EQ(provider.placeholder().date, firstUse);
    EXPECT_EQ(storage.summary().date, firstUse);
}

TEST_F(WidgetStorageTest, APreviewSnapshotIsThePlaceholderAndItsTimelineTheSummary)
{
    write(summaryJson());
    const QuorvelWidgetProvider provider(storage, clock);
    // The file holds a readable summary, and a preview must still show the placeholder.
    EXPECT_EQ(provider.snapshot(true), provider.placeholder());
    EXPECT_EQ(provider.snapshot(false).modeName, QStringLiteral("Разработка"));
    const WidgetTimeline timeline = provider.timeline();
    ASSERT_EQ(timeline.entries.size(), 1);
    EXPECT_EQ(timeline.entries.first().modeName, QStringLiteral("Разработка"));
    EXPECT_TRUE(timeline.isPublished);
}

TEST_F(WidgetStorageTest, TheReloadIsDueFifteenMinutesAfterTheTimelineIsBuilt)
{
    // Published three days before the clock's now.
    write(summaryJson(R"("widgetUpdatedAt":)" + QByteArray::number(clock.now().addDays(-3).toSecsSinceEpoch())));
    const QuorvelWidgetProvider provider(storage, clock);
    const WidgetTimeline timeline = provider.timeline();
    // The entry keeps the date of publishing. The file stores whole seconds here, so the equality
    // needs a clock that stands at a whole second.
    EXPECT_EQ(timeline.entries.first().date, clock.now().addDays(-3));
    // Counted from now and not from the entry's date, which would put the reload almost three days
    // in the past.
    EXPECT_EQ(timeline.reloadAfter, clock.now().addSecs(900));

    ASSERT_TRUE(QFile::remove(storage.filePath()));
    // The same provider reads the file again for a new timeline, so the removal shows at once: one
    // placeholder entry, marked as unpublished.
    const WidgetTimeline none = provider.timeline();
    EXPECT_FALSE(none.isPublished);
    EXPECT_EQ(none.entries, QList { provider.placeholder() });
}
