// The real Quorvel program: intents without a display, and one instance per user.

#include "StoreHarness.h"

#include "FileMode.h"
#include "platform/ApplicationInstance.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

QProcessEnvironment environment(bool display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

ProgramRun quorvel(const QStringList &arguments, bool display = false)
{
    QProcess process;
    process.setProcessEnvironment(environment(display));
    process.start(builtProgram(QStringLiteral("Quorvel")), arguments);
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    run.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return run;
}

bool instanceAnswers()
{
    return ApplicationInstance::send(QJsonObject {}, 1000);
}

// A running first instance, stopped at the end.
struct Instance {
    QProcess process;

    Instance()
    {
        process.setProcessEnvironment(environment(true));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(builtProgram(QStringLiteral("Quorvel")), {});
    }
    ~Instance()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(20000))
                process.kill();
            process.waitForFinished();
        }
    }
    bool answers()
    {
        return waitUntil([] { return instanceAnswers(); }, 60000);
    }
};

// The instance socket's inode: a start that took over would have made a new socket file.
ino_t socketInode()
{
    struct stat info { };
    return ::stat(QFile::encodeName(ApplicationInstance::socketPath()).constData(), &info) == 0 ? info.st_ino : 0;
}

QByteArray preferencesFileBytes()
{
    QFile file(XdgPaths::preferencesFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

PersistedState threeModesOneArchived(const QDateTime &now)
{
    PersistedState library = twoModeLibrary(now);
    WorkMode archived = library.modes[1];
    archived.id = QUuid::createUuid();
    archived.name = QStringLiteral("Архив");
    archived.isArchived = true;
    library.modes.insert(1, archived);
    return library;
}

QString upper(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

TEST(Intents, ListModesGivesTheModesThatAreNotArchivedAndTheActiveOne)
{
    const PersistedState library = threeModesOneArchived(QDateTime::currentDateTimeUtc());
    writeSealedState(library);
    const ProgramRun run = quorvel({ QStringLiteral("--intent"), QStringLiteral("list-modes") });
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QJsonObject answer = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QJsonArray modes = answer.value(QStringLiteral("modes")).toArray();
    ASSERT_EQ(modes.size(), 2);
    EXPECT_EQ(modes[0].toObject().value(QStringLiteral("id")).toString(), upper(library.modes[0].id));
    EXPECT_EQ(modes[1].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Чтение"));
    EXPECT_EQ(modes[1].toObject().value(QStringLiteral("tabCount")).toInt(), 1);
    EXPECT_EQ(modes[1].toObject().value(QStringLiteral("subtitle")).toString(), QStringLiteral("1 вкладка"));
    EXPECT_EQ(answer.value(QStringLiteral("default")).toObject().value(QStringLiteral("id")).toString(),
        upper(library.activeModeID));

    // No library: no modes and no default.
    QFile::remove(stateFilePath());
    const ProgramRun empty = quorvel({ QStringLiteral("--intent"), QStringLiteral("list-modes") });
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, QStringLiteral("{\"default\":null,\"modes\":[]}"));
}

TEST(Intents, RefusalsChangeNothingAndSayWhy)
{
    const struct {
        QStringList arguments;
        int exitCode;
        QString says; // a line of the error output
    } cases[] = {
        { { QStringLiteral("switch"), QUuid::createUuid().toString(QUuid::WithoutBraces) }, 2,
            QStringLiteral("Режим не найден: ") },
        { { QStringLiteral("switch"), QStringLiteral("не-uuid") }, 2, QStringLiteral("Это не id режима: не-uuid") },
        { { QStringLiteral("switch") }, 2, QStringLiteral("Использование: ") },
        { { QStringLiteral("frobnicate") }, 2, QStringLiteral("Использование: ") },
        { {}, 2, QStringLiteral("Использование: ") },
    };
    // Without any library first, then with one that lacks the mode asked for.
    for (const bool withLibrary : { false, true }) {
        if (withLibrary)
            writeSealedState(threeModesOneArchived(QDateTime::currentDateTimeUtc()));
        const QByteArray before = preferencesFileBytes();
        for (const auto &each : cases) {
            const ProgramRun run = quorvel(QStringList { QStringLiteral("--intent") } + each.arguments);
            EXPECT_EQ(run.exitCode, each.exitCode) << qPrintable(each.arguments.join(u' '));
            EXPECT_TRUE(run.err.contains(each.says)) << qPrintable(run.err);
            EXPECT_EQ(preferencesFileBytes(), before) << qPrintable(each.arguments.join(u' '));
        }
        EXPECT_FALSE(instanceAnswers()) << "a refused intent starts nothing";
    }
}

TEST(Intents, ContinueWithoutALibraryAsksToFinishSetup)
{
    const ProgramRun run = quorvel({ QStringLiteral("--intent"), QStringLiteral("continue") });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, QStringLiteral("Сначала завершите настройку Quorvel."));
    EXPECT_TRUE(preferencesFileBytes().isEmpty());
}

TEST(Intents, PauseWritesOnlyItsKey)
{
    const ProgramRun run = quorvel({ QStringLiteral("--intent"), QStringLiteral("pause") });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("Автоматическое управление Quorvel приостановлено."));
    QSettings file(XdgPaths::preferencesFile(), QSettings::IniFormat);
    EXPECT_EQ(file.allKeys(), QStringList { QStringLiteral("managementPaused") });
    EXPECT_EQ(file.value(QStringLiteral("managementPaused")).toString(), QStringLiteral("true"));
    EXPECT_FALSE(instanceAnswers()) << "pausing does not start the application";
}

// The request could not be left for the running application: no success is claimed.
TEST(Intents, APreferencesFileThatCannotBeWrittenIsReportedWithExitOne)
{
    // A folder where the file should be makes every write fail.
    ASSERT_TRUE(QDir().mkpath(XdgPaths::preferencesFile()));
    const ProgramRun run = quorvel({ QStringLiteral("--intent"), QStringLiteral("pause") });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("Не удалось записать настройки Quorvel: ") + XdgPaths::preferencesFile()))
        << qPrintable(run.err);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(instanceAnswers());
}

TEST(Intents, AnUnreadableLibraryIsReportedWithExitOne)
{
    writeSealedState(twoModeLibrary(QDateTime::currentDateTimeUtc()));
    QFile file(stateFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes[bytes.size() - 5] = char(bytes[bytes.size() - 5] ^ 0x5a);
    file.seek(0);
    file.write(bytes);
    file.close();
    const QByteArray before = preferencesFileBytes();
    for (const QStringList &arguments : { QStringList { QStringLiteral("list-modes") },
             QStringList { QStringLiteral("switch"), QUuid::createUuid().toString() },
             QStringList { QStringLiteral("continue") } }) {
        const ProgramRun run = quorvel(QStringList { QStringLiteral("--intent") } + arguments);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(arguments.join(u' '));
        // The log of the key store may come first; the message is a line of its own, the cause after it.
        const QStringList lines = run.err.split(u'\n');
        const qsizetype at = lines.indexOf(
            QStringLiteral("Не удалось прочитать локальные данные Quorvel. Исходный файл сохранён без изменений."));
        EXPECT_GE(at, 0) << qPrintable(run.err);
        EXPECT_FALSE(lines.value(at + 1).isEmpty()) << qPrintable(run.err);
        EXPECT_EQ(preferencesFileBytes(), before) << qPrintable(arguments.join(u' '));
    }
}

// Names are printed with their control characters escaped, so a name cannot drive the terminal;
// the list stays JSON that gives the names back unchanged.
TEST(Intents, ControlCharactersInNamesReachTheTerminalEscaped)
{
    const QString name = QStringLiteral("Работа\x1b[2J") + QChar(0x9b) + QStringLiteral("31m\a");
    PersistedState library = twoModeLibrary(QDateTime::currentDateTimeUtc(), name);
    writeSealedState(library);
    const auto hasControl = [](const QString &text) {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    };

    const ProgramRun list = quorvel({ QStringLiteral("--intent"), QStringLiteral("list-modes") });
    ASSERT_EQ(list.exitCode, 0) << qPrintable(list.err);
    EXPECT_FALSE(hasControl(list.out));
    const QJsonArray modes = QJsonDocument::fromJson(list.out.toUtf8()).object().value("modes").toArray();
    ASSERT_EQ(modes.size(), 2);
    EXPECT_EQ(modes[0].toObject().value("name").toString(), name);

    Instance running; // takes the request, so that none is started
    ASSERT_TRUE(running.answers());
    const ProgramRun resumed = quorvel({ QStringLiteral("--intent"), QStringLiteral("continue") });
    EXPECT_EQ(resumed.exitCode, 0) << qPrintable(resumed.err);
    EXPECT_EQ(resumed.out, QStringLiteral("Возвращаю режим «Работа\\u001b[2J\\u009b31m\\u0007»."));
}

TEST(ApplicationInstance, ASecondStartHandsOverAndTheSocketIsTheOwnersOnly)
{
    Instance first;
    ASSERT_TRUE(first.answers());
    EXPECT_EQ(modeOf(ApplicationInstance::socketDirectory()), 0700);

    for (const QString &url : { QStringLiteral("quorvel://CONTINUE"), QStringLiteral("quorvel://other"),
             QStringLiteral("http://continue") }) {
        const ProgramRun second = quorvel({ url }, true);
        EXPECT_EQ(second.exitCode, 0) << qPrintable(url);
    }
    EXPECT_EQ(quorvel({}, true).exitCode, 0);
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

TEST(ApplicationInstance, AStalledInstanceIsWaitedForAndNeverGetsASecond)
{
    Instance first;
    ASSERT_TRUE(first.answers());
    const ino_t socket = socketInode();
    const auto firstProcess = pid_t(first.process.processId());
    // The first instance's event loop stands still (as while it saves a large library) for longer
    // than a start once waited before it took the socket over.
    ASSERT_EQ(::kill(firstProcess, SIGSTOP), 0);
    QProcess second;
    second.setProcessEnvironment(environment(true));
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(builtProgram(QStringLiteral("Quorvel")), { QStringLiteral("quorvel://continue") });
    const bool leftWhileStalled = second.waitForFinished(8000);
    ::kill(firstProcess, SIGCONT);
    EXPECT_FALSE(leftWhileStalled) << "the second start waits for the first";

    ASSERT_TRUE(second.waitForFinished(60000)) << "the second start hands over once the first answers";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(socketInode(), socket) << "the first instance's socket was never taken";
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_TRUE(instanceAnswers());
}

TEST(ApplicationInstance, AnOverLongLinkIsRefusedAndStartsNothing)
{
    const QString link = QString(QStringLiteral("quorvel://continue/") + QString(20 * 1024, u'a'));
    // With nothing running, the link starts no application either.
    const ProgramRun alone = quorvel({ link }, true);
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_TRUE(alone.err.contains(QStringLiteral("16 КБ"))) << qPrintable(alone.err);
    EXPECT_FALSE(instanceAnswers());

    Instance first;
    ASSERT_TRUE(first.answers());
    const ino_t socket = socketInode();
    const ProgramRun second = quorvel({ link }, true);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains(QStringLiteral("16 КБ"))) << qPrintable(second.err);
    EXPECT_EQ(socketInode(), socket);
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_TRUE(instanceAnswers());
}

TEST(ApplicationInstance, AnIntentWithTheApplicationRunningIsConsumed)
{
    PersistedState library = twoModeLibrary(QDateTime::currentDateTimeUtc());
    // Not installed here: the switch ends in a message instead of starting a browser.
    library.selectedBrowser = BrowserKind::safari;
    writeSealedState(library);
    {
        Preferences preferences;
        preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    }
    Instance first;
    ASSERT_TRUE(first.answers());
    const ProgramRun run = quorvel({ QStringLiteral("--intent"), QStringLiteral("switch"),
        library.modes[1].id.toString(QUuid::WithoutBraces).toLower() });
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, QStringLiteral("Открываю режим «Чтение»."));
    Preferences preferences;
    EXPECT_TRUE(waitUntil([&] { return !preferences.stored(PreferenceKeys::pendingIntentModeID).isPresent(); }, 30000));
}

TEST(ApplicationInstance, AKilledInstanceIsReplacedAndSimultaneousStartsLeaveOne)
{
    {
        Instance killed;
        ASSERT_TRUE(killed.answers());
        ::kill(pid_t(killed.process.processId()), SIGKILL);
        killed.process.waitForFinished();
    }
    EXPECT_FALSE(instanceAnswers());

    Instance a;
    Instance b;
    EXPECT_TRUE(a.answers());
    // One of them handed over to the other and left with 0; the other keeps running.
    EXPECT_TRUE(waitUntil(
        [&] { return a.process.state() == QProcess::NotRunning || b.process.state() == QProcess::NotRunning; }, 60000));
    QProcess &left = a.process.state() == QProcess::NotRunning ? a.process : b.process;
    QProcess &stayed = &left == &a.process ? b.process : a.process;
    EXPECT_EQ(left.exitCode(), 0);
    EXPECT_EQ(stayed.state(), QProcess::Running);
    EXPECT_TRUE(instanceAnswers());
}
