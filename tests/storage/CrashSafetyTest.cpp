#include "CrashLibrary.h"
#include "SampleLibrary.h"

#include "storage/JSONStateRepository.h"
#include "storage/KeyFileStore.h"
#include "storage/RandomSource.h"

#include "TestEnvironment.h"

#include "FileMode.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

using namespace Quorvel;

namespace {

// Waits, as long as a loaded machine needs, until the writer has announced `count` finished saves.
bool waitForSaves(QProcess &writer, int count)
{
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    QByteArray said;
    while (said.count('\n') < count) {
        if (!writer.waitForReadyRead(int(deadline.remainingTime())) && writer.bytesAvailable() == 0)
            return false;
        said += writer.readAll();
    }
    return true;
}

TEST(CrashSafety, AKilledSaveLeavesThePreviousOrTheNewLibrary)
{
    const QString folder = QuorvelTest::homeDirectory() + QStringLiteral("/state");
    const QString path = folder + QStringLiteral("/state-v1.json");
    const QString keys = folder + QStringLiteral("/keys");
    KeyFileStore store(keys);
    StateKeychain::key(store, RandomSource::system(), KeyAccess::createIfMissing);
    JSONStateRepository repository(
        path, [&store](KeyAccess access) { return StateKeychain::key(store, RandomSource::system(), access); },
        RandomSource::system());
    const QByteArray candidates[] = { QuorvelTest::canonical(QuorvelTest::crashLibrary(0)),
        QuorvelTest::canonical(QuorvelTest::crashLibrary(1)) };

    std::mt19937 random(20250301);
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    int sawEach[2] = { 0, 0 };
    // Two hundred kills where the machine allows; a loaded one, where starting the writer takes
    // seconds, stops after two minutes but never before forty.
    const QDeadlineTimer budget(std::chrono::minutes(2));
    for (int round = 0; round < 200 && (round < 40 || !budget.hasExpired()); ++round) {
        SCOPED_TRACE(round);
        QProcess writer;
        writer.start(QStringLiteral(QUORVEL_CRASH_WRITER), { path, keys });
        // Rounds alternate between killing after the first save (the first library) and after the
        // second (the other one), so both turn up however long a save takes on a loaded machine.
        ASSERT_TRUE(waitForSaves(writer, 1 + round % 2)) << writer.errorString().toStdString();
        // Real time on purpose: the kill must land at an arbitrary point of a real save.
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(120000));

        const std::optional<PersistedState> loaded = repository.load();
        ASSERT_TRUE(loaded.has_value());
        const QByteArray found = QuorvelTest::canonical(*loaded);
        const bool isA = found == candidates[0];
        const bool isB = found == candidates[1];
        ASSERT_TRUE(isA || isB) << "the state file holds neither library";
        ASSERT_EQ(QuorvelTest::modeOf(path), 0600u);
        ++sawEach[isA ? 0 : 1];
    }
    // Both libraries turned up, so the kills did land between and during saves.
    EXPECT_GT(sawEach[0], 0);
    EXPECT_GT(sawEach[1], 0);

    // Kills mid-save leave temporary files; the next save that succeeds clears them away.
    repository.save(QuorvelTest::crashLibrary(0));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("state-v1.json") });
}

} // namespace
