#include "connectors/ChromeConnectorInstaller.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Quorvel;

namespace {

struct Recorded {
    QStringList revealed;
    QList<QStringList> started; // program followed by its arguments
};

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = QuorvelTest::homeDirectory();
        hostPath = home + "/app/bin/QuorvelNativeHost";
        resources = home + "/app/share/quorvel";
        QDir().mkpath(home + "/app/bin");
        QDir().mkpath(resources);
    }

    void makeHost(
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
    {
        QFile host(hostPath);
        ASSERT_TRUE(host.open(QIODevice::WriteOnly));
        host.write("#!/bin/sh\n");
        host.close();
        ASSERT_TRUE(host.setPermissions(permissions));
    }

    ChromeConnectorInstaller installer()
    {
        ChromeConnectorInstaller::Environment environment;
        environment.hostExecutable = hostPath;
        environment.resourcesDirectory = resources;
        environment.startProgram = [this](const QString &program, const QStringList &arguments) {
            recorded.started.append(QStringList { program } + arguments);
            return true;
        };
        environment.revealFolder = [this](const QString &folder) { recorded.revealed.append(folder); };
        return ChromeConnectorInstaller(environment);
    }

    static ConnectorInstallError::Kind failureOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const ConnectorInstallError &error) {
            EXPECT_FALSE(error.description().isEmpty());
            return error.kind();
        }
        ADD_FAILURE() << "no error";
        return ConnectorInstallError::Kind::fileFailed;
    }

    QString home;
    QString hostPath;
    QString resources;
    Recorded recorded;
};

const QList<BrowserKind> manifestBrowsers { BrowserKind::chrome, BrowserKind::brave, BrowserKind::edge,
    BrowserKind::chromium, BrowserKind::firefox };

} // namespace

TEST_F(InstallerTest, WritesTheManifestForEveryBrowser)
{
    makeHost();
    struct Case {
        BrowserKind kind;
        const char *folder; // below HOME
    };
    const Case cases[] = {
        { BrowserKind::chrome, ".config/google-chrome/NativeMessagingHosts" },
        { BrowserKind::brave, ".config/BraveSoftware/Brave-Browser/NativeMessagingHosts" },
        { BrowserKind::edge, ".config/microsoft-edge/NativeMessagingHosts" },
        { BrowserKind::chromium, ".config/chromium/NativeMessagingHosts" },
        { BrowserKind::firefox, ".mozilla/native-messaging-hosts" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString path = home + u'/' + QLatin1String(c.folder) + "/com.quorvel.connector.json";
        EXPECT_EQ(ChromeConnectorInstaller::manifestPath(c.kind), path);
        installer().installNativeHost(c.kind);
        const QByteArray bytes = QuorvelTest::readFile(path);

        const bool firefox = c.kind == BrowserKind::firefox;
        QJsonObject expected { { "name", "com.quorvel.connector" },
            { "description", "Мост Native Messaging для Quorvel" }, { "path", hostPath }, { "type", "stdio" } };
        if (firefox)
            expected.insert("allowed_extensions", QJsonArray { "connector@quorvel.app" });
        else
            expected.insert("allowed_origins", QJsonArray { "chrome-extension://imhmigbbfnibdobedaklnnjhlfcpjhmn/" });
        EXPECT_EQ(QJsonDocument::fromJson(bytes).object(), expected);

        // Indented, keys in sorted order.
        const QStringList order { firefox ? "\"allowed_extensions\"" : "\"allowed_origins\"", "\"description\"",
            "\"name\"", "\"path\"", "\"type\"" };
        qsizetype previous = -1;
        for (const QString &key : order) {
            const qsizetype at = QString::fromUtf8(bytes).indexOf(key);
            EXPECT_GT(at, previous) << key.toStdString();
            previous = at;
        }
        EXPECT_TRUE(bytes.contains("\n    \"name\""));

        // Installing again gives the same file.
        installer().installNativeHost(c.kind);
        EXPECT_EQ(QuorvelTest::readFile(path), bytes);
    }
}

TEST_F(InstallerTest, RefusesWithoutARunnableHostBeforeTouchingAnyFolder)
{
    const auto attemptAll = [&](const char *situation) {
        SCOPED_TRACE(situation);
        for (BrowserKind kind : allCases<BrowserKind>()) {
            EXPECT_EQ(failureOf([&] { installer().installNativeHost(kind); }),
                ConnectorInstallError::Kind::hostBinaryMissing);
        }
        EXPECT_FALSE(QFileInfo::exists(home + "/.config"));
        EXPECT_FALSE(QFileInfo::exists(home + "/.mozilla"));
    };
    attemptAll("no file");
    makeHost(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    attemptAll("not executable");
    EXPECT_EQ(ConnectorInstallError(ConnectorInstallError::Kind::hostBinaryMissing).description(),
        "В приложении отсутствует нативный хост Quorvel.");
}

TEST_F(InstallerTest, SafariIsRefused)
{
    makeHost();
    EXPECT_EQ(failureOf([&] { installer().installNativeHost(BrowserKind::safari); }),
        ConnectorInstallError::Kind::safariExtensionRequiresSignedBuild);
    EXPECT_TRUE(ChromeConnectorInstaller::manifestPath(BrowserKind::safari).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(home + "/.config"));
}

TEST_F(InstallerTest, AManifestThatCannotBeWrittenIsReported)
{
    makeHost();
    // A file where the browser's folder should be.
    QDir().mkpath(home + "/.config");
    QFile blocker(home + "/.config/chromium");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_EQ(failureOf([&] { installer().installNativeHost(BrowserKind::chromium); }),
        ConnectorInstallError::Kind::fileFailed);
    // A folder where the manifest should be.
    QDir().mkpath(ChromeConnectorInstaller::manifestPath(BrowserKind::edge));
    EXPECT_EQ(
        failureOf([&] { installer().installNativeHost(BrowserKind::edge); }), ConnectorInstallError::Kind::fileFailed);
}

TEST_F(InstallerTest, TheExtensionIsRevealedOnlyWhenItIsThere)
{
    for (BrowserKind kind : allCases<BrowserKind>()) {
        EXPECT_EQ(failureOf([&] { installer().revealExtension(kind); }), ConnectorInstallError::Kind::extensionMissing);
    }
    EXPECT_TRUE(recorded.revealed.isEmpty());
    EXPECT_TRUE(recorded.started.isEmpty());
    EXPECT_EQ(ConnectorInstallError(ConnectorInstallError::Kind::extensionMissing).description(),
        "Не удалось найти встроенное расширение браузера.");

    // A folder without its manifest is not an extension.
    QDir().mkpath(resources + "/ChromeExtension");
    EXPECT_EQ(failureOf([&] { installer().revealExtension(BrowserKind::chromium); }),
        ConnectorInstallError::Kind::extensionMissing);

    // Browsers found on PATH get their extensions page.
    const QString bin = home + "/bin";
    QDir().mkpath(bin);
    for (const char *name : { "chromium", "brave-browser", "firefox" }) {
        QFile program(bin + u'/' + QLatin1String(name));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(bin));
    for (const char *folder : { "/ChromeExtension/manifest.json", "/FirefoxExtension/manifest.json" }) {
        QDir().mkpath(QFileInfo(resources + QLatin1String(folder)).path());
        QFile manifest(resources + QLatin1String(folder));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    }

    installer().revealExtension(BrowserKind::chromium);
    installer().revealExtension(BrowserKind::brave);
    installer().revealExtension(BrowserKind::firefox);
    installer().revealExtension(BrowserKind::edge); // not installed: its folder is still shown
    EXPECT_EQ(recorded.revealed,
        (QStringList { resources + "/ChromeExtension", resources + "/ChromeExtension", resources + "/FirefoxExtension",
            resources + "/ChromeExtension" }));
    EXPECT_EQ(recorded.started,
        (QList<QStringList> { { bin + "/chromium", "chrome://extensions/" },
            { bin + "/brave-browser", "brave://extensions/" },
            { bin + "/firefox", "about:debugging#/runtime/this-firefox" } }));

    // Safari: the folder is shown, then the refusal.
    EXPECT_EQ(failureOf([&] { installer().revealExtension(BrowserKind::safari); }),
        ConnectorInstallError::Kind::safariExtensionRequiresSignedBuild);
    EXPECT_EQ(recorded.revealed.size(), 5);
    EXPECT_EQ(recorded.started.size(), 3);
}

namespace {

// A Chromium extension's id: the first 16 bytes of the SHA-256 of its public key, each hex digit
// written as a letter from 'a' to 'p'.
QString extensionIdOfKey(const QByteArray &base64Key)
{
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromBase64(base64Key), QCryptographicHash::Sha256);
    QString id;
    for (const char hex : digest.left(16).toHex())
        id += QChar(u'a' + QByteArray(1, hex).toInt(nullptr, 16));
    return id;
}

// The build lays the extension out beside its programs as an installation does, so the installer
// of a program started from the build finds the folder, and the browser that loads it gives it the
// id the host manifest allows.
TEST(ShippedExtension, LiesWhereTheInstallerLooksWithTheIdTheHostAllows)
{
    const QString folder
        = ChromeConnectorInstaller::defaultEnvironment().resourcesDirectory + QStringLiteral("/ChromeExtension");
    QFile file(folder + QStringLiteral("/manifest.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(manifest.value("manifest_version").toInt(), 3);
    EXPECT_TRUE(manifest.value("permissions").toArray().contains(QStringLiteral("nativeMessaging")));
    const QString origin
        = QStringLiteral("chrome-extension://%1/").arg(extensionIdOfKey(manifest.value("key").toString().toLatin1()));
    EXPECT_EQ(origin, QLatin1String(ChromeConnectorInstaller::chromiumExtensionOrigin));
}

// The Firefox build beside it, under the add-on id the Firefox host manifest allows.
TEST(ShippedExtension, FirefoxBuildLiesBesideItWithTheIdTheHostAllows)
{
    const QString folder
        = ChromeConnectorInstaller::defaultEnvironment().resourcesDirectory + QStringLiteral("/FirefoxExtension");
    QFile file(folder + QStringLiteral("/manifest.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_TRUE(manifest.value("permissions").toArray().contains(QStringLiteral("nativeMessaging")));
    EXPECT_EQ(manifest.value("browser_specific_settings").toObject().value("gecko").toObject().value("id").toString(),
        QLatin1String(ChromeConnectorInstaller::firefoxExtensionId));
}

} // namespace
