/*
 * Checks the memory screen against stores started from libraries the tests write: the power source
 * it finds in a supply folder, which tabs it lists and in what order, its totals, and the path of
 * a sleep click to a browser's extension. The layout and status tests use MemoryScreen, which
 * starts a store over one mode's tabs and shows a view reading supplies from a temporary folder.
 * The connected checks take the store from a ConnectedStore and use a second fixture just to show
 * the view. Time moves through the harness clock, so the five-minute and 15-second rules are
 * tested without waiting them out.
 */
#include "ConnectedStore.h"
#include "FeatureScreens.h"

#include "core/connections/StoreConnections.h"
#include "core/library/LibraryState.h"
#include "ui/design/Pills.h"
#include "ui/screens/memory/MemoryView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Lays out the kernel's power-supply folder: one folder per supply with its attribute files.
void writeSupply(const QString &root, const QString &name, const QList<std::pair<QString, QByteArray>> &attributes)
{
    // QFile creates a missing file but not its parent folder, so the supply's folder has to exist
    // before the loop opens anything in it.
    QDir(root).mkpath(name);
    for (const auto &[attribute, value] : attributes) {
        QFile file(QDir(root).filePath(name + QLatin1Char('/') + attribute));
        // In a void helper a failed ASSERT returns from the helper alone; the calling test carries
        // on with whatever was written so far.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The value ends in a newline, as the kernel's attribute files do, so the view has to
        // recognise "Mains\n" as Mains.
        file.write(value + '\n');
    }
}

// The title doubles as the host name, "heavy" giving heavy.example, so it must be a valid host
// label. Passing nullopt is a case of its own, distinct from an estimate of 0.
BrowserTab memoryTab(const QString &title, std::optional<qint64> megabytes, const QDateTime &now)
{
    BrowserTab tab = screenTab(title, QStringLiteral("https://") + title + QStringLiteral(".example/"), now);
    tab.estimatedMemoryMB = megabytes;
    return tab;
}

// The folder is declared before the view, and members are destroyed in reverse order, so the view
// goes first. The folder is still empty when the constructor builds its view; a test that writes
// supplies builds another view afterwards.
struct MemoryScreen : ScreenFixture {
    QTemporaryDir power;
    std::unique_ptr<MemoryView> view;

    explicit MemoryScreen(const QList<BrowserTab> &tabs, qint64 sleepAfterMinutes = 30)
    {
        PersistedState library = twoModeLibrary(harness.clock.now());
        library.modes[0].tabs = tabs;
        library.modes[0].memoryPolicy.sleepAfterMinutes = sleepAfterMinutes;
        // The store has to be started before the view is built, because the next line dereferences
        // it.
        start(library);
        view = show(std::make_unique<MemoryView>(*store, power.path()));
    }

    // Gives the titles from the top row down, so one comparison checks both which tabs were picked
    // and their order.
    QStringList titles() const
    {
        QStringList found;
        for (const MemoryTabRow *row : view->rows())
            found.append(row->tab().title);
        return found;
    }
};

} // namespace

TEST(MemoryScreen, PowerSourceFromTheSupplyFolder)
{
    const struct {
        const char *name;
        std::function<void(const QString &)> layout;
        QString title;
        QString symbol;
    } cases[] = {
        { "mains online",
            [](const QString &root) {
                // The battery reports discharging here as well, so this case shows that an online
                // mains supply decides the answer.
                writeSupply(root, "AC", { { "type", "Mains" }, { "online", "1" } });
                writeSupply(root, "BAT0", { { "type", "Battery" }, { "status", "Discharging" } });
            },
            QStringLiteral("Питание от сети"), QStringLiteral("powerplug") },
        { "battery discharging",
            [](const QString &root) {
                // The mains supply is still listed but offline; its presence alone must not read
                // as mains power.
                writeSupply(root, "AC", { { "type", "Mains" }, { "online", "0" } });
                writeSupply(root, "BAT0", { { "type", "Battery" }, { "status", "Discharging" } });
            },
            QStringLiteral("Питание от аккумулятора"), QStringLiteral("battery.75percent") },
        { "only a device battery",
            [](const QString &root) {
                // The Device scope marks a battery that powers a peripheral and not the computer.
                // It must be passed over, which leaves the same answer as an empty folder.
                writeSupply(
                    root, "hid-mouse", { { "type", "Battery" }, { "scope", "Device" }, { "status", "Discharging" } });
            },
            QStringLiteral("Источник питания не определён"), QStringLiteral("powerplug") },
        { "empty", [](const QString &) {}, QStringLiteral("Источник питания не определён"),
            QStringLiteral("powerplug") },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        MemoryScreen screen({});
        each.layout(screen.power.path());
        // The constructor's view was built over the empty folder, so a second one is made now that
        // the files exist. The assignment then destroys the first.
        screen.view = screen.show(std::make_unique<MemoryView>(*screen.store, screen.power.path()));
        EXPECT_EQ(screen.view->powerTitle(), each.title);
        EXPECT_EQ(screen.view->powerSymbol(), each.symbol);
        EXPECT_EQ(screen.view->connectorPill()->title(), QStringLiteral("Ожидает Google Chrome"));
        // An empty mode: zero figures, the mode's own delay, the header only.
        EXPECT_EQ(screen.view->figures()[0]->valueText()->text(), QStringLiteral("~0 МБ"));
        EXPECT_EQ(screen.view->figures()[1]->valueText()->text(), QStringLiteral("0"));
        EXPECT_EQ(screen.view->figures()[2]->valueText()->text(), QStringLiteral("30 мин"));
        EXPECT_TRUE(screen.view->rows().isEmpty());
    }
}

// Seven tabs tie at 100 MB and six rows are shown, so e6 drops out and the rest keep the mode's
// order; a sort that shuffles equals would fail here. The total covers the unlisted tab too: 7 ×
// 100 is 700, not 600.
TEST(MemoryScreen, TheSixHeaviestInTheModesOrderAmongEquals)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<BrowserTab> equal;
    for (int index = 0; index < 7; ++index)
        equal.append(memoryTab(QStringLiteral("e%1").arg(index), 100, now));
    MemoryScreen screen(equal);
    EXPECT_EQ(screen.titles(), (QStringList { "e0", "e1", "e2", "e3", "e4", "e5" }));
    EXPECT_EQ(screen.view->figures()[0]->valueText()->text(), QStringLiteral("~700 МБ"));
    // A line under every row but the last.
    const QList<MemoryTabRow *> equalRows = screen.view->rows();
    EXPECT_EQ(std::count_if(
                  equalRows.cbegin(), equalRows.cend(), [](const MemoryTabRow *row) { return row->isDividerShown(); }),
        5);
    EXPECT_FALSE(equalRows.back()->isDividerShown());

    // Missing estimates count as 0 and show "—"; a sleeping heaviest tab comes first.
    BrowserTab asleep = memoryTab(QStringLiteral("asleep"), 900, now);
    asleep.isSleeping = true;
    // The input order is the reverse of the expected one, so a list left unsorted cannot pass.
    MemoryScreen mixed({ memoryTab("none", std::nullopt, now), memoryTab("small", 10, now), asleep });
    EXPECT_EQ(mixed.titles(), (QStringList { "asleep", "small", "none" }));
    const QList<MemoryTabRow *> rows = mixed.view->rows();
    EXPECT_EQ(rows[0]->statusPill()->title(), QStringLiteral("Выгружена"));
    EXPECT_EQ(rows[0]->button()->text(), QStringLiteral("Разбудить"));
    EXPECT_EQ(rows[1]->button()->text(), QStringLiteral("Усыпить"));
    EXPECT_EQ(rows[0]->estimate(), QStringLiteral("~900 МБ"));
    EXPECT_EQ(rows[2]->estimate(), QStringLiteral("—"));
    // 900 + 10 + 0: the sleeping tab's estimate stays in the total.
    EXPECT_EQ(mixed.view->figures()[0]->valueText()->text(), QStringLiteral("~910 МБ"));
    EXPECT_EQ(mixed.view->figures()[1]->valueText()->text(), QStringLiteral("1"));
}

// Pins both sides of the limit: 299 seconds after the wake a tab reads as restored, at 300 it
// reads as active. The first half passes the time in directly; the second goes through a drawn
// view, where the time has to come from the harness clock.
TEST(MemoryScreen, AWokenTabReadsRestoredForFiveMinutesByTheStoresClock)
{
    MemoryScreen screen({});
    const QDateTime now = screen.harness.clock.now();
    for (const auto &[seconds, status] :
        { std::pair { 299, QStringLiteral("Восстановлена") }, std::pair { 300, QStringLiteral("Активна") } }) {
        BrowserTab tab = memoryTab(QStringLiteral("woken"), 50, now);
        tab.lastRestoredAt = now.addSecs(-seconds);
        EXPECT_EQ(MemoryView::memoryStatus(tab, now), status);
    }
    BrowserTab woken = memoryTab(QStringLiteral("woken"), 50, now);
    woken.lastRestoredAt = now.addSecs(-299);
    MemoryScreen drawn({ woken });
    // This fixture has a clock of its own, separate from the first screen's, so it is set from the
    // tab's own stamp to land exactly 299 seconds after the wake.
    drawn.harness.clock.setNow(woken.lastRestoredAt->addSecs(299));
    drawn.view = drawn.show(std::make_unique<MemoryView>(*drawn.store, drawn.power.path()));
    EXPECT_EQ(drawn.view->rows()[0]->statusPill()->title(), QStringLiteral("Восстановлена"));
    drawn.harness.clock.advance(std::chrono::seconds(1));
    // One more second makes 300. The view is built anew, so the check covers what a fresh drawing
    // shows, not whether an open view updates by itself.
    drawn.view = drawn.show(std::make_unique<MemoryView>(*drawn.store, drawn.power.path()));
    EXPECT_EQ(drawn.view->rows()[0]->statusPill()->title(), QStringLiteral("Активна"));
}

// The connector pill names the selected browser, and follows a change of selection.
TEST(MemoryScreen, TheConnectorPillNamesTheSelectedBrowser)
{
    MemoryScreen screen({});
    EXPECT_EQ(screen.view->connectorPill()->title(), QStringLiteral("Ожидает Google Chrome"));
    screen.store->browserConnections().selectBrowser(BrowserKind::chromium);
    EXPECT_EQ(screen.view->connectorPill()->title(), QStringLiteral("Ожидает Chromium"));

    // With the selected browser's extension connected, the pill changes from waiting for the
    // browser to naming a real discard.
    ConnectedStore connected(extensionHello("chromium", chromeAgent), BrowserKind::chromium);
    ScreenFixture fixture;
    // The view is declared after the store and the fixture it uses, so it is destroyed before
    // them.
    auto view = fixture.show(std::make_unique<MemoryView>(*connected.store, QString()));
    EXPECT_EQ(view->connectorPill()->title(), QStringLiteral("Реальный discard Chromium"));
}

// Two estimates of the maximum minus 5 cannot be added in a signed 64-bit integer, where overflow
// is undefined behaviour. The total has to stop at the maximum, while each row still shows its own
// exact figure.
TEST(MemoryScreen, EstimatesNearTheLimitSaturate)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 huge = std::numeric_limits<qint64>::max() - 5;
    MemoryScreen screen({ memoryTab("a", huge, now), memoryTab("b", huge, now) });
    EXPECT_EQ(screen.view->figures()[0]->valueText()->text(),
        QStringLiteral("~") + QString::number(std::numeric_limits<qint64>::max()) + QStringLiteral(" МБ"));
    EXPECT_EQ(screen.view->rows()[0]->estimate(), QStringLiteral("~") + QString::number(huge) + QStringLiteral(" МБ"));
}

// Native ids belong to the browser they were read from: the peer of another browser is not asked.
TEST(MemoryScreen, SleepGoesOnlyToTheSelectedBrowsersExtension)
{
    // The selected browser is Chrome in both rounds and only the browser the extension reports
    // changes, so the first round is the mismatch and the second the match.
    for (const char *reported : { "chromium", "chrome" }) {
        SCOPED_TRACE(reported);
        BrowserTab tab = memoryTab(QStringLiteral("heavy"), 400, QDateTime::currentDateTimeUtc());
        tab.browserNativeID = QStringLiteral("77");
        PersistedState library = twoModeLibrary(QDateTime::currentDateTimeUtc());
        // At 400 MB against 1 the tab with the native id sorts first, which is why rows()[0] below
        // is the one to click.
        library.modes[0].tabs = { tab, memoryTab(QStringLiteral("light"), 1, QDateTime::currentDateTimeUtc()) };
        ConnectedStore connected(extensionHello(reported, chromeAgent), BrowserKind::chrome, library);
        const bool matches = QByteArray(reported) == "chrome";
        // An id names a live tab only once this connection has reported it.
        if (matches)
            reportActiveWindow(connected);
        ScreenFixture fixture;
        auto view = fixture.show(std::make_unique<MemoryView>(*connected.store, QString()));
        // The title is the same in both rounds, since it names the selected browser and not the
        // one the extension reported.
        EXPECT_EQ(view->connectorPill()->title(), QStringLiteral("Реальный discard Google Chrome"));
        view->rows()[0]->button()->click();
        // The long limit is for a request that has to arrive. The mismatched round expects none
        // and would sit out the whole limit, so it gets a short one.
        const std::optional<QJsonObject> request = connected.host->nextRequest(matches ? 10000 : 200);
        if (!matches) {
            EXPECT_FALSE(request);
            EXPECT_EQ(connected.store->toast(), QStringLiteral("Обновите окно браузера и подключите расширение"));
            continue;
        }
        ASSERT_TRUE(request);
        EXPECT_EQ(request->value("method"), QStringLiteral("browser.setTabSleeping"));
        EXPECT_EQ(request->value("params").toObject().value("nativeID"), QStringLiteral("77"));
        // The reply must carry the request's own id to be matched with it. The row is read only
        // after the store shows the tab asleep, and the view is not rebuilt in between, so it has
        // to follow the store by itself.
        connected.host->reply(request->value("id").toString(), {});
        ASSERT_TRUE(waitUntil([&] { return connected.store->activeMode().tabs[0].isSleeping; }));
        EXPECT_EQ(view->rows()[0]->statusPill()->title(), QStringLiteral("Выгружена"));
        EXPECT_EQ(view->rows()[0]->button()->text(), QStringLiteral("Разбудить"));
    }
}

// The automation pass publishes the library every 15 seconds. The rows follow it in place: the
// button under the keyboard keeps its focus, and a row whose tab changed shows the change.
TEST(MemoryScreen, KeyboardFocusOutlivesTheAutomationPass)
{
    ScreenFixture fixture;
    fixture.completeOnboarding();
    const QDateTime now = fixture.harness.clock.now();
    PersistedState library = twoModeLibrary(now);
    library.modes[0].tabs
        = { memoryTab(QStringLiteral("heavy"), 400, now), memoryTab(QStringLiteral("light"), 5, now) };
    AppStore &store = fixture.start(library);
    QTemporaryDir power;
    auto view = fixture.show(std::make_unique<MemoryView>(store, power.path()));
    // QApplication reports a focus widget only while one of its windows is active, so setting the
    // focus earlier could leave nothing to compare.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // The pointer is kept for the whole test: comparing it with the focus widget later shows that
    // the row's button was neither replaced nor left.
    QuorvelButton *sleep = view->rows()[0]->button();
    sleep->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), sleep);

    // The spy is attached before the clock moves; otherwise the pass could publish before anyone
    // listens and the wait would run out.
    QSignalSpy published(&store.libraryState(), &LibraryState::stateChanged);
    fixture.harness.clock.advance(std::chrono::seconds(15));
    ASSERT_TRUE(waitUntil([&] { return !published.isEmpty(); }));
    EXPECT_EQ(QApplication::focusWidget(), sleep);

    // A change of the other row's tab leaves the focused row alone and reaches the other one.
    store.changeState([](PersistedState &state) { state.modes[0].tabs[1].estimatedMemoryMB = 7; });
    // The light tab goes from 5 to 7 MB, still far below 400, so the rows keep their places and
    // index 1 remains the changed one.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), sleep);
    EXPECT_EQ(view->rows()[1]->estimate(), QStringLiteral("~7 МБ"));
}
