/*
 * Checks what discovery reports about each browser: whether it is installed, its version and
 * whether its native messaging manifest leads to a host. Small scripts in a temporary folder play
 * the browsers, and PATH is overridden to that folder, so the machine's own browsers stay out of
 * the results. discover() looks programs up on PATH and asks them for a version through a probe,
 * which remembers answers and gives up at its deadline. Results come in a fixed order that the
 * tests index directly: Chrome, Brave, Edge, Chromium, Safari, Firefox. The last two tests check
 * version parsing and automation permission without starting anything.
 */
#include "BrowserTestDoubles.h"

#include "connectors/AutomationPermissionService.h"
#include "connectors/BrowserDiscoveryService.h"
#include "connectors/ChromeConnectorInstaller.h"
#include "platform/ProgramVersionProbe.h"
#include "platform/XdgPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Quorvel;
using namespace std::chrono_literals;

namespace {

// A fake browser that prints a version line and counts its runs in a file beside itself.
QByteArray countingVersion(const QString &counter, const QByteArray &line)
{
    // Each run appends one line, so the count goes on when the script is replaced by one with the
    // same counter. Both values stand in single quotes in the shell, so neither may contain one.
    return "echo run >> '" + QFile::encodeName(counter) + "'\necho '" + line + "'\n";
}

// A counter that does not exist yet means no run, so a program that was never started gives 0 and
// not a failure.
int runs(const QString &counter)
{
    QFile file(counter);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().count('\n');
}

// Creates the folders on the way, since a browser's manifest folder need not exist in the test's
// home. A failed assertion here leaves just this helper; the calling test is marked as failed but
// goes on.
void writeManifest(const QString &path, const QJsonObject &manifest)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(manifest).toJson());
}

// The test framework builds a new fixture for each test, so each starts with an empty folder of
// its own, which goes with it.
class BrowserDiscoveryServiceTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_bin.isValid()); }

    QString bin(const QString &name) const { return m_bin.filePath(name); }

    QTemporaryDir m_bin;
};

TEST_F(BrowserDiscoveryServiceTest, ListsEveryBrowserInOrderWithWhatIsOnPath)
{
    QuorvelTest::writeExecutable(
        m_bin.path(), QStringLiteral("google-chrome"), "echo 'Google Chrome 120.0.6099.109 '\n");
    // The second name of a browser counts as well.
    QuorvelTest::writeExecutable(m_bin.path(), QStringLiteral("chromium-browser"),
        "echo 'Chromium 119.0.6045.199 built on Debian 12.4, running on Debian 12.4'\n");
    // The suffix after the digits belongs to the expected version: 115.6.0esr, not 115.6.0.
    QuorvelTest::writeExecutable(m_bin.path(), QStringLiteral("firefox-esr"), "echo 'Mozilla Firefox 115.6.0esr'\n");
    // Present but failing: installed, without a version.
    QuorvelTest::writeExecutable(m_bin.path(), QStringLiteral("brave-browser"), "echo 'Brave 1.2.3'\nexit 3\n");
    // A file on PATH that is not executable is not a browser.
    QFile plain(bin(QStringLiteral("microsoft-edge")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\necho 'Microsoft Edge 120.0.1'\n");
    plain.close();

    // Holds for the rest of the test, through discovery. From here programs are found in the
    // test's folder alone.
    const QuorvelTest::PathOverride path(m_bin.path());
    // Every program here answers at once; the deadline only has to outlast a loaded machine.
    ProgramVersionProbe probe(60s);
    const auto connections = BrowserDiscoveryService(&probe).discover(BrowserKind::firefox);

    struct Expected {
        BrowserKind kind;
        bool installed;
        std::optional<QString> version;
    };
    // The order is part of what is checked, since results are compared by position. Brave prints
    // 1.2.3 but exits with 3, so its output does not count. Chromium's line also holds 12.4 twice,
    // and the first number is the one taken.
    const Expected expected[] = {
        { BrowserKind::chrome, true, QStringLiteral("120.0.6099.109") },
        { BrowserKind::brave, true, std::nullopt },
        { BrowserKind::edge, false, std::nullopt },
        { BrowserKind::chromium, true, QStringLiteral("119.0.6045.199") },
        { BrowserKind::safari, false, std::nullopt },
        { BrowserKind::firefox, true, QStringLiteral("115.6.0esr") },
    };
    // Fatal, because the loop below indexes the results by the table's length.
    ASSERT_EQ(connections.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(enumText(expected[i].kind).toStdString());
        EXPECT_EQ(connections[i].kind, expected[i].kind);
        EXPECT_EQ(connections[i].isInstalled, expected[i].installed);
        EXPECT_EQ(connections[i].version, expected[i].version);
        // The kind given to discover() alone decides the selection, so exactly one row of the
        // table is selected.
        EXPECT_EQ(connections[i].isSelected, expected[i].kind == BrowserKind::firefox);
        EXPECT_FALSE(connections[i].extensionConnected);
        EXPECT_FALSE(connections[i].nativeHostConnected);
    }
}

TEST_F(BrowserDiscoveryServiceTest, NothingOnPathMeansNothingInstalled)
{
    const QuorvelTest::PathOverride path(m_bin.path());
    // No probe is given: with nothing on PATH there is no program to ask for a version.
    const auto connections = BrowserDiscoveryService().discover(BrowserKind::chrome);
    ASSERT_EQ(connections.size(), 6);
    for (const auto &connection : connections) {
        EXPECT_FALSE(connection.isInstalled);
        EXPECT_EQ(connection.version, std::nullopt);
    }
    // A browser can be selected without being installed; the choice is reported as it was given.
    EXPECT_TRUE(connections[0].isSelected);
}

TEST_F(BrowserDiscoveryServiceTest, AsksEachProgramOnceUntilItsFileChanges)
{
    // The counter lies in the folder on PATH too, but its name is not one that discovery looks
    // for.
    const QString chromeRuns = bin(QStringLiteral("chrome.runs"));
    const QString chrome = QuorvelTest::writeExecutable(
        m_bin.path(), QStringLiteral("google-chrome"), countingVersion(chromeRuns, "Google Chrome 120.0.1"));
    const QuorvelTest::PathOverride path(m_bin.path());
    ProgramVersionProbe probe(60s);
    const BrowserDiscoveryService service(&probe);

    EXPECT_EQ(service.discover(BrowserKind::chrome)[0].version, QStringLiteral("120.0.1"));
    // The second call must be answered from the probe's memory: two discoveries, one run.
    EXPECT_EQ(service.discover(BrowserKind::chrome)[0].version, QStringLiteral("120.0.1"));
    EXPECT_EQ(runs(chromeRuns), 1);

    // An update replaces the file: the new version is asked for.
    QuorvelTest::writeExecutable(
        m_bin.path(), QStringLiteral("google-chrome"), countingVersion(chromeRuns, "Google Chrome 121.0.2"));
    // Both scripts have the same length and may be written within one tick of the file clock, so
    // size and time could agree. Setting the time an hour back makes them differ for certain. It
    // also moves backwards, so a check for newer files alone would miss the change. The file has
    // to be open for its time to be set.
    QFile file(chrome);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(service.discover(BrowserKind::chrome)[0].version, QStringLiteral("121.0.2"));
    // The counter was not reset: one run of the old script and one of the new make 2.
    EXPECT_EQ(runs(chromeRuns), 2);
}

// Discovery runs on worker threads, and two refreshes may overlap: they share the application's
// one probe and its memory of answers.
TEST_F(BrowserDiscoveryServiceTest, RefreshesOnSeveralThreadsShareOneProbe)
{
    // Eight threads with 40 programs each ask for 320 different files, enough for their work in
    // the shared probe to overlap.
    constexpr int threads = 8;
    constexpr int programsEach = 40;
    QList<QStringList> paths(threads);
    for (int thread = 0; thread < threads; ++thread) {
        for (int program = 0; program < programsEach; ++program) {
            // Names differ between threads, while versions repeat: browser-3-7 and browser-5-7
            // both answer 7.0.1.
            const QString name = QStringLiteral("browser-%1-%2").arg(thread).arg(program);
            paths[thread].append(QuorvelTest::writeExecutable(
                m_bin.path(), name, "echo 'Browser " + QByteArray::number(program) + ".0.1'\n"));
        }
    }
    ProgramVersionProbe probe(60s);
    // Sized before the threads start, so each worker writes to an element of its own and the list
    // does not move under them. The answers need no lock; what is put to the test is the probe's
    // own.
    QList<QHash<QString, std::optional<QString>>> answers(threads);
    std::vector<std::thread> workers;
    // The thread number is captured by value because the loop goes on changing it. The rest is
    // captured by reference and has to outlive the workers.
    for (int thread = 0; thread < threads; ++thread)
        workers.emplace_back([&, thread] { answers[thread] = probe.versions(paths[thread]); });
    // Joining comes before the answers are read; until then a worker may still be writing its
    // element.
    for (std::thread &worker : workers)
        worker.join();
    for (int thread = 0; thread < threads; ++thread) {
        for (int program = 0; program < programsEach; ++program)
            EXPECT_EQ(answers[thread].value(paths[thread][program]), QString::number(program) + QStringLiteral(".0.1"));
    }
    // The answers were remembered whole.
    const QHash<QString, std::optional<QString>> again = probe.versions(paths.front());
    // Checks the last program of the first list, numbered 39, so 39.0.1 is expected.
    EXPECT_EQ(again.value(paths.front().back()), QString::number(programsEach - 1) + QStringLiteral(".0.1"));
}

TEST_F(BrowserDiscoveryServiceTest, AProgramThatHangsIsInstalledWithoutVersionAndNotAskedAgain)
{
    const QString edgeRuns = bin(QStringLiteral("edge.runs"));
    // The line is written before the hang, so even a run that is cut off is counted. With exec the
    // sleep takes the shell's place, and killing the process ends the sleep too instead of leaving
    // it behind as a child.
    QuorvelTest::writeExecutable(m_bin.path(), QStringLiteral("microsoft-edge"),
        "echo run >> '" + QFile::encodeName(edgeRuns) + "'\nexec /bin/sleep 30\n");
    const QuorvelTest::PathOverride path(m_bin.path());
    // Short on purpose, since this deadline is meant to pass: the program sleeps for 30 seconds.
    ProgramVersionProbe probe(300ms);
    const BrowserDiscoveryService service(&probe);

    // The first round runs into the deadline. The second must find that failure remembered, or
    // each refresh would wait for the hanging program again.
    for (int refresh = 0; refresh < 2; ++refresh) {
        const BrowserConnection edge = service.discover(BrowserKind::chrome)[2];
        EXPECT_EQ(edge.kind, BrowserKind::edge);
        EXPECT_TRUE(edge.isInstalled);
        EXPECT_EQ(edge.version, std::nullopt);
    }
    // At most one run: a machine slow enough may kill the first before it wrote its line, never a second.
    EXPECT_LE(runs(edgeRuns), 1);
}

TEST_F(BrowserDiscoveryServiceTest, AProgramThatHangsCostsTheOthersNothing)
{
    // Edge is waited for before Chromium, so Chromium has the whole deadline to answer; its answer
    // still counts after that deadline has passed.
    QuorvelTest::writeExecutable(m_bin.path(), QStringLiteral("microsoft-edge"), "exec /bin/sleep 30\n");
    QuorvelTest::writeExecutable(m_bin.path(), QStringLiteral("chromium"), "echo 'Chromium 120.0.1'\n");
    const QuorvelTest::PathOverride path(m_bin.path());
    // Long enough for a script that just echoes a line, and far below Edge's 30 seconds of sleep,
    // so Edge is sure to use it up.
    ProgramVersionProbe probe(2s);
    const auto connections = BrowserDiscoveryService(&probe).discover(BrowserKind::chrome);
    // Positions 2 and 3 are Edge and Chromium.
    EXPECT_EQ(connections[2].version, std::nullopt);
    EXPECT_EQ(connections[3].version, QStringLiteral("120.0.1"));
}

TEST_F(BrowserDiscoveryServiceTest, AProgramThatKeepsTalkingIsCutOffAtOnce)
{
    // Far more than a version line, then silence: held in memory whole, this would wait for the
    // deadline, which outlasts the test's own time limit.
    QuorvelTest::writeExecutable(m_bin.path(), QStringLiteral("chromium"),
        "echo 'Chromium 120.0.1'\n/usr/bin/head -c 1000000 /dev/zero\nexec /bin/sleep 600\n");
    const QuorvelTest::PathOverride path(m_bin.path());
    ProgramVersionProbe probe(std::chrono::minutes(5));
    const BrowserConnection chromium = BrowserDiscoveryService(&probe).discover(BrowserKind::chrome)[3];
    EXPECT_EQ(chromium.kind, BrowserKind::chromium);
    EXPECT_TRUE(chromium.isInstalled);
    // The first line alone would give 120.0.1. A program cut off for talking too much gets no
    // version, even when one had already arrived.
    EXPECT_EQ(chromium.version, std::nullopt);
}

TEST_F(BrowserDiscoveryServiceTest, ReportsTheManifestOfEachBrowserExceptSafari)
{
    const QString config = XdgPaths::configHome();
    const QString home = XdgPaths::home();
    // Chrome, Chromium and Firefox get a manifest that should count; Firefox's lies under the home
    // folder, not the configuration folder. Safari's has the right file name and a working host,
    // and still must not count.
    const QStringList manifests = {
        config + QStringLiteral("/google-chrome/NativeMessagingHosts/com.quorvel.connector.json"),
        config + QStringLiteral("/chromium/NativeMessagingHosts/com.quorvel.connector.json"),
        home + QStringLiteral("/.mozilla/native-messaging-hosts/com.quorvel.connector.json"),
        // Some other helper's manifest, and a folder named like ours: neither counts.
        config + QStringLiteral("/BraveSoftware/Brave-Browser/NativeMessagingHosts/org.other.json"),
        config + QStringLiteral("/Safari/NativeMessagingHosts/com.quorvel.connector.json"),
    };
    // The manifests need a host that exists and can be executed, since one that leads nowhere is
    // not counted.
    const QString host = QuorvelTest::writeExecutable(m_bin.path(), QStringLiteral("QuorvelNativeHost"), "exit 0\n");
    for (const QString &manifest : manifests)
        writeManifest(manifest, QJsonObject { { "path", host } });
    // Makes a folder with the manifest's full name for Edge, so a check that the path merely
    // exists would be fooled.
    QDir().mkpath(config + QStringLiteral("/microsoft-edge/NativeMessagingHosts/com.quorvel.connector.json"));

    const QuorvelTest::PathOverride path(m_bin.path());
    const auto connections = BrowserDiscoveryService().discover(BrowserKind::chrome);
    ASSERT_EQ(connections.size(), 6);
    // In the order of discovery: Chrome, Brave, Edge, Chromium, Safari, Firefox. None of them is
    // on PATH here, so the manifest is reported whether or not its browser is installed.
    const bool expected[] = { true, false, false, true, false, true };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(connections[i].nativeHostConnected, expected[i]) << enumText(connections[i].kind).toStdString();
}

// A manifest whose host is gone (the build it named was moved or removed, the package that put
// it there was uninstalled) lets no browser start a host: the connections screen says so.
TEST_F(BrowserDiscoveryServiceTest, AManifestThatPointsNowhereCountsAsNone)
{
    const QString host = QuorvelTest::writeExecutable(m_bin.path(), QStringLiteral("QuorvelNativeHost"), "exit 0\n");
    // Exists and can be read but is not executable, so this case fails for that reason alone.
    const QString plainFile = bin(QStringLiteral("notes.txt"));
    writeManifest(plainFile, QJsonObject {});
    // Manifests are kept as raw bytes so that one can be broken JSON. That one breaks off after
    // naming the working host, and still must not count. The relative path names a host that lies
    // in the folder on PATH, so it would be found if the name were looked up there; a manifest has
    // to give the full path.
    const struct {
        const char *name;
        QByteArray manifest;
        bool counts;
    } cases[] = {
        { "the host is there", QJsonDocument(QJsonObject { { "path", host } }).toJson(), true },
        { "the host is gone",
            QJsonDocument(QJsonObject { { "path", bin(QStringLiteral("gone/QuorvelNativeHost")) } }).toJson(), false },
        { "not a program", QJsonDocument(QJsonObject { { "path", plainFile } }).toJson(), false },
        { "a relative path", QJsonDocument(QJsonObject { { "path", "QuorvelNativeHost" } }).toJson(), false },
        { "no path", QJsonDocument(QJsonObject { { "name", "com.quorvel.connector" } }).toJson(), false },
        { "a path that is no text", QJsonDocument(QJsonObject { { "path", 7 } }).toJson(), false },
        { "not JSON", QByteArray("{\"path\": \"") + host.toUtf8(), false },
    };
    // The installer itself says where the manifest belongs, so this test follows if that place
    // changes.
    const QString manifest = ChromeConnectorInstaller::manifestPath(BrowserKind::chromium);
    const QuorvelTest::PathOverride path(m_bin.path());
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        QDir().mkpath(QFileInfo(manifest).path());
        QFile file(manifest);
        // The cases share one file. Truncating keeps the end of a longer manifest from staying
        // behind a shorter one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(each.manifest);
        // Closed before discovery, so that the bytes are in the file when it is read.
        file.close();
        // A service made anew for each case takes nothing over from the one before. Position 3 is
        // Chromium, whose manifest was written.
        EXPECT_EQ(BrowserDiscoveryService().discover(BrowserKind::chromium)[3].nativeHostConnected, each.counts);
    }
}

TEST(ProgramVersionProbeTest, FindsTheVersionNumberInTheOutput)
{
    // A version needs at least one dot, so 264, 7 and 12 are passed over. Letters joined to the
    // number stay, as in 115.6.0esr, while a word after a space, such as beta, is left out. The
    // first match wins: Chromium's line gives 120.0.6099.224, not 12.4.
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        { "Google Chrome 120.0.6099.109 \n", QStringLiteral("120.0.6099.109") },
        { "Mozilla Firefox 115.6.0esr\n", QStringLiteral("115.6.0esr") },
        { "Microsoft Edge 120.0.2210.91 beta\n", QStringLiteral("120.0.2210.91") },
        { "Chromium 120.0.6099.224 built on Debian 12.4, running on Debian 12.4\n", QStringLiteral("120.0.6099.224") },
        { "Brave Browser 120.1.61.109", QStringLiteral("120.1.61.109") },
        { "x264 build 7\n", std::nullopt },
        { "version 12\n", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto &[output, version] : cases)
        EXPECT_EQ(ProgramVersionProbe::versionFromOutput(output), version) << output.toStdString();
}

TEST(AutomationPermissionServiceTest, OnlyFirefoxCountsAsPermitted)
{
    // Goes through the kinds with the prompt flag off and on: asking for a prompt must not change
    // the status.
    for (const BrowserKind kind : allCases<BrowserKind>()) {
        for (const bool prompt : { false, true }) {
            const auto status = AutomationPermissionService::determine(kind, prompt);
            EXPECT_EQ(status,
                kind == BrowserKind::firefox ? AutomationPermissionStatus::notRequired
                                             : AutomationPermissionStatus::unavailable);
            EXPECT_EQ(isGranted(status), kind == BrowserKind::firefox);
        }
    }
    // Covers statuses that determine() does not return above. Not required counts as granted,
    // because nothing stands in the way then; not determined does not.
    const std::pair<AutomationPermissionStatus, bool> granted[] = {
        { AutomationPermissionStatus::granted, true },
        { AutomationPermissionStatus::denied, false },
        { AutomationPermissionStatus::notDetermined, false },
        { AutomationPermissionStatus::unavailable, false },
        { AutomationPermissionStatus::notRequired, true },
    };
    for (const auto &[status, expected] : granted) {
        EXPECT_EQ(isGranted(status), expected);
        // Each status must survive the way to text and back, so no two of these may share a text.
        EXPECT_EQ(automationPermissionStatusFromText(automationPermissionStatusText(status)), status);
    }
    EXPECT_EQ(
        automationPermissionStatusText(AutomationPermissionStatus::notDetermined), QStringLiteral("notDetermined"));
    // Reading is exact about case: a capital letter makes the text unknown, which gives no status
    // instead of a default one.
    EXPECT_EQ(automationPermissionStatusFromText(u"Granted"), std::nullopt);
}

} // namespace
