// The real Quorvel program: intents without a display, and one instance per user.

#include "StoreHarness.h"

#include "FileMode.h"
#include "platform/ApplicationInstance.h"
#include "storage/ModeTemplateService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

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

ProgramRun run(const QString &program, const QStringList &arguments, bool display, const QString &workingDirectory = {})
{
    QProcess process;
    process.setProcessEnvironment(environment(display));
    process.setWorkingDirectory(workingDirectory);
    process.start(builtProgram(program), arguments);
    ProgramRun ran;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return ran;
    }
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    ran.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return ran;
}

ProgramRun quorvel(const QStringList &arguments, bool display = false, const QString &workingDirectory = {})
{
    return run(QStringLiteral("Quorvel"), arguments, display, workingDirectory);
}

bool instanceAnswers()
{
    return ApplicationInstance::send(QJsonObject {}, 1000);
}

// A running first instance, stopped at the end.
struct Instance {
    QProcess process;

    explicit Instance(const QString &program = QStringLiteral("Quorvel"), const QStringList &arguments = {})
    {
        process.setProcessEnvironment(environment(true));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(builtProgram(program), arguments);
    }
    ~Instance() { stopProgram(process, 20000); }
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

// A name that cannot become a folder: the runtime folder of an ended session, or a data folder
// nobody can make, lies beneath this file.
QString blockedPath(const QString &leaf)
{
    const QString file = XdgPaths::home() + QStringLiteral("/not-a-folder");
    QFile blocker(file);
    if (!blocker.exists() && blocker.open(QIODevice::WriteOnly))
        blocker.close();
    return file + QLatin1Char('/') + leaf;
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
    EXPECT_TRUE(run.err.isEmpty()) << "routine logs stay quiet: " << qPrintable(run.err);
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

// The marks and embeddings of bidirectional text would reorder what the terminal shows after a
// name; they are escaped like control characters, while joiners and soft hyphens stay as they are.
TEST(Intents, BidiControlsInNamesReachTheTerminalEscaped)
{
    const struct {
        QString name;
        QString printed;
    } rows[] = {
        { QStringLiteral("Работа") + QChar(0x202E) + QStringLiteral("txt.exe"),
            QStringLiteral("Работа\\u202etxt.exe") },
        { QString(QChar(0x202A)) + QChar(0x202B) + QChar(0x202C) + QChar(0x202D),
            QStringLiteral("\\u202a\\u202b\\u202c\\u202d") },
        { QString(QChar(0x2066)) + QChar(0x2067) + QChar(0x2068) + QChar(0x2069),
            QStringLiteral("\\u2066\\u2067\\u2068\\u2069") },
        { QStringLiteral("a") + QChar(0x200E) + QChar(0x200F) + QChar(0x061C),
            QStringLiteral("a\\u200e\\u200f\\u061c") },
        { QStringLiteral("👩") + QChar(0x200D) + QStringLiteral("💻 до") + QChar(0x00AD) + QStringLiteral("ма"),
            QStringLiteral("👩") + QChar(0x200D) + QStringLiteral("💻 до") + QChar(0x00AD) + QStringLiteral("ма") },
    };
    PersistedState library = twoModeLibrary(QDateTime::currentDateTimeUtc());
    const WorkMode model = library.modes[1];
    library.modes.clear();
    for (const auto &row : rows) {
        WorkMode mode = model;
        mode.id = QUuid::createUuid();
        mode.name = row.name;
        library.modes.append(mode);
    }
    library.activeModeID = library.modes[0].id;
    writeSealedState(library);

    const ProgramRun list = quorvel({ QStringLiteral("--intent"), QStringLiteral("list-modes") });
    ASSERT_EQ(list.exitCode, 0) << qPrintable(list.err);
    const QJsonArray modes = QJsonDocument::fromJson(list.out.toUtf8()).object().value("modes").toArray();
    ASSERT_EQ(modes.size(), qsizetype(std::size(rows)));
    for (qsizetype index = 0; index < modes.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(list.out.contains(QStringLiteral("\"name\":\"") + rows[index].printed + QLatin1Char('"')))
            << qPrintable(list.out);
        EXPECT_EQ(modes[index].toObject().value("name").toString(), rows[index].name) << "JSON gives the name back";
    }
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
    markOnboardingDone();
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

// A shell left from an ended session (or su, sudo -u) names a runtime folder that is missing and
// cannot be made: the starts still find one another, in the data folder's place for sockets.
TEST(ApplicationInstance, AnUnusableRuntimeFolderStillLeavesOneInstance)
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(blockedPath(QStringLiteral("run"))));
    EXPECT_EQ(ApplicationInstance::socketDirectory(), XdgPaths::applicationDataDirectory() + QStringLiteral("/run"));
    Instance first;
    ASSERT_TRUE(first.answers());
    const ino_t socket = socketInode();
    EXPECT_EQ(quorvel({}, true).exitCode, 0) << "handed over";
    EXPECT_EQ(quorvel({ QStringLiteral("quorvel://continue") }, true).exitCode, 0) << "handed over";
    EXPECT_EQ(socketInode(), socket) << "nobody else listens";
    EXPECT_EQ(modeOf(ApplicationInstance::socketDirectory()), 0700);
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

// No runtime folder, and a home so deep that the data folder leaves no room for a socket address:
// the socket goes to a short folder of this user's, and the first start listens there, so a second
// one hands over at once instead of waiting out its patience.
TEST(ApplicationInstance, ADeepHomeWithoutARuntimeFolderStillLeavesOneReachableInstance)
{
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv(
        "XDG_DATA_HOME", QFile::encodeName(XdgPaths::home() + u'/' + QString(110, u'd') + QStringLiteral("/share")));
    const QString folder = ApplicationInstance::socketDirectory();
    const auto removeFolder = qScopeGuard([&] { QDir(folder).removeRecursively(); });
    EXPECT_TRUE(folder.startsWith(QStringLiteral("/tmp/quorvel-%1/").arg(::geteuid()))) << qPrintable(folder);
    EXPECT_LT(QFile::encodeName(ApplicationInstance::socketPath()).size(), 108);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(ApplicationInstance::lockPath(), ApplicationInstance::socketPath() + QStringLiteral(".lock"));

    Instance first;
    ASSERT_TRUE(first.answers());
    QElapsedTimer handing;
    handing.start();
    EXPECT_EQ(quorvel({ QStringLiteral("quorvel://continue") }, true).exitCode, 0) << "handed over";
    EXPECT_LT(handing.elapsed(), 20000);
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

// Without any fit folder nobody could tell whether another instance runs: nothing starts.
TEST(ApplicationInstance, WithNoFitFolderNothingRunsAndTheStartSaysWhy)
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(blockedPath(QStringLiteral("run"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(blockedPath(QStringLiteral("data"))));
    for (const QString &program : { QStringLiteral("Quorvel"), QStringLiteral("QuorvelWidgetExtension") }) {
        SCOPED_TRACE(qPrintable(program));
        const ProgramRun start = run(program, {}, true);
        EXPECT_EQ(start.exitCode, 1);
        EXPECT_TRUE(start.err.contains(QStringLiteral("Папка XDG_RUNTIME_DIR «") + blockedPath(QStringLiteral("run"))))
            << qPrintable(start.err);
        EXPECT_TRUE(start.err.contains(QStringLiteral("не подходит для сокета Quorvel: её не удаётся создать")))
            << qPrintable(start.err);
    }

    // The data folder's place for sockets is held to the same rules; an intent then leaves no
    // request that nobody could be told of.
    qputenv("XDG_DATA_HOME", QFile::encodeName(XdgPaths::home() + QStringLiteral("/.local/share")));
    writeSealedState(twoModeLibrary(QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(QFile::link(XdgPaths::home(), XdgPaths::applicationDataDirectory() + QStringLiteral("/run")));
    const QByteArray before = preferencesFileBytes();
    const ProgramRun intent = quorvel({ QStringLiteral("--intent"), QStringLiteral("continue") });
    EXPECT_EQ(intent.exitCode, 1);
    EXPECT_TRUE(intent.err.contains(QStringLiteral("/run» не подходит для сокета Quorvel: это символическая ссылка")))
        << qPrintable(intent.err);
    EXPECT_EQ(preferencesFileBytes(), before);
}

// A socket folder that someone else could stand in for is refused, and nothing goes there.
TEST(ApplicationInstance, ASocketFolderNotPlainlyTheUsersOwnIsRefused)
{
    const QString folder = XdgPaths::runtimeDirectory() + QStringLiteral("/quorvel");
    const QString elsewhere = XdgPaths::home() + QStringLiteral("/elsewhere");
    const auto makeFolder = [](const QString &path, mode_t mode, uid_t owner) {
        ::mkdir(QFile::encodeName(path).constData(), mode);
        ::chmod(QFile::encodeName(path).constData(), mode);
        if (owner != ::geteuid()) {
            EXPECT_EQ(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
        }
    };
    const uid_t other = 65534;
    const struct {
        const char *name;
        std::function<void()> prepare;
        const char *reason;
        bool needsRoot = false;
    } rows[] = {
        { "a link to another account's folder",
            [&] {
                makeFolder(elsewhere, 0700, other);
                QFile::link(elsewhere, folder);
            },
            "это символическая ссылка", true },
        { "another account's folder", [&] { makeFolder(folder, 0700, other); }, "она принадлежит другому пользователю",
            true },
        { "a link to a folder of one's own",
            [&] {
                makeFolder(elsewhere, 0700, ::geteuid());
                QFile::link(elsewhere, folder);
            },
            "это символическая ссылка" },
        { "a folder open to others", [&] { makeFolder(folder, 0777, ::geteuid()); },
            "доступ к ней есть не только у владельца" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && ::geteuid() != 0)
            continue;
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        QDir(elsewhere).removeRecursively();
        row.prepare();
        const ProgramRun start = quorvel({}, true);
        EXPECT_EQ(start.exitCode, 1);
        EXPECT_TRUE(start.err.contains(
            QStringLiteral("Папка «%1» не подходит для сокета Quorvel: %2").arg(folder, QString::fromUtf8(row.reason))))
            << qPrintable(start.err);
        EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        EXPECT_FALSE(instanceAnswers());
    }
}

// The widget runs once too, on a socket of its own beside the application's: neither takes the
// other for itself.
TEST(ApplicationInstance, TheWidgetRunsOnceBesideTheApplication)
{
    const auto widgetAnswers
        = [] { return ApplicationInstance::send(QJsonObject {}, 1000, ApplicationInstance::Program::widget); };
    Instance widget(QStringLiteral("QuorvelWidgetExtension"));
    ASSERT_TRUE(waitUntil(widgetAnswers, 60000));
    EXPECT_FALSE(instanceAnswers());
    Instance application;
    ASSERT_TRUE(application.answers());
    EXPECT_EQ(run(QStringLiteral("QuorvelWidgetExtension"), {}, true).exitCode, 0) << "handed over";
    EXPECT_EQ(widget.process.state(), QProcess::Running);
    EXPECT_EQ(application.process.state(), QProcess::Running);
    EXPECT_TRUE(widgetAnswers());
}

namespace {

// A mode template in a folder of its own, as a browser's download leaves one.
QString templateFile(const QString &folder, const QString &modeName)
{
    WorkMode mode = twoModeLibrary(QDateTime::currentDateTimeUtc(), modeName).modes.front();
    const QString path = folder + QLatin1Char('/') + modeName + QStringLiteral(".quorvelmode");
    QDir().mkpath(folder);
    QFile file(path);
    const QByteArray bytes = ModeTemplateService().exportTemplate(mode);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << qPrintable(path);
    return path;
}

bool libraryHasMode(const QString &name)
{
    const PersistedState library = readStateFile();
    return std::any_of(
        library.modes.cbegin(), library.modes.cend(), [&](const WorkMode &mode) { return mode.name == name; });
}

} // namespace

// `Quorvel FILE`: a mode template named on the command line of the first start, or handed to the
// running instance by a later one (a relative path from that start's own folder), is imported.
TEST(OpeningFiles, ATemplateOnTheCommandLineIsImportedByTheInstance)
{
    writeSealedState(twoModeLibrary(QDateTime::currentDateTimeUtc()));
    markOnboardingDone();
    const QString downloads = homeDirectory() + QStringLiteral("/Загрузки");
    Instance first(QStringLiteral("Quorvel"), { templateFile(downloads, QStringLiteral("Первый шаблон")) });
    ASSERT_TRUE(first.answers());
    EXPECT_TRUE(waitUntil([] { return libraryHasMode(QStringLiteral("Первый шаблон")); }, 60000));

    templateFile(downloads, QStringLiteral("Второй шаблон"));
    const ProgramRun second = quorvel({ QStringLiteral("Второй шаблон.quorvelmode") }, true, downloads);
    EXPECT_EQ(second.exitCode, 0) << qPrintable(second.err);
    EXPECT_TRUE(waitUntil([] { return libraryHasMode(QStringLiteral("Второй шаблон")); }, 60000));
    const ProgramRun third
        = quorvel({ QUrl::fromLocalFile(templateFile(downloads, QStringLiteral("Третий шаблон"))).toString() }, true);
    EXPECT_EQ(third.exitCode, 0) << qPrintable(third.err);
    EXPECT_TRUE(waitUntil([] { return libraryHasMode(QStringLiteral("Третий шаблон")); }, 60000))
        << "a file:// address is the file";
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

// A word that is neither an address nor a file Quorvel opens is refused by the start itself,
// which says what Quorvel opens and hands nothing over.
TEST(OpeningFiles, AFileOfAnotherKindIsAUsageError)
{
    for (const QStringList &arguments : { QStringList { QStringLiteral("notes.txt") },
             QStringList { QStringLiteral("a.quorvelmode"), QStringLiteral("b.quorvelmode") } }) {
        SCOPED_TRACE(qPrintable(arguments.join(u' ')));
        const ProgramRun alone = quorvel(arguments, true);
        EXPECT_EQ(alone.exitCode, 2);
        EXPECT_TRUE(alone.err.startsWith(QStringLiteral("Quorvel: "))) << qPrintable(alone.err);
        EXPECT_FALSE(instanceAnswers()) << "nothing started";
    }
    EXPECT_TRUE(quorvel({ QStringLiteral("notes.txt") }, true).err.contains(QStringLiteral(".quorvelmode")));

    Instance first;
    ASSERT_TRUE(first.answers());
    EXPECT_EQ(quorvel({ QStringLiteral("notes.txt") }, true).exitCode, 2);
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

// The toolkit's own options and their values are no file to open.
TEST(OpeningFiles, TheToolkitsOptionValuesAreNoFile)
{
    Instance first;
    ASSERT_TRUE(first.answers());
    EXPECT_EQ(quorvel({ QStringLiteral("-platform"), QStringLiteral("offscreen") }, true).exitCode, 0);
    EXPECT_EQ(
        quorvel({ QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("quorvel://continue") }, true)
            .exitCode,
        0);
}
