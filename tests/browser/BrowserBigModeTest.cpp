// Modes whose switch carries megabytes: many long addresses, one very long address, and more than
// a request to the browser may hold.

#include "BrowserScenario.h"

#include "connectors/NativeFrame.h"

#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

class BrowserBigMode : public BrowserScenario {
protected:
    void SetUp() override
    {
        BrowserScenario::SetUp();
        work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")), tab(QStringLiteral("docs")) });
    }

    // A page of the server whose address is `length` characters long: the length is in its query,
    // so its title stays short.
    BrowserTab longTab(const QString &host, qsizetype length)
    {
        BrowserTab made = tab(host);
        made.url = pages.url(host, QStringLiteral("/?q="));
        made.url += QString(length - made.url.size(), QLatin1Char('a'));
        return made;
    }

    WorkMode work;
};

// Forty addresses of 32 KB make a plan of more than a megabyte, which the browser takes from the
// host only in parts, and a switch that opens forty tabs, each journaled on its own; a page of
// 1.2 MB is one address. Each mode opens and is left again, and the
// library holds every address as it was stored. (The very long page is not the mode's active tab:
// the browser lays out the active tab's address in its address bar, which for 1.2 MB keeps it busy
// longer than a switch may take.)
TEST_F(BrowserBigMode, PlansAboveTheBrowsersMessageLimitSwitchThereAndBack)
{
    QList<BrowserTab> longTabs;
    for (int i = 0; i < 40; ++i)
        longTabs.append(longTab(QStringLiteral("long%1").arg(i), 32 * 1024));
    const WorkMode many = mode(QStringLiteral("Длинные адреса"), longTabs);
    const WorkMode huge = mode(
        QStringLiteral("Огромный адрес"), { tab(QStringLiteral("notes")), longTab(QStringLiteral("huge"), 1'200'000) });
    writeLibrary({ work, many, huge }, work.id);
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));

    for (const WorkMode &big : { many, huge }) {
        SCOPED_TRACE(qPrintable(big.name));
        // Forty pages of 32 KB take a while to open where the machine runs other tests beside.
        const std::optional<PersistedState> there = switchAndWait(big, urls(big.tabs), 150000);
        ASSERT_TRUE(there) << qPrintable(quorvel->log().right(2000));
        EXPECT_EQ(urls(modeIn(*there, big.id)->tabs), urls(big.tabs));
        EXPECT_EQ(urls(modeIn(*there, work.id)->tabs), urls(work.tabs));

        const std::optional<PersistedState> back = switchAndWait(work, urls(work.tabs), 150000);
        ASSERT_TRUE(back) << qPrintable(quorvel->log().right(2000));
        EXPECT_EQ(urls(modeIn(*back, big.id)->tabs), urls(big.tabs));
        EXPECT_EQ(urls(modeIn(*back, work.id)->tabs), urls(work.tabs));
    }
    EXPECT_EQ(urls(modeIn(library(), many.id)->tabs), urls(many.tabs));
}

// An address longer than the browser opens would leave its tab blank and fail the switch: it stays
// out of the plan and in the mode, and the user is told which tab and why.
TEST_F(BrowserBigMode, AnAddressTheBrowserCannotOpenIsLeftOutAndNamed)
{
    BrowserTab tooLong = longTab(QStringLiteral("report"), 2 * 1024 * 1024 + 1);
    tooLong.title = QStringLiteral("Квартальный отчёт");
    const WorkMode reading
        = mode(QStringLiteral("Чтение"), { tab(QStringLiteral("news")), tooLong, tab(QStringLiteral("board")) });
    writeLibrary({ work, reading }, work.id);
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));

    const QStringList opened { pages.url(QStringLiteral("news")), pages.url(QStringLiteral("board")) };
    const std::optional<PersistedState> after = switchAndWait(reading, opened);
    ASSERT_TRUE(after);
    EXPECT_EQ(sorted(urls(modeIn(*after, reading.id)->tabs)), sorted(urls(reading.tabs)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return quorvel->log().contains(
                QStringLiteral("Вкладка «Квартальный отчёт» не открыта: её адрес длиннее 2 МБ"));
        },
        10000))
        << qPrintable(quorvel->log().right(4000));
}

// A mode whose plan is larger than the largest request to the browser is refused before anything
// is sent: the user is told which mode, why and what to do; the browser and the library stay.
TEST_F(BrowserBigMode, AModeAboveTheLargestRequestIsNamedAndNothingChanges)
{
    QList<BrowserTab> tabs;
    const qsizetype each = 1'700'000;
    for (int i = 0; i * each <= qsizetype(NativeFrame::maximumPayloadLength); ++i)
        tabs.append(longTab(QStringLiteral("archive%1").arg(i), each));
    const WorkMode archive = mode(QStringLiteral("Архив"), tabs);
    writeLibrary({ work, archive }, work.id);
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));
    const auto unchanged = [&] {
        const PersistedState now = library();
        EXPECT_EQ(now.activeModeID, work.id);
        EXPECT_TRUE(now.history.isEmpty() || now.history.front().kind != HistoryEventKind::switchMode);
        EXPECT_EQ(urls(modeIn(now, archive.id)->tabs), urls(archive.tabs));
        EXPECT_EQ(urls(modeIn(now, work.id)->tabs), urls(work.tabs));
    };

    askToSwitch(archive.id);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return quorvel->log().contains(QStringLiteral("Режим «Архив» не открыт: его вкладки занимают 9 МБ, а "
                                                          "браузеру можно передать не больше 8 МБ."));
        },
        30000))
        << qPrintable(quorvel->log().right(4000));
    unchanged();
    EXPECT_TRUE(waitForWindow(urls(work.tabs)));
    EXPECT_TRUE(waitForSettledBrowser());
    // Asked again, it is refused again, with the same words.
    askToSwitch(archive.id);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return quorvel->log().count(QStringLiteral("Режим «Архив» не открыт")) == 2; }, 30000));
    unchanged();
}
