// The library's serial writer: order, replacement of a queued save, failures reaching the caller
// that awaits them, a persistence object that goes mid-write, and what a killed process leaves.

#include "core/library/LibraryPersistence.h"
#include "core/WidgetSummaryPublisher.h"

#include "model/WidgetSummary.h"
#include "storage/EmptyStateFactory.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"
#include "storage/LibraryFile.h"
#include "storage/RandomSource.h"
#include "storage/StateRepository.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace Quorvel;

namespace {

PersistedState named(const QString &name)
{
    PersistedState library = EmptyStateFactory::make();
    library.modes.front().name = name;
    return library;
}

LibraryPersistence::Request request(const QString &name)
{
    return LibraryPersistence::Request { named(name), QDateTime::currentDateTimeUtc() };
}

// Records the first mode's name of each library written. Each save first says it began, then
// waits for a permit the test gives, so the test decides when a write ends, never the scheduler.
struct WriteGate {
    QSemaphore began;
    QSemaphore permits;
    std::mutex mutex;
    QStringList written;
    // Names whose save throws, as a keyring that refused would.
    QStringList failing;
};

class GatedWrites final : public StateRepository {
public:
    explicit GatedWrites(std::shared_ptr<WriteGate> gate)
        : m_gate(std::move(gate))
    {
    }
    std::optional<PersistedState> load() override { return std::nullopt; }
    void save(const PersistedState &state) override
    {
        m_gate->began.release();
        m_gate->permits.acquire();
        const QString name = state.modes.front().name;
        if (m_gate->failing.contains(name))
            throw std::runtime_error("the keyring refused");
        const std::lock_guard lock(m_gate->mutex);
        m_gate->written.append(name);
    }

private:
    std::shared_ptr<WriteGate> m_gate;
};

struct GatedPersistence {
    std::shared_ptr<WriteGate> gate = std::make_shared<WriteGate>();
    std::unique_ptr<LibraryPersistence> persistence = std::make_unique<LibraryPersistence>(
        LibraryPersistence::Storage { std::make_shared<GatedWrites>(gate), nullptr, QString() });
    QList<SaveOutcome> handled;

    GatedPersistence()
    {
        persistence->setOutcomeHandler([this](const SaveOutcome &outcome) { handled.append(outcome); });
    }
};

} // namespace

TEST(LibraryPersistence, SavesRunInOrderAndANewerStateReplacesAQueuedOne)
{
    GatedPersistence subject;
    LibraryPersistence &persistence = *subject.persistence;
    const QFuture<SaveOutcome> first = persistence.saveAwaited(request("first"));
    subject.gate->began.acquire(); // the first write is under way
    // Two saves in one turn of the event loop while the writer is busy: the second replaces the
    // first of them, and whoever awaited the replaced one hears how the newer one went.
    const QFuture<SaveOutcome> replaced = persistence.saveAwaited(request("replaced"));
    persistence.save(request("newest"));
    EXPECT_TRUE(persistence.hasUnwrittenSave());
    subject.gate->permits.release(2);
    persistence.waitForPendingSaves();

    EXPECT_EQ(subject.gate->written, QStringList({ "first", "newest" }));
    ASSERT_TRUE(first.isFinished());
    ASSERT_TRUE(replaced.isFinished());
    EXPECT_EQ(first.result().number, 1u);
    EXPECT_EQ(replaced.result().number, 3u) << "told the outcome of the write that covered it";
    EXPECT_FALSE(replaced.result().libraryError);
    ASSERT_EQ(subject.handled.size(), 2);
    EXPECT_TRUE(subject.handled.at(0).awaited);
    EXPECT_TRUE(subject.handled.at(1).awaited) << "the newer save carries the replaced one's caller";
    EXPECT_FALSE(persistence.hasUnwrittenSave());
    ASSERT_TRUE(persistence.savedLibrary());
    EXPECT_EQ(persistence.savedLibrary()->modes.front().name, "newest");
}

TEST(LibraryPersistence, AFailedSaveReachesTheCallerThatAwaitedItAndKeepsTheSavedCopy)
{
    GatedPersistence subject;
    LibraryPersistence &persistence = *subject.persistence;
    subject.gate->failing = { "refused" };
    subject.gate->permits.release(3);
    persistence.save(request("kept"));
    persistence.waitForPendingSaves();
    const QFuture<SaveOutcome> refused = persistence.saveAwaited(request("refused"));
    persistence.waitForPendingSaves();

    ASSERT_TRUE(refused.isFinished());
    EXPECT_TRUE(refused.result().libraryError);
    ASSERT_EQ(subject.handled.size(), 2);
    EXPECT_FALSE(subject.handled.at(0).awaited);
    EXPECT_TRUE(subject.handled.at(1).libraryError);
    EXPECT_TRUE(subject.handled.at(1).awaited) << "so the handler leaves the report to the caller";
    EXPECT_EQ(persistence.savedLibrary()->modes.front().name, "kept") << "what is on disk, as far as it knows";

    // The next save is not held up by the failure before it.
    persistence.save(request("after"));
    persistence.waitForPendingSaves();
    EXPECT_EQ(subject.gate->written, QStringList({ "kept", "after" }));
}

// A library without a file yet hands the writer its widget summary alone. Queued behind a busy
// write, a save of one kind replaced by one of another still does everything both were asked to,
// and writes the library file only when one of them would have.
TEST(LibraryPersistence, ASaveThatReplacesAnotherOfAnotherKindDoesWhatBothAskedFor)
{
    enum class Kind { library, summaryOnly, syncCopyOnly };
    const auto made = [](Kind kind, const QString &name) {
        LibraryPersistence::Request made = request(name);
        made.summaryOnly = kind == Kind::summaryOnly;
        made.syncCopyOnly = kind == Kind::syncCopyOnly;
        made.withSyncCopy = kind == Kind::syncCopyOnly;
        return made;
    };
    struct Row {
        const char *name;
        std::optional<Kind> older;
        Kind newer;
        bool library;
        bool syncCopy;
    };
    const Row rows[] = {
        { "a summary alone", std::nullopt, Kind::summaryOnly, false, false },
        { "summary, then library", Kind::summaryOnly, Kind::library, true, false },
        { "library, then summary", Kind::library, Kind::summaryOnly, true, false },
        { "summary, then sync copy", Kind::summaryOnly, Kind::syncCopyOnly, false, true },
        { "sync copy, then summary", Kind::syncCopyOnly, Kind::summaryOnly, false, true },
        { "sync copy, then library", Kind::syncCopyOnly, Kind::library, true, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sync")));
        auto syncCopy = std::make_shared<EncryptedICloudSyncService>(
            folder.path() + QStringLiteral("/sync"), [](KeyAccess) { return QByteArray(32, '\x33'); },
            RandomSource::system());
        auto gate = std::make_shared<WriteGate>();
        LibraryPersistence persistence({ std::make_shared<GatedWrites>(gate), syncCopy, folder.path() });
        QList<SaveOutcome> handled;
        persistence.setOutcomeHandler([&handled](const SaveOutcome &outcome) { handled.append(outcome); });

        persistence.save(request("busy"));
        gate->began.acquire();
        if (row.older)
            persistence.save(made(*row.older, QStringLiteral("older")));
        persistence.save(made(row.newer, QStringLiteral("newer")));
        gate->permits.release(2);
        persistence.waitForPendingSaves();

        const std::lock_guard lock(gate->mutex);
        EXPECT_EQ(gate->written, row.library ? QStringList({ "busy", "newer" }) : QStringList({ "busy" }));
        QFile summaryFile(WidgetSummaryPublisher::filePath(folder.path()));
        ASSERT_TRUE(summaryFile.open(QIODevice::ReadOnly));
        const std::optional<WidgetSummary> summary = WidgetSummary::fromJson(summaryFile.readAll());
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->activeModeName, QStringLiteral("newer"))
            << "the summary of the newest library, after the file";
        EXPECT_EQ(QFile::exists(syncCopy->copyPath()), row.syncCopy);
        ASSERT_EQ(handled.size(), 2);
        EXPECT_EQ(handled.at(1).syncCopyOnly, !row.library) << "the store reads this as: the file was not written";
        ASSERT_TRUE(persistence.savedLibrary());
        EXPECT_EQ(persistence.savedLibrary()->modes.front().name, row.library ? "newer" : "busy");
    }
}

// The object goes while the writer is held up and the result comes back after it: nothing is
// delivered to it, the write still ends (and the one queued behind it), and the caller's future
// finishes so that its coroutine can see its own object is gone.
TEST(LibraryPersistence, GoingAwayMidWriteLosesNothingAndDeliversNothing)
{
    GatedPersistence subject;
    QFuture<SaveOutcome> running = subject.persistence->saveAwaited(request("running"));
    subject.gate->began.acquire();
    QFuture<SaveOutcome> queued = subject.persistence->saveAwaited(request("queued"));
    subject.persistence.reset();

    subject.gate->permits.release(2);
    running.waitForFinished();
    queued.waitForFinished();
    QCoreApplication::processEvents();
    EXPECT_TRUE(subject.handled.isEmpty());
    const std::lock_guard lock(subject.gate->mutex);
    EXPECT_EQ(subject.gate->written, QStringList({ "running", "queued" }));
}

// Crash safety. A child process (this program again) saves libraries numbered 1, 2, ... through
// the writer and says which ones it was told succeeded; it stops at a step of a chosen write and
// is killed with SIGKILL there, or killed while it writes without stopping. What it leaves must
// load, and be no older than the last save it was told had succeeded.
namespace {

const char *const childVariable = "QUORVEL_LIBRARY_WRITER_CHILD";

QByteArray fixedKey()
{
    return QByteArray(32, '\x5a');
}

std::shared_ptr<StateRepository> repositoryIn(const QString &folder)
{
    return std::make_shared<JSONStateRepository>(
        folder + QStringLiteral("/state-v1.json"), [](KeyAccess) { return fixedKey(); }, RandomSource::system());
}

// A library of some size, so that a kill without a stop can land inside the write.
PersistedState numbered(int number)
{
    PersistedState library = named(QString::number(number));
    for (int i = 0; i < 2000; ++i) {
        BrowserTab tab;
        tab.id = QUuid::createUuid();
        tab.url = QStringLiteral("https://example.com/%1/%2").arg(number).arg(i);
        tab.title = QStringLiteral("Вкладка %1").arg(i);
        tab.domain = QStringLiteral("example.com");
        tab.lastActiveAt = library.modes.front().updatedAt;
        library.modes.front().tabs.append(tab);
    }
    return library;
}

} // namespace

TEST(LibraryWriterCrash, Child)
{
    const QByteArray plan = qgetenv(childVariable);
    if (plan.isEmpty())
        GTEST_SKIP() << "runs only as the child of LibraryWriterCrash.KilledAtAnyStepLeavesACompleteLibrary";
    // "<folder>|<write>|<step>": stop before step <step> of write number <write>; 0 never stops.
    const QList<QByteArray> parts = plan.split('|');
    const QString folder = QString::fromLocal8Bit(parts.at(0));
    const int stopWrite = parts.at(1).toInt();
    const int stopStep = parts.at(2).toInt();
    LibraryPersistence persistence(LibraryPersistence::Storage { repositoryIn(folder), nullptr, folder });
    int writes = 0;
    persistence.setStepHookForTesting([&writes, stopWrite, stopStep](int step) {
        if (step == 1)
            ++writes;
        if (writes == stopWrite && step == stopStep) {
            std::printf("stopped\n");
            std::fflush(stdout);
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        }
    });
    for (int number = 1;; ++number) {
        const QFuture<SaveOutcome> saving
            = persistence.saveAwaited({ numbered(number), QDateTime::currentDateTimeUtc() });
        persistence.waitForPendingSaves();
        if (const std::exception_ptr failure = saving.result().libraryError) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception &error) {
                std::fprintf(stderr, "write %d failed: %s\n", number, error.what());
            }
            return;
        }
        std::printf("acknowledged %d\n", number);
        std::fflush(stdout);
    }
}

TEST(LibraryWriterCrash, KilledAtAnyStepLeavesACompleteLibrary)
{
    struct Case {
        int write;
        int step; // 0: killed while writing, wherever it is
    };
    const Case cases[] = { { 1, 1 }, { 1, 2 }, { 1, 3 }, { 3, 1 }, { 3, 2 }, { 3, 3 }, { 0, 0 } };
    for (const Case &each : cases) {
        SCOPED_TRACE(testing::Message() << "write " << each.write << " step " << each.step);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable),
            folder.path() + QStringLiteral("|%1|%2").arg(each.write).arg(each.step));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=LibraryWriterCrash.Child") });
        ASSERT_TRUE(child.waitForStarted());

        int acknowledged = 0;
        bool stopped = false;
        // Without a stop, the kill comes right after the fifth acknowledgement, while the next
        // write runs.
        while (!stopped && (each.step != 0 || acknowledged < 5)) {
            while (!child.canReadLine()) {
                ASSERT_TRUE(child.waitForReadyRead(60'000)) << "the child went silent";
            }
            const QByteArray line = child.readLine().trimmed();
            if (line == "stopped")
                stopped = true;
            else if (line.startsWith("acknowledged "))
                acknowledged = line.mid(13).toInt();
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();

        const std::optional<PersistedState> left = repositoryIn(folder.path())->load();
        if (acknowledged == 0) {
            // Killed inside the very first write: nothing, or that first library whole.
            if (left) {
                EXPECT_EQ(left->modes.front().name, "1");
            }
            continue;
        }
        ASSERT_TRUE(left) << "a save was acknowledged but no library is there";
        EXPECT_GE(left->modes.front().name.toInt(), acknowledged);
        EXPECT_EQ(left->modes.front().tabs.size(), 2000);
    }
}
