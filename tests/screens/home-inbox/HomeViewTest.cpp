/*
 * Drives the home page as a user would, over a sample library, and reads back the texts, widgets
 * and pixels it shows. Most tests take homeLibrary, change what they need, hand it to a
 * ScreenFixture and show a HomeView; edits then go through buttons or the store, and the page is
 * expected to follow by itself. Sections are found by object name and compared as flat lists of
 * texts, so an index into such a list depends on the order of the labels. Steps that finish on the
 * event loop are waited for, while minutes pass only when a test moves the harness clock.
 */
#include "ConnectedStore.h"
#include "MovementFrames.h"
#include "ScreenFixture.h"
#include "SessionKeys.h"

#include "core/connections/StoreConnections.h"
#include "core/edits/InboxEdits.h"
#include "ui/design/Transition.h"
#include "ui/screens/common/CompactTabRow.h"
#include "ui/screens/home/HomeAnalytics.h"
#include "ui/screens/home/HomeConnectorBanner.h"
#include "ui/screens/home/HomeFigures.h"
#include "ui/screens/home/HomeHero.h"
#include "ui/screens/home/HomeRecent.h"
#include "ui/screens/home/HomeView.h"
#include "ui/screens/home/ModeChip.h"
#include "ui/shell/ShellMetrics.h"

#include <gtest/gtest.h>

#include <QScrollBar>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Long enough to put wrapping and cutting under strain; homeLibrary gives it to the active mode.
const QString longName = QStringLiteral("Исследование конкурентов и подготовка квартального отчёта");

// The host shown is docs.example.org whatever the url says, because only the url is replaced after
// makeTab. That is why each session row in the tests lists the same host.
BrowserTab sessionTab(const QString &title, const QDateTime &lastActive, const QString &url)
{
    BrowserTab tab = makeTab(title, QStringLiteral("docs.example.org"), lastActive);
    tab.url = url;
    return tab;
}

HistoryEvent historyEvent(HistoryEventKind kind, const QString &title, const QString &detail, const QDateTime &at)
{
    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = kind;
    event.title = title;
    event.detail = detail;
    event.createdAt = at;
    return event;
}

// Five modes, the second and fourth archived; the active one with six tabs (the third and the
// fifth last active at the same latest time, two asleep, two with memory estimates), six history
// events and three inbox tabs. Firefox is selected, installed, without its extension.
PersistedState homeLibrary(const QDateTime &now)
{
    // The modes the factory supplies are dropped, so that indexes 0 to 4 mean exactly the modes
    // built below.
    PersistedState library = EmptyStateFactory::make();
    library.modes.clear();
    const QStringList names { longName, QStringLiteral("Разработка"), QStringLiteral("Чтение & заметки"),
        QStringLiteral("Старый проект"), QStringLiteral("Личные дела") };
    for (int index = 0; index < names.size(); ++index) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.name = names[index];
        mode.symbol = QStringLiteral("briefcase");
        mode.shortcut = QStringLiteral("—");
        mode.sessionGoal = index == 0 ? QStringLiteral("Собрать сравнение тарифов к пятнице") : QString();
        // Archived modes get no tile, so tiles and modes are numbered differently: tiles 0, 1 and
        // 2 stand for modes 0, 2 and 4.
        mode.isArchived = index == 1 || index == 3;
        mode.updatedAt = now;
        library.modes.append(mode);
    }
    // Indexes 2 and 4 tie at five minutes. The return point must be the first of them, the tab
    // titled number 3.
    const int minutesAgo[] = { 50, 40, 5, 30, 5, 20 };
    for (int index = 0; index < 6; ++index) {
        BrowserTab tab = sessionTab(QStringLiteral("Вкладка номер %1 с длинным русским заголовком").arg(index + 1),
            now.addSecs(-60 * minutesAgo[index]), QStringLiteral("https://docs.example.org/%1").arg(index));
        // Indexes 1 and 3 sleep, so the metrics show 4 open and 2 asleep, not 6 open.
        tab.isSleeping = index == 1 || index == 3;
        // The estimates are 1345 and 2345, which add up to the 3690 MB on the memory card. The
        // other four tabs have no estimate and add nothing.
        if (index < 2)
            tab.estimatedMemoryMB = 1000 * (index + 1) + 345;
        library.modes[0].tabs.append(tab);
    }
    library.modes[2].tabs.append(sessionTab(QStringLiteral("Статья"), now, QStringLiteral("https://read.example/")));
    library.activeModeID = library.modes[0].id;
    library.selectedBrowser = BrowserKind::firefox;
    // Newest first. There are six events because the card lists four, so the last two must never
    // appear; the ages reach from seconds to days to cover each wording of the time.
    library.history = {
        historyEvent(HistoryEventKind::switchMode, QStringLiteral("Переключение на «") + longName + QStringLiteral("»"),
            QStringLiteral("9 вкладок"), now.addSecs(-30)),
        historyEvent(HistoryEventKind::snapshot, QStringLiteral("Снимок сохранён"), QString(), now.addSecs(-5 * 60)),
        historyEvent(HistoryEventKind::closedTabs, QStringLiteral("Временная вкладка закрыта"),
            QStringLiteral("Отчёт о продажах"), now.addSecs(-3 * 3600)),
        historyEvent(HistoryEventKind::connectorError, QStringLiteral("Ошибка расширения"),
            QStringLiteral("Нет ответа"), now.addDays(-11)),
        historyEvent(HistoryEventKind::restored, QStringLiteral("Пятое событие"), QString(), now.addDays(-12)),
        historyEvent(HistoryEventKind::modeChanged, QStringLiteral("Шестое событие"), QString(), now.addDays(-13)),
    };
    for (int index = 0; index < 3; ++index)
        library.inbox.append(makeTab(QStringLiteral("Входящая %1").arg(index), QStringLiteral("inbox.example"), now));
    return library;
}

// Searches the whole widget tree by object name and gives null when nothing matches, so renaming a
// section's object breaks these tests.
QWidget *section(QWidget *view, const char *name)
{
    return view->findChild<QWidget *>(QString::fromLatin1(name));
}

// Pins the complete text of each section. A new label, a changed wording or a different order
// fails here first, and the index-based checks in the other tests rely on the same order.
TEST(HomeView, ShowsEverySectionsTextsInOrder)
{
    ScreenFixture fixture(homeLibrary(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC)));
    auto view = fixture.show<HomeView>();
    // Takes an index into the stored modes, archived ones counted, and builds the one text a tile
    // reports: name, tab count, key, and the active mark where it applies.
    const auto tile = [&](int mode, const QString &count, bool active) -> QString {
        const WorkMode &each = fixture.store->state().modes[mode];
        return each.name + QStringLiteral(", ") + count + QStringLiteral(" · ") + each.shortcut
            + (active ? QStringLiteral(", активный режим") : QString());
    };

    EXPECT_EQ(view->title(), QStringLiteral("С возвращением."));
    // Of the two tabs last active five minutes ago the earlier in the list is named, which shows
    // the tie rule carried through to the page.
    EXPECT_EQ(textsIn(section(view.get(), "hero")),
        (QStringList { "Активный режим", "Firefox", longName, "Собрать сравнение тарифов к пятнице",
            "Продолжить с места остановки", "ТОЧКА ВОЗВРАТА", "Вкладка номер 3 с длинным русским заголовком",
            "5 минут назад" }));
    EXPECT_EQ(textsIn(section(view.get(), "banner")),
        (QStringList { "Браузер работает в ограниченном режиме",
            "Локальная библиотека доступна, но переключение и реальное усыпление ждут подключения расширения.",
            "Подключить Firefox…" }));
    // Three texts per card: title, value, detail. The values therefore sit at indexes 1, 4, 7 and
    // 10, which later tests use directly.
    EXPECT_EQ(textsIn(section(view.get(), "metrics")),
        (QStringList { "ОТКРЫТЫЕ ВКЛАДКИ", "4", "в режиме «" + longName + "»", "СПЯЩИЕ", "2", "готовы к восстановлению",
            "ВРЕМЕННЫЕ", "3", "ожидают разбора", "ОЦЕНКА ПАМЯТИ", "~3690 МБ", "приблизительно, по данным браузера" }));
    // The one switchMode event, thirty seconds old, accounts for the single switch. The sample's
    // urls all differ and no tab is older than 50 minutes, hence no duplicates and nothing
    // forgotten.
    EXPECT_EQ(textsIn(section(view.get(), "analytics")),
        (QStringList { "Локальная аналитика", "Считается только на этом компьютере, без отправки URL и истории.",
            "0 мин", "сегодня", "1", "переключений за неделю", "0", "дубликатов", "0", "забытых 30+ дней" }));
    EXPECT_EQ(textsIn(section(view.get(), "assistant")),
        (QStringList { "Локальный помощник", "Рекомендации строятся на этом компьютере без чтения содержимого страниц",
            "Только на устройстве", "Библиотека в порядке", "Дубликатов и давно забытых вкладок сейчас нет.",
            "Проверка выполнена локально по метаданным вашей библиотеки." }));
    EXPECT_EQ(textsIn(section(view.get(), "modes")),
        (QStringList { "Сменить контекст", "Перед каждым переключением создаётся безопасный снимок.",
            tile(0, "6 вкладок", true), tile(2, "1 вкладка", false), tile(4, "0 вкладок", false) }));
    // The card stops at four of the six tabs and keeps their order in the mode; it does not sort
    // by last activity, or number 3 would lead.
    EXPECT_EQ(textsIn(section(view.get(), "session")),
        (QStringList { "Текущая сессия", "Последний рабочий набор", "Активна",
            "Вкладка номер 1 с длинным русским заголовком", "docs.example.org", "Сессия",
            "Вкладка номер 2 с длинным русским заголовком", "docs.example.org", "Сессия",
            "Вкладка номер 3 с длинным русским заголовком", "docs.example.org", "Сессия",
            "Вкладка номер 4 с длинным русским заголовком", "docs.example.org", "Сессия" }));
    // An event with an empty detail leaves no blank entry: the snapshot's title is followed
    // directly by its time.
    EXPECT_EQ(textsIn(section(view.get(), "recent")),
        (QStringList { "Последние действия", "Недавние обратимые изменения", "Переключение на «" + longName + "»",
            "9 вкладок", "только что", "Снимок сохранён", "5 минут назад", "Временная вкладка закрыта",
            "Отчёт о продажах", "3 часа назад", "Ошибка расширения", "Нет ответа", "11 дней назад" }));
    EXPECT_TRUE(view->session()->rows()[1]->showsSleepingBadge());
    EXPECT_FALSE(view->session()->rows()[0]->showsSleepingBadge());
}

TEST(HomeView, AnEmptyModeAndHistoryShowTheirEmptyStates)
{
    PersistedState library = homeLibrary(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
    // Mode 4 is not archived and holds no tabs. The other modes keep theirs, so the zeros below
    // also show that the metrics count the active mode alone.
    library.activeModeID = library.modes[4].id;
    library.history.clear();
    ScreenFixture fixture(library);
    auto view = fixture.show<HomeView>();

    const QStringList hero = textsIn(section(view.get(), "hero"));
    // Read from the end, because this mode has no goal text and the list is shorter than for mode
    // 0.
    EXPECT_EQ(hero.mid(hero.size() - 2), (QStringList { "ТОЧКА ВОЗВРАТА", "Нет сохранённой вкладки" }));
    const QStringList metrics = textsIn(section(view.get(), "metrics"));
    EXPECT_EQ(metrics[1], "0");
    EXPECT_EQ(metrics[4], "0");
    EXPECT_EQ(metrics[10], "~0 МБ");
    // Skips the card's title, subtitle and state label, leaving only what stands in place of the
    // rows.
    EXPECT_EQ(textsIn(section(view.get(), "session")).mid(3),
        (QStringList { "Сессия пока пуста", "Добавьте вкладки в режиме или подключите браузер." }));
    EXPECT_EQ(textsIn(section(view.get(), "recent")).mid(2),
        (QStringList { "Действий пока нет", "Здесь появятся переключения, снимки и обратимые изменения." }));
}

TEST(HomeView, TheConnectorBannerAndItsButton)
{
    {
        SCOPED_TRACE("Firefox installed, its extension not connected");
        ScreenFixture fixture(homeLibrary(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC)));
        auto view = fixture.show<HomeView>();
        // Asserted first, since the button has a purpose only while there is a banner to show.
        ASSERT_TRUE(view->banner()->banner());
        QuorvelButton *connect = view->banner()->connectButton();
        ASSERT_TRUE(connect->isVisibleTo(view.get()));
        connect->click();
        // The installer either says where the steps are shown or says why it could not.
        EXPECT_TRUE(waitUntil([&] { return !fixture.store->toast().isEmpty(); }));
        // Which way the installation ends depends on the machine running the test, so both are
        // accepted. What must hold is that the toast carries either the success text or the very
        // error the store recorded.
        if (fixture.store->lastError().isEmpty())
            EXPECT_EQ(fixture.store->toast(),
                QStringLiteral("Нативный хост для Firefox готов. Что сделать в браузере, показано на экране "
                               "«Подключения браузеров»."));
        else
            EXPECT_EQ(fixture.store->toast(), fixture.store->lastError());
    }
    {
        SCOPED_TRACE("the selected browser is not installed");
        PersistedState library = homeLibrary(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
        library.selectedBrowser = BrowserKind::safari; // the harness never finds Safari
        ScreenFixture fixture(library);
        auto view = fixture.show<HomeView>();
        // The list ends after the message: with nothing installed there is nothing to connect, and
        // no button text may follow.
        EXPECT_EQ(textsIn(section(view.get(), "banner")),
            (QStringList { "Браузер работает в ограниченном режиме",
                "Safari не найден. Локальные настройки Quorvel остаются доступны." }));
        // The hero goes on naming the selected browser although it was not found.
        const QStringList hero = textsIn(section(view.get(), "hero"));
        EXPECT_EQ(hero.mid(0, 2), (QStringList { "Активный режим", "Safari" }));
    }
}

TEST(HomeView, NoBannerWhileTheExtensionIsConnected)
{
    // Starts from a store whose extension has already said hello, so the page is put together by
    // hand here and not by ScreenFixture.
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    // The optional must be known to hold a connection before the next line looks inside it.
    ASSERT_TRUE(connected.store->browserConnections().selectedConnection());
    ASSERT_TRUE(connected.store->browserConnections().selectedConnection()->extensionConnected);
    FixedSystemAppearance system;
    Theme theme(connected.harness.preferences, system);
    UpdateService updates;
    // The theme, the update service and the store are declared before the view and so are
    // destroyed after it; keep that order, as the page uses them through this context.
    const ScreenContext context { *connected.store, connected.harness.preferences, connected.harness.clock, theme,
        updates, {} };
    HomeView view(context);
    theme.attach(&view);
    view.show();
    // Two separate facts: there is no banner to describe, and the widget is hidden, so it leaves
    // no empty card on the page.
    EXPECT_FALSE(view.banner()->banner());
    EXPECT_TRUE(view.banner()->isHidden());
    EXPECT_EQ(textsIn(section(&view, "hero")).mid(0, 2), (QStringList { "Активный режим", "Google Chrome" }));
}

TEST(HomeView, AnalyticsAndAdviceButtonsActThroughTheStore)
{
    const QDateTime now(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC);
    PersistedState library = homeLibrary(now);
    WorkMode &active = library.modes[0];
    // Shares its url with the first tab but has an id of its own, so it is a second tab on the
    // same page and not the same tab listed twice.
    BrowserTab duplicate = active.tabs[0];
    duplicate.id = QUuid::createUuid();
    // Forty days is past the thirty-day mark, and its url occurs nowhere else, so it counts as
    // forgotten but not as a duplicate.
    BrowserTab stale = sessionTab(QStringLiteral("Забытая"), now.addDays(-40), QStringLiteral("https://old.example/"));
    active.tabs << duplicate << stale;
    ScreenFixture fixture(library);
    auto view = fixture.show<HomeView>();
    HomeAnalyticsCard *analytics = view->analytics();
    ASSERT_TRUE(analytics->duplicatesButton()->isVisibleTo(view.get()));
    ASSERT_TRUE(analytics->staleButton()->isVisibleTo(view.get()));
    EXPECT_EQ(analytics->values()[2]->text(), "1");
    EXPECT_EQ(analytics->values()[3]->text(), "1");

    analytics->duplicatesButton()->click();
    EXPECT_EQ(fixture.store->toast(), QStringLiteral("Удалено дубликатов: 1"));
    // Six sample tabs and the two added make eight; one duplicate goes and seven remain.
    EXPECT_EQ(fixture.store->activeMode().tabs.size(), 7);
    EXPECT_TRUE(analytics->duplicatesButton()->isHidden());
    EXPECT_EQ(analytics->values()[2]->text(), "0");

    // The advice's own button does the same as the card's.
    const QList<AdviceRow *> rows = view->assistant()->rows();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0]->recommendation().action, LocalRecommendationAction::reviewStaleTabs);
    EXPECT_EQ(rows[0]->accessibleName().toStdString(),
        QStringLiteral("Разобрать забытые вкладки. 1 вкладка не использовались больше 30 дней. Основные, глобальные и "
                       "защищённые страницы не попадают в эту рекомендацию.")
            .toStdString());
    EXPECT_EQ(rows.size(), 1);
    rows[0]->actionButton()->click();
    // Only the ending is compared; how the toast words the number of tabs is left open.
    EXPECT_TRUE(fixture.store->toast().endsWith(QStringLiteral(" перемещено во временные")));
    // The tab is moved, not dropped: three inbox tabs become four, and the inbox metric below
    // follows.
    EXPECT_EQ(fixture.store->state().inbox.size(), 4);
    EXPECT_TRUE(analytics->staleButton()->isHidden());
    EXPECT_EQ(textsIn(section(view.get(), "metrics"))[7], "4");
}

TEST(HomeView, ATileSwitchesToItsMode)
{
    installFakeBrowser(QStringLiteral("firefox"));
    PersistedState library = homeLibrary(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
    ScreenFixture fixture(library, true);
    auto view = fixture.show<HomeView>();
    // The second tile stands for the third mode, because the mode between them is archived. The
    // name check guards that mapping.
    ModeChip *reading = view->modeTiles()[1];
    ASSERT_EQ(reading->mode().name, QStringLiteral("Чтение & заметки"));
    EXPECT_FALSE(reading->isActive());

    reading->click();
    // The switch is not taken to be complete when click returns, so the test waits for the store
    // before looking at the tiles.
    EXPECT_TRUE(waitUntil([&] { return fixture.store->state().activeModeID == library.modes[2].id; }));
    EXPECT_TRUE(reading->isActive());
    EXPECT_FALSE(view->modeTiles()[0]->isActive());
    // The tile is updated in place. Had the row been rebuilt, the pointer held here would no
    // longer be the one on the page.
    EXPECT_EQ(view->modeTiles()[1], reading);
    EXPECT_EQ(textsIn(section(view.get(), "hero"))[2], QStringLiteral("Чтение & заметки"));
}

TEST(HomeView, AnUnrelatedChangeKeepsWidgetsAndScrollPosition)
{
    ScreenFixture fixture(homeLibrary(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC)));
    auto view = fixture.show<HomeView>(QSize(1000, 600));
    // The three lists hold widget pointers, so comparing them later proves that the same objects
    // are still in place, not merely equal texts.
    const QList<ModeChip *> tiles = view->modeTiles();
    const QList<CompactTabRow *> rows = view->session()->rows();
    const QList<RecentActionRow *> events = view->recent()->rows();
    QScrollBar *scroll = view->verticalScrollBar();
    // The page must be able to scroll past 200. QScrollBar clamps larger values to its maximum,
    // and the position checked later would then never have been 200.
    ASSERT_GT(scroll->maximum(), 200);
    scroll->setValue(200);

    // Only the inbox changes.
    fixture.store->inboxEdits().close(fixture.store->state().inbox.front());
    // Lets updates and layout requests queued by the edit run, so that a late rebuild or scroll
    // jump would be caught by the checks that follow.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->modeTiles(), tiles);
    EXPECT_EQ(view->session()->rows(), rows);
    EXPECT_EQ(scroll->value(), 200);
    EXPECT_EQ(textsIn(section(view.get(), "metrics"))[7], "2");
    // The close is the newest event: one row joins, the others stay the same objects.
    ASSERT_EQ(view->recent()->rows().size(), 4);
    // The count stays at four because the oldest row drops out as the new one enters: the old rows
    // 0, 1 and 2 now stand at 1, 2 and 3.
    EXPECT_EQ(view->recent()->rows().mid(1), events.mid(0, 3));
}

TEST(HomeView, RelativeTimesFollowTheClockOncePerMinute)
{
    ScreenFixture fixture(homeLibrary(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC)));
    auto view = fixture.show<HomeView>();
    EXPECT_EQ(view->hero()->returnTime()->text(), QStringLiteral("5 минут назад"));
    EXPECT_EQ(view->recent()->rows()[0]->timeLabel()->text(), QStringLiteral("только что"));
    // The harness clock has two sides: advance lets timers come due, setNow changes the time that
    // is read. After 59 seconds the minute timer is still one second short.
    fixture.shell.harness.clock.advance(std::chrono::seconds(59));
    fixture.shell.harness.clock.setNow(fixture.now().addSecs(59));
    EXPECT_EQ(view->hero()->returnTime()->text(), QStringLiteral("5 минут назад"));
    // The time is set before the last second passes, because the timer reads it when it fires. In
    // the other order the labels would be worked out from the old time. The return tab, five
    // minutes old, and the newest event, thirty seconds old, both become one hour old.
    fixture.shell.harness.clock.setNow(fixture.now().addSecs(60 * 60));
    fixture.shell.harness.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(view->hero()->returnTime()->text(), QStringLiteral("1 час назад"));
    EXPECT_EQ(view->recent()->rows()[0]->timeLabel()->text(), QStringLiteral("1 час назад"));

    // Hidden, the page stops its timer.
    const int pending = fixture.shell.harness.clock.pendingTimers();
    view->hide();
    EXPECT_EQ(fixture.shell.harness.clock.pendingTimers(), pending - 1);
    view->show();
    EXPECT_EQ(fixture.shell.harness.clock.pendingTimers(), pending);
}

} // namespace

namespace {

// A tile measures itself once for its mode, not at each of the grid's many questions: a mode that
// changes its hot key or tab count is measured again.
TEST(HomeView, ATileMeasuresItselfAgainWhenItsModeChanges)
{
    WorkMode mode = homeLibrary(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC)).modes.front();
    // Starts without a key, so that adding one is certain to need more room.
    mode.shortcut.clear();
    ModeChip tile(mode, false);
    const QSize before = tile.minimumSizeHint();
    WorkMode keyed = mode;
    // A long key, so that the difference in width cannot be lost in the tile's padding or minimum
    // size.
    keyed.shortcut = QStringLiteral("Ctrl+Alt+Shift+Meta+9");
    tile.setMode(keyed);
    EXPECT_GT(tile.minimumSizeHint().width(), before.width());
    // A new tile has nothing remembered and measures from scratch. Equal hints mean that setMode
    // dropped the old measurement completely, for the minimum as well as the preferred size.
    EXPECT_EQ(tile.minimumSizeHint(), ModeChip(keyed, false).minimumSizeHint());
    EXPECT_EQ(tile.sizeHint(), ModeChip(keyed, false).sizeHint());
}

// Hovering fills a tile; it grows a little only when motion is not reduced.
TEST(HomeView, TilesGrowOnHoverOnlyWithFullMotion)
{
    for (const bool reduced : { true, false }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        ScreenFixture fixture(homeLibrary(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC)));
        fixture.shell.system.set(false, reduced);
        // Makes sure the theme has taken up the changed setting before the page is built on it;
        // otherwise both passes could test the same case.
        ASSERT_EQ(fixture.shell.theme.reducesMotion(), reduced);
        auto view = fixture.show<HomeView>();
        ModeChip *tile = view->modeTiles()[1];
        QEvent enter(QEvent::HoverEnter);
        // The event is delivered directly and synchronously, so no real pointer is needed and the
        // hovered state can be checked on the next line. The fill needs time and is waited for.
        QCoreApplication::sendEvent(tile, &enter);
        EXPECT_TRUE(tile->isHovered());
        // The fill comes in either way (an animation on the event loop).
        EXPECT_TRUE(waitUntil([&] { return tile->hoverProgress() == 1.0; }));
        // Without motion the scale must be exactly 1.0, as nothing may move. With motion it is a
        // computed fraction, 1.5 percent larger, and gets a small tolerance.
        if (reduced)
            EXPECT_EQ(tile->hoverScale(), 1.0);
        else
            EXPECT_NEAR(tile->hoverScale(), 1.015, 1e-9);
        QEvent leave(QEvent::HoverLeave);
        QCoreApplication::sendEvent(tile, &leave);
        EXPECT_FALSE(tile->isHovered());
    }
}

} // namespace

namespace {

// The page is as tall as its content at the window's width: wrapped texts do not keep the height
// they would take at their narrowest, which left empty space to scroll below the last card.
TEST(HomeView, ThePageEndsWithItsContent)
{
    ScreenFixture fixture(homeLibrary(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC)));
    auto view = fixture.show<HomeView>(QSize(1000, 700));
    QWidget *page = view->widget();
    // Compared at the width the page really has, so that text wrapped at a narrower width cannot
    // account for the height.
    EXPECT_EQ(page->height(), page->heightForWidth(page->width()));
    const QWidget *last = view->recent();
    // Maps the lower edge of the last card into page coordinates and allows less than 120 pixels
    // below it, enough for a margin but not for a stretch of empty space.
    EXPECT_LT(page->height() - last->mapTo(page, QPoint(0, last->height())).y(), 120);
}

} // namespace

namespace {

// A switch re-lays the page on a spring of response 0.42 s and damping 0.86: as it starts the page
// (its hero) still shows the mode left, half-way both, at its end the new one; at 0.2 s the spring is still
// on its way. Under reduced motion the page only fades, over 0.2 s.
TEST(HomeView, ASwitchReLaysThePageOnItsSpring)
{
    using namespace std::chrono_literals;
    installFakeBrowser(QStringLiteral("firefox"));
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        PersistedState library = homeLibrary(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
        ScreenFixture fixture(library, true);
        fixture.shell.system.set(false, reduced);
        auto view = fixture.show<HomeView>(QSize(1000, 700));
        // Gives the test control of the animation's time, so that frames are taken at chosen
        // moments and not whenever the machine gets to them.
        HeldClock clock;
        Transition::setEnabled(true);
        // The hero, where the mode's name changes (the connector banner below has a fade of its own).
        const QRect hero(view->hero()->mapTo(view->viewport(), QPoint()), view->hero()->size());
        const auto seen = [&] { return view->viewport()->grab(hero).toImage(); };
        // Must be taken before the click, while the page still shows the mode being left.
        const QImage left = seen();

        view->modeTiles()[1]->click();
        ASSERT_TRUE(waitUntil([&] { return fixture.store->state().activeModeID == library.modes[2].id; }));
        expectSpringOrFade(left, framesOf(clock, seen), reduced);
        // The setting belongs to the class and not to this page, so it is switched back off before
        // the next pass builds its own.
        Transition::setEnabled(false);
    }
}

} // namespace

namespace {

// A tile names its mode's key only where the key works: while the desktop is asked it does, once
// the desktop says it lends none the tab count stands alone, and the key is back when it lends them.
TEST(HomeView, ModeTilesNameTheirKeyOnlyWhereTheKeysWork)
{
    // With the archived modes skipped, the tiles carry Ctrl+Alt+1, Ctrl+Alt+3 and Ctrl+Alt+5.
    PersistedState library = homeLibrary(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
    for (int index = 0; index < library.modes.size(); ++index)
        library.modes[index].shortcut = QStringLiteral("Ctrl+Alt+%1").arg(index + 1);
    ScreenFixture fixture(library);
    QuorvelTest::SessionKeys keys;
    // Set before the page is shown, so that it knows of the keys from the start. The object is
    // declared ahead of the view and therefore outlives it.
    fixture.context->globalKeys = &keys;
    auto view = fixture.show<HomeView>();
    // Reads the tiles anew at each call and joins their details into one string, so a single
    // search covers all of them.
    const auto details = [&] {
        QStringList shown;
        for (const ModeChip *tile : view->modeTiles())
            shown.append(tile->shownDetail());
        return shown.join(u'|');
    };
    EXPECT_TRUE(details().contains(QStringLiteral("Ctrl+Alt+1"))) << details().toStdString();
    keys.answer(GlobalKeys::Availability::unavailable);
    EXPECT_FALSE(details().contains(QStringLiteral("Ctrl+Alt+"))) << details().toStdString();
    // The dot separates the key from the tab count. Looking for it as well catches a tile that
    // drops its key but leaves the separator behind.
    EXPECT_FALSE(details().contains(QStringLiteral(" · "))) << details().toStdString();
    keys.answer(GlobalKeys::Availability::available);
    EXPECT_TRUE(details().contains(QStringLiteral("Ctrl+Alt+1"))) << details().toStdString();
}

// A few modes share the row of a wide window, each tile showing its whole hot key; at the window's
// smallest the tiles still show it, wrapping onto more rows instead.
TEST(HomeView, ModeTilesShareTheRowAndShowTheirHotKeys)
{
    PersistedState library = homeLibrary(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
    for (int index = 0; index < library.modes.size(); ++index)
        library.modes[index].shortcut = QStringLiteral("Ctrl+Alt+Shift+%1").arg(index + 1);
    ScreenFixture fixture(library);
    // The detail area of a 1920 px window, then of the smallest window.
    for (const int windowWidth : { 1920, ShellMetrics::minimumWidth }) {
        SCOPED_TRACE(windowWidth);
        // The page gets what is left of the window beside the sidebar, less one more pixel. Each
        // pass builds a new page over the same library.
        auto view = fixture.show<HomeView>(QSize(windowWidth - ShellMetrics::sidebarWidth - 1, 800));
        const QList<ModeChip *> tiles = view->modeTiles();
        ASSERT_EQ(tiles.size(), 3);
        // The text actually shown is compared with the full detail, so a key or count that was
        // shortened to fit fails; the tile's width is printed to help find out why.
        for (const ModeChip *tile : tiles)
            EXPECT_EQ(tile->shownDetail(), HomeFigures::modeTileDetail(tile->mode())) << tile->width();
        const QWidget *grid = tiles.front()->parentWidget();
        if (windowWidth == 1920) {
            // One row, edge to edge.
            EXPECT_EQ(tiles.back()->y(), tiles.front()->y());
            EXPECT_EQ(tiles.front()->x(), grid->contentsRect().left());
            // Three tiles share the width in whole pixels, and dividing by three can leave up to
            // two over, hence the allowance of 2.
            EXPECT_GE(tiles.back()->geometry().right(), grid->contentsRect().right() - 2);
            EXPECT_GT(tiles.front()->width(), 400);
        }
        // Holds for both widths: tiles that do not fit must move to another row and may not run
        // past the grid's edge. Both sides use QRect's inclusive right edge, so equality still
        // means inside.
        for (const ModeChip *tile : tiles)
            EXPECT_LE(tile->geometry().right(), grid->contentsRect().right());
    }
}

} // namespace
