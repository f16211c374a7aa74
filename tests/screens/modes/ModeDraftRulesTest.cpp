/*
 * Checks the rules a mode's draft is edited by: reading a colour from text, stepping minutes,
 * turning an address into a tab, reordering tabs, and setting group names and roles. The tests
 * mostly run tables of input and expected result against plain functions, with no window or store.
 * validatedURL and makeTab form a chain: the first accepts or refuses the text, the second builds
 * a tab from what was accepted. moveTab and applyRole change the value they are given, so those
 * tests read it back afterwards.
 */
#include "ui/screens/modes/ModeDraftRules.h"
#include "model/AddressTitle.h"
#include "model/BoundedText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Quorvel;
using namespace Quorvel::ModeDraftRules;

namespace {

// Signs and spaces are cut from both ends, and the rest must be hex digits that fit 64 bits. The
// colour is the low 24 bits of that number, so "#FFF" is 0x000FFF: red 0, green 0x0F, blue 0xFF.
TEST(ModeDraftRules, AccentColourFromHexText)
{
    // Black is the answer for text that cannot be read. The leading-zeros row therefore expects
    // blue 1, which tells a parsed number from a refusal.
    const QColor black = QColor::fromRgb(0, 0, 0);
    const struct {
        QString text;
        QColor colour;
    } cases[] = {
        { "#4158D0", QColor::fromRgb(0x41, 0x58, 0xD0) },
        { "4158D0", QColor::fromRgb(0x41, 0x58, 0xD0) },
        { "#4158d0", QColor::fromRgb(0x41, 0x58, 0xD0) },
        { "  #4158D0;\n", QColor::fromRgb(0x41, 0x58, 0xD0) },
        { "", black },
        { "#", black },
        { "#12G456", black },
        { "#FFF", QColor::fromRgb(0, 0x0F, 0xFF) }, // no shorthand
        { "0x1F", black }, // a C prefix is not hex text
        { "FFFFFFFFFF4158D0", QColor::fromRgb(0x41, 0x58, 0xD0) }, // 64 bits: higher bits ignored
        { "1FFFFFFFFFF4158D0", black }, // 17 digits do not fit
        { "00000000000000000001", QColor::fromRgb(0, 0, 1) }, // leading zeros are no overflow
        { "#41 58D0", black },
        { "é4158D0", black }, // a letter at the end is kept, then refused
        { "+-4158D0-+", QColor::fromRgb(0x41, 0x58, 0xD0) },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.text.toStdString());
        EXPECT_EQ(color(each.text), each.colour);
    }
}

// A stored value outside the range stays as it is until a press moves it; the result is then
// clamped. The limit steps by 15 within 15 to 480 and the sleep delay by 5 within 5 to 240, so 470
// goes up to 480 rather than 485, and -40 goes up to 5 rather than -35.
TEST(ModeDraftRules, SteppersClampOnlyWhenStepped)
{
    // A step past either extreme would overflow qint64, which is undefined for signed numbers, so
    // both ends are tried in both directions.
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    const struct {
        const char *name;
        MinuteRange range;
        qint64 value;
        std::optional<qint64> down; // nothing: the − press is not offered
        std::optional<qint64> up;
    } cases[] = {
        { "limit inside", dailyLimitRange, 60, 45, 75 },
        { "limit at its floor", dailyLimitRange, 15, std::nullopt, 30 },
        { "limit at its ceiling", dailyLimitRange, 480, 465, std::nullopt },
        { "limit stored below", dailyLimitRange, 7, std::nullopt, 22 },
        { "limit stored above", dailyLimitRange, 500, 480, std::nullopt },
        { "limit off the grid", dailyLimitRange, 470, 455, 480 },
        { "sleep at its floor", sleepDelayRange, 5, std::nullopt, 10 },
        { "sleep at its ceiling", sleepDelayRange, 240, 235, std::nullopt },
        { "sleep stored below", sleepDelayRange, 3, std::nullopt, 8 },
        { "sleep stored negative", sleepDelayRange, -40, std::nullopt, 5 },
        { "largest minutes", sleepDelayRange, most, 240, std::nullopt },
        { "smallest minutes", sleepDelayRange, least, std::nullopt, 5 },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(canStepDown(each.value, each.range), each.down.has_value());
        EXPECT_EQ(canStepUp(each.value, each.range), each.up.has_value());
        // A press that is not offered returns the value untouched: 7 stepped down stays 7 and is
        // not raised to the floor of 15.
        EXPECT_EQ(steppedDown(each.value, each.range), each.down.value_or(each.value));
        EXPECT_EQ(steppedUp(each.value, each.range), each.up.value_or(each.value));
    }
}

TEST(ModeDraftRules, OnlyWebAddressesWithAHostCanBeAdded)
{
    const struct {
        QString text;
        bool accepted;
    } cases[] = {
        { "https://a.com", true },
        { "HTTPS://x.com", true },
        { "http://localhost:8080/path?q=1", true },
        { "", false },
        { " https://a.com", false },
        { "https://a.com ", false },
        { "ftp://x", false },
        { "mailto:a@b.c", false },
        { "https:///p", false },
        { "example.com", false },
        { "https://", false },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.text.toStdString());
        EXPECT_EQ(validatedURL(each.text).has_value(), each.accepted);
    }
}

// Until the browser has shown it, a tab reads as where it leads: two pages of one local server do
// not look alike in the lists.
TEST(ModeDraftRules, AnAddedTabIsTitledByTheHostAndPathAsTyped)
{
    // The path is 301 characters, 306 with the host. The expected title goes through boundedText
    // too, so the way of shortening is not spelled out a second time here.
    const QString longPath = QStringLiteral("/") + QString(300, QLatin1Char('p'));
    const struct {
        QString text;
        QString title;
    } titles[] = {
        { "HTTPS://Example.COM/?utm_source=x", "Example.COM" },
        { "https://a.com", "a.com" },
        { "http://127.0.0.1:8080/docs/Guide.html?x=1#top", "127.0.0.1/docs/Guide.html" },
        { "http://127.0.0.1/admin/", "127.0.0.1/admin/" },
        { "https://a.com" + longPath, boundedText("a.com" + longPath, addressTitleLimit) },
    };
    for (const auto &each : titles) {
        SCOPED_TRACE(each.text.toStdString());
        const auto typed = validatedURL(each.text);
        // The address is dereferenced next, so a refused text must end the test here.
        ASSERT_TRUE(typed);
        const BrowserTab added = makeTab(*typed, QDateTime::currentDateTimeUtc());
        // The title leaves out scheme, port, query and fragment, and a path that is just "/". The
        // slash that ends "/admin/" stays.
        EXPECT_EQ(added.title, each.title);
        EXPECT_LE(added.title.size(), addressTitleLimit);
    }

    // A fixed moment far from the present shows that lastActiveAt comes from the argument and not
    // from the system clock.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const auto address = validatedURL(QStringLiteral("HTTPS://Example.COM/?utm_source=x"));
    ASSERT_TRUE(address);
    const BrowserTab tab = makeTab(*address, now);
    EXPECT_FALSE(tab.id.isNull());
    // Unlike the title, the stored address is normalised: scheme and host in lower case, the
    // utm_source parameter and the bare slash gone.
    EXPECT_EQ(tab.url, QStringLiteral("https://example.com"));
    EXPECT_EQ(tab.domain, QStringLiteral("example.com"));
    EXPECT_EQ(tab.role, TabRole::session);
    EXPECT_FALSE(tab.isPinned);
    EXPECT_EQ(tab.lastActiveAt, now);
    // Each of these is tested for holding a value at all, so an empty text or a zero would fail
    // here as well.
    EXPECT_FALSE(tab.groupName || tab.customIconPath || tab.browserNativeID || tab.estimatedMemoryMB);

    // The domain of an IPv6 address carries neither the brackets nor the port.
    EXPECT_EQ(makeTab(*validatedURL(QStringLiteral("http://[::1]:8080/x")), now).domain, QStringLiteral("::1"));
}

// The target is found by identity, not by its old index. Moving A before C in ABCD takes A out,
// which shifts C from 2 to 1, and the result is BACD.
TEST(ModeDraftRules, MovingATabPutsItJustBeforeTheTarget)
{
    QList<BrowserTab> tabs(4);
    for (qsizetype index = 0; index < tabs.size(); ++index) {
        tabs[index].id = QUuid::createUuid();
        tabs[index].title = QString(QChar(char16_t(u'A' + index)));
    }
    // Looks a tab up by its title letter. A letter that is not there, such as Z, gets a fresh
    // identifier that matches no tab in the list.
    const auto id = [&](char16_t letter) {
        for (const BrowserTab &tab : tabs)
            if (tab.title == QString(QChar(letter)))
                return tab.id;
        return QUuid::createUuid();
    };
    const struct {
        char16_t source;
        char16_t target;
        const char *order;
        bool moved;
    } cases[] = {
        { u'A', u'C', "BACD", true },
        { u'D', u'B', "ADBC", true },
        { u'B', u'B', "ABCD", false },
        { u'D', u'C', "ABDC", true },
        { u'Z', u'A', "ABCD", false }, // not in the draft
        { u'A', u'Z', "ABCD", false },
    };
    const QList<BrowserTab> original = tabs;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.order);
        // Each row starts from ABCD again. The copy was taken after the identifiers were set, so
        // they are the same in each round.
        tabs = original;
        EXPECT_EQ(moveTab(tabs, id(each.source), id(each.target)), each.moved);
        QString order;
        for (const BrowserTab &tab : tabs)
            order += tab.title;
        EXPECT_EQ(order, QString::fromLatin1(each.order));
    }
}

// The bulk name is trimmed, while a row's name is kept as typed, spaces included. In both, white
// space alone means no group.
TEST(ModeDraftRules, GroupNamesAndRoles)
{
    EXPECT_EQ(bulkGroupName(QStringLiteral("  Отчёт \n")), QStringLiteral("Отчёт"));
    EXPECT_EQ(bulkGroupName(QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(rowGroupName(QStringLiteral("  Отчёт ")), QStringLiteral("  Отчёт "));
    EXPECT_EQ(rowGroupName(QStringLiteral(" \t")), std::nullopt);

    for (const TabRole role :
        { TabRole::core, TabRole::session, TabRole::temporary, TabRole::reference, TabRole::global }) {
        BrowserTab tab;
        tab.isPinned = role == TabRole::session; // the opposite of what the role asks for, for some
        // Core and global start unpinned here and must become pinned; session starts pinned and
        // must lose it. Temporary and reference already stand as the role wants and must stay so.
        applyRole(tab, role);
        EXPECT_EQ(tab.role, role);
        EXPECT_EQ(tab.isPinned, role == TabRole::core || role == TabRole::global);
    }
}

} // namespace
