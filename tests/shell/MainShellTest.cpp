#include "ConnectedStore.h"
#include "ShellFixture.h"

#include "ui/design/HeldClock.h"

#include "core/edits/ModeEdits.h"
#include "core/library/LibraryExchange.h"
#include "core/runtime/AutomationEngine.h"
#include "core/services/UpdateService.h"
#include "core/switching/ModeSwitcher.h"
#include "storage/FilePanelService.h"
#include "storage/ModeTemplateService.h"
#include "ui/design/ColourContrast.h"
#include "ui/design/Transition.h"
#include "ui/shell/CommandMenu.h"
#include "ui/shell/FeaturePage.h"
#include "ui/shell/LoadingShellView.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellNotices.h"
#include "ui/shell/SidebarView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

struct Shell : ShellFixture {
    ScriptedFilePanelService panels;
    // Firefox without its extension: bringing a tab forward fails, a real error for the banner.
    bool savedLibrary = [this] {
        harness.filePanels = &panels;
        PersistedState library = twoModeLibrary(harness.clock.now());
        library.selectedBrowser = BrowserKind::firefox;
        writeSealedState(library);
        return true;
    }();
    std::unique_ptr<AppStore> store = harness.make();
    std::unique_ptr<MainShellView> shell = std::make_unique<MainShellView>(*store, harness.preferences, harness.clock);

    Shell()
    {
        theme.attach(shell.get());
        shell->resize(1240, 820);
        shell->show();
    }
};

// A page of one colour.
QWidget *solid(const QColor &colour)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette filled = page->palette();
    filled.setColor(QPalette::Window, colour);
    page->setPalette(filled);
    return page;
}

// The moving picture over parent, if a transition plays there.
QWidget *cover(QWidget *parent)
{
    for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && child->testAttribute(Qt::WA_TransparentForMouseEvents)
            && child->findChild<QVariantAnimation *>(QString(), Qt::FindDirectChildrenOnly))
            return child;
    }
    return nullptr;
}

// What a transition's picture draws half-way through its spring.
QImage halfWay(QWidget *cover)
{
    auto *spring = cover->findChild<QVariantAnimation *>(QString(), Qt::FindDirectChildrenOnly);
    spring->setCurrentTime(spring->duration() / 2);
    return cover->grab().toImage();
}

bool looksLike(const QColor &seen, const QColor &wanted)
{
    return qAbs(seen.red() - wanted.red()) < 24 && qAbs(seen.green() - wanted.green()) < 24
        && qAbs(seen.blue() - wanted.blue()) < 24;
}

QAbstractButton *onlyButton(QWidget *page)
{
    const auto buttons = page->findChildren<QAbstractButton *>();
    return buttons.size() == 1 ? buttons.front() : nullptr;
}

} // namespace

TEST(MainShell, LoadsThenOnboardsThenWorksAtItsMinimumSize)
{
    Shell fixture;
    EXPECT_EQ(fixture.shell->state(), MainShellView::State::loading);
    EXPECT_TRUE(fixture.shell->loadingView()->isVisible());
    EXPECT_EQ(fixture.shell->loadingView()->accessibleName(), QStringLiteral("Quorvel загружает локальную библиотеку"));
    EXPECT_EQ(fixture.shell->minimumSizeHint(), QSize(0, 0));
    // No notice before there is one.
    EXPECT_FALSE(fixture.shell->toastView()->isVisible());
    EXPECT_FALSE(fixture.shell->automationCard()->isVisible());
    EXPECT_FALSE(fixture.shell->errorBanner()->isVisible());

    fixture.store->bootstrap();
    EXPECT_EQ(fixture.shell->state(), MainShellView::State::onboarding);
    QAbstractButton *finish = onlyButton(fixture.shell->onboardingPage());
    ASSERT_NE(finish, nullptr);
    finish->click();
    // The completion awaits the library's save on the store's writer.
    ASSERT_TRUE(waitUntil([&] { return fixture.shell->state() == MainShellView::State::working; }));

    EXPECT_EQ(fixture.harness.preferences.value(PreferenceKeys::onboardingVersion), 2);
    EXPECT_EQ(fixture.shell->state(), MainShellView::State::working);
    EXPECT_EQ(fixture.shell->minimumSizeHint(), QSize(980, 680));
    EXPECT_FALSE(fixture.shell->loadingView()->isVisible());
    EXPECT_EQ(fixture.shell->sidebar()->width(), 238);

    // Settings can send the user back through onboarding at once.
    fixture.harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(0));
    EXPECT_EQ(fixture.shell->state(), MainShellView::State::onboarding);
}

TEST(MainShell, TheDestinationSurvivesARestartAndAnUnknownOneShowsHome)
{
    {
        Shell fixture;
        fixture.completeOnboarding();
        fixture.store->bootstrap();
        fixture.shell->sidebar()->items()[3]->click();
        EXPECT_EQ(fixture.shell->selection(), AppDestination::inbox);
        EXPECT_EQ(
            static_cast<FeaturePage *>(fixture.shell->currentPage())->title(), QStringLiteral("Временные вкладки"));
        // The same row again keeps the screen.
        QWidget *page = fixture.shell->currentPage();
        fixture.shell->sidebar()->items()[3]->click();
        EXPECT_EQ(fixture.shell->currentPage(), page);
    }
    {
        Shell fixture;
        fixture.store->bootstrap();
        EXPECT_EQ(fixture.shell->selection(), AppDestination::inbox);
        EXPECT_TRUE(fixture.shell->sidebar()->items()[3]->isSelected());
        fixture.harness.preferences.setValue(PreferenceKeys::selectedDestination, QStringLiteral("Inbox"));
    }
    Shell fixture;
    fixture.store->bootstrap();
    EXPECT_EQ(fixture.shell->selection(), AppDestination::home);
    EXPECT_EQ(static_cast<FeaturePage *>(fixture.shell->currentPage())->title(), QStringLiteral("Главная"));
}

TEST(MainShell, AnotherDestinationSlidesItsScreenInWhileTheScreenIsAlreadyInPlace)
{
    Shell fixture;
    fixture.completeOnboarding();
    fixture.store->bootstrap();
    Transition::setEnabled(true);
    QWidget *pageArea = fixture.shell->currentPage()->parentWidget();
    const auto covers = [pageArea] {
        QList<QWidget *> found;
        for (QWidget *child : pageArea->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->testAttribute(Qt::WA_TransparentForMouseEvents) && child->isVisible())
                found.append(child);
        return found;
    };
    fixture.shell->sidebar()->items()[1]->click();
    QWidget *page = fixture.shell->currentPage();
    EXPECT_EQ(page->geometry(), pageArea->rect());
    ASSERT_EQ(covers().size(), 1);
    EXPECT_EQ(covers().front()->geometry(), pageArea->rect());
    EXPECT_TRUE(QTest::qWaitFor([&] { return covers().isEmpty(); }, 3000));
    // The same row again plays nothing.
    fixture.shell->sidebar()->items()[1]->click();
    EXPECT_EQ(fixture.shell->currentPage(), page);
    EXPECT_TRUE(covers().isEmpty());
}

// The page comes in along a critically damped spring: half-way, the frame shows the new screen
// nearly in place, not an empty area.
TEST(MainShell, HalfWayThroughThePageSpringTheNewScreenIsMostlyIn)
{
    Shell fixture;
    fixture.completeOnboarding();
    fixture.harness.preferences.setValue(PreferenceKeys::selectedDestination, QStringLiteral("home"));
    fixture.store->bootstrap();
    Transition::setEnabled(true);
    fixture.shell->setPageFactory([](AppDestination destination) {
        return solid(destination == AppDestination::modes ? Qt::red : Qt::green);
    });
    fixture.shell->sidebar()->items()[1]->click();
    QWidget *pageArea = fixture.shell->currentPage()->parentWidget();
    QWidget *moving = cover(pageArea);
    ASSERT_NE(moving, nullptr);
    const QImage slide = halfWay(moving);
    // The new screen, most of the way in from the trailing edge, over what is left of the old one.
    EXPECT_PRED2(looksLike, slide.pixelColor(slide.width() / 2, slide.height() / 2), QColor(Qt::red));
    EXPECT_PRED2(looksLike, slide.pixelColor(slide.width() * 3 / 4, slide.height() / 2), QColor(Qt::red));
    Transition::setEnabled(false);
}

QColor mixed(const QColor &from, const QColor &to, qreal amount)
{
    const auto channel = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

bool within(const QColor &seen, const QColor &wanted, int tolerance)
{
    return qAbs(seen.red() - wanted.red()) <= tolerance && qAbs(seen.green() - wanted.green()) <= tolerance
        && qAbs(seen.blue() - wanted.blue()) <= tolerance;
}

// The palette fades in over 0.16 s and the onboarding over 0.32 s on the ease-out curve (0, 0,
// 0.58, 1), where the curve is 0.685 half-way; under reduced motion both fade over 0.2 s, half-way
// at 0.5.
TEST(MainShell, ThePaletteAndTheOnboardingFadeInOnTheirEaseOutCurves)
{
    using namespace std::chrono_literals;
    struct Case {
        bool reduced;
        std::chrono::milliseconds palette, onboarding, fade;
        qreal halfWay;
    };
    for (const Case &each : { Case { false, 160ms, 320ms, 0ms, 0.6846 }, Case { true, 200ms, 200ms, 200ms, 0.5 } }) {
        SCOPED_TRACE(each.reduced);
        Shell fixture;
        fixture.system.set(false, each.reduced);
        HeldClock clock;
        fixture.shell->setOnboardingFactory([] { return solid(Qt::blue); });
        fixture.shell->setPageFactory([](AppDestination) { return solid(Qt::red); });
        fixture.harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(0));
        Transition::setEnabled(true);
        const QPoint middle = fixture.shell->rect().center();
        const auto seen = [&](const QPoint &at) { return fixture.shell->grab().toImage().pixelColor(at); };
        const QColor loading = seen(middle);
        fixture.store->bootstrap();
        clock.advance(0ms);
        EXPECT_PRED3(within, seen(middle), loading, 3) << "the onboarding starts unseen";
        clock.advance(each.onboarding / 2);
        EXPECT_PRED3(within, seen(middle), mixed(loading, Qt::blue, each.halfWay), 4);
        clock.advance(each.onboarding / 2);
        EXPECT_EQ(cover(fixture.shell.get()), nullptr);
        EXPECT_PRED3(within, seen(middle), QColor(Qt::blue), 2);

        fixture.completeOnboarding();
        clock.advance(1000ms);
        // Beside the panel, where the shade lies, and inside the picture as it grows from 0.98.
        const QPoint corner(fixture.shell->width() - 40, fixture.shell->height() - 40);
        const QColor page = seen(corner);
        fixture.store->setCommandPalettePresented(true);
        clock.advance(0ms);
        ASSERT_NE(cover(fixture.shell.get()), nullptr);
        EXPECT_PRED3(within, seen(corner), page, 3);
        clock.advance(each.palette / 2);
        const QColor halfShaded = seen(corner);
        clock.advance(each.palette / 2);
        EXPECT_EQ(cover(fixture.shell.get()), nullptr) << "over at its end";
        const QColor shaded = seen(corner);
        EXPECT_PRED3(within, halfShaded, mixed(page, shaded, each.halfWay), 4);
        Transition::setEnabled(false);
    }
}

// Every message fits its capsule at every size the window allows: on one line while the line fits
// beside the window's margins, else on more lines in a taller card; never a line broken inside a
// one-line capsule, never a line cut.
TEST(MainShell, EveryMessageFitsItsCapsule)
{
    Shell fixture;
    fixture.completeOnboarding();
    fixture.store->bootstrap();
    settleRefreshes(*fixture.store);
    ToastView *toast = fixture.shell->toastView();
    const QStringList messages {
        QStringLiteral("Готово"),
        QStringLiteral("Текущая библиотека сохранена"),
        QStringLiteral("Режим «Глубокая работа» восстановлен: 12 вкладок"),
        QStringLiteral("Не удалось открыть файл резервной копии: ") + QString(12, u'ж') + QStringLiteral(" — ")
            + QStringLiteral(
                "проверьте, что диск подключён и файл не перемещён в другую папку, затем повторите импорт"),
    };
    for (const QSize size : { fixture.shell->minimumSizeHint(), QSize(1240, 820) }) {
        fixture.shell->resize(size);
        for (const QString &message : messages) {
            SCOPED_TRACE(message.toStdString() + " at " + std::to_string(size.width()));
            fixture.store->setToast(message);
            ASSERT_TRUE(toast->isVisible());
            toast->layout()->activate();
            const auto *label = toast->findChild<QLabel *>();
            const int line = label->fontMetrics().height();
            const int needed = label->heightForWidth(label->width());
            EXPECT_GE(label->height(), needed) << "the text is cut";
            EXPECT_LE(toast->width(), size.width() - 40);
            if (toast->sizeHint().width() <= size.width() - 40) {
                EXPECT_EQ(needed, line) << "one line, broken at " << label->width();
                EXPECT_EQ(toast->height(), line + 20);
            } else {
                EXPECT_GT(needed, line);
            }
            fixture.store->dismissToast(message);
        }
    }
}

TEST(MainShell, TheErrorBannerShowsMarkupLiterallyInTheTopTrailingCornerAndClosesWithItsButton)
{
    Shell fixture;
    fixture.completeOnboarding();
    fixture.harness.preferences.setValue(PreferenceKeys::managementPaused, true);
    fixture.store->bootstrap();
    settleRefreshes(*fixture.store);
    ErrorBanner *banner = fixture.shell->errorBanner();
    EXPECT_FALSE(banner->isVisible());

    // Bringing a tab forward has no scripting channel here: a real error, and the message with it.
    BrowserTab tab = makeTab(QStringLiteral("<img src=x>"), QStringLiteral("example.com"), fixture.harness.clock.now());
    fixture.store->switcher().activateLiveTab(tab);
    ASSERT_FALSE(fixture.store->lastError().isEmpty());
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->textLabel()->text(), fixture.store->lastError());
    EXPECT_EQ(banner->textLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(banner->geometry().right(), fixture.shell->rect().right() - 18);
    EXPECT_EQ(banner->geometry().top(), 18);
    EXPECT_LE(banner->width(), 420);

    EXPECT_EQ(banner->closeButton()->accessibleName(), QStringLiteral("Закрыть сообщение об ошибке"));
    banner->closeButton()->click();
    EXPECT_TRUE(fixture.store->lastError().isEmpty());
    EXPECT_FALSE(banner->isVisible());
}

// A failure is said once, by the banner: the store's message of the same text stays away, also once
// the banner is closed. The banner belongs to the screen the failure came from: it stays through
// work there and goes when the user moves on to another destination or to the palette.
TEST(MainShell, AnErrorIsShownOnceAndOnlyOnTheScreenItCameFrom)
{
    const struct {
        const char *name;
        std::function<void(Shell &)> move;
        bool stays;
    } moves[] = {
        { "the same destination again", [](Shell &fixture) { fixture.shell->select(AppDestination::home); }, true },
        { "work of another kind", [](Shell &fixture) { fixture.store->modeEdits().add(); }, true },
        { "closed by hand", [](Shell &fixture) { fixture.shell->errorBanner()->closeButton()->click(); }, false },
        { "another destination", [](Shell &fixture) { fixture.shell->select(AppDestination::session); }, false },
        { "the palette", [](Shell &fixture) { fixture.store->setCommandPalettePresented(true); }, false },
    };
    for (const auto &each : moves) {
        SCOPED_TRACE(each.name);
        Shell fixture;
        fixture.completeOnboarding();
        fixture.harness.preferences.setValue(PreferenceKeys::managementPaused, true);
        fixture.store->bootstrap();
        settleRefreshes(*fixture.store);
        fixture.shell->select(AppDestination::home);
        ErrorBanner *banner = fixture.shell->errorBanner();
        ToastView *toast = fixture.shell->toastView();

        BrowserTab tab = makeTab(QStringLiteral("Почта"), QStringLiteral("mail.example"), fixture.harness.clock.now());
        fixture.store->switcher().activateLiveTab(tab);
        ASSERT_FALSE(fixture.store->lastError().isEmpty());
        ASSERT_EQ(fixture.store->toast(), fixture.store->lastError());
        EXPECT_TRUE(banner->isVisible());
        EXPECT_FALSE(toast->isVisible()) << "said twice";

        each.move(fixture);
        EXPECT_EQ(banner->isVisible(), each.stays);
        EXPECT_EQ(fixture.store->lastError().isEmpty(), !each.stays);
        EXPECT_FALSE(toast->isVisible()) << "the message comes back when the banner goes";

        // A message of its own still shows beside the banner.
        fixture.store->undo(); // "Нечего отменять"
        EXPECT_TRUE(toast->isVisible());
    }
}

// After a switch whose pages redirected, a card at the top offers to store where they ended, with
// bounded starts of addresses of any length; one click stores them and the card goes. It is no
// error: the banner stays away.
TEST(MainShell, TheAddressOfferCardStoresTheFinalAddressesInOneStep)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    FixedSystemAppearance system;
    Theme theme(connected.harness.preferences, system);
    MainShellView shell(store, connected.harness.preferences, connected.harness.clock);
    theme.attach(&shell);
    shell.resize(shell.minimumSizeHint().expandedTo(QSize(760, 560)));
    shell.show();
    const WorkMode target = store.state().modes[1];
    const QString stored = target.tabs[0].url;
    const QString shown = QStringLiteral("https://accounts.example/login?next=") + QString(2'000'000, u'a');
    QJsonArray rows;
    for (qsizetype at = 0; at < target.tabs.size(); ++at)
        rows.append(snapshotRow(target.tabs[at].url, QString::number(21 + at), at == 0));
    QJsonObject redirected = rows[0].toObject();
    redirected.insert("url", shown);
    redirected.insert("requestedUrl", stored);
    rows[0] = redirected;

    store.switcher().switchTo(target.id);
    serve(*connected.host, connected.harness.clock,
        { { applyPlan, Answer::ok({ { "transactionID", "T1" }, { "targetSnapshot", rows } }) },
            { verify, Answer::ok({ { "matches", true } }) } },
        [&] { return !store.switcher().isSwitching(); });
    AddressOfferCard *card = shell.addressOfferCard();
    ASSERT_TRUE(card->isVisible());
    EXPECT_FALSE(shell.errorBanner()->isVisible());
    EXPECT_EQ(card->title(), QStringLiteral("Страница открылась по другому адресу"));
    EXPECT_TRUE(card->detail().startsWith(stored + QStringLiteral(" → https://accounts.example/login?next=aaa")));
    EXPECT_LE(card->detail().size(), 2 * AddressOfferCard::shownAddressLength + 80);
    EXPECT_TRUE(shell.rect().contains(card->geometry()));
    // Tall enough for every line it shows.
    EXPECT_GE(card->height(), card->heightForWidth(card->width()));
    EXPECT_EQ(card->acceptButton()->text(), QStringLiteral("Сохранить новые"));

    card->acceptButton()->click();
    EXPECT_EQ(store.state().modes[1].tabs[0].url, shown);
    EXPECT_FALSE(card->isVisible());
}

// The banner reports one failure: it stays through work of other kinds and goes once the same
// kind of action succeeds.
TEST(MainShell, TheErrorBannerGoesOnceItsKindOfActionSucceeds)
{
    Shell fixture;
    fixture.completeOnboarding();
    fixture.store->bootstrap();
    settleRefreshes(*fixture.store);
    ErrorBanner *banner = fixture.shell->errorBanner();
    const QString broken = homeDirectory() + QStringLiteral("/broken.quorvelmode");
    const QString good = homeDirectory() + QStringLiteral("/good.quorvelmode");
    for (const auto &[path, bytes] : { std::pair { broken, QByteArray("{}") },
             std::pair { good, ModeTemplateService().exportTemplate(fixture.store->state().modes.front()) } }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    fixture.panels.answers = { broken };
    QCoro::waitFor(fixture.store->exchange().importModeTemplate(std::nullopt));
    ASSERT_TRUE(banner->isVisible());
    const QString failure = banner->textLabel()->text();
    fixture.store->modeEdits().add();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->textLabel()->text(), failure);

    fixture.panels.answers = { good };
    QCoro::waitFor(fixture.store->exchange().importModeTemplate(std::nullopt));
    EXPECT_TRUE(fixture.store->toast().startsWith(QStringLiteral("Импортирован режим")));
    EXPECT_FALSE(banner->isVisible());
}

TEST(MainShell, AMessageGoesAwayTwoSecondsAfterItFirstCameAndAReplacementKeepsItsOwnTime)
{
    Shell fixture;
    fixture.completeOnboarding();
    fixture.harness.preferences.setValue(PreferenceKeys::managementPaused, true);
    fixture.store->bootstrap();
    settleRefreshes(*fixture.store);
    const auto refuse = [&] { fixture.store->switcher().switchTo(fixture.store->activeMode().id); };
    using std::chrono::milliseconds;

    refuse();
    const QString paused = fixture.store->toast();
    ASSERT_FALSE(paused.isEmpty());
    fixture.harness.clock.advance(milliseconds(1500));
    refuse(); // the same text again
    fixture.harness.clock.advance(milliseconds(700));
    EXPECT_TRUE(fixture.store->toast().isEmpty()) << "2.2 s after it first came on screen";
    EXPECT_FALSE(fixture.shell->toastView()->isVisible());

    // Replaced while shown: the first timer leaves the new message, which still goes in its time.
    refuse();
    fixture.harness.clock.advance(milliseconds(1000));
    fixture.store->undo(); // "Нечего отменять"
    const QString replacement = fixture.store->toast();
    ASSERT_NE(replacement, paused);
    fixture.harness.clock.advance(milliseconds(1300));
    EXPECT_EQ(fixture.store->toast(), replacement);
    fixture.harness.clock.advance(milliseconds(900));
    EXPECT_TRUE(fixture.store->toast().isEmpty());
}

TEST(MainShell, APageBuiltBeforeItJoinsTheWindowTakesTheWindowsLook)
{
    Shell fixture;
    fixture.harness.preferences.setValue(PreferenceKeys::appearanceMode, QStringLiteral("Dark"));
    fixture.completeOnboarding();
    fixture.store->bootstrap();
    fixture.shell->select(AppDestination::history);
    const auto labels = fixture.shell->currentPage()->findChildren<QLabel *>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.front()->text(), QStringLiteral("История"));
    EXPECT_EQ(labels.front()->palette().color(QPalette::WindowText), QuorvelPalette::dark().textPrimary);
}

TEST(MainShell, TheKeyboardGoesFromTheSidebarToThePageAndReturnChoosesARow)
{
    Shell fixture;
    fixture.completeOnboarding();
    fixture.store->bootstrap();
    SidebarView *sidebar = fixture.shell->sidebar();
    // The widgets Tab stops at, from the palette button on.
    QList<QWidget *> order;
    QWidget *each = sidebar->paletteButton();
    for (int step = 0; step < 500 && each && order.size() < 12; ++step, each = each->nextInFocusChain()) {
        if ((each->focusPolicy() & Qt::TabFocus) && each->isVisibleTo(fixture.shell.get()))
            order.append(each);
    }
    ASSERT_GE(order.size(), 12);
    EXPECT_EQ(order[0], sidebar->paletteButton());
    EXPECT_EQ(order[1], sidebar->items()[0]);
    EXPECT_EQ(order[9], sidebar->items()[8]);
    EXPECT_EQ(order[10], sidebar->settingsButton());
    EXPECT_TRUE(fixture.shell->currentPage()->isAncestorOf(order[11]) || order[11] == fixture.shell->currentPage())
        << "then the page";

    sidebar->items()[6]->setFocus();
    QTest::keyClick(sidebar->items()[6], Qt::Key_Return);
    EXPECT_EQ(fixture.shell->selection(), AppDestination::focus);
}

// After Tab the row the keyboard is on wears a ring and the selected row keeps the fill, so two rows
// never look selected; focus from a click shows no ring.
TEST(MainShell, TheSidebarsFocusedRowLooksUnlikeItsSelectedRow)
{
    Shell fixture;
    fixture.completeOnboarding();
    fixture.store->bootstrap();
    fixture.shell->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.shell.get()));
    SidebarView *sidebar = fixture.shell->sidebar();
    SidebarItem *selected = sidebar->items()[0];
    SidebarItem *next = sidebar->items()[1];
    ASSERT_TRUE(selected->isSelected());
    const QuorvelPalette &tokens = QuorvelPalette::light();
    // A point of the row clear of its symbol and title, and one on its left edge, as the sidebar shows them.
    const auto at = [sidebar](const SidebarItem *row, int x) {
        return sidebar->grab().toImage().pixelColor(row->mapTo(sidebar, QPoint(x, row->height() / 2)));
    };
    const auto inside = [&](const SidebarItem *row) { return at(row, row->width() - 8); };
    const auto edge = [&](const SidebarItem *row) { return at(row, 0); };

    next->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(next->hasFocus());
    EXPECT_EQ(inside(selected), tokens.backgroundTertiary);
    EXPECT_EQ(inside(next), tokens.backgroundSecondary) << "no second selected row";
    EXPECT_GE(ColourContrast::ratio(edge(next), tokens.backgroundSecondary), 3.0) << "but a ring";

    next->clearFocus();
    next->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(next->hasFocus());
    EXPECT_EQ(edge(next), tokens.backgroundSecondary);
}

// Escape closes the menu bar's menu and gives the keyboard back to where it was: the next Tab
// moves on from there, as it would had the menu never opened.
TEST(MainWindow, EscapeFromTheMenuGivesTheKeyboardBack)
{
    ShellFixture fixture;
    fixture.completeOnboarding();
    auto store = fixture.harness.bootstrapped();
    UpdateService updates;
    MainWindow window(*store, fixture.harness.preferences, updates, fixture.harness.clock);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    SidebarView *sidebar = window.shell()->sidebar();
    sidebar->items()[1]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(sidebar->items()[1]->hasFocus());

    QMenuBar *bar = window.menuBar();
    QMenu *menu = window.commandMenu();
    for (const bool byKeyboard : { false, true }) {
        SCOPED_TRACE(byKeyboard);
        if (byKeyboard) {
            // Into the menu bar from the keyboard, then down into the menu.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        } else {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), sidebar->items()[1]);
        EXPECT_EQ(bar->activeAction(), nullptr) << "no title stays marked";
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), sidebar->items()[2]);
}

// The menu bar is drawn in the theme like the rest of the window, also after the appearance
// changes under an open window: its strip in the page's background, its title in the text colour.
TEST(MainWindow, TheMenuBarFollowsTheAppearance)
{
    ShellFixture fixture;
    fixture.completeOnboarding();
    fixture.theme.applyTo(*qApp);
    auto store = fixture.harness.bootstrapped();
    UpdateService updates;
    MainWindow window(*store, fixture.harness.preferences, updates, fixture.harness.clock);
    fixture.theme.attach(&window);
    window.show();
    QMenuBar *bar = window.menuBar();
    const QRect title = bar->actionGeometry(window.commandMenu()->menuAction()).translated(bar->pos());
    for (const QString &appearance : { QStringLiteral("Dark"), QStringLiteral("Light"), QStringLiteral("Dark") }) {
        SCOPED_TRACE(appearance.toStdString());
        fixture.harness.preferences.setValue(PreferenceKeys::appearanceMode, appearance);
        const QuorvelPalette &tokens = fixture.theme.palette();
        const QImage image = window.grab().toImage();
        EXPECT_EQ(image.pixelColor(bar->geometry().right() - 4, bar->geometry().center().y()), tokens.backgroundPrimary)
            << "the empty strip";
        EXPECT_EQ(image.pixelColor(title.left() + 1, title.top() + 1), tokens.backgroundPrimary) << "behind the title";
        // The pixel of the title furthest from what lies behind it is its text colour (the glyph
        // stems are solid).
        const QColor behind = image.pixelColor(title.left() + 1, title.top() + 1);
        QColor strongest = behind;
        const auto distance = [&](const QColor &colour) { return std::abs(colour.lightness() - behind.lightness()); };
        for (int y = title.top(); y <= title.bottom(); ++y) {
            for (int x = title.left(); x <= title.right(); ++x) {
                if (distance(image.pixelColor(x, y)) > distance(strongest))
                    strongest = image.pixelColor(x, y);
            }
        }
        EXPECT_LE(std::abs(strongest.lightness() - tokens.textPrimary.lightness()), 24) << qPrintable(strongest.name());
    }
}

TEST(MainWindow, OpensAtItsDefaultSizeAndComesBackWhereItWas)
{
    ShellFixture fixture;
    auto store = fixture.harness.make();
    UpdateService updates;
    {
        MainWindow window(*store, fixture.harness.preferences, updates, fixture.harness.clock);
        EXPECT_EQ(window.size(), QSize(1240, 820));
        window.show();
        window.setGeometry(100, 120, 1100, 760);
        window.close();
    }
    MainWindow again(*store, fixture.harness.preferences, updates, fixture.harness.clock);
    EXPECT_EQ(again.size(), QSize(1100, 760));
}

// The palette's shade lies over the whole window, the menu bar included: the menu cannot be opened
// past it, and a click there closes the palette like a click anywhere else beside the panel.
TEST(MainWindow, ThePalettesShadeCoversTheMenuBar)
{
    ShellFixture fixture;
    fixture.completeOnboarding();
    auto store = fixture.harness.make();
    UpdateService updates;
    MainWindow window(*store, fixture.harness.preferences, updates, fixture.harness.clock);
    fixture.theme.attach(&window);
    window.show();
    store->bootstrap();
    ASSERT_EQ(window.shell()->state(), MainShellView::State::working);
    QMenuBar *bar = window.menuBar();
    const QPoint onTheMenu = bar->mapTo(&window, bar->actionGeometry(bar->actions().front()).center());
    const QColor bare = window.grab().toImage().pixelColor(onTheMenu);

    store->setCommandPalettePresented(true);
    ASSERT_NE(window.shell()->commandPalette(), nullptr);
    QWidget *hit = window.childAt(onTheMenu);
    EXPECT_EQ(hit, window.menuBarShade());
    EXPECT_NE(window.grab().toImage().pixelColor(onTheMenu), bare);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, onTheMenu));
    EXPECT_FALSE(store->isCommandPalettePresented());
    EXPECT_EQ(bar->activeAction(), nullptr) << "the menu stayed shut";
    EXPECT_FALSE(window.menuBarShade()->isVisible());
    EXPECT_EQ(window.childAt(onTheMenu), bar);
}

// A rule that waits for approval shows its card; "skip" sends it away, "run" carries it out, and
// the rule's own texts stay text.
TEST(MainShell, ThePendingAutomationCardSkipsOrRunsTheRule)
{
    Shell fixture;
    fixture.completeOnboarding();
    PersistedState library = twoModeLibrary(fixture.harness.clock.now());
    AutomationRule idle;
    idle.id = QUuid::createUuid();
    idle.title = QStringLiteral("<b>Усыпить</b> вкладки");
    idle.detail = QStringLiteral("Через 1 минуту");
    idle.trigger = AutomationTrigger::idle;
    idle.enabled = true;
    idle.requiresApproval = true;
    idle.idleMinutes = 1;
    library.automations = { idle };
    writeSealedState(library);
    fixture.store->bootstrap();
    settleRefreshes(*fixture.store);
    AutomationCard *card = fixture.shell->automationCard();
    EXPECT_FALSE(card->isVisible());

    fixture.harness.idleSeconds = 120;
    QCoro::waitFor(fixture.store->automations().evaluate());
    ASSERT_TRUE(fixture.store->pendingAutomation());
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->title(), idle.title);
    card->skipButton()->click();
    EXPECT_FALSE(fixture.store->pendingAutomation());
    EXPECT_FALSE(card->isVisible());

    // The rule's own guard lets it come again after its minute.
    fixture.harness.preferences.setValue(PreferenceKeys::managementPaused, true);
    fixture.harness.clock.advance(std::chrono::seconds(61));
    fixture.harness.preferences.setValue(PreferenceKeys::managementPaused, false);
    QCoro::waitFor(fixture.store->automations().evaluate());
    ASSERT_TRUE(card->isVisible());
    card->runButton()->click();
    EXPECT_FALSE(fixture.store->pendingAutomation());
    EXPECT_FALSE(card->isVisible());
    // Nothing to sleep in the active mode: the run says so.
    EXPECT_EQ(fixture.store->toast(), QStringLiteral("Нет вкладок для усыпления"));
}
