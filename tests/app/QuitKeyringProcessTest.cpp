// Quitting the real Quorvel while its last save waits for a slow keyring, with the next start right
// behind it: a real keyring daemon on a private bus, whose password prompt a stand-in answers late.

#include "PrivateKeyring.h"
#include "StoreHarness.h"
#include "X11Session.h"

#include "model/ModelCodec.h"
#include "platform/ApplicationInstance.h"
#include "platform/InstanceLock.h"
#include "storage/ModeTemplateService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

constexpr std::chrono::milliseconds promptDelay { 5000 };

struct Started {
    QProcess process;

    Started(const QProcessEnvironment &environment, const QStringList &arguments = {})
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(builtProgram(QStringLiteral("Quorvel")), arguments);
    }
    ~Started()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

bool answers()
{
    return ApplicationInstance::send(QJsonObject {}, 1000);
}

bool lockIsFree()
{
    InstanceLock lock(ApplicationInstance::lockPath());
    return lock.state() == InstanceLock::State::held;
}

// Ctrl+Q in the window, as the user quits, pressed again until the instance stops answering.
bool quitByKeys(const X11Session &desktop)
{
    return waitUntil(
        [&] {
            desktop.run(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                    QStringLiteral("Quorvel"), QStringLiteral("windowactivate"), QStringLiteral("--sync") });
            desktop.run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+q") });
            return waitUntil([] { return !answers(); }, 2000);
        },
        60000);
}

// The names of the modes in the library file, as an intent reads them (through the keyring).
QStringList modesOnDisk(const QProcessEnvironment &environment)
{
    QProcess intent;
    intent.setProcessEnvironment(environment);
    intent.start(builtProgram(QStringLiteral("Quorvel")), { QStringLiteral("--intent"), QStringLiteral("list-modes") });
    if (!intent.waitForFinished(60000))
        return { QStringLiteral("no answer") };
    QStringList names;
    const QJsonArray modes
        = QJsonDocument::fromJson(intent.readAllStandardOutput()).object().value(QStringLiteral("modes")).toArray();
    for (const QJsonValue &mode : modes)
        names.append(mode.toObject().value(QStringLiteral("name")).toString());
    return names;
}

} // namespace

// The first save of a library read from a plain file needs a key, and the keyring, locked, asks for
// its password; the answer comes late. The user quits meanwhile and starts Quorvel again at once:
// the instance stays taken until that save is written, the new start waits for it and then reads
// the library with the last change in it (a template imported just before quitting), and its own
// saves keep it.
TEST(QuitWithASlowKeyring, TheNextStartReadsTheLastSave)
{
    const std::unique_ptr<X11Session> desktop = X11Session::start();
    if (!desktop)
        GTEST_SKIP() << "Xvfb, openbox or xprop is missing";
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isReady());
    writePlainState(twoModeLibrary(QDateTime::currentDateTimeUtc()));
    markOnboardingDone();
    const QString lastChange = QStringLiteral("Импортирован перед выходом");
    const QString templatePath = homeDirectory() + QStringLiteral("/last.quorvelmode");
    {
        WorkMode mode = twoModeLibrary(QDateTime::currentDateTimeUtc(), lastChange).modes.front();
        QFile file(templatePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ModeTemplateService().exportTemplate(mode));
    }
    ASSERT_TRUE(keyring.lockCollection());
    keyring.answerPrompts(PrivateKeyring::Answer::password, promptDelay);

    QProcessEnvironment environment = desktop->environment();
    // libxkbcommon-x11 hands strndup a string without its end, which the interceptor reads on.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("intercept_strndup=0"));
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
        QStringLiteral("suppressions=") + sourceFile(QStringLiteral("lsan.supp"))
            + QStringLiteral(":print_suppressions=0"));

    // The template goes in as the library is read, and the save that holds it waits for the prompt.
    Started first(environment, { templatePath });
    ASSERT_TRUE(waitUntil([] { return answers(); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return keyring.prompts() > 0; }, 60000)) << "the first save asks for the password";
    QElapsedTimer prompted;
    prompted.start();

    ASSERT_TRUE(quitByKeys(*desktop));
    ASSERT_LT(prompted.elapsed(), promptDelay.count()) << "quit only after the keyring answered";
    EXPECT_FALSE(lockIsFree()) << "the save is not written yet";

    Started second(environment);
    ASSERT_TRUE(second.process.waitForStarted());
    ASSERT_TRUE(first.process.waitForFinished(20000));
    EXPECT_EQ(first.process.exitCode(), 0);
    ASSERT_TRUE(waitUntil([] { return answers(); }, 60000)) << "the second start became the instance";
    EXPECT_EQ(second.process.state(), QProcess::Running);

    // The second instance's first save is written before it ends; the file still holds the change.
    ASSERT_TRUE(quitByKeys(*desktop));
    ASSERT_TRUE(second.process.waitForFinished(20000));
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(modesOnDisk(environment).contains(lastChange)) << qPrintable(modesOnDisk(environment).join(u", "));
}
