#include "core/switching/SwitchPlan.h"

#include "model/AddressTitle.h"
#include "model/ModelCodec.h"
#include "model/URLNormalizationService.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace Quorvel;

namespace {

const QDateTime now(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());

BrowserTab tab(const QString &url, TabRole role = TabRole::session, qint64 minutesAgo = 60)
{
    BrowserTab t;
    t.id = QUuid::createUuid();
    t.title = url;
    t.url = url;
    t.role = role;
    t.lastActiveAt = now.addSecs(-60 * minutesAgo);
    return t;
}

WorkMode mode(QList<BrowserTab> tabs)
{
    WorkMode m;
    m.id = QUuid::createUuid();
    m.name = QStringLiteral("Режим");
    m.tabs = std::move(tabs);
    return m;
}

// An address of the server a.test exactly length characters long.
QString longAddress(qsizetype length)
{
    const QString start = QStringLiteral("https://a.test/");
    return start + QString(length - start.size(), 'a');
}

QJsonObject row(const QString &url, const char *nativeID = "1", bool active = false)
{
    return QJsonObject { { "url", url }, { "nativeID", nativeID }, { "title", "Т" }, { "active", active } };
}

QStringList urls(const QList<BrowserTab> &tabs)
{
    QStringList list;
    for (const BrowserTab &t : tabs)
        list.append(t.url);
    return list;
}

} // namespace

TEST(SwitchPlan, EligibleTabsAreWebPagesThatAreNotTemporary)
{
    const std::pair<BrowserTab, bool> rows[] = {
        { tab("https://example.com/a"), true },
        { tab("HTTP://Example.com"), true },
        { tab("https://example.com/a", TabRole::temporary), false },
        { tab("about:blank"), false },
        { tab("chrome-extension://abc/page.html"), false },
        { tab("file:///home/user/a.html"), false },
        { tab("https:relative"), false }, // no host
        { tab("https://"), false },
        { tab("https://exa mple.com"), false },
        { tab("not a url"), false },
        // The browser opens an address of up to 2 MiB characters, and leaves a tab blank beyond.
        { tab(longAddress(SwitchPlan::longestAddress)), true },
        { tab(longAddress(SwitchPlan::longestAddress + 1)), false },
    };
    for (const auto &[t, eligible] : rows)
        EXPECT_EQ(SwitchPlan::isEligible(t), eligible) << t.url.left(80).toStdString();
}

TEST(SwitchPlan, TabsLeftOutForTheirLengthAreNamedWithTheirMode)
{
    const auto titled = [](const QString &title, const QString &url, TabRole role = TabRole::session) {
        BrowserTab t = tab(url, role);
        t.title = title;
        return t;
    };
    const QString tooLong = longAddress(SwitchPlan::longestAddress + 1);
    struct Case {
        const char *name;
        QList<BrowserTab> tabs;
        std::optional<QString> notice;
        int planned;
    };
    const Case cases[] = {
        { "every address opens",
            { titled("Почта", "https://mail.test/"), titled("Длинная", longAddress(SwitchPlan::longestAddress)) },
            std::nullopt, 2 },
        { "too long but never opened anyway",
            { titled("Заметка", tooLong, TabRole::temporary),
                titled("Файл", "file:///" + QString(SwitchPlan::longestAddress, 'f')) },
            std::nullopt, 0 },
        { "one tab", { titled("Почта", "https://mail.test/"), titled("Отчёт", tooLong) },
            QStringLiteral("Вкладка «Отчёт» не открыта: её адрес длиннее 2 МБ, браузер такие не открывает. "
                           "Она осталась в режиме «Режим»."),
            1 },
        { "several, the first three named",
            { titled("А", tooLong), titled("Б", tooLong), titled("Почта", "https://mail.test/"), titled("В", tooLong),
                titled("Г", tooLong), titled("Д", tooLong) },
            QStringLiteral("Вкладки «А», «Б», «В» и ещё 2 не открыты: их адреса длиннее 2 МБ, браузер такие не "
                           "открывает. Они остались в режиме «Режим»."),
            1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WorkMode target = mode(c.tabs);
        EXPECT_EQ(SwitchPlan::tooLongNotice(target), c.notice);
        // What is named is what the plan leaves out.
        EXPECT_EQ(SwitchPlan::planParameters(target, mode({})).value("tabs").toArray().size(), c.planned);
    }
}

TEST(SwitchPlan, ThePlanMarksEveryRowOfTheMostRecentAddressActive)
{
    // The most recent tab is temporary; an eligible tab with its very address is marked anyway.
    WorkMode target
        = mode({ tab("https://a.example/", TabRole::core, 30), tab("https://b.example/", TabRole::temporary, 1),
            tab("https://b.example/", TabRole::reference, 90), tab("about:blank", TabRole::session, 120) });
    WorkMode source = mode(
        { tab("https://g.example/", TabRole::global), tab("file:///x", TabRole::global), tab("https://s.example/") });
    source.strategy = SwitchingStrategy::mixed;
    const QJsonObject plan = SwitchPlan::planParameters(target, source);
    EXPECT_EQ(plan.value("modeID"), formatUuid(target.id));
    EXPECT_EQ(plan.value("sourceModeID"), formatUuid(source.id));
    EXPECT_EQ(plan.value("strategy"), "mixed");
    EXPECT_EQ(plan.value("sourceGlobalURLs"), QJsonArray({ "https://g.example/", "file:///x" }));
    const QJsonArray rows = plan.value("tabs").toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject(),
        QJsonObject({ { "url", "https://a.example/" }, { "pinned", false }, { "role", "core" }, { "active", false } }));
    EXPECT_EQ(rows[1].toObject().value("active"), true);
    EXPECT_EQ(rows[1].toObject().value("role"), "reference");
}

TEST(SwitchPlan, MergeLendsIdentitiesOnceAndKeepsWhatThePlanLeftOut)
{
    BrowserTab canonical = tab("https://docs.example.com");
    canonical.groupName = QStringLiteral("Работа");
    canonical.customIconPath = QStringLiteral("/icons/docs.png");
    canonical.estimatedMemoryMB = 120;
    const BrowserTab twice = tab("https://twice.example/", TabRole::reference);
    const BrowserTab temporary = tab("https://later.example/", TabRole::temporary);
    BrowserTab closedInternal = tab("about:config");
    closedInternal.browserNativeID = QStringLiteral("77");
    const BrowserTab neverOpened = tab("file:///notes.txt");
    BrowserTab closedPage = tab("https://closed.example/");
    closedPage.browserNativeID = QStringLiteral("78");
    const BrowserTab starter = tab("https://starter.example/"); // put in by onboarding, never opened
    // Open in an earlier run of the browser, whose ids this run hands out again ("2" is a row).
    BrowserTab earlierRun = tab("https://mail.example/");
    earlierRun.browserNativeID = QStringLiteral("2");
    const QList<BrowserTab> known { canonical, twice, temporary, closedInternal, neverOpened, closedPage, starter,
        earlierRun };
    // What the present connection has reported in this window before.
    const QSet<QString> reported { "77", "78" };
    const QJsonValue rows = QJsonArray { row("https://docs.example.com/", "1", true),
        row("https://twice.example/", "2"), row("https://twice.example/", "3"), QJsonObject { { "title", "no url" } } };

    const auto target = SwitchPlan::merge(rows, known, known.size(), SwitchPlan::Side::target, reported, now);
    ASSERT_TRUE(target);
    EXPECT_EQ(urls(*target),
        QStringList({ "https://docs.example.com/", "https://twice.example/", "https://twice.example/",
            "https://later.example/", "about:config", "file:///notes.txt" }));
    // The browser's spelling of a stored address still finds it, and lends what it does not report.
    EXPECT_EQ((*target)[0].id, canonical.id);
    EXPECT_EQ((*target)[0].groupName, canonical.groupName);
    EXPECT_EQ((*target)[0].customIconPath, canonical.customIconPath);
    EXPECT_EQ((*target)[0].estimatedMemoryMB, 120);
    EXPECT_EQ((*target)[0].lastActiveAt, now);
    // A stored tab is lent once: the second row of its address is a new session tab.
    EXPECT_EQ((*target)[1].id, twice.id);
    EXPECT_EQ((*target)[1].role, TabRole::reference);
    EXPECT_EQ((*target)[1].lastActiveAt, now.addSecs(-1)); // shown by the switch just now
    EXPECT_NE((*target)[2].id, twice.id);
    EXPECT_EQ((*target)[2].role, TabRole::session);
    // Kept tabs are no longer bound to a browser tab.
    EXPECT_FALSE((*target)[4].browserNativeID);

    // From the source window, a page whose browser tab this connection reported there and is gone
    // was closed by the user. One that never had a browser tab, or had one of an earlier browser
    // run, was not in that window as this connection knows it: it stays, whatever its address.
    const auto source = SwitchPlan::merge(rows, known, known.size(), SwitchPlan::Side::source, reported, now);
    ASSERT_TRUE(source);
    EXPECT_EQ(urls(*source),
        QStringList({ "https://docs.example.com/", "https://twice.example/", "https://twice.example/",
            "https://later.example/", "file:///notes.txt", "https://starter.example/", "https://mail.example/" }));
    EXPECT_EQ((*source)[5].id, starter.id);
    EXPECT_EQ(source->back().id, earlierRun.id);
    EXPECT_FALSE(source->back().browserNativeID); // "2" is another page now
    // A browser run this connection knows nothing of yet: every stored tab stays.
    const auto restarted = SwitchPlan::merge(
        QJsonArray { row("https://news.example/", "1") }, known, known.size(), SwitchPlan::Side::source, {}, now);
    ASSERT_TRUE(restarted);
    EXPECT_EQ(restarted->size(), 1 + known.size());
    EXPECT_EQ(SwitchPlan::nativeIDs(rows), QSet<QString>({ "1", "2", "3" }));

    // Only the mode's own tabs are kept; the rest of the known list only lends identities.
    const auto own = SwitchPlan::merge(QJsonArray(), known, 1, SwitchPlan::Side::target, {}, now);
    EXPECT_TRUE(own && own->isEmpty());

    EXPECT_FALSE(SwitchPlan::merge(QJsonValue(), known, known.size(), SwitchPlan::Side::target, {}, now));
    EXPECT_FALSE(SwitchPlan::merge(QJsonArray { 1, 2 }, known, known.size(), SwitchPlan::Side::target, {}, now));
}

TEST(SwitchPlan, TheUnmatchedAddressIsOneTheWindowDoesNotShow)
{
    const WorkMode target = mode({ tab("https://a.example/"), tab("https://b.example/sub"), tab("https://c.example") });
    const QJsonObject plan = SwitchPlan::planParameters(target, target);
    const auto window = [](std::initializer_list<const char *> urls) {
        QJsonArray rows;
        for (const char *url : urls)
            rows.append(row(url, "1"));
        return rows;
    };
    const struct {
        const char *name;
        QJsonValue rows;
        std::optional<QString> unmatched;
    } cases[] = {
        { "all shown", window({ "https://a.example/", "https://b.example/sub", "https://c.example" }), std::nullopt },
        { "only another spelling", window({ "https://a.example/", "https://b.example/sub", "https://c.example/" }),
            QStringLiteral("https://c.example") },
        { "a redirect", window({ "https://a.example/", "https://b.example/sub/", "https://c.example" }),
            QStringLiteral("https://b.example/sub") },
        // One missing outright is named before one shown in another spelling.
        { "missing", window({ "https://b.example/sub/", "https://c.example" }), QStringLiteral("https://a.example/") },
        { "no report", QJsonValue(), std::nullopt },
    };
    for (const auto &each : cases)
        EXPECT_EQ(SwitchPlan::unmatchedAddress(plan, each.rows), each.unmatched) << each.name;
}

// A page that went elsewhere by itself (a server's or a script's redirect) is the tab at the
// address the switch asked for: matched and stored there, its domain that address's; where it
// ended is offered only when that is another web address.
TEST(SwitchPlan, ARedirectedRowIsTheTabAtTheAddressItWasOpenedAt)
{
    const BrowserTab docs = tab("https://docs.example/a");
    const BrowserTab start = tab("https://start.example/", TabRole::core);
    const BrowserTab plain = tab("https://plain.example/");
    const QList<BrowserTab> known { docs, start, plain };
    const auto redirected = [](const char *requested, const char *url, const char *nativeID) {
        QJsonObject r = row(url, nativeID);
        r.insert("requestedUrl", requested);
        return r;
    };
    const struct {
        const char *name;
        QJsonObject row;
        QString storedURL;
        QString domain;
        std::optional<QUuid> id; // a known tab's, else a new one
        bool offered;
    } cases[] = {
        { "a slash added (301)", redirected("https://docs.example/a", "https://docs.example/a/", "1"),
            "https://docs.example/a", "docs.example", docs.id, true },
        { "sent to a login page on another site (302)",
            redirected("https://start.example/", "https://accounts.example/login?next=%2F", "2"),
            "https://start.example/", "start.example", start.id, true },
        { "sent to an error page", redirected("https://start.example/", "chrome-error://chromewebdata/", "3"),
            "https://start.example/", "start.example", start.id, false },
        { "no redirect after all", redirected("https://plain.example/", "https://plain.example/", "4"),
            "https://plain.example/", "plain.example", plain.id, false },
        { "an empty requested address is none", redirected("", "https://plain.example/", "5"), "https://plain.example/",
            "plain.example", plain.id, false },
        { "without the key the row is what it shows", row("https://accounts.example/login", "6"),
            "https://accounts.example/login", "accounts.example", std::nullopt, false },
        { "a requested address that is no string is none",
            QJsonObject { { "url", "https://plain.example/" }, { "requestedUrl", 7 } }, "https://plain.example/",
            "plain.example", plain.id, false },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        const QJsonArray rows { each.row };
        const auto merged = SwitchPlan::merge(rows, known, known.size(), SwitchPlan::Side::target, {}, now);
        ASSERT_TRUE(merged);
        const BrowserTab &first = merged->front();
        EXPECT_EQ(first.url, each.storedURL);
        EXPECT_EQ(first.domain, each.domain);
        if (each.id)
            EXPECT_EQ(first.id, *each.id);
        else
            EXPECT_FALSE(first.id == docs.id || first.id == start.id || first.id == plain.id);
        const QList<AddressOffer::Tab> offered = SwitchPlan::redirectedTabs(rows, *merged);
        if (each.offered)
            EXPECT_EQ(
                offered, QList<AddressOffer::Tab>({ { first.id, each.storedURL, each.row.value("url").toString() } }));
        else
            EXPECT_TRUE(offered.isEmpty());
    }

    // Among rows without an address, each redirected row still finds its own tab.
    const QJsonArray window { QJsonObject { { "title", "no url" } }, row("https://plain.example/", "1"),
        redirected("https://start.example/", "https://start.example/en/", "2") };
    const auto merged = SwitchPlan::merge(window, known, known.size(), SwitchPlan::Side::target, {}, now);
    ASSERT_TRUE(merged);
    EXPECT_EQ(SwitchPlan::redirectedTabs(window, *merged),
        QList<AddressOffer::Tab>({ { start.id, "https://start.example/", "https://start.example/en/" } }));
}

// The memory policy must not take a page a switch just showed for one long unused, and the mode
// must come back to the tab it was left at: the active row is the latest, every other row of the
// target just before it; a source's rows keep their times, never later than the active one.
TEST(SwitchPlan, TheActiveRowStaysTheMostRecentAndEveryShownTargetRowIsRecent)
{
    const BrowserTab old = tab("https://old.example/", TabRole::session, 600);
    const BrowserTab left = tab("https://left.example/", TabRole::session, 300);
    BrowserTab ahead = tab("https://ahead.example/"); // stamped by a clock that has since gone back
    ahead.lastActiveAt = now.addSecs(3600);
    const BrowserTab unshown = tab("about:blank", TabRole::session, 900);
    const QList<BrowserTab> known { old, left, ahead, unshown };
    const QJsonArray rows { row("https://new.example/", "1"), row("https://old.example/", "2"),
        row("https://left.example/", "3", true), row("https://ahead.example/", "4") };
    const QDateTime justBefore = now.addSecs(-1);
    const struct {
        SwitchPlan::Side side;
        QList<QDateTime> times; // new, old, left, ahead, unshown
    } cases[] = {
        { SwitchPlan::Side::target, { justBefore, justBefore, now, justBefore, unshown.lastActiveAt } },
        { SwitchPlan::Side::source, { justBefore, old.lastActiveAt, now, justBefore, unshown.lastActiveAt } },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.side == SwitchPlan::Side::target ? "target" : "source");
        const auto merged = SwitchPlan::merge(rows, known, known.size(), each.side, {}, now);
        ASSERT_TRUE(merged);
        ASSERT_EQ(merged->size(), 5);
        QList<QDateTime> times;
        for (const BrowserTab &t : *merged)
            times.append(t.lastActiveAt);
        EXPECT_EQ(times, each.times);
        EXPECT_EQ(SwitchPlan::mostRecentlyUsed(*merged)->url, "https://left.example/");
        // Coming back to the mode, the plan activates the tab it was left at.
        const QJsonArray planned = SwitchPlan::planParameters(mode(*merged), mode({})).value("tabs").toArray();
        for (const QJsonValue &each : planned)
            EXPECT_EQ(
                each.toObject().value("active").toBool(), each.toObject().value("url") == "https://left.example/");
    }
}

// A tab takes the title the browser shows for the browser tab the present connection reported
// for it; nothing else the report says changes a title.
TEST(SwitchPlan, TitlesFollowTheRowsOfTheTabsTheyNameOnly)
{
    const auto named = [](const char *nativeID, const char *title, bool discarded = false) {
        return QJsonObject { { "url", "https://a.test/" }, { "nativeID", nativeID }, { "title", title },
            { "discarded", discarded } };
    };
    const struct {
        const char *name;
        QJsonValue rows;
        std::optional<QString> title; // the tab's afterwards; nothing when the tabs stay as they were
    } cases[] = {
        { "its row's title", QJsonArray { named("7", "Отчёт") }, QStringLiteral("Отчёт") },
        { "the same title changes nothing", QJsonArray { named("7", "a.test/") }, std::nullopt },
        { "an empty title says nothing", QJsonArray { named("7", "") }, std::nullopt },
        { "nor a sleeping tab's", QJsonArray { named("7", "a.test/x", true) }, std::nullopt },
        { "another tab's row", QJsonArray { named("8", "Чужая") }, std::nullopt },
        { "an id the connection did not report", QJsonArray { named("9", "Старая") }, std::nullopt },
        { "no array", QJsonValue(QStringLiteral("tabs")), std::nullopt },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        BrowserTab shown = tab(QStringLiteral("https://a.test/"));
        shown.title = QStringLiteral("a.test/");
        shown.browserNativeID = QStringLiteral("7");
        BrowserTab stale = tab(QStringLiteral("https://b.test/"));
        stale.browserNativeID = QStringLiteral("9");
        const std::optional<QList<BrowserTab>> titled = SwitchPlan::followTitles(each.rows, { shown, stale },
            [](const BrowserTab &tab) { return tab.browserNativeID != QStringLiteral("9"); });
        ASSERT_EQ(titled.has_value(), each.title.has_value());
        if (titled) {
            EXPECT_EQ(titled->at(0).title, *each.title);
            EXPECT_EQ(titled->at(1), stale);
        }
    }
}

// What the library knows of a page is only its address when its title is none, or one the browser
// or Quorvel made of the address.
TEST(SwitchPlan, ATitleMadeOfTheAddressIsNoTitle)
{
    const struct {
        const char *title;
        bool byAddress;
    } cases[] = {
        { "", true },
        { "Без названия", true },
        { "http://127.0.0.1:8080/report?q=1", true },
        { "127.0.0.1:8080/report?q=1", true }, // the browser's, while the page loads or sleeps
        { "127.0.0.1/report?q=1", true },
        { "127.0.0.1/report", true }, // ours, for a tab added by hand
        { "Квартальный отчёт", false },
        { "127.0.0.1", false },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.title);
        BrowserTab shown = tab(QStringLiteral("http://127.0.0.1:8080/report?q=1"));
        shown.title = QString::fromUtf8(each.title);
        EXPECT_EQ(SwitchPlan::isKnownByAddress(shown), each.byAddress);
    }
    BrowserTab home = tab(QStringLiteral("https://mail.example/"));
    home.title = QStringLiteral("mail.example");
    EXPECT_TRUE(SwitchPlan::isKnownByAddress(home)) << "a bare \"/\" adds nothing to the host";
    // The mode editor's title of a long address is cut, and keeps the host as it was typed.
    const QString typed = QStringLiteral("https://Docs.Example/") + QString(300, QLatin1Char('p'));
    BrowserTab added = tab(URLNormalizationService::normalized(typed));
    added.title = addressTitle(typed);
    EXPECT_TRUE(SwitchPlan::isKnownByAddress(added));
}
