// What every edit of modes, tabs, the inbox and the focus lists promises: a stale identifier
// changes nothing, and a failed save leaves the message the edit's place before or after the save
// says.

#include "EditsHarness.h"
#include "core/edits/FocusEdits.h"
#include "core/edits/InboxEdits.h"
#include "core/edits/ModeEdits.h"
#include "core/edits/TabEdits.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

using Edit = std::function<void(AppStore &)>;

// Two modes, the first active, the second with a duplicate and a stale tab; two tabs in the
// inbox, one recently closed.
PersistedState contractLibrary()
{
    // The two read.example addresses differ only in utm_source, which does not keep them apart
    // when duplicates are cleaned. The 2024 date makes the last session tab old enough to count as
    // stale.
    PersistedState library = libraryOf({ makeMode("Работа", { makeTab("https://work.example/") }),
        makeMode("Чтение",
            { makeTab("https://read.example/"), makeTab("https://read.example/?utm_source=mail"),
                makeTab("https://old.example/", TabRole::session, QDateTime(QDate(2024, 1, 1), QTime(), Qt::UTC)) }) });
    library.inbox = { makeTab("https://inbox.example/a", TabRole::temporary),
        makeTab("https://inbox.example/b", TabRole::temporary) };
    library.recentlyClosedTabs = { makeTab("https://closed.example/", TabRole::temporary) };
    // Gives the removal of a domain something to find; other.example, used for the stale case, is
    // not in the list.
    library.modes[0].focusPolicy.blockedDomains = { QStringLiteral("news.example") };
    return library;
}

// A copy of the parts of the state that the edits are judged by. It is taken by value, so later
// edits of the store do not reach it, and state outside these fields does not take part in the
// comparison.
struct Library {
    QList<WorkMode> modes;
    QList<BrowserTab> inbox;
    QList<BrowserTab> recentlyClosed;
    QList<HistoryEvent> history;
    QList<AutomationRule> automations;
    QUuid activeModeID;

    explicit Library(const PersistedState &state)
        : modes(state.modes)
        , inbox(state.inbox)
        , recentlyClosed(state.recentlyClosedTabs)
        , history(state.history)
        , automations(state.automations)
        , activeModeID(state.activeModeID)
    {
    }
    // Compares member by member, so a difference in any of the six fields, history included, makes
    // two libraries unequal.
    bool operator==(const Library &) const = default;
};

// Built but never added to the library, so it stands for a row whose mode has since been deleted.
WorkMode unknownMode()
{
    return makeMode("Удалённый");
}

BrowserTab unknownTab()
{
    return makeTab("https://gone.example/");
}

} // namespace

// Rows of a screen that are older than the library: nothing changes, no undo point, no save and
// no message, except where the operation acts all the same.
TEST(AppStoreEditsContract, StaleIdentifiers)
{
    struct Row {
        // Lets a row leave out the last two values, which then mean that the edit neither acts nor
        // says anything.
        Row(const char *name, Edit edit, bool acts = false, QString message = {})
            : name(name)
            , edit(std::move(edit))
            , acts(acts)
            , message(std::move(message))
        {
        }
        const char *name;
        Edit edit;
        bool acts; // takes an undo point and saves
        QString message; // empty: none
    };
    // These helpers read the store when the edit runs, since each row gets a store of its own.
    // They return copies, so an edit is not handed a reference into the lists it may be changing.
    const auto first = [](AppStore &store) { return store.state().modes[0]; };
    const auto second = [](AppStore &store) { return store.state().modes[1]; };
    const auto activeTab = [](AppStore &store) { return store.state().modes[0].tabs[0]; };
    const auto inboxTab = [](AppStore &store) { return store.state().inbox[0]; };
    // The qsizetype values choose the overload of move() that takes an offset instead of a mode's
    // identifier. With two modes, the first moved by -1 or the second by 1 would leave the list,
    // so nothing happens. An empty selection does nothing, whereas a selection of unknown
    // identifiers still takes an undo point and saves: saving or closing one reports 0 tabs.
    const Row rows[] = {
        { "update an unknown mode", [](AppStore &s) { s.modeEdits().update(unknownMode()); } },
        { "duplicate an unknown mode", [](AppStore &s) { s.modeEdits().duplicate(unknownMode()); } },
        { "move an unknown mode", [](AppStore &s) { s.modeEdits().move(QUuid::createUuid(), qsizetype(1)); } },
        { "move the first mode up", [&](AppStore &s) { s.modeEdits().move(first(s).id, qsizetype(-1)); } },
        { "move the last mode down", [&](AppStore &s) { s.modeEdits().move(second(s).id, qsizetype(1)); } },
        { "move by a huge offset",
            [&](AppStore &s) { s.modeEdits().move(first(s).id, std::numeric_limits<qsizetype>::max()); } },
        { "move before an unknown mode", [&](AppStore &s) { s.modeEdits().move(first(s).id, QUuid::createUuid()); } },
        { "move an unknown mode before one",
            [&](AppStore &s) { s.modeEdits().move(QUuid::createUuid(), first(s).id); } },
        { "move a mode before itself", [&](AppStore &s) { s.modeEdits().move(first(s).id, first(s).id); } },
        { "delete an unknown mode", [](AppStore &s) { s.modeEdits().remove(unknownMode()); } },
        { "archive an unknown mode", [](AppStore &s) { s.modeEdits().toggleArchive(unknownMode()); } },
        { "set the role of an unknown tab",
            [](AppStore &s) { s.tabEdits().updateRole(QUuid::createUuid(), TabRole::core); } },
        { "set the role of another mode's tab",
            [&](AppStore &s) { s.tabEdits().updateRole(second(s).tabs[0].id, TabRole::core); } },
        { "sleep an unknown tab", [](AppStore &s) { s.tabEdits().toggleSleeping(QUuid::createUuid()); } },
        { "move an unknown tab", [&](AppStore &s) { s.tabEdits().moveActiveTab(unknownTab(), second(s).id); } },
        { "move a tab to an unknown mode",
            [&](AppStore &s) { s.tabEdits().moveActiveTab(activeTab(s), QUuid::createUuid()); } },
        { "move a tab to its own mode", [&](AppStore &s) { s.tabEdits().moveActiveTab(activeTab(s), first(s).id); } },
        { "exclude an unknown tab", [](AppStore &s) { s.tabEdits().excludeActiveTab(unknownTab()); }, true,
            "Вкладка исключена из Quorvel и оставлена в браузере" },
        { "file an unknown tab", [&](AppStore &s) { s.inboxEdits().moveTab(unknownTab(), second(s).id); } },
        { "file into an unknown mode", [&](AppStore &s) { s.inboxEdits().moveTab(inboxTab(s), QUuid::createUuid()); } },
        { "file an unknown tab into the active mode",
            [](AppStore &s) { s.inboxEdits().moveTabToActive(unknownTab(), TabRole::session); } },
        { "save no selection", [](AppStore &s) { s.inboxEdits().saveSelected({}); } },
        { "save a selection that all misses", [](AppStore &s) { s.inboxEdits().saveSelected({ QUuid::createUuid() }); },
            true, "0 вкладок сохранено в «Работа»" },
        { "postpone an unknown tab", [](AppStore &s) { s.inboxEdits().postpone(unknownTab(), std::nullopt); } },
        { "postpone no selection",
            [](AppStore &s) { s.inboxEdits().postponeAll({}, QDateTime::currentDateTimeUtc()); } },
        { "postpone a selection that all misses",
            [](AppStore &s) { s.inboxEdits().postponeAll({ QUuid::createUuid() }, QDateTime::currentDateTimeUtc()); },
            true, "Отложено вкладок: 1" },
        { "resume an unknown tab", [](AppStore &s) { s.inboxEdits().resume(unknownTab()); } },
        { "close a tab no longer in the inbox", [](AppStore &s) { s.inboxEdits().close(unknownTab()); }, true },
        { "close no selection", [](AppStore &s) { s.inboxEdits().closeSelected({}); } },
        { "close a selection that all misses",
            [](AppStore &s) { s.inboxEdits().closeSelected({ QUuid::createUuid() }); }, true,
            "0 вкладок закрыто · доступно восстановление" },
        { "restore an unknown closed tab", [](AppStore &s) { s.inboxEdits().restoreClosed(QUuid::createUuid()); },
            false, "Закрытая вкладка больше недоступна" },
        { "remove a domain the list does not hold",
            [](AppStore &s) { s.focusEdits().removeDomain(QStringLiteral("other.example"), FocusRuleKind::blocked); },
            true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row left on disk. This has to come before the store is built,
        // or it could start from an edited library.
        QDir(homeDirectory()).removeRecursively();
        QDir().mkpath(homeDirectory());
        EditedStore edited(contractLibrary());
        AppStore &store = *edited.store;
        const Library before(store.state());
        // Counted from here, because building the store may already have saved.
        const int saves = edited.repository->saves;
        // Attached after the setup, so that only messages caused by the edit are counted.
        QSignalSpy messages(&store, &AppStore::toastChanged);

        row.edit(store);
        // Saves finish on the writer and their outcome comes back through the event loop. Without
        // both waits the checks below could run too early and miss a save or a message.
        store.waitForPendingSaves();
        settle();
        EXPECT_EQ(edited.repository->saves, saves + (row.acts ? 1 : 0));
        if (row.message.isEmpty()) {
            // Counting signals also catches a message that was shown and then cleared, which the
            // final text would hide.
            EXPECT_EQ(messages.count(), 0) << store.toast().toStdString();
        } else {
            EXPECT_EQ(messages.count(), 1);
            EXPECT_EQ(store.toast(), row.message);
        }
        // Rows that act are left out, since they are not promised to keep the library as it was.
        if (!row.acts) {
            EXPECT_TRUE(Library(store.state()) == before);
        }
        // Each row starts with a new store, so the depth is exactly what this one edit added.
        EXPECT_EQ(undoDepth(store), row.acts ? 1 : 0);
    }
}

// The library changes in memory either way, and one undo takes it back. An edit that reports
// does so at once; the save's failure comes back from the writer after it, and is the message
// left.
TEST(AppStoreEditsContract, AFailedSave)
{
    struct Row {
        const char *name;
        Edit edit;
        // Has to appear at some moment, not necessarily last; unsavedText marks edits whose only
        // expected message is the failure.
        QString message;
    };
    const auto tab = [](AppStore &s, int mode) { return s.state().modes[mode].tabs[0]; };
    const auto inboxTab = [](AppStore &s) { return s.state().inbox[0]; };
    // Every row names something that exists, so each edit really changes the library. The counts
    // follow from contractLibrary(): one duplicate among the read.example tabs gives "Удалено
    // дубликатов: 1", and the single tab from 2024 gives one tab moved to the inbox.
    const Row rows[] = {
        { "add a mode", [](AppStore &s) { s.modeEdits().add(); }, unsavedText },
        { "duplicate a mode", [](AppStore &s) { s.modeEdits().duplicate(s.state().modes[1]); }, unsavedText },
        { "save a mode",
            [](AppStore &s) {
                // A copy is renamed and handed over, so the library changes only through update()
                // and the undo point can still hold the old name.
                WorkMode mode = s.state().modes[1];
                mode.name = QStringLiteral("Книги");
                s.modeEdits().update(mode);
            },
            "Режим «Книги» сохранён" },
        { "move a mode", [](AppStore &s) { s.modeEdits().move(s.state().modes[0].id, qsizetype(1)); }, unsavedText },
        { "move a mode before another",
            [](AppStore &s) { s.modeEdits().move(s.state().modes[1].id, s.state().modes[0].id); }, unsavedText },
        { "delete a mode", [](AppStore &s) { s.modeEdits().remove(s.state().modes[1]); }, "Режим «Чтение» удалён" },
        { "archive a mode", [](AppStore &s) { s.modeEdits().toggleArchive(s.state().modes[1]); },
            "Проект и подрежимы перемещены в архив" },
        { "set a role", [&](AppStore &s) { s.tabEdits().updateRole(tab(s, 0).id, TabRole::core); }, unsavedText },
        { "move a tab", [&](AppStore &s) { s.tabEdits().moveActiveTab(tab(s, 0), s.state().modes[1].id); },
            "Вкладка перемещена в «Чтение»" },
        { "exclude a tab", [&](AppStore &s) { s.tabEdits().excludeActiveTab(tab(s, 0)); },
            "Вкладка исключена из Quorvel и оставлена в браузере" },
        { "clean duplicates", [](AppStore &s) { s.tabEdits().cleanDuplicateTabs(); }, "Удалено дубликатов: 1" },
        { "move stale tabs", [](AppStore &s) { s.tabEdits().moveStaleTabsToInbox(); },
            "1 вкладка перемещено во временные" },
        { "file a tab", [&](AppStore &s) { s.inboxEdits().moveTab(inboxTab(s), s.state().modes[1].id); }, unsavedText },
        { "file a tab into the active mode",
            [&](AppStore &s) { s.inboxEdits().moveTabToActive(inboxTab(s), TabRole::session); }, unsavedText },
        { "save a selection", [&](AppStore &s) { s.inboxEdits().saveSelected({ inboxTab(s).id }); },
            "1 вкладка сохранено в «Работа»" },
        { "postpone a tab", [&](AppStore &s) { s.inboxEdits().postpone(inboxTab(s), std::nullopt); }, unsavedText },
        { "postpone a selection",
            [&](AppStore &s) { s.inboxEdits().postponeAll({ inboxTab(s).id }, QDateTime::currentDateTimeUtc()); },
            unsavedText },
        { "resume a tab", [&](AppStore &s) { s.inboxEdits().resume(s.state().inbox[1]); }, unsavedText },
        { "close a tab", [&](AppStore &s) { s.inboxEdits().close(inboxTab(s)); }, unsavedText },
        { "close a selection", [&](AppStore &s) { s.inboxEdits().closeSelected({ inboxTab(s).id }); },
            "1 вкладка закрыто · доступно восстановление" },
        { "restore a closed tab", [](AppStore &s) { s.inboxEdits().restoreClosed(s.state().recentlyClosedTabs[0].id); },
            "Вкладка возвращена во временные" },
        { "add a domain",
            [](AppStore &s) { s.focusEdits().addDomain(QStringLiteral("a.example"), FocusRuleKind::allowed); },
            unsavedText },
        { "remove a domain",
            [](AppStore &s) { s.focusEdits().removeDomain(QStringLiteral("news.example"), FocusRuleKind::blocked); },
            unsavedText },
        { "switch autoplay", [](AppStore &s) { s.focusEdits().setAutoplayDisabled(true); }, unsavedText },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(homeDirectory()).removeRecursively();
        QDir().mkpath(homeDirectory());
        EditedStore edited(contractLibrary());
        AppStore &store = *edited.store;
        const Library before(store.state());
        // Taken as raw bytes, to show later that a failed save left the file exactly as it was.
        const QByteArray fileBefore = readFile(stateFilePath());
        // Set only after the store is built, so the setup itself can still save.
        edited.repository->failing = true;
        // Collects each message in turn, because the failure replaces the edit's own message and
        // toast() keeps just the latest. For a deleted mode the list holds "Режим «Чтение» удалён"
        // first and unsavedText after it.
        QStringList shown;
        QObject::connect(&store, &AppStore::toastChanged, &store, [&] { shown.append(store.toast()); });

        row.edit(store);
        // Waits for the writer to fail, then lets the event loop deliver that failure. Before
        // this, toast() may still hold the edit's own message.
        store.waitForPendingSaves();
        settle();
        EXPECT_TRUE(shown.contains(row.message)) << shown.join(u" | ").toStdString();
        EXPECT_EQ(store.toast(), unsavedText);
        EXPECT_EQ(store.lastError(), unsavedText);
        // The edit must survive in memory although it could not be saved.
        EXPECT_FALSE(Library(store.state()) == before);
        EXPECT_EQ(readFile(stateFilePath()), fileBefore);
        // The undo point holds the library as it was, untouched by the edit that followed it.
        store.undo();
        // The repository is still failing at this point, so undo has to restore the library in
        // memory without a successful save. Being equal after a single call also shows that the
        // edit took just one undo point.
        EXPECT_TRUE(Library(store.state()) == before);
    }
}
