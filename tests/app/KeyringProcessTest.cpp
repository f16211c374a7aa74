// The real Quorvel started while the keyring is locked and its unlock prompt is cancelled, against
// a keyring daemon on a private bus whose prompts the test answers.

#include "PrivateKeyring.h"
#include "StoreHarness.h"

#include "platform/ApplicationInstance.h"
#include "storage/ModeTemplateService.h"

#include <QDir>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

QProcessEnvironment offscreen()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

struct Instance {
    QProcess process;

    explicit Instance(const QStringList &arguments = {})
    {
        process.setProcessEnvironment(offscreen());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(builtProgram(QStringLiteral("Quorvel")), arguments);
    }
    ~Instance() { stopProgram(process, 20000); }
};

QString templateFile(const QString &modeName)
{
    const QString path = homeDirectory() + u'/' + modeName + QStringLiteral(".quorvelmode");
    QFile file(path);
    const QByteArray bytes
        = ModeTemplateService().exportTemplate(twoModeLibrary(QDateTime::currentDateTimeUtc(), modeName).modes.front());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << qPrintable(path);
    return path;
}

QStringList storedModeNames()
{
    QStringList names;
    for (const WorkMode &mode : readStateFile().modes)
        names.append(mode.name);
    return names;
}

} // namespace

TEST(KeyringAtStart, ALibraryTheKeyringDidNotOpenIsLeftAloneUntilTheKeyringIsUnlocked)
{
    PrivateKeyring keyring;
    ASSERT_TRUE(keyring.isReady());
    // Sealed with a key this keyring keeps.
    writeSealedState(twoModeLibrary(QDateTime::currentDateTimeUtc(), QStringLiteral("Сохранённый")));
    markOnboardingDone();
    const QByteArray stored = stateBytes();
    ASSERT_TRUE(keyring.lockCollection());
    keyring.answerPrompts(PrivateKeyring::Answer::dismiss);

    Instance first;
    ASSERT_TRUE(waitUntil([] { return ApplicationInstance::send(QJsonObject {}, 1000); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return keyring.prompts() >= 1; }, 60000)) << "the start-up read asks to unlock";

    // A mode template handed to the instance is an edit: it waits for the library, and nothing is
    // written meanwhile, nor asked again.
    QProcess second;
    second.setProcessEnvironment(offscreen());
    second.start(builtProgram(QStringLiteral("Quorvel")), { templateFile(QStringLiteral("Из шаблона")) });
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(waitUntil([&] { return keyring.prompts() > 1; }, 3000)) << "the keyring was asked again by itself";
    EXPECT_EQ(readFile(stateFilePath()), stored);
    EXPECT_EQ(first.process.state(), QProcess::Running);

    // Unlocked through the Secret Service, as the desktop's keyring window does: the library is
    // read, and the template waiting for it reaches the disk beside the stored modes.
    keyring.answerPrompts(PrivateKeyring::Answer::password);
    ASSERT_TRUE(keyring.unlock());
    EXPECT_TRUE(waitUntil([] { return storedModeNames().contains(QStringLiteral("Из шаблона")); }, 60000));
    EXPECT_TRUE(storedModeNames().contains(QStringLiteral("Сохранённый")));
}
