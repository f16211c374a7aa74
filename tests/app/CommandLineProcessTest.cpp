// The three programs answer --help and --version on a console without a display, and refuse
// options they do not know the way Linux programs do.

#include "TestEnvironment.h"

#include "QuorvelVersion.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace QuorvelTest;

namespace {

// What one finished run left behind. The exit code stays -1 unless the program ended by itself, so
// a run that failed to start, hung or crashed matches neither the 0 nor the 2 the tests expect.
struct Answer {
    int exitCode = -1;
    QString out;
    QString err;
};

// No display of any kind and no platform named: what a console over SSH offers.
Answer run(const QString &program, const QStringList &arguments)
{
    // A copy, so the removals below reach the child alone and this test process keeps its own
    // display and bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS" })
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(builtProgram(program), arguments);
    Answer answer;
    // False after 60 seconds, and also when the program could not be started. The second wait lets
    // the killed child end before its QProcess is destroyed; whatever it had printed is dropped.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return answer;
    }
    // After a crash exitCode() means nothing, so the exit status is looked at first.
    answer.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    answer.out = QString::fromUtf8(process.readAllStandardOutput());
    answer.err = QString::fromUtf8(process.readAllStandardError());
    return answer;
}

} // namespace

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay)
{
    // Must hold no space: the check below keeps two space-separated words of the first line, so
    // "Quorvel 1.2 extra" is compared as "Quorvel 1.2".
    const QString version = QStringLiteral(QUORVEL_VERSION);
    for (const QString &program :
        { QStringLiteral("Quorvel"), QStringLiteral("QuorvelWidgetExtension"), QStringLiteral("QuorvelNativeHost") }) {
        SCOPED_TRACE(program.toStdString());
        for (const QString &option : { QStringLiteral("--version"), QStringLiteral("-v") }) {
            const Answer answer = run(program, { option });
            EXPECT_EQ(answer.exitCode, 0) << answer.err.toStdString();
            // The first line begins with the program's name and version.
            EXPECT_EQ(answer.out.section(u'\n', 0, 0).section(u' ', 0, 1), program + u' ' + version)
                << answer.out.toStdString();
        }
        const Answer help = run(program, { QStringLiteral("--help") });
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Использование: ") + program)) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("--version")));
    }
}

TEST(CommandLine, UnknownOptionsAreUsageErrors)
{
    // A valid link ahead of an unknown option does not save the call, and a stray word without a
    // dash is refused like an option.
    const struct {
        QString program;
        QStringList arguments;
    } cases[] = {
        { QStringLiteral("Quorvel"), { QStringLiteral("--frobnicate") } },
        { QStringLiteral("Quorvel"), { QStringLiteral("quorvel://continue"), QStringLiteral("-x") } },
        { QStringLiteral("QuorvelWidgetExtension"), { QStringLiteral("--frobnicate") } },
        { QStringLiteral("QuorvelWidgetExtension"), { QStringLiteral("extra") } },
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(QString(each.program + u' ' + each.arguments.join(u' ')).toStdString());
        const Answer answer = run(each.program, each.arguments);
        EXPECT_EQ(answer.exitCode, 2);
        // Usage goes to standard error here, while --help prints it to standard output, so a
        // script reading the output gets nothing from a refused call.
        EXPECT_TRUE(answer.out.isEmpty()) << answer.out.toStdString();
        EXPECT_TRUE(answer.err.startsWith(each.program + QStringLiteral(": "))) << answer.err.toStdString();
        EXPECT_TRUE(answer.err.contains(QStringLiteral("Использование: ") + each.program)) << answer.err.toStdString();
    }
}
