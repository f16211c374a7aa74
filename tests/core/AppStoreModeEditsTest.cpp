/*
 * Runs the mode edits against a store with a real state file and checks the library in memory, the
 * file, the toasts and the undo stack. A mode handed to archive or delete only names the stored
 * one, so an old copy will do, while update takes the copy as the new content. A refused edit
 * shows a toast and leaves no undo point. ConnectedStore adds a scripted extension whose requests
 * the test reads and answers itself; EditedStore runs without one. undoDepth comes last in a test,
 * since counting rewinds the library.
 */
#include "ConnectedStore.h"
#include "EditsHarness.h"
#include "core/edits/ModeEdits.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Two rules made here differ only in id and target, so a deletion can be seen to change one and
// leave the other equal.
AutomationRule ruleFor(const QUuid &target)
{
    AutomationRule rule;
    rule.id = QUuid::createUuid();
    rule.title = QStringLiteral("Утром");
    rule.trigger = AutomationTrigger::time;
    rule.enabled = true;
    rule.targetModeID = target;
    rule.hour = 9;
    rule.minute = 0;
    return rule;
}

} // namespace

// A session of edits as the modes screens make them, with the extension connected: what the file
// holds afterwards, how many undo points they left, and the one policy they sent.
TEST(AppStoreModeEdits, ASessionOfEditsReachesTheFileTheUndoStackAndTheExtension)
{
    const WorkMode work = makeMode("Работа", { makeTab("https://work.example/") });
    // This name is in use, and the next one differs from a generated name only in case. Names are
    // compared with case, so three calls of add give 2, 3 and 4 and do not skip 2.
    const WorkMode taken = makeMode("Новый режим");
    const WorkMode otherCase = makeMode("новый режим 2");
    const WorkMode project = makeMode("Проект");
    const WorkMode activeSub = makeMode("Активный подрежим", { makeTab("https://sub.example/") }, project.id);
    const WorkMode quiet = makeMode("Тихий проект");
    WorkMode quietSub = makeMode("Тихий подрежим", {}, quiet.id);
    WorkMode quietSubSub = makeMode("Глубже", {}, quietSub.id);
    quietSubSub.isArchived = true;
    // Index 4 makes activeSub the active mode, so its parent project at 3 has an active
    // descendant, while the tree under quiet has none.
    PersistedState library = libraryOf({ work, taken, otherCase, project, activeSub, quiet, quietSub, quietSubSub }, 4);
    const AutomationRule targetsWork = ruleFor(work.id);
    const AutomationRule targetsQuiet = ruleFor(quiet.id);
    library.automations = { targetsWork, targetsQuiet };

    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, library);
    AppStore &store = *connected.store;
    ScriptedHost &host = *connected.host;

    for (int i = 0; i < 3; ++i)
        store.modeEdits().add();
    store.modeEdits().duplicate(work);
    store.modeEdits().duplicate(work);
    // A copy of a copy does not pile up endings: the old mark is taken out, its number stays and a
    // new mark goes to the end, so «Работа — копия 2» gives «Работа 2 — копия».
    store.modeEdits().duplicate(*modeNamed(store.state(), QStringLiteral("Работа — копия 2")));
    EXPECT_EQ(namesOf(store.state().modes).mid(8),
        QStringList({ "Новый режим 2", "Новый режим 3", "Новый режим 4", "Работа — копия", "Работа — копия 2",
            "Работа 2 — копия" }));
    const WorkMode &added = store.state().modes[8];
    EXPECT_EQ(added.symbol, QStringLiteral("circle.grid.2x2"));
    EXPECT_EQ(added.strategy, SwitchingStrategy::sleep);
    EXPECT_EQ(added.sessionGoal, QStringLiteral("Определите цель сессии"));
    EXPECT_TRUE(added.focusPolicy.disableAutoplay);
    EXPECT_EQ(added.memoryPolicy, (MemoryPolicy { 30, false, true }));
    // Eight modes from the library and three added ones at 8 to 10 come first, so 11 is the first
    // duplicate. It keeps the page but has new ids for the mode and its tab.
    const WorkMode &copy = store.state().modes[11];
    EXPECT_NE(copy.id, work.id);
    ASSERT_EQ(copy.tabs.size(), 1);
    EXPECT_NE(copy.tabs[0].id, work.tabs[0].id);
    EXPECT_EQ(copy.tabs[0].url, work.tabs[0].url);

    // The active mode, saved with a blank name, a temporary first tab and a page twice.
    WorkMode edited = activeSub;
    edited.name = QStringLiteral(" \n\t ");
    edited.tabs = { makeTab("https://first.example/", TabRole::temporary),
        makeTab("https://second.example/", TabRole::temporary), makeTab("https://core.example/", TabRole::core),
        makeTab("https://pinned.example/", TabRole::reference), makeTab("https://core.example/?utm_source=x") };
    // A pin on a tab with the reference role. Saving takes it off again, because the stored pin
    // follows the role.
    edited.tabs[3].isPinned = true;
    edited.focusPolicy.blockedDomains = { QStringLiteral("news.example") };
    store.modeEdits().update(edited);
    EXPECT_EQ(store.toast(), QStringLiteral("Режим «Без названия» сохранён"));

    std::optional<PersistedState> fileAtPolicy;
    const std::optional<QJsonObject> sent = host.nextRequest();
    ASSERT_TRUE(sent);
    // Read before the request is answered, which shows that the file already holds the new policy
    // when the extension hears of it.
    fileAtPolicy = readStateFile();
    EXPECT_EQ(sent->value("method"), policy);
    EXPECT_EQ(sent->value("params").toObject().value("modeID"), formatUuid(activeSub.id));
    EXPECT_EQ(sent->value("params").toObject().value("blockedDomains"), QJsonArray({ "news.example" }));
    host.reply(sent->value("id").toString(), {});
    EXPECT_EQ(modeNamed(*fileAtPolicy, QStringLiteral("Без названия"))->focusPolicy.blockedDomains,
        QStringList { "news.example" });

    // From position 0 before the mode at position 3: directly before it, at 2.
    store.modeEdits().move(store.state().modes[0].id, store.state().modes[3].id);
    EXPECT_EQ(
        namesOf(store.state().modes).mid(0, 4), QStringList({ "Новый режим", "новый режим 2", "Работа", "Проект" }));
    // Archiving takes the descendants along, and one of them is the active mode, so the whole
    // action is refused.
    store.modeEdits().toggleArchive(project);
    EXPECT_EQ(store.toast(), QStringLiteral("Перед архивацией переключитесь на другой режим"));
    store.modeEdits().toggleArchive(quiet);
    EXPECT_EQ(store.toast(), QStringLiteral("Проект и подрежимы перемещены в архив"));
    store.modeEdits().remove(work);
    EXPECT_EQ(store.toast(), QStringLiteral("Режим «Работа» удалён"));
    // Nothing else went to the extension: only the active mode's own save sends its policy.
    EXPECT_FALSE(host.nextRequest(300));

    const PersistedState onDisk = readStateFile();
    EXPECT_EQ(namesOf(onDisk.modes),
        QStringList({ "Новый режим", "новый режим 2", "Проект", "Без названия", "Тихий проект", "Тихий подрежим",
            "Глубже", "Новый режим 2", "Новый режим 3", "Новый режим 4", "Работа — копия", "Работа — копия 2",
            "Работа 2 — копия" }));
    QList<bool> archived;
    for (const WorkMode &mode : onDisk.modes)
        archived.append(mode.isArchived);
    EXPECT_EQ(archived,
        QList<bool>({ false, false, false, false, true, true, true, false, false, false, false, false, false }));
    const WorkMode &saved = *modeNamed(onDisk, QStringLiteral("Без названия"));
    // Five tabs came in and four are stored: the last is the core page again once its utm_source
    // is dropped. The first tab may not stay temporary and becomes a session tab, while the second
    // keeps its role.
    ASSERT_EQ(saved.tabs.size(), 4);
    EXPECT_EQ(saved.tabs[0].role, TabRole::session);
    EXPECT_FALSE(saved.tabs[0].isPinned);
    EXPECT_EQ(saved.tabs[1].role, TabRole::temporary);
    EXPECT_FALSE(saved.tabs[1].isPinned);
    EXPECT_TRUE(saved.tabs[2].isPinned);
    EXPECT_FALSE(saved.tabs[3].isPinned);
    EXPECT_EQ(saved.parentModeID, project.id);
    // Deleting a mode keeps the rule that pointed at it, switched off and without a target. The
    // rule for quiet is untouched, though its mode is now archived.
    ASSERT_EQ(onDisk.automations.size(), 2);
    EXPECT_FALSE(onDisk.automations[0].enabled);
    EXPECT_FALSE(onDisk.automations[0].targetModeID);
    EXPECT_EQ(onDisk.automations[1], targetsQuiet);
    EXPECT_EQ(onDisk.history.front().kind, HistoryEventKind::modeChanged);
    EXPECT_EQ(onDisk.history.front().title, QStringLiteral("Режим «Работа» удалён"));
    EXPECT_EQ(onDisk.history.front().detail, QStringLiteral("Действие можно отменить командой Quorvel"));

    // Three added, three duplicated, saved, moved, archived, deleted; the refusal left none.
    EXPECT_EQ(undoDepth(store), 10);
    // Counting the undo points used them all up, so the library is back at its first list, with
    // the deleted mode in it.
    EXPECT_EQ(namesOf(store.state().modes), namesOf(library.modes));
}

TEST(AppStoreModeEdits, MovesAndTheProjectTree)
{
    const WorkMode root = makeMode("Корень");
    WorkMode child = makeMode("Ребёнок", {}, root.id);
    const WorkMode grandchild = makeMode("Внук", {}, child.id);
    WorkMode archivedChild = makeMode("Архивный", {}, root.id);
    archivedChild.isArchived = true;
    PersistedState library = libraryOf({ makeMode("Активный"), root, child, grandchild, archivedChild });
    EditedStore edited(library);
    AppStore &store = *edited.store;

    // Moving by an offset swaps; before another lands directly before it.
    store.modeEdits().move(library.modes[0].id, qsizetype(2));
    // Активный at 0 and Ребёнок at 2 trade places around Корень; taking out and inserting would
    // have given Корень, Ребёнок, Активный.
    EXPECT_EQ(namesOf(store.state().modes), QStringList({ "Ребёнок", "Корень", "Активный", "Внук", "Архивный" }));
    store.modeEdits().move(library.modes[4].id, library.modes[1].id);
    EXPECT_EQ(namesOf(store.state().modes), QStringList({ "Ребёнок", "Архивный", "Корень", "Активный", "Внук" }));
    // The indexes belong to the first order, not the present one: Ребёнок now stands at 0 and Внук
    // at 4. Taking Ребёнок out moves Внук to 3, and Ребёнок lands there.
    store.modeEdits().move(library.modes[2].id, library.modes[3].id);
    EXPECT_EQ(namesOf(store.state().modes), QStringList({ "Архивный", "Корень", "Активный", "Ребёнок", "Внук" }));

    // Archiving reads the stored flag, not the row's; restoring brings back every descendant,
    // also one archived on its own before.
    WorkMode staleRow = root;
    staleRow.isArchived = true;
    store.modeEdits().toggleArchive(staleRow);
    EXPECT_EQ(store.toast(), QStringLiteral("Проект и подрежимы перемещены в архив"));
    for (const WorkMode &mode : store.state().modes)
        EXPECT_EQ(mode.isArchived, mode.name != QStringLiteral("Активный")) << mode.name.toStdString();
    // This row is out of date the other way: root says it is not archived while the stored mode
    // is, so the call must restore.
    store.modeEdits().toggleArchive(root);
    EXPECT_EQ(store.toast(), QStringLiteral("Проект полностью восстановлен"));
    for (const WorkMode &mode : store.state().modes)
        EXPECT_FALSE(mode.isArchived) << mode.name.toStdString();
    EXPECT_EQ(store.state().modes[1].updatedAt, edited.harness.clock.now());

    // A duplicated archived sub-mode is an archived sub-mode of the same parent, at the end.
    store.modeEdits().toggleArchive(child);
    store.modeEdits().duplicate(*modeNamed(store.state(), QStringLiteral("Внук")));
    const WorkMode &duplicate = store.state().modes.last();
    EXPECT_EQ(duplicate.name, QStringLiteral("Внук — копия"));
    EXPECT_TRUE(duplicate.isArchived);
    EXPECT_EQ(duplicate.parentModeID, child.id);
    EXPECT_EQ(duplicate.shortcut, QStringLiteral("—"));

    // A sub-mode of a deleted mode keeps a parent that names no mode.
    store.modeEdits().remove(root);
    // Children are neither deleted nor moved up with their parent, so code that follows parent
    // links must expect an id that finds nothing.
    EXPECT_EQ(modeNamed(store.state(), QStringLiteral("Ребёнок"))->parentModeID, root.id);
    // Three moves, an archive, a restore, a second archive, a duplicate and a deletion make eight.
    EXPECT_EQ(undoDepth(store), 8);
}

// A cycle of parent links through the mode ends, and the mode is then among its own descendants:
// archiving it archives the whole ring, once.
TEST(AppStoreModeEdits, ACycleOfParentsEnds)
{
    WorkMode a = makeMode("А");
    WorkMode b = makeMode("Б", {}, a.id);
    a.parentModeID = b.id;
    EditedStore edited(libraryOf({ makeMode("Активный"), a, b }));
    // Going down from a leads to b and back to a. The second meeting must neither start the walk
    // again nor flip the flag back.
    edited.store->modeEdits().toggleArchive(a);
    EXPECT_TRUE(edited.store->state().modes[1].isArchived);
    EXPECT_TRUE(edited.store->state().modes[2].isArchived);
    EXPECT_FALSE(edited.store->state().modes[0].isArchived);
}

TEST(AppStoreModeEdits, DeletingTheActiveOrTheOnlyModeIsRefused)
{
    {
        EditedStore edited(libraryOf({ makeMode("Один") }));
        edited.store->modeEdits().remove(edited.store->state().modes[0]);
        EXPECT_EQ(edited.store->toast(), QStringLiteral("Активный или единственный режим удалить нельзя"));
        EXPECT_EQ(edited.store->state().modes.size(), 1);
    }
    // The block above has already destroyed its store. Emptying the home takes away what it saved,
    // and mkpath is needed because removeRecursively deletes the folder itself.
    QDir(homeDirectory()).removeRecursively();
    QDir().mkpath(homeDirectory());
    EditedStore edited(libraryOf({ makeMode("Первый"), makeMode("Второй") }, 1));
    AppStore &store = *edited.store;
    store.modeEdits().remove(store.state().modes[1]);
    EXPECT_EQ(store.toast(), QStringLiteral("Активный или единственный режим удалить нельзя"));
    store.modeEdits().remove(store.state().modes[0]);
    EXPECT_EQ(namesOf(store.state().modes), QStringList { "Второй" });
    EXPECT_EQ(undoDepth(store), 1);
}

// Saving the active mode without the extension saves and says so; the policy that cannot go out
// leaves no trace.
TEST(AppStoreModeEdits, SavingTheActiveModeWithoutTheExtension)
{
    EditedStore edited(libraryOf({ makeMode("Работа"), makeMode("Чтение") }));
    AppStore &store = *edited.store;
    WorkMode mode = store.state().modes[0];
    mode.name = QStringLiteral("  Глубокая работа ");
    store.modeEdits().update(mode);
    // Lets the attempt to send the policy run its course before lastError is read; without it the
    // check could pass too early.
    settle();
    EXPECT_EQ(store.toast(), QStringLiteral("Режим «Глубокая работа» сохранён"));
    EXPECT_TRUE(store.lastError().isEmpty());
    EXPECT_EQ(readStateFile().modes[0].name, QStringLiteral("Глубокая работа"));
}
