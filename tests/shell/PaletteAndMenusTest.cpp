/*
 * Checks how one eleven-mode library shows up in the command palette, the command menu, the
 * sidebar and the tray menu, and what happens when their entries are triggered. The fixture builds
 * the library in memory, writes it out as saved state and lets a store read it, so expected texts
 * come from the in-memory copy while the views work on the store. Commands are either built and
 * filtered directly as plain lists or driven through the real widgets with key presses and
 * triggered actions. Results are then read back from the store: the toast, the last error, the
 * palette's presented flag and the switch signal.
 */
#include "RenderedContrast.h"
#include "SessionKeys.h"
#include "ShellFixture.h"

#include "core/edits/ModeEdits.h"
#include "core/services/ModeShortcutRegistration.h"
#include "core/services/UpdateService.h"
#include "model/RussianText.h"
#include "ui/shell/CommandMenu.h"
#include "ui/shell/CommandPaletteView.h"
#include "ui/shell/MenuBarContent.h"
#include "ui/shell/MenuText.h"
#include "ui/shell/PaletteCommands.h"
#include "ui/shell/SidebarView.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// The eleven-mode library, saved, read by a bootstrapped store with onboarding complete.
struct LibraryFixture : ShellFixture {
    // Initialised from the harness clock, which is possible because harness belongs to the base
    // class and is constructed first. The store is declared after the data, so it is destroyed
    // before both the data and the harness.
    ElevenModeLibrary data { harness.clock.now() };
    std::unique_ptr<AppStore> store;

    // The order matters: onboarding has to be complete and the sealed state written before the
    // store is bootstrapped, because bootstrapping is what reads them. Without completed
    // onboarding the store would refuse mode switches and the palette.
    LibraryFixture()
    {
        completeOnboarding();
        writeSealedState(data.library);
        store = harness.bootstrapped();
    }

    // Works from the in-memory library with mode 0 as the active one, not from the store. An empty
    // query keeps the whole list, so titles() with no argument gives the unfiltered titles.
    QStringList titles(const QString &query = {}) const
    {
        QStringList list;
        const QList<PaletteCommand> all = PaletteCommands::build(data.library, data.mode(0));
        for (const PaletteCommand &command : PaletteCommands::filter(all, query))
            list.append(command.title);
        return list;
    }
};

// Adds one text per action, with a dash standing for a separator, so an index found in the
// returned list is also the index of the action in the menu.
QStringList menuTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// The desktop's keyboard settings held in memory: Quorvel's entries and nothing else.
class HeldShortcuts final : public DesktopShortcuts {
public:
    // The list starts empty, so until something is registered the desktop reports no entry for any
    // mode.
    QList<Shortcut> registered() const override { return m_held; }
    // Overwrites the whole held list instead of adding to it, so entries from an earlier call that
    // are missing from the new list are gone.
    void replace(const QList<Shortcut> &shortcuts) override { m_held = shortcuts; }

private:
    QList<Shortcut> m_held;
};

} // namespace

// A mode switch names the mode's key only where pressing it works: while the desktop is asked
// and where it lends the keys, or, where it does not, for a mode whose entry Quorvel wrote into
// the desktop's keyboard settings.
TEST(CommandPalette, AModeSwitchNamesItsKeyOnlyWhereTheKeyWorks)
{
    using Availability = GlobalKeys::Availability;
    // The last two rows differ only in whether the entries were written: with the keys unavailable
    // in both, the registration alone decides whether "Ctrl+Alt+1" follows the tab count.
    const struct {
        const char *name;
        Availability availability;
        bool registered;
        const char *subtitle;
    } cases[] = {
        { "asked", Availability::pending, false, "21 вкладка · Ctrl+Alt+1" },
        { "lent", Availability::available, false, "21 вкладка · Ctrl+Alt+1" },
        { "none", Availability::unavailable, false, "21 вкладка" },
        { "written", Availability::unavailable, true, "21 вкладка · Ctrl+Alt+1" },
    };
    LibraryFixture fixture;
    // The session keys, the desktop and the registration are made anew on each turn, so entries
    // written for one case cannot show up in another. The store is shared, since the cases differ
    // only in those three objects.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        QuorvelTest::SessionKeys keys;
        keys.answer(each.availability);
        HeldShortcuts desktop;
        ModeShortcutRegistration registration(fixture.store->libraryState(), desktop);
        if (each.registered)
            registration.registerAll();
        // Row 0 is the switch to the first mode, the one with 21 tabs and the hot key Ctrl+Alt+1.
        // The expected text is a narrow UTF-8 literal and has to be decoded before the comparison.
        EXPECT_EQ(
            PaletteCommands::build(*fixture.store, &keys, &registration)[0].subtitle, QString::fromUtf8(each.subtitle));
    }
}

// Pins the order by index: switches at 0–8, fixed commands at 9–12, tabs from 13, then snapshots,
// with the moves at the end. A new fixed command or a changed group size shifts the later indices,
// so the counts and the indices have to be updated together.
TEST(CommandPalette, ListsEveryGroupInOrderWithTheSnapshotCapBeforeTheMissingModeTest)
{
    LibraryFixture fixture;
    const QList<PaletteCommand> commands = PaletteCommands::build(fixture.data.library, fixture.data.mode(0));
    QList<PaletteCommand::Kind> kinds;
    for (const PaletteCommand &command : commands)
        kinds.append(command.kind);
    using Kind = PaletteCommand::Kind;
    // 9 non-archived modes; 4 fixed; 26 tabs, archived mode's included; 29 of the first 30
    // snapshots; 21 active tabs × 8 other non-archived modes.
    EXPECT_EQ(kinds.count(Kind::switchMode), 9);
    EXPECT_EQ(kinds.count(Kind::tab), 26);
    EXPECT_EQ(kinds.count(Kind::snapshot), 29);
    EXPECT_EQ(kinds.count(Kind::moveTab), 21 * 8);
    // The sum is 236 commands; 168 is the 21 × 8 moves counted above.
    EXPECT_EQ(commands.size(), 9 + 4 + 26 + 29 + 168);

    EXPECT_EQ(commands[0].title, QStringLiteral("Переключиться на «Исследования & разработка»"));
    // Built straight from the library, the modes have no hot keys yet, so a dash takes the key's
    // place. The two subtitles also cover Russian plural forms: 21 takes the singular "вкладка", 3
    // takes "вкладки".
    EXPECT_EQ(commands[0].subtitle, QStringLiteral("21 вкладка · —"));
    EXPECT_EQ(commands[1].subtitle, QStringLiteral("3 вкладки · —"));
    // Read by the store, the modes get their hot keys.
    EXPECT_EQ(PaletteCommands::build(*fixture.store)[0].subtitle, QStringLiteral("21 вкладка · Ctrl+Alt+1"));
    // Names count from one while indices count from zero: index 2 is archived and skipped, so the
    // third row is the mode at index 3, "Режим номер 4".
    EXPECT_EQ(commands[2].title, QStringLiteral("Переключиться на «Режим номер 4»")) << "the third is archived";
    const QStringList fixed { commands[9].title, commands[10].title, commands[11].title, commands[12].title };
    EXPECT_EQ(fixed,
        (QStringList { QStringLiteral("Создать режим"), QStringLiteral("Сохранить текущую сессию"),
            QStringLiteral("Усыпить текущий режим"), QStringLiteral("Отменить последнее действие") }));
    // Index 13 is 9 switches plus 4 fixed commands, so this is the first tab, and its subtitle
    // joins the mode's name and the site.
    EXPECT_EQ(commands[13].subtitle, QStringLiteral("Исследования & разработка · example.com"));
    // The last command pairs the last of the 21 active tabs, numbered from 0 to 20, with the last
    // mode, index 10, named "Режим номер 11".
    const PaletteCommand &move = commands.back();
    EXPECT_EQ(move.title, QStringLiteral("Переместить «Вкладка 0-20»"));
    EXPECT_EQ(move.subtitle, QStringLiteral("В режим «Режим номер 11»"));
}

TEST(CommandPalette, FiltersByTitleOrSubtitleIgnoringCaseWithoutTrimming)
{
    LibraryFixture fixture;
    struct Case {
        QString query;
        qsizetype expected;
    } cases[] = {
        { QString(), 9 + 4 + 26 + 29 + 168 },
        // Every switch but the first mode's, create and sleep, every snapshot ("Восстановить снимок «Режим…"), the
        // moves
        // ("В режим «"), and the tabs of the modes named "Режим номер …".
        { QStringLiteral("РЕЖИМ"), 8 + 2 + 29 + 168 + 5 },
        { QStringLiteral("docs.example"), 3 },
        { QStringLiteral("нет такого"), 0 },
    };
    // For "РЕЖИМ" the sum is 212 of the 236 commands. The 5 tabs in it are the 26 tabs less the 21
    // of the first mode, whose name lacks the word; they match through the mode name in their
    // subtitle.
    for (const Case &each : cases)
        EXPECT_EQ(fixture.titles(each.query).size(), each.expected) << qPrintable(each.query);
    const QStringList upper = fixture.titles(QStringLiteral("РЕЖИМ"));
    EXPECT_TRUE(upper.contains(QStringLiteral("Создать режим")));
    EXPECT_TRUE(upper.contains(QStringLiteral("Усыпить текущий режим")));
    // A blank is text: every title with a space.
    EXPECT_EQ(fixture.titles(QStringLiteral(" ")).size(), fixture.titles().size());
}

// Sends keys to the search field, not to the list, so the field has to hand arrows, Return and
// Escape on to the palette's logic while it keeps the typing.
TEST(CommandPalette, ArrowsStopAtTheEndsAndReturnWithoutResultsIsPassedOn)
{
    LibraryFixture fixture;
    fixture.store->setCommandPalettePresented(true);
    CommandPaletteView palette(*fixture.store);
    fixture.theme.attach(&palette);
    palette.resize(1240, 820);
    palette.show();
    QLineEdit *field = palette.searchField();

    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(palette.selectedIndex(), 0);
    field->setText(QStringLiteral("Переключиться"));
    for (int press = 0; press < 12; ++press)
        QTest::keyClick(field, Qt::Key_Down);
    // Twelve presses from row 0 would reach 12, but nine rows end at index 8. Stopping there also
    // shows that the selection does not wrap round to the top.
    EXPECT_EQ(palette.selectedIndex(), 8) << "nine switches, clamped at the last";
    field->setText(QStringLiteral("Переключиться на «Режим"));
    // This query drops the first mode's switch and leaves eight rows, so the old index 8 would lie
    // past the end if it were kept.
    EXPECT_EQ(palette.selectedIndex(), 0) << "a new query starts at the top";

    field->setText(QStringLiteral("нет такого"));
    QTest::keyClick(field, Qt::Key_Down);
    // With no rows the index stays at 0, which then refers to no command, so Return has to check
    // for an empty result before it runs anything.
    EXPECT_EQ(palette.selectedIndex(), 0);
    // Built by hand because keyClick does not give its event back. A new event starts out
    // accepted, so finding it not accepted afterwards shows that the handler ignored it. sendEvent
    // delivers at once and does not take ownership, so a stack object will do.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    EXPECT_FALSE(enter.isAccepted()) << "nothing to run: the key goes on";
    EXPECT_TRUE(fixture.store->isCommandPalettePresented());

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(fixture.store->isCommandPalettePresented());

    // Return on a row runs its command, then closes the palette.
    fixture.store->setCommandPalettePresented(true);
    // The query narrows the list to the undo command at row 0. The store has nothing to undo, so
    // its toast is the proof that the command ran.
    field->setText(QStringLiteral("Отменить последнее"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(fixture.store->toast(), QStringLiteral("Нечего отменять"));
    EXPECT_FALSE(fixture.store->isCommandPalettePresented());
}

TEST(CommandPalette, ATabOfTheActiveModeComesForwardAndATabOfAnotherModeSwitches)
{
    LibraryFixture fixture;
    QSignalSpy switches(fixture.store.get(), &AppStore::modeSwitchRequested);
    // Rebuilds the commands on each call, so they reflect the store's current state, and runs the
    // first tab with this title. FAIL() returns from the lambda only; the test itself goes on, and
    // the checks after the call still run.
    const auto run = [&](const QString &title) {
        for (const PaletteCommand &command : PaletteCommands::build(*fixture.store)) {
            if (command.kind == PaletteCommand::Kind::tab && command.title == title)
                return PaletteCommands::run(*fixture.store, command);
        }
        FAIL() << qPrintable(title);
    };

    run(QStringLiteral("Вкладка 0-3"));
    EXPECT_EQ(switches.size(), 0);
    EXPECT_FALSE(fixture.store->lastError().isEmpty()) << "no scripting channel to bring it forward";

    // Clears the message left by the first run, so the second one starts without an error.
    fixture.store->dismissLastError();
    run(QStringLiteral("Вкладка 4-1")); // in the archived mode
    // Stops the test here if no signal came, since the next line reads the first recorded one. The
    // expected count of 1 also relies on the first run having emitted none.
    ASSERT_EQ(switches.size(), 1);
    EXPECT_EQ(switches.front().front().toUuid(), fixture.data.mode(4).id);
}

// Eleven modes less the two archived ones give the nine expected entries. "Literal" shows in the
// doubled ampersand: in an action's text Qt takes a single one as a mnemonic marker and would not
// display it.
TEST(CommandMenu, ListsTheFirstNineModesThatAreNotArchivedWithTheirNamesLiteral)
{
    LibraryFixture fixture;
    UpdateService updates;
    CommandMenu menu(*fixture.store, updates);
    EXPECT_FALSE(menu.updatesAction()->isEnabled());
    EXPECT_EQ(menu.paletteAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(menu.undoAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    EXPECT_EQ(menu.paletteAction()->shortcutContext(), Qt::ApplicationShortcut);
    // The keys every Linux program answers to, listed with the others.
    EXPECT_EQ(menu.settingsAction()->text(), QStringLiteral("Настройки…"));
    EXPECT_EQ(menu.settingsAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(menu.quitAction()->text(), QStringLiteral("Выйти из Quorvel"));
    EXPECT_EQ(menu.quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // With an application-wide context the keys work whichever window of the program has the
    // focus; Qt's default context would tie them to the window the action belongs to.
    for (QAction *action : menu.windowActions())
        EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut) << action->text().toStdString();
    EXPECT_EQ(menu.actions().back(), menu.quitAction()) << "quitting comes last, after the modes";

    ASSERT_EQ(menu.modeActions().size(), 9);
    EXPECT_EQ(menu.modeActions().front()->text(), QStringLiteral("Переключиться на «Исследования && разработка»"));
    EXPECT_EQ(menu.modeActions().back()->text(), QStringLiteral("Переключиться на «Режим номер 11»"));

    menu.undoAction()->trigger();
    EXPECT_EQ(fixture.store->toast(), QStringLiteral("Нечего отменять"));
}

TEST(CommandMenu, NothingThatChangesTheLibraryIsOfferedBeforeItIsRead)
{
    ShellFixture fixture;
    fixture.completeOnboarding();
    writeSealedState(ElevenModeLibrary(fixture.harness.clock.now()).library);
    // Made but not bootstrapped: the saved library is already on disk, yet the store has not read
    // it, which is the state the first half of the test needs.
    std::unique_ptr<AppStore> store = fixture.harness.make();
    UpdateService updates;
    CommandMenu menu(*store, updates);
    MenuBarContent tray(*store, fixture.harness.preferences, {});
    EXPECT_FALSE(menu.undoAction()->isEnabled());
    EXPECT_TRUE(menu.paletteAction()->isEnabled());
    // Returns true for a text that no entry has, so the two checks for a disabled entry below also
    // fail if that entry is missing or renamed.
    const auto enabled = [&](const QString &text) {
        for (QAction *action : tray.menu()->actions()) {
            if (action->text() == text)
                return action->isEnabled();
        }
        return true;
    };
    EXPECT_FALSE(enabled(QStringLiteral("Новая временная сессия")));
    EXPECT_FALSE(enabled(QStringLiteral("Сохранить текущие вкладки")));

    store->bootstrap();
    // Gives the event loop a turn, so that updates queued during the bootstrap can reach the menus
    // before they are checked.
    QTest::qWait(0);
    EXPECT_TRUE(menu.undoAction()->isEnabled());
    EXPECT_EQ(menu.modeActions().size(), 9);
    EXPECT_TRUE(menu.modeActions().front()->isEnabled());
    EXPECT_TRUE(enabled(QStringLiteral("Сохранить текущие вкладки")));
}

// The store refuses every switch until onboarding is finished: the menu bar's and the tray's mode
// items are offered only from then on.
TEST(CommandMenu, ModeItemsWaitForTheEndOfOnboarding)
{
    ShellFixture fixture;
    writeSealedState(ElevenModeLibrary(fixture.harness.clock.now()).library);
    std::unique_ptr<AppStore> store = fixture.harness.bootstrapped();
    UpdateService updates;
    CommandMenu menu(*store, updates);
    MenuBarContent tray(*store, fixture.harness.preferences, {});
    // Looks the entry up again on each call. The tray's mode entries can be rebuilt after a
    // change, so a pointer kept from before could refer to a deleted action.
    const auto trayItem = [&](const QString &text) -> QAction * {
        for (QAction *action : tray.menu()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    };
    // Uses the second mode on purpose: the active mode's name also heads the tray menu, and a
    // search by text would find that heading first. The name goes through literal() because action
    // texts carry escaped ampersands.
    const QString trayMode = MenuText::literal(store->state().modes[1].name);
    ASSERT_EQ(menu.modeActions().size(), 9);
    // Has to be fatal, because the checks below dereference the result of the same lookup.
    ASSERT_TRUE(trayItem(trayMode));
    for (QAction *item : menu.modeActions())
        EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    EXPECT_FALSE(trayItem(trayMode)->isEnabled());
    EXPECT_TRUE(menu.undoAction()->isEnabled()) << "only the switches wait";
    EXPECT_TRUE(trayItem(QStringLiteral("Новая временная сессия"))->isEnabled());
    // The palette cannot be shown over the wizard; asked for then, it must not come up once the
    // wizard is done.
    EXPECT_FALSE(menu.paletteAction()->isEnabled());
    // The request is dropped, not remembered: the flag is false right away and is still false
    // after onboarding has been completed below.
    store->setCommandPalettePresented(true);
    EXPECT_FALSE(store->isCommandPalettePresented());

    fixture.completeOnboarding();
    QTest::qWait(0);
    EXPECT_FALSE(store->isCommandPalettePresented());
    EXPECT_TRUE(menu.paletteAction()->isEnabled());
    for (QAction *item : menu.modeActions())
        EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    EXPECT_TRUE(trayItem(trayMode)->isEnabled());
    // Rebuilt after a change, they stay offered.
    store->modeEdits().add();
    // Adding a mode changes the library; the wait lets the rebuild run, and the lines below fetch
    // the actions afresh instead of reusing earlier pointers.
    QTest::qWait(0);
    EXPECT_TRUE(menu.modeActions().front()->isEnabled());
    EXPECT_TRUE(trayItem(trayMode)->isEnabled());
}

TEST(Sidebar, ShowsTheWholeInboxAndTheActiveMode)
{
    LibraryFixture fixture;
    SidebarView sidebar(fixture.store->libraryState(), *fixture.store);
    const QList<SidebarItem *> &items = sidebar.items();
    ASSERT_EQ(items.size(), 9);
    EXPECT_EQ(items[3]->text(), QStringLiteral("Временные вкладки"));
    EXPECT_EQ(items[3]->inboxCount(), 12) << "postponed tabs count too";
    EXPECT_EQ(sidebar.card()->name(), QStringLiteral("Исследования & разработка"));
    EXPECT_EQ(sidebar.card()->tabsText(), QStringLiteral("21 вкладка"));
    // The name is escaped as HTML here but not on the card, because Qt tooltips can be read as
    // rich text, where a bare ampersand or angle bracket in a mode's name could be taken for
    // markup.
    EXPECT_EQ(sidebar.card()->toolTip(), QStringLiteral("Исследования &amp; разработка"));

    sidebar.paletteButton()->click();
    EXPECT_TRUE(fixture.store->isCommandPalettePresented());
    EXPECT_EQ(sidebar.paletteButton()->accessibleName(), QStringLiteral("Открыть палитру команд (Ctrl+K)"));
    EXPECT_EQ(sidebar.paletteButton()->toolTip(), sidebar.paletteButton()->accessibleName());
}

TEST(TrayMenu, ListsItsEntriesInOrderAndThePauseToggleWritesThePreference)
{
    LibraryFixture fixture;
    int opened = 0;
    // The first callback is the one the palette entry calls to open the window, counted here; the
    // second is left empty because this test does not trigger quitting.
    MenuBarContent content(*fixture.store, fixture.harness.preferences, { [&] { ++opened; }, {} });
    const QStringList texts = menuTexts(content.menu()->actions());
    QStringList expected { QStringLiteral("Исследования && разработка"), QStringLiteral("21 вкладка · временных: 12"),
        QStringLiteral("—") };
    // Indices 2 and 4 are the archived modes and are left out. Mode 0 appears twice in the
    // expected list, once as the heading and once here among the modes.
    for (int index : { 0, 1, 3, 5, 6, 7, 8, 9, 10 })
        expected.append(MenuText::literal(fixture.data.mode(index).name));
    expected << QStringLiteral("—") << QStringLiteral("Новая временная сессия")
             << QStringLiteral("Сохранить текущие вкладки") << QStringLiteral("Палитра команд…")
             << QStringLiteral("Открыть Quorvel") << QStringLiteral("—") << QStringLiteral("Приостановить управление")
             << QStringLiteral("—") << QStringLiteral("Выйти из Quorvel");
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(content.tooltip(), QStringLiteral("Quorvel — Исследования & разработка"));

    // The position in the texts can be used for the actions because menuTexts() keeps separators
    // in the list.
    QAction *pause = content.menu()->actions()[texts.indexOf(QStringLiteral("Приостановить управление"))];
    EXPECT_FALSE(pause->isChecked());
    pause->trigger();
    EXPECT_TRUE(fixture.harness.preferences.value(PreferenceKeys::managementPaused));
    // Reads the setting through a separate QSettings, which checks the stored key name and the
    // text "true" and not just what the preferences object reports about itself.
    QSettings file(fixture.harness.preferences.filePath(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("managementPaused")).toString(), QStringLiteral("true"));

    content.menu()->actions()[texts.indexOf(QStringLiteral("Палитра команд…"))]->trigger();
    // The palette entry does two things: it calls the open callback once and marks the palette as
    // presented in the store.
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(fixture.store->isCommandPalettePresented());
}

// The tray menu belongs to no window, yet it takes the theme: in either appearance its separators
// show and the pause entry, while off, shows an empty box, not a bare label.
TEST(TrayMenu, SeparatorsAndTheOffPauseBoxShowInBothAppearances)
{
    for (const QString &appearance : { QStringLiteral("Light"), QStringLiteral("Dark") }) {
        SCOPED_TRACE(appearance.toStdString());
        LibraryFixture fixture;
        // The theme goes to the application and not to a widget, as the palette test does with
        // attach(), because the tray menu has no parent window to inherit it from.
        fixture.theme.applyTo(*qApp);
        fixture.harness.preferences.setValue(PreferenceKeys::appearanceMode, appearance);
        MenuBarContent content(*fixture.store, fixture.harness.preferences, {});
        QMenu *menu = content.menu();
        // The menu is never popped up, so it has to be given its size before it is grabbed; the
        // sample point below is also worked out from that size.
        menu->adjustSize();
        const QImage image = menu->grab().toImage();
        // Samples a point near the right edge at half height to confirm that the menu is painted
        // in the theme's background before the marks on it are measured.
        EXPECT_EQ(image.pixelColor(menu->width() - 3, menu->height() / 2), fixture.theme.palette().backgroundPrimary);
        const MenuMarks marks = menuMarks(image, menu);
        // The four follow the heading, the modes, the "Открыть Quorvel" entry and the pause entry.
        ASSERT_EQ(marks.separators.size(), 4);
        for (const qreal separator : marks.separators)
            EXPECT_GE(separator, 1.5);
        // The pause toggle is the one entry expected to draw an unticked box. The check is fatal
        // because front() on an empty list is undefined.
        ASSERT_EQ(marks.uncheckedBoxes.size(), 1);
        EXPECT_GE(marks.uncheckedBoxes.front(), 3.0);
    }
}
