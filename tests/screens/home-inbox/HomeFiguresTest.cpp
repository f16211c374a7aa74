/*
 * Checks the values the home page prints, as plain data and without building a widget. Each test
 * builds a mode, a browser connection or a set of insights by hand, passes it to a HomeFigures
 * function and compares the whole result with literal Russian text. Where one rule has several
 * cases they stand in a table, and the row's name is printed on failure. The tabs are dated back
 * from one fixed UTC moment, so no result depends on when or where the tests run.
 */
#include "ui/screens/home/HomeFigures.h"

#include "model/BoundedText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Quorvel;

namespace {

// The origin for every lastActiveAt here. Only differences between tabs matter to these tests, so
// the date itself carries no meaning.
const QDateTime base(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);

// Larger minutesAgo means older: tab("a", 5) was last active at 09:25. Memory left out stays
// nullopt, which is not the same as an estimate of zero.
BrowserTab tab(const QString &title, qint64 minutesAgo, bool sleeping = false, std::optional<qint64> memory = {})
{
    BrowserTab made;
    made.id = QUuid::createUuid();
    made.title = title;
    made.lastActiveAt = base.addSecs(-60 * minutesAgo);
    made.isSleeping = sleeping;
    made.estimatedMemoryMB = memory;
    return made;
}

// Covers the choice of the tab to go back to. In the tie row b and c are both one minute old and b
// wins by standing first, so a comparison that also accepted equal times would wrongly give c.
TEST(HomeFigures, TheReturnPointIsTheLatestTabAndTheFirstAmongEquals)
{
    const struct {
        const char *name;
        QList<BrowserTab> tabs;
        std::optional<QString> expected;
    } rows[] = {
        { "no tabs", {}, std::nullopt },
        { "one tab", { tab("a", 5) }, "a" },
        { "latest in the middle", { tab("a", 5), tab("b", 1), tab("c", 3) }, "b" },
        { "tie: the first wins", { tab("a", 5), tab("b", 1), tab("c", 1) }, "b" },
        { "tie of all", { tab("a", 2), tab("b", 2), tab("c", 2) }, "a" },
        { "later by one second",
            { tab("a", 2),
                [] {
                    // Two minutes ago plus one second is 09:28:01 against 09:28:00 for a, so the
                    // comparison has to look at seconds and not at whole minutes.
                    BrowserTab t = tab("b", 2);
                    t.lastActiveAt = t.lastActiveAt.addSecs(1);
                    return t;
                }() },
            "b" },
    };
    for (const auto &row : rows) {
        WorkMode mode;
        mode.tabs = row.tabs;
        const std::optional<BrowserTab> found = HomeFigures::returnTab(mode);
        // An assertion, so that a row where only one side has a value stops here, before the
        // expected title is dereferenced.
        ASSERT_EQ(found.has_value(), row.expected.has_value()) << row.name;
        if (found) {
            EXPECT_EQ(found->title, *row.expected) << row.name;
        }
    }
}

TEST(HomeFigures, MetricsArePlainDecimals)
{
    WorkMode mode;
    mode.name = QStringLiteral("Исследования & разработка");
    // Indexes 0, 5, 10 up to 12340 are asleep, which makes 2469 of the 12345 tabs and leaves 9876
    // open. Each figure has at least four digits, so a thousands separator would show up in the
    // comparison.
    for (int index = 0; index < 12345; ++index)
        mode.tabs.append(tab(QStringLiteral("t"), index, index % 5 == 0));
    // The inbox count and the memory estimate come in as arguments; only the open and sleeping
    // counts are taken from the mode's tabs.
    const QList<HomeFigures::Metric> figures = HomeFigures::metrics(mode, 1000, 12345);
    const QList<HomeFigures::Metric> expected {
        { "Открытые вкладки", "9876", "в режиме «Исследования & разработка»" },
        { "Спящие", "2469", "готовы к восстановлению" },
        { "Временные", "1000", "ожидают разбора" },
        { "Оценка памяти", "~12345 МБ", "приблизительно, по данным браузера" },
    };
    EXPECT_EQ(figures, expected);

    const WorkMode empty;
    EXPECT_EQ(HomeFigures::metrics(empty, 0, 0)[0].value, QStringLiteral("0"));
    EXPECT_EQ(HomeFigures::metrics(empty, 0, 0)[1].value, QStringLiteral("0"));
    EXPECT_EQ(HomeFigures::metrics(empty, 0, 0)[3].value, QStringLiteral("~0 МБ"));
    // The largest 64-bit value must come out digit for digit. Formatting through a double would
    // fail, as it cannot hold this number exactly.
    EXPECT_EQ(HomeFigures::metrics(empty, 0, std::numeric_limits<qint64>::max())[3].value,
        QStringLiteral("~9223372036854775807 МБ"));
}

TEST(HomeFigures, TheBannerCases)
{
    // Wraps the connection in an optional so that it fits the table next to nullopt. Only the kind
    // and the two flags vary; isSelected is set in each one.
    const auto connection = [](BrowserKind kind, bool installed, bool connected) {
        BrowserConnection made;
        made.kind = kind;
        made.isInstalled = installed;
        made.isSelected = true;
        made.extensionConnected = connected;
        return std::optional<BrowserConnection>(made);
    };
    const QString limited = QStringLiteral(
        "Локальная библиотека доступна, но переключение и реальное усыпление ждут подключения расширения.");
    const QString safari = QStringLiteral("Доступны панель, сохранение и безопасное переключение окон через рабочий "
                                          "стол Linux. Safari не предоставляет API выгрузки вкладок.");
    // The rows fix the order of the decisions. No selection or a connected extension gives no
    // banner, even with isInstalled false; then a browser that is not installed gets the not-found
    // text, Safari included; only an installed Safari gets its own text, and other installed
    // browsers get a button.
    const struct {
        const char *name;
        std::optional<BrowserConnection> selected;
        std::optional<HomeFigures::ConnectorBanner> expected;
    } rows[] = {
        { "no selected browser", std::nullopt, std::nullopt },
        { "connected", connection(BrowserKind::chrome, true, true), std::nullopt },
        { "connected, whatever the browser", connection(BrowserKind::safari, false, true), std::nullopt },
        { "Firefox installed, not connected", connection(BrowserKind::firefox, true, false),
            HomeFigures::ConnectorBanner { BrowserKind::firefox, limited, QStringLiteral("Подключить Firefox…") } },
        { "Edge installed, not connected", connection(BrowserKind::edge, true, false),
            HomeFigures::ConnectorBanner { BrowserKind::edge, limited, QStringLiteral("Подключить Microsoft Edge…") } },
        { "not installed", connection(BrowserKind::brave, false, false),
            HomeFigures::ConnectorBanner { BrowserKind::brave,
                QStringLiteral("Brave не найден. Локальные настройки Quorvel остаются доступны."), std::nullopt } },
        { "Safari not installed", connection(BrowserKind::safari, false, false),
            HomeFigures::ConnectorBanner { BrowserKind::safari,
                QStringLiteral("Safari не найден. Локальные настройки Quorvel остаются доступны."), std::nullopt } },
        { "Safari installed", connection(BrowserKind::safari, true, false),
            HomeFigures::ConnectorBanner { BrowserKind::safari, safari, std::nullopt } },
    };
    for (const auto &row : rows)
        EXPECT_EQ(HomeFigures::connectorBanner(row.selected), row.expected) << row.name;
    // Confirms that the button text ends in the single character U+2026 and not in three full
    // stops, which look much alike in an editor.
    EXPECT_EQ(QStringLiteral("Подключить Firefox…").right(1), QStringLiteral("\u2026"));
}

TEST(HomeFigures, InsightCaptions)
{
    QuorvelLocalInsights insights;
    insights.focusedMinutesToday = 95;
    insights.switchesLastWeek = 12;
    insights.duplicateTabs = 1;
    insights.staleTabs = 0;
    QList<HomeFigures::InsightValue> expected {
        { "95 мин", "сегодня" },
        { "12", "переключений за неделю" },
        { "1", "дубликатов" },
        { "0", "забытых 30+ дней" },
    };
    EXPECT_EQ(HomeFigures::insightValues(insights), expected);
    // Only the first caption depends on the mode name, so the same expected list is reused with
    // that one entry changed.
    insights.topModeNameToday = QStringLiteral("Чтение");
    expected[0].caption = QStringLiteral("сегодня · Чтение");
    EXPECT_EQ(HomeFigures::insightValues(insights), expected);
}

// The captions that carry a mode name sit in narrow cards: a short name shows whole, a longer one
// (typed at an edit's limit, or brought by an import) cut to a few lines' worth.
TEST(HomeFigures, ANameInACaptionIsCutToAFewLines)
{
    // The lengths are the quoting limit itself, the limit for a mode's name, and 1048576
    // characters, far more than a card could hold.
    for (const qsizetype length : { quotedNameLimit, modeNameLimit, qsizetype(1) << 20 }) {
        SCOPED_TRACE(length);
        const QString name(length, QChar(u'я'));
        WorkMode mode;
        mode.name = name;
        const QString detail = HomeFigures::metrics(mode, 0, 0).front().detail;
        QuorvelLocalInsights insights;
        insights.topModeNameToday = name;
        const QString caption = HomeFigures::insightValues(insights).front().caption;
        if (length == quotedNameLimit) {
            EXPECT_EQ(detail, QStringLiteral("в режиме «") + name + QStringLiteral("»"));
            EXPECT_EQ(caption, QStringLiteral("сегодня · ") + name);
        } else {
            // The expected text is cut by boundedText too, so this pins which limit applies and
            // that the closing quote survives the cut, not how the cut itself looks.
            EXPECT_EQ(detail, QStringLiteral("в режиме «") + boundedText(name, quotedNameLimit) + QStringLiteral("»"));
            EXPECT_EQ(caption, QStringLiteral("сегодня · ") + boundedText(name, quotedNameLimit));
        }
    }
}

} // namespace
