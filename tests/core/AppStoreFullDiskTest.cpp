// Saves on a disk that is really full: a small tmpfs mounted over the data folder, in a user and
// mount namespace of the test's own so that no privilege is needed and nothing outside sees it.

#include "ConnectedStore.h"

#include "core/connections/StoreConnections.h"
#include "core/edits/ModeEdits.h"
#include "core/switching/ModeSwitcher.h"
#include "platform/XdgPaths.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Set in the copy of the test program that runs in the namespace.
constexpr char insideNamespace[] = "QUORVEL_TEST_PRIVATE_MOUNTS";

struct Rerun {
    QString skipped; // why the case could not run there; empty when it ran
    int exitCode = -1;
    QString output;
};

// Runs the current case again in a new user and mount namespace, where this user is root and may
// mount a tmpfs.
Rerun rerunInPrivateMounts()
{
    const testing::TestInfo &info = *testing::UnitTest::GetInstance()->current_test_info();
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(insideNamespace), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("unshare"),
        { QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
            QCoreApplication::applicationFilePath(),
            QStringLiteral("--gtest_filter=%1.%2")
                .arg(QString::fromUtf8(info.test_suite_name()), QString::fromUtf8(info.name())) });
    Rerun rerun;
    if (!process.waitForStarted()) {
        rerun.skipped = QStringLiteral("unshare cannot be started: ") + process.errorString();
        return rerun;
    }
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    rerun.output = QString::fromLocal8Bit(process.readAll());
    rerun.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (rerun.output.startsWith(QStringLiteral("unshare:")))
        rerun.skipped = QStringLiteral("no user and mount namespace here: ") + rerun.output.trimmed();
    else if (rerun.output.contains(QStringLiteral("[  SKIPPED ]")))
        rerun.skipped = QStringLiteral("skipped in the namespace:\n") + rerun.output;
    return rerun;
}

// Fills the file system that holds folder until it refuses another byte.
void fill(const QString &folder)
{
    const int fd = ::open(
        QFile::encodeName(folder + QStringLiteral("/filler")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'x');
    ssize_t written = 0;
    while ((written = ::write(fd, block.constData(), size_t(block.size()))) > 0) { }
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
}

} // namespace

// An edit stays in memory and a switch is taken back; each says so in the user's words, naming the
// folder to free; the file keeps its bytes. Once there is room, the next change writes them all.
TEST(AppStoreFullDisk, ASaveTheDiskRefusesIsToldInRussianAndLeavesTheFileAsItWas)
{
    if (!qEnvironmentVariableIsSet(insideNamespace)) {
        const Rerun rerun = rerunInPrivateMounts();
        if (!rerun.skipped.isEmpty())
            GTEST_SKIP() << qPrintable(rerun.skipped);
        EXPECT_EQ(rerun.exitCode, 0) << qPrintable(rerun.output);
        return;
    }
    const QString folder = XdgPaths::applicationDataDirectory();
    ASSERT_TRUE(QDir().mkpath(folder));
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k,mode=0700")
        != 0)
        GTEST_SKIP() << "a tmpfs cannot be mounted in the namespace: " << std::strerror(errno);
    // Gone before the case's home is removed, which could not take a folder something is mounted on.
    const auto unmount = qScopeGuard([&] {
        LibraryPersistence::waitForEveryWriter();
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    });

    const PersistedState seed = twoModeLibrary(QDateTime::currentDateTimeUtc());
    ConnectedStore connected(extensionHello("chrome", chromeAgent), BrowserKind::chrome, seed);
    AppStore &store = *connected.store;
    connected.harness.windows.active = WindowClass { "google-chrome", "Google-chrome" };
    const QByteArray fileBefore = stateBytes();
    ASSERT_FALSE(fileBefore.isEmpty());
    fill(folder);

    const PersistedState before = store.state();
    WorkMode renamed = before.modes[0];
    renamed.name = QStringLiteral("Переименован на полном диске");
    store.modeEdits().update(renamed);
    LibraryPersistence::waitForEveryWriter();
    EXPECT_EQ(store.lastError(),
        QStringLiteral("На диске нет места: изменения остались в памяти, на диске прежний файл библиотеки. "
                       "Освободите место в «%1». Следующее изменение сохранит всё.")
            .arg(folder));
    EXPECT_EQ(store.state().modes[0].name, renamed.name);
    EXPECT_EQ(stateBytes(), fileBefore);

    store.switcher().switchTo(before.modes[1].id);
    const QString plan = before.modes[1].tabs[0].url;
    const QList<ServedRequest> served = serve(*connected.host, connected.harness.clock,
        {
            { QStringLiteral("browser.adoptFocusedWindow"),
                Answer::ok({ { "tabs", QJsonArray { snapshotRow(before.modes[0].tabs[0].url, "11") } } }) },
            { applyPlan,
                Answer::ok({ { "transactionID", "T1" },
                    { "sourceSnapshot", QJsonArray { snapshotRow(before.modes[0].tabs[0].url, "11") } },
                    { "targetSnapshot", QJsonArray { snapshotRow(plan, "21", true) } } }) },
            { verify, Answer::ok({ { "matches", true } }) },
        },
        [&] { return !store.switcher().isSwitching(); });
    EXPECT_TRUE(methodsOf(served).contains(rollback));
    EXPECT_FALSE(methodsOf(served).contains(commit));
    LibraryPersistence::waitForEveryWriter();
    EXPECT_EQ(store.lastError(),
        QStringLiteral("На диске нет места: переключение отменено, библиотека не изменена. Освободите место в «%1».")
            .arg(folder));
    EXPECT_EQ(store.state().activeModeID, before.activeModeID);
    EXPECT_EQ(stateBytes(), fileBefore);

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/filler")));
    store.browserConnections().selectDetectedBrowser(BrowserKind::brave);
    LibraryPersistence::waitForEveryWriter();
    EXPECT_EQ(readStateFile().modes[0].name, renamed.name);
    EXPECT_FALSE(store.lastError().contains(QStringLiteral("изменения остались в памяти")));
}
