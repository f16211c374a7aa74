// The controls that act through the store: launch at login, sync, backups, the browser choice,
// the hot-key list and the advanced actions. Each shows what the store holds after the call.

#include "SettingsFixture.h"
#include "StorageHarness.h"

#include "FileMode.h"

#include "core/edits/ModeEdits.h"
#include "core/library/LibraryExchange.h"
#include "core/services/LaunchAtLoginService.h"
#include "platform/AutostartEntry.h"
#include "storage/EncryptedBackupService.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/TokenLabel.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellNotices.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Browsers are programs on PATH: this folder stands for it while the case runs.
class FakeBrowsers {
public:
    // The old PATH is saved before it is replaced. With this folder as the whole of PATH, browsers
    // installed on the machine running the tests are not found through it.
    FakeBrowsers()
        : m_saved(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(m_folder.path()));
    }
    // Cases declare this object before their fixture, so PATH comes back after the fixture is
    // destroyed.
    ~FakeBrowsers() { qputenv("PATH", m_saved); }

    // The program is a shell script that prints the version line whatever its arguments. The line
    // sits between single quotes, so it must not contain one itself.
    void install(const QString &program, const QByteArray &versionLine)
    {
        QFile file(m_folder.filePath(program));
        // ASSERT returns from this helper alone; the calling case goes on, with the failure
        // recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho '" + versionLine + "'\n");
        file.close();
        // Without the execute bit the file would not count as a program on PATH.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

private:
    QTemporaryDir m_folder;
    QByteArray m_saved;
};

// A hidden banner counts as none, even if it still holds an earlier text, so an empty result means
// that the user sees no error.
QString bannerText(const SettingsRootView &window)
{
    const ErrorBanner *banner = window.findChild<ErrorBanner *>();
    return banner && banner->isVisible() ? banner->textLabel()->text() : QString();
}

QString toastText(const SettingsRootView &window)
{
    const ToastView *toast = window.findChild<ToastView *>();
    return toast && toast->isVisible() ? toast->text() : QString();
}

// The texts of a group's card in reading order.
QStringList texts(const SettingsGroup *group)
{
    // Labels are taken from the whole subtree, hidden ones included. The group must hold at least
    // its title label, since removeFirst needs a list that is not empty.
    QStringList shown;
    const QList<TokenLabel *> labels = group->findChildren<TokenLabel *>();
    for (const TokenLabel *label : labels)
        shown.append(label->text());
    shown.removeFirst(); // the group's own title
    return shown;
}

SettingsGroup *group(const SettingsRootView &window, const QString &title)
{
    for (SettingsGroup *each : window.groups()) {
        if (each->title() == title)
            return each;
    }
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the caller gets null.
    ADD_FAILURE() << "no group " << title.toStdString();
    return nullptr;
}

// Finds a browser's button by its accessible description, because its text changes between
// "Выбрать" and "Выбран" as the choice moves.
QAbstractButton *chooseButton(const SettingsRootView &window, BrowserKind kind)
{
    for (QAbstractButton *each : window.column()->findChildren<QAbstractButton *>()) {
        if (each->accessibleDescription() == displayName(kind))
            return each;
    }
    ADD_FAILURE() << "no row for " << displayName(kind).toStdString();
    return nullptr;
}

TEST(SettingsStore, LaunchAtLoginShowsWhatTheDesktopHolds)
{
    SettingsFixture fixture;
    LaunchAtLoginService service(QStringLiteral("/usr/bin/quorvel"));
    // Set before open(), so that the store is started with this service.
    fixture.harness.launchAtLogin = &service;
    // A file where the autostart folder belongs: the entry cannot be written.
    QFile blocker(AutostartEntry::directory());
    // Only the parent folder is created, so that the autostart folder's own path is free for the
    // plain file.
    QDir().mkpath(QFileInfo(blocker.fileName()).absolutePath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    SettingsRootView &window = fixture.open();
    QAbstractButton *atLogin = fixture.switchOf(QStringLiteral("Запускать Quorvel при входе"));
    click(atLogin);
    // The click has already flipped the switch by itself; after the refusal it must go back to
    // what the desktop holds.
    EXPECT_FALSE(atLogin->isChecked());
    EXPECT_EQ(bannerText(window), LaunchAtLoginError().description());

    // With the file gone the same switch works in the same window: the failed attempt leaves
    // nothing that blocks the next one.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    click(atLogin);
    EXPECT_TRUE(atLogin->isChecked());
    // The entry is looked up on disk, so the switch cannot pass by merely looking right.
    EXPECT_TRUE(AutostartEntry::exists(LaunchAtLoginService::fileName()));
    EXPECT_EQ(toastText(window), QStringLiteral("Quorvel будет запускаться при входе"));
}

TEST(SettingsStore, SyncFallsBackToOffWithoutItsFolderAndSyncsNowOnlyWhenOn)
{
    SettingsFixture fixture;
    SettingsRootView &window = fixture.open();
    fixture.show(SettingsSection::backup);
    QAbstractButton *sync = fixture.switchOf(QStringLiteral("Синхронизировать конфигурацию"));
    QAbstractButton *now = fixture.button(QStringLiteral("Синхронизировать сейчас"));
    EXPECT_FALSE(sync->isChecked());
    EXPECT_FALSE(now->isEnabled());

    click(sync);
    // The folder is looked for on a worker: the refusal comes back from there.
    EXPECT_TRUE(waitUntil([&] { return !bannerText(window).isEmpty(); }));
    // Said once: the banner, not a toast of the same words beside it.
    EXPECT_EQ(toastText(window), QString());
    EXPECT_FALSE(sync->isChecked());
    EXPECT_FALSE(now->isEnabled());

    // The folder appears while the window stays open; the next click has to look for it again and
    // not reuse the earlier refusal.
    linkSyncFolder();
    click(sync);
    // Turning sync on reads the folder's copy on a worker and awaits the writer.
    EXPECT_TRUE(waitUntil([&] { return sync->isChecked(); }));
    EXPECT_TRUE(now->isEnabled());
    EXPECT_TRUE(syncCopy().has_value());
    // Turning sync on may have left a toast of its own, so the wait below asks for a text that is
    // both present and different from this one.
    const QString shownBefore = toastText(window);
    click(now);
    EXPECT_TRUE(waitUntil([&] { return !toastText(window).isEmpty() && toastText(window) != shownBefore; }));
}

// A settings window on the backup section, over a library of two modes, with helpers that type and
// press as a user would.
struct BackupWindow : SettingsFixture {
    BackupWindow()
    {
        // Written before open(), so that the store loads this library when it starts.
        writeSealedState(twoModeLibrary(harness.clock.now()));
        open();
        show(SettingsSection::backup);
    }

    // Returns null when no field has the name, so a case can assert that the field is there.
    QLineEdit *field(const QString &name) const
    {
        for (QLineEdit *each : window->column()->findChildren<QLineEdit *>()) {
            if (each->accessibleName() == name)
                return each;
        }
        return nullptr;
    }
    QLineEdit *passphraseField() const { return field(QStringLiteral("Пароль резервной копии")); }
    QLineEdit *repeatField() const { return field(QStringLiteral("Повторите пароль для экспорта")); }

    // The passphrase, and the same again in the second field unless another repetition is given.
    void type(const QString &passphrase, std::optional<QString> repeated = std::nullopt)
    {
        // Clearing first makes the text replace what was there. An absent repetition means the
        // same text again, while an empty one leaves the second field empty: type("a") fills both
        // fields, type("a", "") only the first.
        for (const auto &[target, text] : { std::pair { passphraseField(), passphrase },
                 std::pair { repeatField(), repeated.value_or(passphrase) } }) {
            target->clear();
            QTest::keyClicks(target, text);
        }
    }

    // Presses a button and waits for the store's answer.
    void press(const QString &text)
    {
        bool answered = false;
        const QObject listening; // ends the connection with this call, however it returns
        // Connected before the click, so an answer that comes during the click itself is not
        // missed.
        QObject::connect(store.get(), &AppStore::toastChanged, &listening, [&answered] { answered = true; });
        click(button(text));
        // Key derivation is slow on purpose, and slower still under the sanitizers.
        ASSERT_TRUE(waitUntil([&] { return answered && !store->exchange().isRunningBackupAction(); }, 90000));
    }
};

TEST(SettingsStore, BackupsGoThroughThePanelsWithThePassphraseAsTyped)
{
    BackupWindow fixture;
    // An empty passphrase: the export refuses before any panel, the import asks the panel first.
    fixture.press(QStringLiteral("Экспортировать…"));
    EXPECT_EQ(fixture.store->toast(), emptyPassphraseText);
    EXPECT_TRUE(fixture.panels.shownPanels.isEmpty());
    fixture.panels.answers = { panelPath(QStringLiteral("chosen.quorvelbackup")) };
    // The contents need not be a real backup: the empty passphrase is refused whatever the file
    // holds.
    writeFile(panelPath(QStringLiteral("chosen.quorvelbackup")), "whatever");
    fixture.press(QStringLiteral("Импортировать…"));
    // One panel in all: the import's, as the export before it opened none.
    EXPECT_EQ(fixture.panels.shownPanels.size(), 1);
    EXPECT_EQ(fixture.store->toast(), emptyPassphraseText);
    // Said once, by the banner.
    EXPECT_EQ(bannerText(*fixture.window), emptyPassphraseText);
    EXPECT_TRUE(toastText(*fixture.window).isEmpty());

    fixture.type(QStringLiteral("parol-1"));
    fixture.panels.shownPanels.clear();
    // The panels take these answers in order, the first for the full export and the second for the
    // configuration.
    fixture.panels.answers
        = { panelPath(QStringLiteral("all.quorvelbackup")), panelPath(QStringLiteral("config.quorvelbackup")) };
    fixture.press(QStringLiteral("Экспортировать…"));
    // Typed again because the first export, once written, has emptied both fields.
    fixture.type(QStringLiteral("parol-1"));
    fixture.press(QStringLiteral("Экспорт конфигурации без истории…"));
    ASSERT_EQ(fixture.panels.shownPanels.size(), 2);
    // The date in both names is a fixed one, so it cannot be taken from the system's clock.
    EXPECT_EQ(fixture.panels.shownPanels[0].suggestedName, QStringLiteral("Quorvel-2025-03-01.quorvelbackup"));
    EXPECT_EQ(fixture.panels.shownPanels[1].suggestedName, QStringLiteral("Quorvel-config-2025-03-01.quorvelbackup"));
    // Readable and writable by the owner, with no access for anyone else.
    EXPECT_EQ(modeOf(panelPath(QStringLiteral("all.quorvelbackup"))), 0600u);
    EXPECT_EQ(fixture.store->toast(), QStringLiteral("Конфигурация без истории сохранена: config.quorvelbackup"));
    // Decrypted by the service directly, without the window: this shows that the passphrase
    // reached the encryption exactly as typed and that the copy holds the library's modes.
    EXPECT_EQ(modeNames(EncryptedBackupService().restore(
                  readFile(panelPath(QStringLiteral("all.quorvelbackup"))), QStringLiteral("parol-1"))),
        modeNames(fixture.store->state()));
}

// Once a copy is written the passphrase has done its work: both fields are empty again. An export
// that wrote nothing (cancelled, or refused by the disk) leaves them for another try.
TEST(SettingsStore, TheFieldsForgetThePassphraseOnceACopyIsWritten)
{
    // Each row gives the panel's answer and whether the fields should be empty afterwards. No
    // answer stands for a cancelled panel; a folder that does not exist under /proc cannot be
    // written to, which makes the disk refuse.
    const struct {
        const char *name;
        const char *button;
        std::optional<QString> answer;
        bool forgotten;
    } cases[] = {
        { "written", "Экспортировать…", panelPath(QStringLiteral("all.quorvelbackup")), true },
        { "configuration written", "Экспорт конфигурации без истории…",
            panelPath(QStringLiteral("config.quorvelbackup")), true },
        { "cancelled", "Экспортировать…", std::nullopt, false },
        { "refused by the disk", "Экспортировать…", QStringLiteral("/proc/no-such-folder/all.quorvelbackup"), false },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // A new window for each row, so that no passphrase or panel is left over from the row
        // before.
        BackupWindow fixture;
        fixture.type(QStringLiteral("parol-1"));
        fixture.panels.answers = { each.answer };
        click(fixture.button(QString::fromUtf8(each.button)));
        // Checked straight after the click: if the action had not started, the wait for its end
        // would succeed at once and prove nothing.
        ASSERT_TRUE(fixture.store->exchange().isRunningBackupAction());
        ASSERT_TRUE(waitUntil([&] { return !fixture.store->exchange().isRunningBackupAction(); }, 90000));
        // Lets anything the finished action has queued for the fields run before they are read.
        QCoreApplication::processEvents();
        ASSERT_EQ(fixture.panels.shownPanels.size(), 1);
        const QString left = each.forgotten ? QString() : QStringLiteral("parol-1");
        EXPECT_EQ(fixture.passphraseField()->text(), left);
        EXPECT_EQ(fixture.repeatField()->text(), left);
        // The export buttons stay ready for the next passphrase, with no mismatch to report.
        EXPECT_TRUE(fixture.button(QString::fromUtf8(each.button))->isEnabled());
    }

    // The window closed while the key is derived: the export finishes without its fields.
    BackupWindow fixture;
    fixture.type(QStringLiteral("parol-1"));
    fixture.panels.answers = { panelPath(QStringLiteral("late.quorvelbackup")) };
    click(fixture.button(QStringLiteral("Экспортировать…")));
    // The window and its fields go while the export is still running; whatever runs at its end
    // must not touch them.
    delete fixture.window;
    ASSERT_TRUE(waitUntil([&] { return !fixture.store->exchange().isRunningBackupAction(); }, 90000));
    QCoreApplication::processEvents();
    // The copy itself must still be written, since the export belongs to the store and not to the
    // window.
    EXPECT_TRUE(QFile::exists(panelPath(QStringLiteral("late.quorvelbackup"))));
}

// As password managers ask: an export needs the passphrase twice, the same both times, so that a
// typo cannot make a copy that nothing opens. The import reads the first field alone.
TEST(SettingsStore, AnExportWaitsForThePassphraseTypedTwice)
{
    BackupWindow fixture;
    QAbstractButton *exportAll = fixture.button(QStringLiteral("Экспортировать…"));
    QAbstractButton *exportConfiguration = fixture.button(QStringLiteral("Экспорт конфигурации без истории…"));
    QAbstractButton *import = fixture.button(QStringLiteral("Импортировать…"));
    ASSERT_TRUE(fixture.repeatField());
    EXPECT_EQ(fixture.repeatField()->echoMode(), QLineEdit::Password);
    // The rule is plain equality of the two fields, so two empty ones allow the export too; the
    // empty passphrase is refused later, when the button is pressed. The prefix row makes sure
    // that whole texts are compared.
    const struct {
        const char *name;
        QString typed;
        QString repeated;
        bool exports;
        QString hint; // empty: none shown
    } cases[] = {
        { "both empty", {}, {}, true, {} },
        { "not repeated yet", QStringLiteral("parol-1"), {}, false,
            QStringLiteral("Повторите пароль, чтобы экспортировать копию.") },
        { "a typo", QStringLiteral("parol-1"), QStringLiteral("parol-2"), false,
            QStringLiteral("Пароли не совпадают.") },
        { "a prefix", QStringLiteral("parol-1"), QStringLiteral("parol-"), false,
            QStringLiteral("Пароли не совпадают.") },
        { "the same", QStringLiteral("parol-1"), QStringLiteral("parol-1"), true, {} },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        fixture.type(each.typed, each.repeated);
        EXPECT_EQ(exportAll->isEnabled(), each.exports);
        EXPECT_EQ(exportConfiguration->isEnabled(), each.exports);
        // Holds in every row, since the import does not depend on the second field.
        EXPECT_TRUE(import->isEnabled());
        QStringList hints;
        for (const TokenLabel *label : fixture.window->column()->findChildren<TokenLabel *>()) {
            // Hints are recognised by their first word, which covers both texts in the table.
            const bool hint = label->text().startsWith(QStringLiteral("Пароли"))
                || label->text().startsWith(QStringLiteral("Повторите"));
            // A hidden label can keep its old text, so only those the user can see are counted.
            if (hint && label->isVisibleTo(fixture.window))
                hints.append(label->text());
        }
        // Comparing whole lists also catches a hint that is shown twice, or both hints at once.
        EXPECT_EQ(hints, each.hint.isEmpty() ? QStringList() : QStringList { each.hint });
    }

    // A mismatch leaves the import usable, with the first field's passphrase.
    PersistedState other = twoModeLibrary(fixture.harness.clock.now(), QStringLiteral("Из копии"));
    // Made by the service directly, so the import is tested without relying on the window's own
    // export.
    writeFile(panelPath(QStringLiteral("other.quorvelbackup")),
        EncryptedBackupService().exportBackup(other, QStringLiteral("right-one")));
    fixture.type(QStringLiteral("right-one"), QStringLiteral("something else"));
    fixture.panels.answers = { panelPath(QStringLiteral("other.quorvelbackup")) };
    fixture.press(QStringLiteral("Импортировать…"));
    EXPECT_EQ(modeNames(fixture.store->state()), modeNames(other));
}

TEST(SettingsStore, ImportReplacesTheLibraryOnlyWithTheRightPassphrase)
{
    BackupWindow fixture;
    // Taken before the first attempt, as the reference for both the refused import and the undo.
    const QStringList before = modeNames(fixture.store->state());
    PersistedState other = twoModeLibrary(fixture.harness.clock.now(), QStringLiteral("Из копии"));
    writeFile(panelPath(QStringLiteral("other.quorvelbackup")),
        EncryptedBackupService().exportBackup(other, QStringLiteral("right-one")));

    fixture.type(QStringLiteral("wrong-one"));
    fixture.panels.answers = { panelPath(QStringLiteral("other.quorvelbackup")) };
    fixture.press(QStringLiteral("Импортировать…"));
    EXPECT_EQ(bannerText(*fixture.window), wrongPassphraseText);
    // A wrong passphrase must be noticed before anything in the library is replaced.
    EXPECT_EQ(modeNames(fixture.store->state()), before);

    fixture.type(QStringLiteral("right-one"));
    // The first attempt has used up its answer, so the panel needs a new one.
    fixture.panels.answers = { panelPath(QStringLiteral("other.quorvelbackup")) };
    fixture.press(QStringLiteral("Импортировать…"));
    EXPECT_EQ(fixture.store->toast(), QStringLiteral("Библиотека восстановлена из other.quorvelbackup"));
    EXPECT_EQ(modeNames(fixture.store->state()), modeNames(other));
    // The whole import is one step: a single undo brings back the library as it was before.
    fixture.store->undo();
    EXPECT_EQ(modeNames(fixture.store->state()), before);
}

TEST(SettingsStore, ChoosingABrowserIsOneUndoableStep)
{
    // Comes before the fixture, so that discovery already sees the replaced PATH.
    FakeBrowsers browsers;
    browsers.install(QStringLiteral("chromium"), "Chromium 120.0.6099.109");
    SettingsFixture fixture;
    fixture.harness.discoversOnPath = true;
    fixture.bootstrap();
    // The starting point: Chrome is selected although it is not installed, so a selection does not
    // require an installed browser.
    ASSERT_EQ(fixture.store->state().selectedBrowser, BrowserKind::chrome);
    SettingsRootView &window = fixture.open();
    fixture.show(SettingsSection::browsers);

    QAbstractButton *chrome = chooseButton(window, BrowserKind::chrome);
    QAbstractButton *chromium = chooseButton(window, BrowserKind::chromium);
    QAbstractButton *firefox = chooseButton(window, BrowserKind::firefox);
    EXPECT_EQ(chrome->text(), QStringLiteral("Выбран"));
    EXPECT_FALSE(chrome->isEnabled());
    EXPECT_EQ(chromium->text(), QStringLiteral("Выбрать"));
    EXPECT_TRUE(chromium->isEnabled());
    EXPECT_FALSE(firefox->isEnabled()) << "not installed";
    // The card's texts come in pairs of name and status. Chrome is at 0 and 1, Chromium, the
    // fourth row, at 6 and 7, Firefox at 8 and 9; ten texts make five browsers.
    const QStringList rows = texts(group(window, QStringLiteral("Активный браузер")));
    EXPECT_EQ(rows.mid(0, 2), (QStringList { QStringLiteral("Google Chrome"), QStringLiteral("Не установлен") }));
    EXPECT_EQ(rows.mid(6, 2), (QStringList { QStringLiteral("Chromium"), QStringLiteral("Обнаружен") }));
    EXPECT_EQ(rows.mid(8, 1), QStringList { QStringLiteral("Firefox") }) << "Safari does not exist on Linux";
    EXPECT_EQ(rows.size(), 10);

    // The chosen one's shorter label leaves the buttons, and the statuses beside them, in line.
    EXPECT_EQ(chrome->x(), chromium->x());
    EXPECT_EQ(chrome->width(), chromium->width());

    click(chromium);
    EXPECT_EQ(fixture.store->state().selectedBrowser, BrowserKind::chromium);
    // Read right after the click without waiting, so the choice must be on disk by the time the
    // click returns.
    EXPECT_EQ(readStateFile().selectedBrowser, BrowserKind::chromium);
    // Waits for the browser refreshes to finish, so that the buttons are checked in their final
    // state.
    settleRefreshes(*fixture.store);
    EXPECT_EQ(chromium->text(), QStringLiteral("Выбран"));
    EXPECT_FALSE(chromium->isEnabled());
    EXPECT_EQ(chrome->text(), QStringLiteral("Выбрать"));
    EXPECT_FALSE(chrome->isEnabled()) << "selectable again only once installed";
    // The choice shows in the row itself and is not announced by a toast as well.
    EXPECT_TRUE(fixture.store->toast().isEmpty());

    // One undo is enough to move the selection back to Chrome, which makes Chromium's button
    // usable again.
    fixture.store->undo();
    settleRefreshes(*fixture.store);
    EXPECT_EQ(fixture.store->state().selectedBrowser, BrowserKind::chrome);
    EXPECT_TRUE(chromium->isEnabled());
}

TEST(SettingsStore, HotKeysListTheModesThatAreNotArchivedWithTheirKeys)
{
    const auto now = [] { return QDateTime::currentDateTimeUtc(); };
    PersistedState library = EmptyStateFactory::make();
    library.modes.clear();
    // Twelve modes: number 3 is archived and number 5 has a symbol that does not exist, so both
    // special cases sit between ordinary rows.
    for (int index = 0; index < 12; ++index) {
        WorkMode mode;
        mode.id = QUuid::createUuid();
        mode.name = index == 3 ? QStringLiteral("Архивный") : QStringLiteral("Режим %1").arg(index);
        mode.symbol = index == 5 ? QStringLiteral("no.such.symbol") : QStringLiteral("briefcase");
        mode.isArchived = index == 3;
        mode.updatedAt = now();
        library.modes.append(mode);
    }
    // The modes were replaced above, so the active one has to be named again from the new list.
    library.activeModeID = library.modes.front().id;
    writeSealedState(library);
    SettingsFixture fixture;
    SettingsRootView &window = fixture.open();
    fixture.show(SettingsSection::hotkeys);

    // Keys are counted over the modes that are not archived. Modes 0 to 2 get 1 to 3, mode 4 gets
    // 4 because the archived one uses none, mode 9 gets 9, and modes 10 and 11 are left with a
    // dash.
    QStringList expected;
    int key = 0;
    for (int index = 0; index < 12; ++index) {
        if (index == 3)
            continue;
        ++key;
        expected << QStringLiteral("Режим %1").arg(index)
                 << (key <= 9 ? QStringLiteral("Ctrl+Alt+%1").arg(key) : QStringLiteral("—"));
    }
    SettingsGroup *keys = group(window, QStringLiteral("Глобальные сочетания клавиш"));
    EXPECT_EQ(texts(keys), expected);
    int glyphs = 0;
    // Each comparison adds 1 for a glyph and 0 for any other widget. Twelve modes less the
    // archived one and the one with the unknown symbol make ten.
    for (const QWidget *each : keys->findChildren<QWidget *>())
        glyphs += dynamic_cast<const SymbolGlyph *>(each) != nullptr;
    EXPECT_EQ(glyphs, 10) << "no image for the unknown symbol";
    // Every name starts at the same place, the one without a symbol too.
    QList<int> starts;
    for (const TokenLabel *label : keys->findChildren<TokenLabel *>()) {
        // Positions are mapped to the group, as labels in different rows have different parents
        // and their own x values could not be compared.
        if (label->text().startsWith(QStringLiteral("Режим")))
            starts.append(label->mapTo(keys, QPoint(0, 0)).x());
    }
    ASSERT_EQ(starts.size(), 11);
    // The message prints starts[4] because that is mode 5, the row without a symbol: the archived
    // mode 3 has no row before it.
    EXPECT_EQ(starts.count(starts.front()), starts.size()) << starts.front() << " and " << starts[4];

    // Archiving a mode takes its row away at once and moves the later keys up.
    fixture.store->modeEdits().toggleArchive(fixture.store->state().modes.at(1));
    // Read without processing events, so the rows must be up to date when toggleArchive returns.
    // Mode 2 moves from Ctrl+Alt+3 to Ctrl+Alt+2.
    const QStringList after = texts(keys);
    EXPECT_FALSE(after.contains(QStringLiteral("Режим 1")));
    EXPECT_EQ(after.mid(0, 4),
        (QStringList { QStringLiteral("Режим 0"), QStringLiteral("Ctrl+Alt+1"), QStringLiteral("Режим 2"),
            QStringLiteral("Ctrl+Alt+2") }));
}

TEST(SettingsStore, AdvancedShowsTheSchemaRefreshesBrowsersAndReopensOnboarding)
{
    // The folder is empty at first, so no browser can be found on PATH until the case installs
    // one.
    FakeBrowsers browsers;
    writeSealedState(twoModeLibrary(QDateTime::currentDateTimeUtc()));
    SettingsFixture fixture;
    fixture.harness.discoversOnPath = true;
    // Both keys start at a value other than zero, so that the zeros read back later can only come
    // from the reset.
    fixture.harness.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    fixture.harness.preferences.setValue(PreferenceKeys::onboardingDraftSchema, qint64(2));
    fixture.bootstrap();
    MainWindow main(*fixture.store, fixture.harness.preferences, fixture.updates, fixture.harness.clock);
    fixture.theme.attach(&main);
    int presented = 0;
    // The settings window reaches the main window through this callback; the counter shows that it
    // is called exactly once.
    fixture.presentMainWindow = [&] {
        ++presented;
        main.present();
    };
    SettingsRootView &window = fixture.open();
    fixture.show(SettingsSection::advanced);
    EXPECT_EQ(fixture.titled(QStringLiteral("Схема данных"))->detail(), QStringLiteral("Версия 5"));

    // A browser installed while the window is open shows up after the refresh.
    browsers.install(QStringLiteral("firefox"), "Mozilla Firefox 128.0");
    click(fixture.button(QStringLiteral("Обновить список браузеров")));
    // The refresh must be finished before the browsers section is read, or Firefox could still
    // show its earlier status.
    settleRefreshes(*fixture.store);
    fixture.show(SettingsSection::browsers);
    EXPECT_EQ(texts(group(window, QStringLiteral("Активный браузер"))).mid(8, 2),
        (QStringList { QStringLiteral("Firefox"), QStringLiteral("Обнаружен") }));

    // Taken just before the button is pressed, so the comparison at the end covers reopening the
    // onboarding and nothing earlier.
    const QByteArray library = readFile(stateFilePath());
    fixture.show(SettingsSection::advanced);
    click(fixture.button(QStringLiteral("Открыть онбординг заново")));
    const Preferences reader(XdgPaths::preferencesFile());
    // The zeros must really be stored: a missing key would give an empty optional, which does not
    // equal 0.
    EXPECT_EQ(reader.stored(PreferenceKeys::onboardingVersion).toOptional(), 0);
    EXPECT_EQ(reader.stored(PreferenceKeys::onboardingDraftSchema).toOptional(), 0);
    EXPECT_EQ(presented, 1);
    EXPECT_TRUE(main.isVisible());
    // Being visible is not enough: the main window must have switched to the onboarding, although
    // the library already has modes.
    EXPECT_EQ(main.shell()->state(), MainShellView::State::onboarding);
    // Reopening the onboarding resets preferences only; the library's file stays the same byte for
    // byte.
    EXPECT_EQ(readFile(stateFilePath()), library);
}

} // namespace
