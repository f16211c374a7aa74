// The window itself: its section list, its column, the keyboard, reopening, and the theme that
// reaches both windows at once.

#include "SettingsFixture.h"

#include "QuorvelApplication.h"
#include "core/library/LibraryExchange.h"
#include "core/library/LibraryState.h"
#include "platform/ApplicationInstance.h"
#include "ui/design/SurfaceCard.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellNotices.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Drives the settings window with synthetic keys and clicks and checks what it shows in return:
// headings, widths, focus, errors, colours and the message strip. Most tests take the window from
// fixture.open(), change section with fixture.show() and then find controls by their Russian
// label, so the texts here must match the interface exactly. Controls are looked up after the
// section is shown, because they are searched for in the section on display. One test starts a
// whole QuorvelApplication instead, to check how the window is raised and reopened. The titles
// below stand in list order, and tests rely on their positions.
const QStringList sectionTitles { QStringLiteral("Основные"), QStringLiteral("Оформление"), QStringLiteral("Браузеры"),
    QStringLiteral("Горячие клавиши"), QStringLiteral("Плавающая панель"), QStringLiteral("Переключение"),
    QStringLiteral("Память"), QStringLiteral("Фокус"), QStringLiteral("Резервная копия"),
    QStringLiteral("Конфиденциальность"), QStringLiteral("Дополнительно") };

// Asks the window for its groups at the moment of the call, so it has to be called again after
// each change of section. The order is kept and is part of every comparison.
QStringList groupTitles(const SettingsRootView &window)
{
    QStringList titles;
    for (const SettingsGroup *group : window.groups())
        titles.append(group->title());
    return titles;
}

TEST(SettingsWindow, OpensOnGeneralAndTheHeadingFollowsTheList)
{
    SettingsFixture fixture;
    SettingsRootView &window = fixture.open();
    EXPECT_TRUE(window.isWindow());
    // With this attribute close() also deletes the window, which is why later tests wait for their
    // pointer to it to turn null.
    EXPECT_TRUE(window.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window.minimumSize(), QSize(820, 560));
    QStringList listed;
    for (const SettingsSectionEntry *entry : window.sectionList()->entries())
        listed.append(entry->text());
    EXPECT_EQ(listed, sectionTitles);
    EXPECT_EQ(window.heading(), QStringLiteral("Основные"));
    EXPECT_EQ(groupTitles(window),
        (QStringList { QStringLiteral("Запуск"), QStringLiteral("Обновления"), QStringLiteral("Напоминания") }));

    // Up and Down walk the list; the pane and its heading follow the highlighted entry.
    ASSERT_EQ(window.focusWidget(), window.sectionList());
    // Up on the first entry must leave the selection alone: the list does not wrap round.
    QTest::keyClick(window.sectionList(), Qt::Key_Up);
    EXPECT_EQ(window.heading(), QStringLiteral("Основные"));
    // Starts at 1 because entry 0 is already selected. After the first Down the heading is
    // sectionTitles[1], and ten presses reach the last of the eleven titles.
    for (qsizetype index = 1; index < sectionTitles.size(); ++index) {
        QTest::keyClick(window.sectionList(), Qt::Key_Down);
        EXPECT_EQ(window.heading(), sectionTitles[index]);
        EXPECT_TRUE(window.sectionList()->entries().at(index)->isChecked());
    }
    // One more Down than there are entries: the selection has to stay on the last one.
    QTest::keyClick(window.sectionList(), Qt::Key_Down);
    EXPECT_EQ(window.selection(), SettingsSection::advanced);
    EXPECT_EQ(
        groupTitles(window), (QStringList { QStringLiteral("Диагностика"), QStringLiteral("Первичная настройка") }));

    // Position 8, counted from zero, is the backup section. The click jumps back two entries from
    // the last one, at position 10, and so checks the mouse as well as the arrow keys.
    click(window.sectionList()->entries().at(8));
    EXPECT_EQ(window.heading(), QStringLiteral("Резервная копия"));
    EXPECT_EQ(groupTitles(window),
        (QStringList { QStringLiteral("Зашифрованная локальная копия"),
            QStringLiteral("Зашифрованная синхронизация между компьютерами") }));
}

TEST(SettingsWindow, TheListKeepsItsWidthAndTheColumnNeverPassesItsOwn)
{
    SettingsFixture fixture;
    SettingsRootView &window = fixture.open();
    for (const SettingsSection section :
        { SettingsSection::general, SettingsSection::toolbar, SettingsSection::backup }) {
        fixture.show(section);
        // 820 is the window's minimum width; the other two leave room to spare, so that the
        // column's upper limit takes effect.
        for (const int width : { 820, 1400, 2200 }) {
            window.resize(width, 700);
            // Qt lays out through posted events, so the widths below are right only once those
            // have been handled.
            QCoreApplication::processEvents();
            EXPECT_EQ(window.sectionList()->width(), 216) << width;
            const int viewport = window.scrollArea()->viewport()->width();
            // The column follows the viewport, 64 pixels narrower, until it reaches 620, which
            // happens at a viewport of 684. In the 820 window the list's 216 leave at most 604, so
            // the column is at most 540 there.
            EXPECT_EQ(window.column()->width(), qMin(620, viewport - 64)) << width;
            // Nothing in the column is pushed past it.
            for (const QWidget *child : window.column()->findChildren<QWidget *>()) {
                // A hidden child may keep a geometry from before the resize, which says nothing
                // about the layout on screen.
                if (!child->isVisibleTo(window.column()))
                    continue;
                // The child's right edge is mapped into the column's coordinates, so that deeply
                // nested widgets are measured against the same edge as direct children.
                EXPECT_LE(child->mapTo(window.column(), QPoint(child->width(), 0)).x(), window.column()->width())
                    << child->metaObject()->className() << " at " << width;
            }
        }
    }
}

TEST(SettingsWindow, TabMovesFromTheListThroughTheControlsInReadingOrder)
{
    SettingsFixture fixture;
    SettingsRootView &window = fixture.open();
    window.activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, and the
    // key clicks below are sent to whatever it returns.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.sectionList()->setFocus();
    fixture.show(SettingsSection::general);

    const QList<QWidget *> expected { fixture.switchOf(QStringLiteral("Запускать Quorvel при входе")),
        fixture.switchOf(QStringLiteral("Подтверждать автоматические переключения")),
        // "Проверить обновления…" is disabled here, so the keyboard passes it by.
        fixture.switchOf(QStringLiteral("Напоминать о временных вкладках")),
        fixture.named<QComboBox>(QStringLiteral("Проверять долгий контекст")) };
    // Each Tab goes to the widget that has the focus now, not to the one expected, so the loop
    // follows the real focus chain.
    for (QWidget *control : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), control);
    }
    // The fifth Tab, after the four controls above, closes the circle.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.sectionList()) << "and round to the list";

    // Ctrl+W closes (and so deletes) the window.
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    // The deletion happens in the event loop, so the test has to let it run. The reference window
    // must not be used from here on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.window.isNull(); }));
}

// Escape and Ctrl+W close the window wherever its keyboard focus stands: the section list, a switch,
// a list box, a slider or a passphrase field.
TEST(SettingsWindow, EscapeAndCtrlWCloseTheWindowFromAnyControl)
{
    // Each place holds a function, not a widget, because the widgets exist only after a fixture
    // has opened its window and shown the section.
    const struct {
        SettingsSection section;
        std::function<QWidget *(SettingsFixture &)> control;
    } places[] = {
        { SettingsSection::general,
            [](SettingsFixture &fixture) -> QWidget * { return fixture.window->sectionList(); } },
        { SettingsSection::general,
            [](SettingsFixture &fixture) -> QWidget * {
                return fixture.switchOf(QStringLiteral("Запускать Quorvel при входе"));
            } },
        { SettingsSection::general,
            [](SettingsFixture &fixture) -> QWidget * {
                return fixture.named<QComboBox>(QStringLiteral("Проверять долгий контекст"));
            } },
        { SettingsSection::toolbar,
            [](SettingsFixture &fixture) -> QWidget * { return fixture.window->column()->findChild<QSlider *>(); } },
        { SettingsSection::backup,
            [](SettingsFixture &fixture) -> QWidget * { return fixture.window->column()->findChild<QLineEdit *>(); } },
    };
    // Two keys times five places make ten runs. Each needs a fixture of its own, as a successful
    // run destroys the window.
    for (const auto &[key, modifiers] : { std::pair { Qt::Key_Escape, Qt::KeyboardModifiers(Qt::NoModifier) },
             std::pair { Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier) } }) {
        for (const auto &place : places) {
            SCOPED_TRACE(::testing::Message() << "key " << key << ", section " << int(place.section));
            SettingsFixture fixture;
            SettingsRootView &window = fixture.open();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            fixture.show(place.section);
            QWidget *control = place.control(fixture);
            // findChild returns null when the section has no such widget; stopping here keeps the
            // next lines from using it.
            ASSERT_NE(control, nullptr);
            control->setFocus(Qt::TabFocusReason);
            // QTest sends the key to the widget it is given, focused or not, so only this check
            // makes the run one about keyboard focus.
            ASSERT_TRUE(control->hasFocus()) << control->metaObject()->className();
            QTest::keyClick(control, key, modifiers);
            EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.window.isNull(); }));
        }
    }
}

// An error belongs to the window and the section it came from: the window opens without the error
// of the window the user came from, says its own once (by the banner, not by the message as well)
// and leaves it behind in its section.
TEST(SettingsWindow, AnErrorStaysWithTheSectionItCameFrom)
{
    SettingsFixture fixture;
    AppStore &store = fixture.bootstrap();
    // No sync folder: turning sync on is refused, from the worker that looked for it.
    store.exchange().setICloudSync(true);
    // The refusal arrives later, from the worker, and has to be in the store before the window
    // opens; otherwise there would be no older error to leave out.
    ASSERT_TRUE(waitUntil([&] { return !store.lastError().isEmpty(); }));

    SettingsRootView &window = fixture.open();
    auto *banner = window.findChild<ErrorBanner *>();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(store.lastError().isEmpty());

    fixture.show(SettingsSection::backup);
    click(fixture.switchOf(QStringLiteral("Синхронизировать конфигурацию")));
    ASSERT_TRUE(waitUntil([&] { return banner->isVisible(); }));
    // The store holds the same text as message and as error. Without this check the hidden message
    // view below could simply mean that there was no message.
    ASSERT_EQ(store.toast(), store.lastError());
    EXPECT_FALSE(window.toastView()->isVisible()) << "said twice";

    fixture.show(SettingsSection::backup);
    EXPECT_TRUE(banner->isVisible()) << "the same section again";
    // Only a real change of section drops the error, and it goes from the store too, not just from
    // view.
    fixture.show(SettingsSection::privacy);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(store.lastError().isEmpty());
}

TEST(SettingsWindow, TheApplicationRaisesTheOpenWindowAndReopensAFreshOne)
{
    PersistedState library = twoModeLibrary(QDateTime::currentDateTimeUtc());
    // The library and the onboarding version are written before the application is built, so that
    // its start finds them in place.
    writeSealedState(library);
    Preferences(XdgPaths::preferencesFile()).setValue(PreferenceKeys::onboardingVersion, qint64(2));
    ApplicationInstance instance;
    AppStoreServices services;
    // An empty answer keeps the test independent of the browsers installed on the machine.
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection> {}; };
    QuorvelApplication application(instance, std::move(services));
    application.start();
    ASSERT_TRUE(waitUntil([&] { return application.store().libraryState().isBootstrapped(); }));

    application.presentSettings();
    // A QPointer turns null when its widget is deleted, which lets the test tell a deleted window
    // from a hidden one further down.
    QPointer<QWidget> first = application.settingsWindow();
    auto *settings = qobject_cast<SettingsRootView *>(first.data());
    ASSERT_NE(settings, nullptr);
    settings->select(SettingsSection::backup);
    auto *passphrase = settings->column()->findChild<QLineEdit *>();
    ASSERT_NE(passphrase, nullptr);
    QTest::keyClicks(passphrase, QStringLiteral("secret-1"));
    // The passphrase outlives a visit to another section, not the window.
    settings->select(SettingsSection::privacy);
    settings->select(SettingsSection::backup);
    // Looked up anew instead of read through passphrase, so the check holds whether the section
    // keeps its widgets or builds new ones.
    EXPECT_EQ(settings->column()->findChild<QLineEdit *>()->text(), QStringLiteral("secret-1"));
    EXPECT_EQ(settings->column()->findChild<QLineEdit *>()->echoMode(), QLineEdit::Password);

    application.presentSettings();
    EXPECT_EQ(application.settingsWindow(), first.data()) << "a second open raises the same window";
    EXPECT_TRUE(first->isVisible());

    first->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));
    application.presentSettings();
    // The old pointer died with the first window and has to be replaced before anything is read
    // through it.
    settings = qobject_cast<SettingsRootView *>(application.settingsWindow());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->heading(), QStringLiteral("Основные"));
    settings->select(SettingsSection::backup);
    EXPECT_TRUE(settings->column()->findChild<QLineEdit *>()->text().isEmpty());
}

TEST(SettingsWindow, ThemeAndDensityReachBothWindowsAtOnce)
{
    SettingsFixture fixture;
    // Set before the bootstrap so that the main window comes up working rather than in onboarding,
    // as asserted below.
    fixture.harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    fixture.bootstrap();
    MainWindow main(*fixture.store, fixture.harness.preferences, fixture.updates, fixture.harness.clock);
    fixture.theme.attach(&main);
    main.show();
    SettingsRootView &window = fixture.open();
    ASSERT_EQ(main.shell()->state(), MainShellView::State::working);
    // Starting from the light theme makes the switch to dark a real change.
    ASSERT_FALSE(fixture.theme.isDark());

    fixture.show(SettingsSection::appearance);
    auto *appearance = fixture.named<QComboBox>(QStringLiteral("Оформление"));
    appearance->setFocus();
    // End picks the last item of the list box, so the change takes the user's path from the
    // control through the preferences to the theme.
    QTest::keyClick(appearance, Qt::Key_End);
    EXPECT_EQ(appearance->currentText(), QStringLiteral("Тёмная"));
    EXPECT_EQ(fixture.harness.preferences.value(PreferenceKeys::appearanceMode), QStringLiteral("Dark"));
    const QuorvelPalette &dark = QuorvelPalette::dark();
    QCoreApplication::processEvents();
    // Both points lie close to an edge, where the plain background shows, so the colours can be
    // compared exactly.
    EXPECT_EQ(window.sectionList()->grab().toImage().pixelColor(4, 400), dark.backgroundSecondary);
    EXPECT_EQ(main.shell()->grab().toImage().pixelColor(main.shell()->width() - 4, main.shell()->height() - 4),
        dark.backgroundPrimary);

    // Both margins are functions, so that each call measures the layout as it is then, before and
    // after the density changes.
    const auto cardMargin
        = [&] { return window.column()->findChild<SurfaceCard *>()->contentLayout()->contentsMargins().left(); };
    const auto pageMargin = [&] {
        return qobject_cast<QScrollArea *>(main.shell()->currentPage())->widget()->layout()->contentsMargins().left();
    };
    EXPECT_EQ(cardMargin(), 24);
    EXPECT_EQ(pageMargin(), 32);
    // No wait stands between this click and the margin checks: both windows have to follow at
    // once.
    click(fixture.button(QStringLiteral("Компактная")));
    EXPECT_EQ(fixture.harness.preferences.value(PreferenceKeys::interfaceDensity), QStringLiteral("compact"));
    EXPECT_EQ(cardMargin(), 20);
    EXPECT_EQ(pageMargin(), 27);
    EXPECT_TRUE(fixture.button(QStringLiteral("Компактная"))->isChecked());
}

} // namespace

// The store's message shows below the column, never over a control: the backup section's sync button
// stays in view above it, and takes its place again once it is gone.
TEST(SettingsWindow, TheMessageCoversNoControl)
{
    SettingsFixture fixture;
    SettingsRootView &window = fixture.open();
    // Qt raises the size to the window's minimum, 820 by 560.
    window.resize(0, 0); // the smallest window
    fixture.show(SettingsSection::backup);
    QScrollBar *bar = window.scrollArea()->verticalScrollBar();
    // The scroll range exists only after the layout has run; until then the bar would clamp a new
    // value to zero.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }));
    QAbstractButton *sync = fixture.button(QStringLiteral("Синхронизировать сейчас"));
    ASSERT_TRUE(sync);
    // Scrolled so that the button sits just above the column's bottom edge, where the message goes.
    const QWidget *viewport = window.scrollArea()->viewport();
    bar->setValue(bar->value() + sync->mapTo(viewport, QPoint(0, sync->height())).y() - (viewport->height() - 10));
    // Measured in window coordinates at each call, so a move shows whether it comes from scrolling
    // or from a new layout.
    const auto place = [&] { return QRect(sync->mapTo(&window, QPoint(0, 0)), sync->size()); };
    const QRect before = place();

    // A long message: the refusal to sync without a sync folder, as a message of its own (as an
    // error the banner says it instead).
    QCoro::waitFor(fixture.store->exchange().setICloudSync(true));
    const QString refusal = fixture.store->toast();
    ASSERT_FALSE(refusal.isEmpty());
    // The error has to go first, since a message with the same text as the current error stays
    // hidden. The message is then dismissed and set again, to arrive as a plain one.
    fixture.store->dismissLastError();
    fixture.store->dismissToast(refusal);
    fixture.store->setToast(refusal);
    const QWidget *toast = window.toastView();
    ASSERT_TRUE(toast->isVisible());
    EXPECT_FALSE(place().intersects(toast->geometry()));
    // Too long for one line beside the list, the message goes on to a second one, whole.
    const QLabel *text = toast->findChild<QLabel *>();
    EXPECT_LE(toast->width(), window.scrollArea()->width() - 40);
    // heightForWidth is the height the wrapped text needs at the label's present width; anything
    // less would cut it.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    EXPECT_GT(text->height(), text->fontMetrics().height());
    // Being clear of the message is not enough: the button must also lie wholly inside the
    // viewport, not scrolled partly out of it.
    EXPECT_TRUE(QRect(viewport->mapTo(&window, QPoint(0, 0)), viewport->size()).contains(place()));

    fixture.store->dismissToast(fixture.store->toast());
    EXPECT_FALSE(toast->isVisible());
    EXPECT_EQ(place(), before);
}
