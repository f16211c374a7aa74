#pragma once

// What the tests of the library edits share: a repository over the real state file that counts
// saves and can be told to fail, a store over it, small library builders and a pinned time zone.

#include "StoreHarness.h"

#include "platform/AtomicFile.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>

namespace QuorvelTest {

using namespace Quorvel;

inline const QString unsavedText = QStringLiteral("Изменения остались в памяти, но сохранить их не удалось.");
inline const QString nothingToUndo = QStringLiteral("Нечего отменять");

class WatchedRepository final : public StateRepository {
public:
    std::optional<PersistedState> load() override { return m_file.load(); }
    void save(const PersistedState &state) override
    {
        ++saves;
        if (failing)
            throw FileError(QStringLiteral("/state"), QStringLiteral("disk full"));
        m_file.save(state);
    }

    // Written on the store's writer thread: read them once the writer is done.
    std::atomic<int> saves = 0;
    std::atomic<bool> failing = false;

private:
    JSONStateRepository m_file = JSONStateRepository::create();
};

// Local time as the test says, for the life of the object. Glibc reads a POSIX rule from TZ, so no
// zone database is needed.
class PinnedZone {
public:
    explicit PinnedZone(const char *rule)
        : m_previous(qgetenv("TZ"))
        , m_hadZone(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", rule);
        tzset();
    }
    ~PinnedZone()
    {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    PinnedZone(const PinnedZone &) = delete;
    PinnedZone &operator=(const PinnedZone &) = delete;

private:
    QByteArray m_previous;
    bool m_hadZone;
};

inline BrowserTab makeTab(const QString &url, TabRole role = TabRole::session, const QDateTime &lastActive = {})
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = QStringLiteral("Страница ") + url;
    tab.url = url;
    tab.role = role;
    tab.lastActiveAt = lastActive.isValid() ? lastActive : QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    return tab;
}

// The tab as the browser knows it, under the id the browser gives it.
inline BrowserTab withID(BrowserTab tab, const QString &nativeID)
{
    tab.browserNativeID = nativeID;
    return tab;
}

inline WorkMode makeMode(const QString &name, QList<BrowserTab> tabs = {}, std::optional<QUuid> parent = {})
{
    WorkMode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.symbol = QStringLiteral("briefcase");
    mode.shortcut = QStringLiteral("—");
    mode.tabs = std::move(tabs);
    mode.parentModeID = parent;
    mode.updatedAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    return mode;
}

inline PersistedState libraryOf(QList<WorkMode> modes, qsizetype active = 0)
{
    PersistedState library = EmptyStateFactory::make();
    library.modes = std::move(modes);
    library.activeModeID = library.modes[active].id;
    return library;
}

// A bootstrapped store over a library written to the state file, saving through a watched
// repository.
struct EditedStore {
    StoreHarness harness;
    WatchedRepository *repository = nullptr;
    std::unique_ptr<AppStore> store;

    explicit EditedStore(const PersistedState &library)
    {
        writeSealedState(library);
        auto watched = std::make_unique<WatchedRepository>();
        repository = watched.get();
        store = harness.bootstrapped(std::move(watched));
    }
};

// How many undo points the store holds; takes them all back.
inline int undoDepth(AppStore &store)
{
    for (int depth = 0; depth <= AppStore::undoLimit; ++depth) {
        store.undo();
        if (store.toast() == nothingToUndo)
            return depth;
    }
    return -1;
}

inline const WorkMode *modeNamed(const PersistedState &state, const QString &name)
{
    for (const WorkMode &mode : state.modes) {
        if (mode.name == name)
            return &mode;
    }
    return nullptr;
}

inline QStringList namesOf(const QList<WorkMode> &modes)
{
    QStringList names;
    for (const WorkMode &mode : modes)
        names.append(mode.name);
    return names;
}

inline QList<QUuid> idsOf(const QList<BrowserTab> &tabs)
{
    QList<QUuid> ids;
    for (const BrowserTab &tab : tabs)
        ids.append(tab.id);
    return ids;
}

} // namespace QuorvelTest
