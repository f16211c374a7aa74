/*
 * Exercises writing a mode to a template file and reading one back through the store's exchange,
 * with file panels that take their replies from a list the test fills beforehand. The tests save a
 * library of two modes, start the store on it, and afterwards compare mode names, messages, state
 * bytes and undo points. A reply has to be in the list before the call that opens its panel.
 */
#include "StorageHarness.h"

#include "core/library/LibraryExchange.h"
#include "storage/ModeTemplateService.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

const QString notATemplateText = QStringLiteral("Файл не является совместимым шаблоном Quorvel.");

// The library is saved before the start, so the store comes up with these two modes, the first
// named firstName, and not with a first-run library. The store belongs to the machine, so the
// reference must not outlive it.
AppStore &startWithModes(Machine &machine, const QString &firstName)
{
    machine.repository().save(twoModeLibrary(machine.clock.now(), firstName));
    return machine.start();
}

} // namespace

// The file name cannot hold a slash; the message names the mode as the user wrote it.
TEST(AppStoreStorageTemplate, ExportSuggestsAHyphenForASlashAndNamesTheModeAsItIs)
{
    Machine machine("export");
    AppStore &store = startWithModes(machine, QStringLiteral("a/b"));
    const QByteArray stateBefore = machine.stateBytes();
    // The panel replies with this path whatever name it was offered, so the suggested name and the
    // written file are checked separately.
    machine.panels.answers = { panelPath(QStringLiteral("chosen.quorvelmode")) };

    store.exchange().exportModeTemplate(store.state().modes.front());

    ASSERT_EQ(machine.panels.shownPanels.size(), 1);
    EXPECT_EQ(machine.panels.shownPanels.front().suggestedName, QStringLiteral("a-b.quorvelmode"));
    EXPECT_EQ(store.toast(), QStringLiteral("Шаблон «a/b» сохранён"));
    // Reading the file back shows that the slash is replaced in the suggested file name only: the
    // template still holds "a/b".
    const WorkMode written = ModeTemplateService().restore(readFile(panelPath(QStringLiteral("chosen.quorvelmode"))));
    EXPECT_EQ(written.name, QStringLiteral("a/b"));
    EXPECT_EQ(written.tabs.size(), 1);
    // An export is no edit, so the state bytes stay equal and there is nothing to undo.
    EXPECT_EQ(machine.stateBytes(), stateBefore);
    EXPECT_EQ(machine.drainUndo(), 0);
}

// The suffix is added once and the new name is not tested again: two imports beside a mode of
// that name give two modes of the same suffixed name, each with its own undo point.
TEST(AppStoreStorageTemplate, ImportSuffixesATakenNameOnceAndAppendsInactive)
{
    Machine machine("import");
    AppStore &store = startWithModes(machine, QStringLiteral("X"));
    const QUuid active = store.state().activeModeID;
    const QString file = panelPath(QStringLiteral("x.quorvelmode"));
    // The template is made from the mode "X" that stays in the library, so its name is already
    // taken at both imports.
    writeFile(file, ModeTemplateService().exportTemplate(store.state().modes.front()));
    // One reply for each import, both naming the same file.
    machine.panels.answers = { file, file };

    QCoro::waitFor(store.exchange().importModeTemplate(std::nullopt));
    QCoro::waitFor(store.exchange().importModeTemplate(std::nullopt));

    // Both imports find "X" taken and give "X — импорт"; the second does not become "X — импорт —
    // импорт". New modes go to the end, after "Чтение".
    const QStringList expected = { "X", "Чтение", "X — импорт", "X — импорт" };
    EXPECT_EQ(store.toast(), QStringLiteral("Импортирован режим «X — импорт»"));
    EXPECT_TRUE(store.lastError().isEmpty());
    EXPECT_EQ(modeNames(store.state()), expected);
    // Equal names are allowed because modes are told apart by id, so each import must give a fresh
    // one.
    EXPECT_NE(store.state().modes[2].id, store.state().modes[3].id);
    EXPECT_EQ(store.state().activeModeID, active);
    EXPECT_EQ(modeNames(*machine.storedLibrary()), expected);
    EXPECT_EQ(machine.hotKeyModes(), expected);
    EXPECT_EQ(machine.drainUndo(), 2);
}

// A file that is no template, and every cancelled panel, leave the library, the file and the undo
// stack alone.
TEST(AppStoreStorageTemplate, ANonTemplateFileOrACancelledPanelChangesNothing)
{
    struct Row {
        const char *name;
        std::optional<QString> answer;
        bool import;
        QString message;
    };
    // This is valid JSON with a version and a mode, but the mode is empty, so it is refused for
    // its content and not for its syntax.
    writeFile(panelPath(QStringLiteral("not.quorvelmode")), "{\"formatVersion\": 2, \"mode\": {}}");
    const Row rows[] = {
        { "not a template", panelPath(QStringLiteral("not.quorvelmode")), true, notATemplateText },
        { "import cancelled", std::nullopt, true, {} },
        { "export cancelled", std::nullopt, false, {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Machine machine(row.name);
        AppStore &store = startWithModes(machine, QStringLiteral("X"));
        const QByteArray stateBefore = machine.stateBytes();
        const QStringList namesBefore = modeNames(store.state());
        machine.panels.answers = { row.answer };

        if (row.import)
            QCoro::waitFor(store.exchange().importModeTemplate(std::nullopt));
        else
            store.exchange().exportModeTemplate(store.state().modes.front());

        // One shown panel proves the row got as far as asking for a file, so an unchanged library
        // is not merely the result of an early return.
        EXPECT_EQ(machine.panels.shownPanels.size(), 1);
        // A cancelled panel is no error: its row has an empty message, so both the toast and the
        // last error must stay empty.
        EXPECT_EQ(store.toast(), row.message);
        EXPECT_EQ(store.lastError(), row.message);
        EXPECT_EQ(modeNames(store.state()), namesBefore);
        EXPECT_EQ(machine.stateBytes(), stateBefore);
        EXPECT_EQ(machine.drainUndo(), 0);
    }
}
