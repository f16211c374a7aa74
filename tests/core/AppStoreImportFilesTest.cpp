// What an import may bring in: only regular files, read off the main thread, and never a library
// larger than the state file holds.

#include "StorageHarness.h"

#include "core/library/LibraryExchange.h"
#include "model/LibraryTextBounds.h"
#include "storage/ModeTemplateService.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

using namespace std::chrono_literals;

// Lets go of an import stuck opening a pipe, so that the fault shows as a failed test instead of
// a hung one: after a generous bound it opens the pipe for writing, which lets a blocked reader's
// open return.
class PipeWatchdog {
public:
    // The thread starts here, in the initializer list, so the twenty seconds are already running
    // when the constructor returns.
    explicit PipeWatchdog(const QString &path)
        : m_path(QFile::encodeName(path))
        , m_thread([this] { watch(); })
    {
    }
    // Sets the flag under the lock, wakes the thread and joins it. A quick import therefore costs
    // none of the twenty seconds, and the thread never outlives the members it uses.
    ~PipeWatchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_cancel.notify_all();
        m_thread.join();
    }
    // Atomic because the test asks while the thread may still be running.
    bool fired() const { return m_fired; }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        // The predicate is also checked before sleeping, so a cancel that arrives before this wait
        // is not lost. True means cancelled, false that the time ran out.
        if (m_cancel.wait_for(lock, 20s, [this] { return m_cancelled; }))
            return;
        // Raised before the pipe is opened: an import released by that open must find the flag
        // already set, or the hang would go unreported.
        m_fired = true;
        // With O_NONBLOCK, a pipe that nobody is reading gives an error here instead of blocking
        // this thread, and with it the join in the destructor. Closing at once leaves a released
        // reader with end of file.
        const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }

    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_cancel;
    bool m_cancelled = false;
    std::atomic<bool> m_fired = false;
    // Declared last because members are built in this order: the path, the mutex and the flags
    // must exist before the thread starts using them.
    std::thread m_thread;
};

// One way of importing, so that the same case runs over both. The name also labels the machine and
// the files, and decides which exporter prepares the file.
struct Import {
    const char *name;
    std::function<OwnedTask<>(AppStore &)> run;
};

// No path is passed, so the file comes from machine.panels.answers, which a case must set before
// calling run. The password has to match the one given to exportBackup below.
const Import imports[] = {
    { "template", [](AppStore &store) { return store.exchange().importModeTemplate(std::nullopt); } },
    { "backup", [](AppStore &store) { return store.exchange().importBackup(std::nullopt, QStringLiteral("пароль")); } },
};

// The library is saved before the store starts, so the store loads it instead of starting empty.
// The reference is good only while the machine keeps its store.
AppStore &startWithLibrary(Machine &machine)
{
    machine.repository().save(twoModeLibrary(machine.clock.now()));
    return machine.start();
}

// A mode of many tabs, enough to carry a small library past a small bound.
WorkMode bulkyMode(const QDateTime &now, int tabs)
{
    // The mode keeps the tabs it came with and gains tabs - 1 more: 200 adds 199. The name given
    // here is the one the import toast quotes later.
    WorkMode mode = twoModeLibrary(now, QStringLiteral("Большой")).modes.front();
    // A copy, not a reference: the appends below may move the list's storage.
    const BrowserTab first = mode.tabs.front();
    for (int index = 1; index < tabs; ++index) {
        BrowserTab tab = first;
        // A fresh id for each copy, or the tabs would all share the identity of the first.
        tab.id = QUuid::createUuid();
        tab.url = QStringLiteral("https://example.com/page/") + QString::number(index);
        tab.title = QStringLiteral("Страница номер ") + QString::number(index);
        mode.tabs.append(tab);
    }
    return mode;
}

} // namespace

// Nobody ever writes to the pipe, so a plain blocking open for reading would never return. The
// import has to recognise the file type without waiting, and a refusal must leave the library, its
// file and the undo history untouched.
TEST(AppStoreImports, APipeChosenInAPanelIsRefusedAtOnce)
{
    for (const Import &import : imports) {
        SCOPED_TRACE(import.name);
        Machine machine(QString::fromLatin1(import.name));
        AppStore &store = startWithLibrary(machine);
        const PersistedState before = store.state();
        const QByteArray stateBefore = machine.stateBytes();
        const QString pipe = panelPath(QStringLiteral("pipe-") + QString::fromLatin1(import.name));
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        machine.panels.answers = { pipe };

        bool stuck = false;
        {
            // The inner scope ends the watchdog right after the import. The flag is copied out
            // first, since it goes away with the object.
            const PipeWatchdog watchdog(pipe);
            QCoro::waitFor(import.run(store));
            stuck = watchdog.fired();
        }
        EXPECT_FALSE(stuck) << "the import waited for a writer";
        EXPECT_TRUE(store.lastError().contains(QStringLiteral("не обычный файл"))) << qPrintable(store.lastError());
        EXPECT_EQ(store.toast(), store.lastError());
        EXPECT_TRUE(sameLibrary(store.state(), before));
        EXPECT_EQ(machine.stateBytes(), stateBefore);
        // The refusal has to clear the busy flag as well, for the template import as for the
        // backup.
        EXPECT_FALSE(store.exchange().isRunningBackupAction());
        EXPECT_EQ(machine.drainUndo(), 0);
    }
}

TEST(AppStoreImports, AnImportThatWouldOutgrowTheStateFileIsRefusedWhole)
{
    for (const Import &import : imports) {
        SCOPED_TRACE(import.name);
        Machine machine(QString::fromLatin1(import.name));
        // The messages below report this limit as 32 КБ. The 200 tabs go past its 32768 bytes as
        // soon as each takes 164 bytes or more, since 200 × 164 = 32800.
        machine.fileLimit = 32 * 1024;
        AppStore &store = startWithLibrary(machine);
        const PersistedState before = store.state();
        const QByteArray stateBefore = machine.stateBytes();
        const QStringList hotKeysBefore = machine.hotKeyModes();

        const WorkMode bulky = bulkyMode(machine.clock.now(), 200);
        const QString file = panelPath(QStringLiteral("bulky-") + QString::fromLatin1(import.name));
        // Wrapped in QByteArray because == on two C strings would compare addresses, not text.
        if (QByteArray(import.name) == "template") {
            writeFile(file, ModeTemplateService().exportTemplate(bulky));
        } else {
            // A backup carries a whole library, so the large mode is added to a copy of the
            // current one; a template carries the mode alone.
            PersistedState library = before;
            library.modes.append(bulky);
            writeFile(file, EncryptedBackupService().exportBackup(library, QStringLiteral("пароль")));
        }
        machine.panels.answers = { file };
        QCoro::waitFor(import.run(store));

        // Only the start and the end of the message are compared; the size between them depends on
        // how the library is written out.
        EXPECT_TRUE(store.lastError().startsWith(QStringLiteral("Импорт отменён, библиотека не изменена. Библиотека "
                                                                "заняла бы ")))
            << qPrintable(store.lastError());
        EXPECT_TRUE(store.lastError().endsWith(QStringLiteral("а Quorvel читает не больше 32 КБ. Удалите лишние "
                                                              "вкладки, снимки или историю.")))
            << qPrintable(store.lastError());
        EXPECT_TRUE(sameLibrary(store.state(), before));
        EXPECT_EQ(machine.stateBytes(), stateBefore);
        EXPECT_EQ(machine.hotKeyModes(), hotKeysBefore);
        // Refusing one import must not stop the store from saving later changes.
        EXPECT_FALSE(store.persistenceIsBlocked());
        EXPECT_EQ(machine.drainUndo(), 0);
    }
}

// Unlike an import, which is refused whole, an edit that makes the library too large is kept in
// memory and only its save fails. The file must keep the bytes of the last save that fitted, here
// the one made by the small import.
TEST(AppStoreImports, AnEditPastTheBoundStaysInMemoryAndSaysWhy)
{
    Machine machine("edit");
    machine.fileLimit = 32 * 1024;
    AppStore &store = startWithLibrary(machine);
    const QByteArray stateBefore = machine.stateBytes();

    // A template that fits is taken in: the bound refuses by size only.
    const QString small = panelPath(QStringLiteral("small.quorvelmode"));
    writeFile(small, ModeTemplateService().exportTemplate(bulkyMode(machine.clock.now(), 5)));
    machine.panels.answers = { small };
    QCoro::waitFor(store.exchange().importModeTemplate(std::nullopt));
    EXPECT_EQ(store.toast(), QStringLiteral("Импортирован режим «Большой»"));
    EXPECT_EQ(modeNames(*machine.storedLibrary()), modeNames(store.state()));
    const QByteArray stateAfterImport = machine.stateBytes();
    EXPECT_NE(stateAfterImport, stateBefore);

    store.checkpoint();
    // Changes the state directly, without the import and its size check, so the bound is met only
    // when saving.
    store.changeState([&](PersistedState &library) { library.modes.append(bulkyMode(machine.clock.now(), 200)); });
    store.persist();
    // The error and the file are compared only after the pending save has finished.
    store.waitForPendingSaves();
    EXPECT_TRUE(store.lastError().startsWith(
        QStringLiteral("Изменения остались в памяти, но сохранить их не удалось. Библиотека заняла бы ")))
        << qPrintable(store.lastError());
    // Two modes at the start, one from the small template and one large one.
    EXPECT_EQ(store.state().modes.size(), 4);
    EXPECT_EQ(machine.stateBytes(), stateAfterImport);
    EXPECT_EQ(QDir(machine.dataDirectory()).entryList({ QStringLiteral(".state-v1.json.*") }, QDir::Hidden).size(), 0)
        << "no temporary file is left";
}

// A template or a backup made by an older version may carry a name or a goal of any length: the
// mode comes in with them cut, the user is told how many with the import's own notice, and the
// import's save writes them cut.
TEST(AppStoreImports, TextsTooLongAreCutOnTheWayInAndCountedInTheNotice)
{
    for (const Import &import : imports) {
        SCOPED_TRACE(import.name);
        Machine machine(QString::fromLatin1(import.name));
        AppStore &store = startWithLibrary(machine);
        WorkMode brought = bulkyMode(machine.clock.now(), 2);
        // Cyrillic letters take two bytes each in UTF-8, so a cut that counted bytes would leave
        // less than the expected left(modeNameLimit). The goal goes over by a single character,
        // the smallest excess that must be cut.
        brought.name = QString(modeNameLimit + 50, QChar(u'д'));
        brought.sessionGoal = QString(modeGoalLimit + 1, QChar(u'ц'));
        const QString file = panelPath(QStringLiteral("long-") + QString::fromLatin1(import.name));
        if (QByteArray(import.name) == "template") {
            writeFile(file, ModeTemplateService().exportTemplate(brought));
        } else {
            PersistedState library = store.state();
            library.modes.append(brought);
            writeFile(file, EncryptedBackupService().exportBackup(library, QStringLiteral("пароль")));
        }
        machine.panels.answers = { file };
        QCoro::waitFor(import.run(store));

        // Cutting is a notice, not an error, so the import counts as successful.
        EXPECT_TRUE(store.lastError().isEmpty()) << qPrintable(store.lastError());
        const WorkMode &taken = store.state().modes.back();
        EXPECT_EQ(taken.name, brought.name.left(modeNameLimit));
        EXPECT_EQ(taken.sessionGoal, brought.sessionGoal.left(modeGoalLimit));
        EXPECT_EQ(taken.tabs.size(), brought.tabs.size());
        // Counts the texts that were cut, one name and one goal, not the characters lost. Only the
        // ending is compared because each import begins its toast in its own way.
        EXPECT_TRUE(store.toast().endsWith(QStringLiteral(" · Слишком длинные тексты сокращены: 2 текста")))
            << qPrintable(store.toast());
        EXPECT_EQ(machine.storedLibrary()->modes.back().name, taken.name);
    }
}

// The task is held by the test, not by the store, so it can outlive the store and must still run
// to its end once the pool lets the reading go on.
TEST(AppStoreImports, AStoreDestroyedWhileTheFileIsReadIsNoHarm)
{
    for (const Import &import : imports) {
        SCOPED_TRACE(import.name);
        Machine machine(QString::fromLatin1(import.name));
        AppStore &store = startWithLibrary(machine);
        const QString file = panelPath(QStringLiteral("file-") + QString::fromLatin1(import.name));
        if (QByteArray(import.name) == "template")
            writeFile(file, ModeTemplateService().exportTemplate(bulkyMode(machine.clock.now(), 50)));
        else
            writeFile(file, EncryptedBackupService().exportBackup(store.state(), QStringLiteral("пароль")));
        machine.panels.answers = { file };

        // The file is read only once the store is gone.
        HeldPool pool;
        OwnedTask<> importing = import.run(store);
        // Shows that the import really is waiting on the held pool; had it finished already,
        // destroying the store would test nothing.
        ASSERT_FALSE(importing.isReady());
        // From here the store reference dangles, so nothing below may use it.
        machine.store.reset();
        pool.open();
        EXPECT_TRUE(waitUntil([&] { return importing.isReady(); }, 60000));
    }
}
