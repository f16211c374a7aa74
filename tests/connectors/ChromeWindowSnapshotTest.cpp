/*
 * Checks how a window snapshot picks its title and how it survives encoding to JSON and back. The
 * tests build their tabs with one helper, whose fresh ids keep any two tabs distinct even where
 * the other fields agree. The decoding test takes encoder output, breaks one field at a time and
 * compares the path carried by the thrown error.
 */
#include "BrowserTestDoubles.h"

#include "connectors/ChromeWindowSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

BrowserTab titled(const QString &title)
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = title;
    tab.url = QStringLiteral("https://example.com/") + title;
    tab.domain = QStringLiteral("example.com");
    tab.browserNativeID = QStringLiteral("7:1");
    // Whole seconds in UTC, so equality after a round trip does not hinge on fractions or the
    // local zone.
    tab.lastActiveAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 15), Qt::UTC);
    return tab;
}

TEST(ChromeWindowSnapshotTest, TitleFollowsTheActiveTab)
{
    ChromeWindowSnapshot snapshot;
    EXPECT_EQ(snapshot.title(), QStringLiteral("Пустое окно"));
    snapshot.tabs = { titled(QStringLiteral("Первая")), titled(QStringLiteral("Вторая")) };
    // The index counts from one: with two tabs, 1 and 2 select a tab, while 0, 3 and -1 fall
    // outside and give the first tab's title.
    const std::pair<qint64, QString> cases[] = { { 1, QStringLiteral("Первая") }, { 2, QStringLiteral("Вторая") },
        { 0, QStringLiteral("Первая") }, { 3, QStringLiteral("Первая") }, { -1, QStringLiteral("Первая") } };
    for (const auto &[index, title] : cases) {
        snapshot.activeTabIndex = index;
        EXPECT_EQ(snapshot.title(), title) << index;
    }
}

TEST(ChromeWindowSnapshotTest, JsonRoundTripsInBothTimeEncodings)
{
    ChromeWindowSnapshot snapshot;
    snapshot.windowID = QStringLiteral("w\"1:2");
    // Zero selects no tab, yet has to come back as zero: the codec must carry the index, not
    // correct it.
    snapshot.activeTabIndex = 0;
    snapshot.tabs = { titled(QStringLiteral("Почта")), titled(QStringLiteral("Docs")) };
    snapshot.tabs[1].role = TabRole::core;
    snapshot.tabs[1].isPinned = true;
    for (const auto encoding : { TimeEncoding::iso8601, TimeEncoding::secondsSinceReferenceDate }) {
        const CodecOptions options { encoding };
        const QJsonObject json = toJson(snapshot, options);
        // keys() returns the names sorted, so the list is alphabetical; an extra or missing key
        // fails too.
        EXPECT_EQ(json.keys(),
            (QStringList { QStringLiteral("activeTabIndex"), QStringLiteral("tabs"), QStringLiteral("windowID") }));
        EXPECT_EQ(fromJson<ChromeWindowSnapshot>(json, options), snapshot);
    }
    EXPECT_EQ(fromJson<ChromeWindowSnapshot>(toJson(ChromeWindowSnapshot {})), ChromeWindowSnapshot {});
}

TEST(ChromeWindowSnapshotTest, DecodingNamesTheFailingField)
{
    ChromeWindowSnapshot snapshot;
    snapshot.windowID = QStringLiteral("7");
    snapshot.tabs = { titled(QStringLiteral("a")), titled(QStringLiteral("b")) };
    const QJsonObject good = toJson(snapshot);
    QJsonArray badTabs = good.value(QStringLiteral("tabs")).toArray();
    // toObject() returns a copy, so the edited tab must be stored back into the array; good stays
    // intact for the other cases.
    QJsonObject badTab = badTabs[1].toObject();
    badTab.remove(QStringLiteral("url"));
    badTabs[1] = badTab;

    struct Case {
        const char *name;
        QJsonValue json;
        QString path;
    };
    // Changes one key in a copy of the good object. An undefined value means the key is removed,
    // which keeps "missing" apart from an explicit null.
    auto with = [&](const QString &key, const QJsonValue &value) {
        QJsonObject object = good;
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        return QJsonValue(object);
    };
    // The expected path is empty for the root, and array positions count from zero: a second tab
    // without its url gives "tabs[1].url".
    const Case table[] = {
        { "not an object", QJsonArray(), QString() },
        { "window id missing", with(QStringLiteral("windowID"), QJsonValue::Undefined), QStringLiteral("windowID") },
        { "window id a number", with(QStringLiteral("windowID"), 7), QStringLiteral("windowID") },
        { "index null", with(QStringLiteral("activeTabIndex"), QJsonValue::Null), QStringLiteral("activeTabIndex") },
        { "index fractional", with(QStringLiteral("activeTabIndex"), 1.5), QStringLiteral("activeTabIndex") },
        { "index text", with(QStringLiteral("activeTabIndex"), QStringLiteral("1")), QStringLiteral("activeTabIndex") },
        { "tabs missing", with(QStringLiteral("tabs"), QJsonValue::Undefined), QStringLiteral("tabs") },
        { "tabs an object", with(QStringLiteral("tabs"), QJsonObject()), QStringLiteral("tabs") },
        { "tab not an object", with(QStringLiteral("tabs"), QJsonArray { 1 }), QStringLiteral("tabs[0]") },
        { "tab without url", with(QStringLiteral("tabs"), badTabs), QStringLiteral("tabs[1].url") },
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        try {
            fromJson<ChromeWindowSnapshot>(c.json);
            // Reached only when decoding did not throw; it records a failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError &error) {
            EXPECT_EQ(error.path(), c.path);
        }
    }
}

} // namespace
