/*
 * Drives the floating toolbar's views as a user would, with clicks, keys and hover events, and
 * checks what they show, store and signal. A ViewFixture joins a real store, preferences and a
 * clock moved by hand to a root view that exists only once show() has run, so a test prepares its
 * library first. The first tests read state through the views' accessors. The later ones measure
 * grabbed pictures, because an animated place or size exists only in what is painted. Two of the
 * tests switch modes through an installed chromium and are skipped where it is missing.
 */
#include "ToolbarFixture.h"

#include "PictureDistance.h"
#include "ui/design/ButtonFeedback.h"
#include "ui/design/HeldClock.h"
#include "ui/design/Transition.h"

#include "core/connections/StoreConnections.h"
#include "core/switching/ModeSwitcher.h"
#include "ui/toolbar/ToolbarGeometry.h"
#include "ui/toolbar/ToolbarModeLists.h"
#include "ui/toolbar/ToolbarSearchField.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// The toolbar's views alone, in a 780 × 64 panel-sized window, over a real store.
struct ViewFixture {
    // The order of these members matters. They are initialised from top to bottom, and context is
    // built from base and notices, so both must stand above it. root comes last so that it is
    // destroyed first, while the store and the context it was built from still exist.
    ToolbarFixture base;
    ToolbarSearchNotices notices;
    ToolbarViewContext context;
    std::unique_ptr<FloatingToolbarRootView> root;

    // Motion is reduced unless a test asks otherwise, so most tests can read the final state
    // straight after an action. Those that watch something slide or grow pass false.
    explicit ViewFixture(const PersistedState &library, bool reduceMotion = true)
        : base(library, reduceMotion)
        , context { *base.store, base.preferences(), base.clock(), notices, [this] { ++base.mainWindowPresented; } }
    {
    }

    // Builds a new root from the context, replacing an earlier one. The accessors that go through
    // root need this call first, since root is null until then. Preferences set beforehand are
    // already in force when the views are built.
    FloatingToolbarRootView &show()
    {
        root = std::make_unique<FloatingToolbarRootView>(context);
        base.theme.attach(root.get());
        root->resize(780, 64);
        root->show();
        return *root;
    }
    // Valid only while the toolbar is expanded: after a collapse the root's toolbar() is null, and
    // this would dereference it. Tests that collapse ask the root instead.
    FloatingToolbarView &toolbar() { return *root->toolbar(); }
    QLineEdit &searchEdit() { return *toolbar().searchField()->lineEdit(); }

    // Gives the full names of the modes behind the buttons, from left to right as modeButtons()
    // lists them. The painted text may be shortened, so tests of cutting use shownName() instead.
    QStringList buttonNames()
    {
        QStringList names;
        for (ToolbarModeButton *button : toolbar().modeButtons())
            names.append(button->mode().name);
        return names;
    }
    // An absent overflow button counts as an empty menu, which lets a case expect {} for both.
    QStringList menuEntries()
    {
        QStringList entries;
        if (!toolbar().overflowButton())
            return entries;
        // Emitted by hand so that whatever fills the menu just before it opens runs now, without a
        // popup on the screen.
        emit toolbar().overflowMenu()->aboutToShow();
        for (QAction *action : toolbar().overflowMenu()->actions())
            entries.append(action->text());
        return entries;
    }
    // The index counts the store's modes from 0, archived ones included. It is neither a button's
    // position nor the number in a mode's name: mode(3) is «Режим 4».
    const WorkMode &mode(int index) { return base.store->state().modes[index]; }
};

// Builds the names that toolbarLibrary gives its modes, numbered from 1: names({ 2, 4 }) is «Режим
// 2», «Режим 4», which are the modes at indices 1 and 3.
QStringList names(std::initializer_list<int> numbers)
{
    QStringList result;
    for (int number : numbers)
        result.append(QStringLiteral("Режим ") + QString::number(number));
    return result;
}

// One library and the row expected from it. active and archived are indices from 0, while buttons
// and menu hold names numbered from 1, so active 5 belongs with «Режим 6».
struct ModeRowCase {
    const char *name;
    int modes;
    int active; // index into the library
    QList<int> archived;
    QStringList buttons;
    QStringList menu;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModeRowCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const ModeRowCase &row, std::ostream *out)
{
    *out << row.name;
}

class ToolbarModeRow : public testing::TestWithParam<ModeRowCase> { };

} // namespace

TEST_P(ToolbarModeRow, ShowsWhatFitsAndMenusTheRest)
{
    const ModeRowCase &row = GetParam();
    PersistedState library = toolbarLibrary(row.modes, QDateTime::currentDateTimeUtc());
    for (int index : row.archived)
        library.modes[index].isArchived = true;
    // Set from the index even if that mode has just been archived; one case relies on this to have
    // an active mode that must not get a button.
    library.activeModeID = library.modes[row.active].id;
    ViewFixture fixture(library);
    fixture.show();
    EXPECT_EQ(fixture.buttonNames(), row.buttons);
    EXPECT_EQ(fixture.menuEntries(), row.menu);
    // The button itself must be absent when nothing is left over: menuEntries() alone could not
    // tell a missing button from an empty menu.
    EXPECT_EQ(fixture.toolbar().overflowButton() != nullptr, !row.menu.isEmpty());
}

// Up to five unarchived modes each get a button; from six on there are four buttons and a menu. An
// active mode outside the first four takes the fourth place: with the sixth of seven active the
// row is 1, 2, 3, 6, and 4 moves to the menu with 5 and 7. Seven modes less two archived make
// five, so no menu appears. Cases are named by their index because GoogleTest does not allow
// spaces or punctuation in such names.
INSTANTIATE_TEST_SUITE_P(Cases, ToolbarModeRow,
    testing::Values(ModeRowCase { "five modes: five buttons, no menu", 5, 0, {}, names({ 1, 2, 3, 4, 5 }), {} },
        ModeRowCase { "six modes: four buttons and a menu of two", 6, 0, {}, names({ 1, 2, 3, 4 }), names({ 5, 6 }) },
        ModeRowCase { "seven with the sixth active", 7, 5, {}, names({ 1, 2, 3, 6 }), names({ 4, 5, 7 }) },
        ModeRowCase {
            "an archived active mode is never forced in", 8, 5, { 5 }, names({ 1, 2, 3, 4 }), names({ 5, 7, 8 }) },
        ModeRowCase { "archived modes do not count", 7, 0, { 1, 2 }, names({ 1, 4, 5, 6, 7 }), {} }),
    [](const testing::TestParamInfo<ModeRowCase> &info) { return std::to_string(info.index); });

TEST(FloatingToolbarView, SearchFindsModesByTabDomainAndWalksTheFirstThreeResults)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    PersistedState library = toolbarLibrary(5, now);
    // Two modes match "github" in different ways: the second by a tab's domain, the fourth by its
    // session goal. Neither has the word in its name, so a search through names alone would find
    // nothing.
    library.modes[1].tabs.front().domain = QStringLiteral("docs.github.com");
    library.modes[3].sessionGoal = QStringLiteral("Разбор GitHub-уведомлений");
    ViewFixture fixture(library);
    fixture.show();
    QSignalSpy began(&fixture.notices, &ToolbarSearchNotices::searchBegan);
    QSignalSpy switches(fixture.base.store.get(), &AppStore::modeSwitchRequested);

    fixture.toolbar().searchButton()->click();
    EXPECT_TRUE(fixture.toolbar().isSearching());
    EXPECT_EQ(began.count(), 1);
    // The field gets the keyboard 0.05 s later, once the panel has it.
    EXPECT_FALSE(fixture.searchEdit().hasFocus());
    // Moving the fixture's clock by 50 ms makes the delayed focus due. The window system may still
    // take real time to activate the window, hence the wait.
    fixture.base.advance(50);
    EXPECT_TRUE(waitUntil([&] { return fixture.searchEdit().hasFocus(); }));

    // An empty query lists every mode; only three are shown and reachable.
    EXPECT_EQ(fixture.buttonNames(), names({ 1, 2, 3 }));
    // Reads the marks from the buttons themselves, as 1 or 0 in row order, so that the painted
    // selection is checked and not just the view's index.
    const auto selected = [&] {
        QList<int> marks;
        for (ToolbarModeButton *button : fixture.toolbar().modeButtons())
            marks.append(button->isKeyboardSelected());
        return marks;
    };
    EXPECT_EQ(selected(), (QList<int> { 1, 0, 0 }));
    // Three steps down among three results go 0, 1, 2 and back to 0. One step up from there wraps
    // to 2, which is also the place the typing below starts from.
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(&fixture.searchEdit(), Qt::Key_Down);
    EXPECT_EQ(fixture.toolbar().keyboardSelection(), 0);
    QTest::keyClick(&fixture.searchEdit(), Qt::Key_Up);
    EXPECT_EQ(fixture.toolbar().keyboardSelection(), 2);

    // Typing resets the selection; surrounding spaces and capitals do not matter.
    QTest::keyClicks(&fixture.searchEdit(), QStringLiteral("  GitHub "));
    // The selection stood at 2, an index that two results no longer have, so it must return to 0
    // when the query changes.
    EXPECT_EQ(fixture.buttonNames(), names({ 2, 4 }));
    EXPECT_EQ(fixture.toolbar().keyboardSelection(), 0);
    // Left and Right step through the results instead of moving the text cursor, and wrap as Down
    // and Up do: with two results, two steps right return to 0 and one step left from there lands
    // on 1.
    QTest::keyClick(&fixture.searchEdit(), Qt::Key_Right);
    QTest::keyClick(&fixture.searchEdit(), Qt::Key_Right);
    EXPECT_EQ(fixture.toolbar().keyboardSelection(), 0);
    QTest::keyClick(&fixture.searchEdit(), Qt::Key_Left);
    EXPECT_EQ(selected(), (QList<int> { 0, 1 }));

    // Return switches to the selected result and the search stays open.
    QTest::keyClick(&fixture.searchEdit(), Qt::Key_Return);
    // An assertion that stops the test, because the next line takes the first recorded signal. The
    // second result, «Режим 4», is mode(3) of the library.
    ASSERT_EQ(switches.count(), 1);
    EXPECT_EQ(switches.front().front().toUuid(), fixture.mode(3).id);
    EXPECT_TRUE(fixture.toolbar().isSearching());

    // Nothing matches: the field and the close button only; Return does nothing.
    fixture.searchEdit().setText(QStringLiteral("нет такого"));
    EXPECT_TRUE(fixture.buttonNames().isEmpty());
    // With no results there is no index to step to. Neither key may request a switch, so the count
    // stays at the 1 from before.
    QTest::keyClick(&fixture.searchEdit(), Qt::Key_Down);
    QTest::keyClick(&fixture.searchEdit(), Qt::Key_Return);
    EXPECT_EQ(switches.count(), 1);

    // Escape ends the search and says so.
    QSignalSpy ended(&fixture.notices, &ToolbarSearchNotices::searchEnded);
    QTest::keyClick(&fixture.searchEdit(), Qt::Key_Escape);
    EXPECT_FALSE(fixture.toolbar().isSearching());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(fixture.searchEdit().text().isEmpty());
    // The limit of three holds only during a search; all five modes have buttons again.
    EXPECT_EQ(fixture.buttonNames(), names({ 1, 2, 3, 4, 5 }));

    // The controller's reset closes it without a word back.
    fixture.toolbar().beginSearch();
    fixture.searchEdit().setText(QStringLiteral("x"));
    // The count of ended notices stays at the 1 that Escape left, which shows that a search closed
    // from outside does not announce its own end.
    emit fixture.notices.searchReset();
    EXPECT_FALSE(fixture.toolbar().isSearching());
    EXPECT_TRUE(fixture.searchEdit().text().isEmpty());
    EXPECT_EQ(ended.count(), 1);
}

// The goal has a line of its own only when it is set. At most four tab titles are listed, and
// nothing marks the fifth as left out, though the count in the heading still says 5. A mode
// without tabs has a sentence in place of the list.
TEST(FloatingToolbarView, PreviewHelpIsExact)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    WorkMode empty = toolbarMode(QStringLiteral("Пустой"), now, 0);
    EXPECT_EQ(ToolbarModeLists::previewHelp(empty), QStringLiteral("Пустой · 0 вкладок\n\nНет вкладок"));
    WorkMode full = toolbarMode(QStringLiteral("Работа"), now, 5);
    full.sessionGoal = QStringLiteral("Отчёт");
    EXPECT_EQ(ToolbarModeLists::previewHelp(full),
        QStringLiteral("Работа · 5 вкладок\nОтчёт\n• Работа 1\n• Работа 2\n• Работа 3\n• Работа 4"));
}

// Mode names and tab titles come from web pages and users: never markup, never mnemonics.
TEST(FloatingToolbarView, UserTextStaysPlain)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Seven modes are needed here: the first gets a button and a tooltip, while the seventh falls
    // into the overflow menu, where the ampersand matters.
    PersistedState library = toolbarLibrary(7, now);
    library.modes[0].name = QStringLiteral("<b>x</b>");
    library.modes[0].tabs.front().title = QStringLiteral("<img src=x>");
    library.modes[6].name = QStringLiteral("Чтение & заметки");
    ViewFixture fixture(library);
    fixture.show();
    ToolbarModeButton *first = fixture.toolbar().modeButtons().front();
    EXPECT_EQ(first->shownName(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(first->accessibleName(), QStringLiteral("Переключиться на режим «<b>x</b>»"));
    // Qt shows a tooltip that looks like markup as rich text, so names and titles have to be
    // escaped there. The shown and accessible names above are plain text and must keep their
    // characters as typed.
    EXPECT_TRUE(first->toolTip().contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
    EXPECT_TRUE(first->toolTip().contains(QStringLiteral("&lt;img src=x&gt;")));
    EXPECT_FALSE(first->toolTip().contains(QStringLiteral("<b>")));
    // In a QAction's text a single & marks the next character as a mnemonic and disappears; &&
    // stands for one literal ampersand.
    EXPECT_TRUE(fixture.menuEntries().contains(QStringLiteral("Чтение && заметки")));
}

// The mode buttons' names are set in the desktop's own font, as its other programs' labels are;
// the search field keeps the application's Geist.
TEST(FloatingToolbarView, ModeNamesTakeTheDesktopsFont)
{
    ViewFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    fixture.show();
    // QFontInfo gives the family actually used after font matching, whereas a QFont only repeats
    // what was asked for. Both sides of the comparison are resolved this way.
    const QString desktop = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    // If the desktop's own font were Geist, the checks below could not tell the two fonts apart.
    ASSERT_NE(desktop, QStringLiteral("Geist"));
    for (ToolbarModeButton *button : fixture.toolbar().modeButtons()) {
        EXPECT_EQ(QFontInfo(button->font()).family(), desktop);
        EXPECT_EQ(button->font().pixelSize(), 12);
        EXPECT_EQ(button->font().weight(), QFont::Medium);
    }
    EXPECT_EQ(QFontInfo(fixture.toolbar().searchField()->lineEdit()->font()).family(), QStringLiteral("Geist"));
}

// At the toolbar's default width the names get the room the bar has: the shortest show whole first,
// a longer one takes what the others leave, and a name is cut only when the row has no room left.
TEST(FloatingToolbarView, ModeNamesTakeTheRoomTheToolbarHas)
{
    const QString long_ = QStringLiteral("Исследование конкурентов и подготовка квартального отчёта");
    const struct {
        const char *name;
        QStringList modes;
        // One entry per mode: true where the full name must be shown, false where it must be cut.
        QList<bool> whole;
    } cases[] = {
        { "the usual names",
            { QStringLiteral("Исследования"), QStringLiteral("Разработка"), QStringLiteral("Чтение"),
                QStringLiteral("Личное") },
            { true, true, true, true } },
        { "five short names", names({ 1, 2, 3, 4, 5 }), { true, true, true, true, true } },
        { "one long name among short ones", { QStringLiteral("Почта"), long_, QStringLiteral("Личное") },
            { true, false, true } },
        { "the long one active", { long_, QStringLiteral("Разработка"), QStringLiteral("Личное") },
            { false, true, true } },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        PersistedState library = toolbarLibrary(int(each.modes.size()), QDateTime::currentDateTimeUtc());
        for (qsizetype at = 0; at < each.modes.size(); ++at)
            library.modes[at].name = each.modes[at];
        ViewFixture fixture(library);
        fixture.show();
        // Lets pending layout events run before widths and shortened names are read.
        QCoreApplication::processEvents();
        FloatingToolbarView &toolbar = fixture.toolbar();
        // Makes sure the names are judged at the default width for this number of modes, since in
        // a narrower bar they would be cut for another reason.
        EXPECT_EQ(toolbar.width(), qRound(ToolbarGeometry::fullSize(each.modes.size()).width()));
        const QList<ToolbarModeButton *> buttons = toolbar.modeButtons();
        ASSERT_EQ(buttons.size(), each.modes.size());
        bool cut = false;
        for (qsizetype at = 0; at < buttons.size(); ++at) {
            SCOPED_TRACE(each.modes[at].toStdString());
            // Two booleans are compared, so a name shown whole where a cut is expected fails just
            // as a needless cut does.
            EXPECT_EQ(buttons[at]->shownName() == each.modes[at], each.whole[at])
                << buttons[at]->shownName().toStdString();
            cut = cut || !each.whole[at];
        }
        // Only a row with a cut name has to fill the bar; when all the names fit, room may be left
        // over.
        if (cut) {
            // The row reaches from edge to edge: the first item stands at the bar's margin.
            int left = toolbar.width();
            // Only direct children count, because x() is relative to a widget's parent and would
            // not be in the toolbar's coordinates for deeper ones.
            for (const QWidget *item : toolbar.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (item->isVisible())
                    left = std::min(left, item->x());
            }
            EXPECT_LE(left, 11);
        }
    }
}

TEST(FloatingToolbarView, OpacityAndScaleFollowThePreferences)
{
    ViewFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    fixture.base.preferences().setValue(PreferenceKeys::toolbarOpacity, 0.5);
    fixture.base.preferences().setValue(PreferenceKeys::toolbarScale, 0.0);
    FloatingToolbarRootView &root = fixture.show();
    // Only the background: the buttons are drawn on top at full strength.
    EXPECT_DOUBLE_EQ(fixture.toolbar().backgroundOpacity(), 0.5);
    // A stored 0 is the smallest scale here, while the panel takes it as 1.0.
    EXPECT_DOUBLE_EQ(root.contentScale(), 0.85);
    // The scaled bar stays centred in the 780 × 64 window: (780 − 561) / 2 = 109.5 is rounded to
    // 110, and (64 − 54) / 2 = 5.
    EXPECT_EQ(fixture.toolbar().geometry(), QRect(110, 5, 561, 54));

    // Out of range or unreadable opacities are clamped, not passed to the painter.
    for (const auto &[stored, expected] : { std::pair { "3", 1.0 }, { "-1", 0.0 }, { "nan", 0.0 } }) {
        // Written as raw text, since a number could not stand for every unreadable value. NaN
        // needs care of its own: comparisons with it are false, so a clamp made of comparisons can
        // let it through. The toolbar is already on screen and must follow each change.
        fixture.base.preferences().setText(QStringLiteral("toolbarOpacity"), QString::fromLatin1(stored));
        EXPECT_DOUBLE_EQ(fixture.toolbar().backgroundOpacity(), expected) << stored;
    }
    fixture.base.preferences().setValue(PreferenceKeys::toolbarScale, 1.15);
    EXPECT_DOUBLE_EQ(root.contentScale(), 1.15);
    // The new scale must also reach buttons that already exist, not only those built after it.
    EXPECT_EQ(fixture.toolbar().modeButtons().front()->height(), 41);
}

TEST(FloatingToolbarView, PinCollapseAndPaletteDoTheirJobs)
{
    ViewFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()));
    FloatingToolbarRootView &root = fixture.show();
    Preferences &preferences = fixture.base.preferences();

    fixture.toolbar().pinButton()->click();
    EXPECT_TRUE(preferences.value(PreferenceKeys::toolbarPinned));
    EXPECT_EQ(fixture.toolbar().pinButton()->symbol(), QStringLiteral("pin.fill"));
    // The accessible name tells what the next click will do, so it says "unpin" while the toolbar
    // is pinned.
    EXPECT_EQ(fixture.toolbar().pinButton()->accessibleName(), QStringLiteral("Открепить панель"));
    fixture.toolbar().pinButton()->click();
    EXPECT_FALSE(preferences.value(PreferenceKeys::toolbarPinned));

    // A Linux keyboard's keys, not a Mac's.
    EXPECT_EQ(fixture.toolbar().paletteButton()->keycap(), QStringLiteral("Ctrl K"));
    EXPECT_EQ(fixture.toolbar().paletteButton()->accessibleName(), QStringLiteral("Открыть палитру команд (Ctrl+K)"));
    fixture.toolbar().paletteButton()->click();
    // The palette needs both effects: the context's callback, which raises this counter, and the
    // store's flag.
    EXPECT_EQ(fixture.base.mainWindowPresented, 1);
    EXPECT_TRUE(fixture.base.store->isCommandPalettePresented());

    fixture.toolbar().collapseButton()->click();
    EXPECT_TRUE(preferences.value(PreferenceKeys::toolbarCompact));
    // The root holds either the toolbar or the compact button. From here until the toolbar is
    // expanded again fixture.toolbar() must not be called.
    ASSERT_TRUE(root.compactButton());
    EXPECT_FALSE(root.toolbar());
    EXPECT_EQ(root.compactButton()->accessibleName(), QStringLiteral("Развернуть панель Quorvel"));
    root.compactButton()->click();
    EXPECT_FALSE(preferences.value(PreferenceKeys::toolbarCompact));
    EXPECT_TRUE(root.toolbar());
}

// While the browser switches, the modes cannot be clicked and a progress indicator stands in for
// the palette button; afterwards the highlight slides to the new mode.
TEST(FloatingToolbarView, ASwitchDisablesTheModesAndMovesTheHighlight)
{
    PersistedState library = toolbarLibrary(3, QDateTime::currentDateTimeUtc());
    // Without the extension the switch opens a window of an installed browser program.
    library.selectedBrowser = BrowserKind::chromium;
    // Full motion, because the slide of the highlight is part of what is checked.
    ViewFixture fixture(library, false);
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
        GTEST_SKIP() << "chromium is missing (scripts/setup.sh installs it)";
    fixture.base.preferences().setValue(PreferenceKeys::toolbarSoundFeedback, true);
    fixture.show();
    const QRectF before = fixture.toolbar().highlightRect();
    // The button's corner is mapped into the toolbar's coordinates, in which highlightRect() is
    // given; the button's own position would be relative to its parent.
    EXPECT_EQ(before,
        QRectF(QRect(fixture.toolbar().modeButtons()[0]->mapTo(&fixture.toolbar(), QPoint()),
            fixture.toolbar().modeButtons()[0]->size())));

    struct Seen {
        bool modesEnabled;
        bool progressShown;
        bool paletteShown;
    };
    QList<Seen> seen;
    // The state during a switch is recorded from the signal, since it is gone by the time the wait
    // below returns. isHidden() reads a widget's own flag and does not depend on whether its
    // parents are visible.
    QObject::connect(&fixture.base.store->switcher(), &ModeSwitcher::switchingChanged, [&] {
        if (!fixture.base.store->switcher().isSwitching())
            return;
        seen.append({ fixture.toolbar().modeButtons()[1]->isEnabled(),
            !fixture.toolbar().progressIndicator()->isHidden(), !fixture.toolbar().paletteButton()->isHidden() });
    });
    // The switch waits for the first discovery of the browsers.
    ASSERT_TRUE(waitUntil([&] { return !fixture.base.store->browserConnections().connections().isEmpty(); }));
    fixture.toolbar().modeButtons()[1]->click();
    ASSERT_TRUE(waitUntil([&] { return !fixture.base.store->switcher().isSwitching(); }));
    // The wait above would also succeed at once if no switch had ever begun. Exactly one record
    // proves that one did, and makes front() valid.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_FALSE(seen.front().modesEnabled);
    EXPECT_TRUE(seen.front().progressShown);
    EXPECT_FALSE(seen.front().paletteShown);

    EXPECT_EQ(fixture.base.store->activeMode().id, fixture.mode(1).id);
    EXPECT_TRUE(fixture.toolbar().modeButtons()[1]->isActive());
    EXPECT_TRUE(fixture.toolbar().modeButtons()[1]->isEnabled());
    // The slide starts with the new active mode and outlasts the switch, so it is first seen
    // moving and then awaited before the final rectangle is compared.
    EXPECT_TRUE(fixture.toolbar().isHighlightMoving());
    EXPECT_TRUE(waitUntil([&] { return !fixture.toolbar().isHighlightMoving(); }));
    ToolbarModeButton *active = fixture.toolbar().modeButtons()[1];
    EXPECT_EQ(
        fixture.toolbar().highlightRect(), QRectF(QRect(active->mapTo(&fixture.toolbar(), QPoint()), active->size())));
}

namespace {

using namespace std::chrono_literals;

// The width of what is drawn in area of picture: the columns with a pixel far from the colour at
// area's top left corner (the bar's background there).
int drawnWidth(const QImage &picture, const QRect &area)
{
    // The area must be given in the picture's own pixels, and nothing may be drawn at its top left
    // corner, or the comparison is made against the wrong colour.
    const QColor background = picture.pixelColor(area.topLeft());
    // Starts as an empty range, left beyond right, so an area without a distinct pixel gives 0.
    // QRect's right() and bottom() are the last pixels inside, hence the inclusive loops and the +
    // 1: columns 10 to 19 make a width of 10.
    int left = area.right() + 1, right = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor seen = picture.pixelColor(x, y);
            // The differences of the three channels are added up, and faint traces are ignored: 30
            // in each channel makes 90 and does not count, 31 in each does.
            if (qAbs(seen.red() - background.red()) + qAbs(seen.green() - background.green())
                    + qAbs(seen.blue() - background.blue())
                > 90) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return right >= left ? right - left + 1 : 0;
}

} // namespace

// When a switch ends the progress indicator shrinks away as the palette button grows in its place,
// both from nearly nothing, over 0.18 s ease-in-out: half-way each is drawn at half its size.
// Under reduced motion they only fade, at full size.
TEST(FloatingToolbarView, ThePaletteButtonAndTheProgressTakeTurnsGrowingFromNothing)
{
    if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
        GTEST_SKIP() << "chromium is missing (scripts/setup.sh installs it)";
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced);
        PersistedState library = toolbarLibrary(3, QDateTime::currentDateTimeUtc());
        library.selectedBrowser = BrowserKind::chromium;
        ViewFixture fixture(library, reduced);
        fixture.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fixture.root.get()));
        HeldClock clock;
        // Set on the type and not on an instance, so it outlives this fixture; it is turned off
        // again at the end of the pass.
        Transition::setEnabled(true);
        FloatingToolbarView &toolbar = fixture.toolbar();
        // The palette button's place at rest. Everything below is measured in this one rectangle,
        // since the indicator appears in the same slot.
        const QRect slot(toolbar.paletteButton()->mapTo(&toolbar, QPoint()), toolbar.paletteButton()->size());
        const int palette = drawnWidth(toolbar.grab().toImage(), slot);
        // Shows that the measurement sees the button at all; with a width near 0 the later
        // comparisons would mean nothing.
        ASSERT_GT(palette, 8);

        ASSERT_TRUE(waitUntil([&] { return !fixture.base.store->browserConnections().connections().isEmpty(); }));
        toolbar.modeButtons()[1]->click();
        ASSERT_TRUE(waitUntil([&] { return !fixture.base.store->switcher().isSwitching(); }));
        EXPECT_FALSE(toolbar.paletteButton()->isHidden()) << "the button is back at once";
        clock.advance(0ms);
        const int progress = drawnWidth(toolbar.grab().toImage(), slot);
        EXPECT_GT(progress, 8) << "the progress indicator, whole, as the turn begins";
        // 90 of 180 ms is the middle of a symmetrical curve, where the size is one half. The limit
        // of 0.6 of the wider one plus a pixel leaves room for soft edges: for a width of 40 it
        // allows 25, not just 20.
        clock.advance(reduced ? 100ms : 90ms);
        const int halfWay = drawnWidth(toolbar.grab().toImage(), slot);
        if (reduced) {
            // A fade lowers the strength but not the extent, so the drawn width may fall short of
            // the narrower of the two by no more than a pixel.
            EXPECT_GE(halfWay, std::min(palette, progress) - 1) << "faded, not shrunk";
        } else {
            EXPECT_GT(halfWay, 0);
            EXPECT_LE(halfWay, std::max(palette, progress) * 0.6 + 1);
        }
        clock.advance(reduced ? 100ms : 90ms);
        EXPECT_EQ(drawnWidth(toolbar.grab().toImage(), slot), palette);
        Transition::setEnabled(false);
    }
}

// Opening the search replaces the mode buttons by the search form on a spring of response 0.3 s
// and damping 0.88: the buttons to the right travel from their old places to their new ones.
TEST(FloatingToolbarView, TheSearchFormComesOnItsSpringAndTheRowTravels)
{
    ViewFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()), false);
    fixture.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fixture.root.get()));
    HeldClock clock;
    Transition::setEnabled(true);
    FloatingToolbarView &toolbar = fixture.toolbar();
    QWidget *pin = toolbar.pinButton();
    const QPoint from = pin->mapTo(&toolbar, QPoint());
    toolbar.beginSearch();
    // The layout gives the pin button its new place at once; only the painting travels. mapTo()
    // therefore already returns the end point, and the way there has to be read from grabbed
    // pictures.
    const QPoint to = pin->mapTo(&toolbar, QPoint());
    ASSERT_GT(qAbs(to.x() - from.x()), 8) << "the pin button moves with the row";
    EXPECT_TRUE(toolbar.searchField()->isVisible()) << "the form is there at once";
    clock.advance(1000ms);
    // The reference picture of the pin button, taken after a second in which the spring has
    // settled. The search is then closed and opened again so that the journey can be watched from
    // its start.
    const QImage pinAtRest = toolbar.grab(QRect(to, pin->size())).toImage();
    toolbar.endSearch();
    clock.advance(1000ms);
    toolbar.beginSearch();
    clock.advance(0ms);
    clock.advance(60ms);
    const Spring spring { 0.3, 0.88 };
    // position() gives the share of the way covered after a time in seconds, here the same 60 ms.
    // If from were 400, to 300 and the share 0.25, the button would be expected at 375.
    const int x = qRound(from.x() + (to.x() - from.x()) * spring.position(0.06));
    const QImage halfWay = toolbar.grab().toImage();
    // Both checks are needed: the first finds the button at the computed point on its way, the
    // second rules out that it simply jumped to its end.
    EXPECT_LT(pictureDistance(halfWay.copy(QRect(QPoint(x, to.y()), pin->size())), pinAtRest), 3.0);
    EXPECT_GT(pictureDistance(halfWay.copy(QRect(to, pin->size())), pinAtRest), 6.0) << "not yet in its new place";
    clock.advance(1000ms);
    EXPECT_LT(pictureDistance(toolbar.grab(QRect(to, pin->size())).toImage(), pinAtRest), 0.5);
    Transition::setEnabled(false);
}

// A mode button's faint tile comes in over 0.14 s on the ease-out curve: half-way it is at 0.685 of
// its strength; under reduced motion it is there at once.
TEST(FloatingToolbarView, AModeButtonsHoverTileEasesIn)
{
    for (const bool reduced : { false, true }) {
        SCOPED_TRACE(reduced);
        ViewFixture fixture(toolbarLibrary(3, QDateTime::currentDateTimeUtc()), reduced);
        fixture.show();
        HeldClock clock;
        // The third mode is not the active one, so its tile comes from hovering alone.
        ToolbarModeButton *button = fixture.toolbar().modeButtons()[2];
        const QPoint corner(4, button->height() / 2);
        const auto seen = [&] { return button->grab().toImage().pixelColor(corner); };
        const QColor rest = seen();
        // The event is sent straight to the button, so the test does not depend on where the real
        // pointer is.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(button, &enter);
        clock.advance(0ms);
        clock.advance(70ms);
        const qreal level = button->feedback().hoverLevel();
        // After half of the 140 ms a linear or a symmetrical curve would stand at 0.5, so 0.6846
        // within 0.01 singles out ease-out.
        EXPECT_NEAR(level, reduced ? 1.0 : 0.6846, 0.01);
        clock.advance(70ms);
        const QColor full = seen();
        EXPECT_NE(full, rest);
        EXPECT_EQ(button->feedback().hoverLevel(), 1.0);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        clock.advance(0ms);
        clock.advance(140ms);
        // The tile must vanish entirely: the colour is compared for equality with the one from
        // before the hover.
        EXPECT_EQ(seen(), rest);
    }
}
