// Firefox as a Debian user has it after installing the package: the add-on in the system's add-on
// folder, loaded by the browser at its start with nothing installed over the remote agent.

#include "BrowserScenario.h"

#include "TestEnvironment.h"

#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// Where the scratch folder cannot be put over the system's add-on folder in a private mount
// namespace, what stopped it; empty where it can.
QString whyNoPrivateMount(const QString &scratch)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral("unshare"),
        { QStringLiteral("-m"), QStringLiteral("mount"), QStringLiteral("--bind"), scratch,
            QLatin1String(FirefoxProcess::systemExtensionsFolder) });
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("unshare -m with a bind mount over %1 is not permitted here: %2")
            .arg(QLatin1String(FirefoxProcess::systemExtensionsFolder),
                QString::fromLocal8Bit(probe.readAll()).trimmed());
    return {};
}

// The add-on's entry in the profile's extensions.json, empty while there is none.
QJsonObject addOnEntry()
{
    QFile file(FirefoxProcess::profileFolder() + QStringLiteral("/extensions.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QJsonValue &addOn : QJsonDocument::fromJson(file.readAll())[QStringLiteral("addons")].toArray()) {
        if (addOn[QStringLiteral("id")].toString() == QLatin1String(FirefoxProcess::extensionId))
            return addOn.toObject();
    }
    return {};
}

} // namespace

class FirefoxSystemAddOn : public BrowserScenario {
protected:
    FirefoxSystemAddOn()
        : BrowserScenario(BrowserKind::firefox)
    {
    }
};

// The remote agent sets extensions.enabledScopes to 5 in a fresh profile, which leaves the system
// folder out from the second start on; a user's profile keeps Debian's defaults, which these lines
// restore.
TEST_F(FirefoxSystemAddOn, TheAddOnInTheSystemFolderIsEnabledAtStartAndReachesQuorvel)
{
    const QString scratch = XdgPaths::home() + QStringLiteral("/system-extensions");
    ASSERT_TRUE(QDir().mkpath(scratch));
    const QString why = whyNoPrivateMount(scratch);
    if (!why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    QProcess copy;
    copy.start(QStringLiteral("cp"),
        { QStringLiteral("-r"), FirefoxProcess::extensionFolder(),
            scratch + QLatin1Char('/') + QLatin1String(FirefoxProcess::extensionId) });
    ASSERT_TRUE(copy.waitForFinished(10000) && copy.exitCode() == 0);
    auto &firefox = static_cast<FirefoxProcess &>(browser);
    firefox.setSystemExtensions(scratch);
    firefox.setPreferences({ QStringLiteral(R"(user_pref("extensions.enabledScopes", 15);)"),
        QStringLiteral(R"(user_pref("extensions.autoDisableScopes", 3);)") });

    const WorkMode work = mode(QStringLiteral("Работа"), { tab(QStringLiteral("mail")) });
    writeLibrary({ work }, work.id);
    // The add-on's hello goes through the real host to the real Quorvel.
    ASSERT_TRUE(startBrowserAndQuorvel(urls(work.tabs)));

    QJsonObject entry;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (entry = addOnEntry())[QStringLiteral("active")].toBool(); }, 30000))
        << qPrintable(QJsonDocument(entry).toJson());
    EXPECT_EQ(entry[QStringLiteral("location")].toString(), QStringLiteral("app-system-share"));
    EXPECT_FALSE(entry[QStringLiteral("userDisabled")].toBool());
}
