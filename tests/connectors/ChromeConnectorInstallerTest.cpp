/*
 * Checks how ChromeConnectorInstaller registers the native messaging host with browsers and which
 * steps it gives for loading the extension. The fixture lays out a small installation below a test
 * home folder but leaves out the host program and the extension files, so a test that expects
 * success has to create what it needs before it calls the installer. The ShippedExtension tests
 * work without the fixture: they read the files found through defaultEnvironment() and compare
 * them with the installer's constants.
 */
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

    // The default permissions include the owner's execute bit, which installNativeHost requires.
    // ASSERT_TRUE in a void helper returns from the helper only, so the calling test runs on after
    // a failure here.
    void makeHost(
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
    {
        QFile host(hostPath);
        ASSERT_TRUE(host.open(QIODevice::WriteOnly));
        host.write("#!/bin/sh\n");
        host.close();
        ASSERT_TRUE(host.setPermissions(permissions));
    }

    // Builds a new installer on each call, so nothing kept in one carries over to the next. The
    // system add-on folders are placed below home as well, which keeps an add-on installed on the
    // machine itself from changing the results.
    ChromeConnectorInstaller installer()
    {
        ChromeConnectorInstaller::Environment environment;
        environment.hostExecutable = hostPath;
        environment.resourcesDirectory = resources;
        environment.systemAddonFolders = { home + "/usr-share/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}",
            home + "/usr-lib/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}" };
        return ChromeConnectorInstaller(environment);
    }

    // Returns the kind of the error that the action throws, after checking that it has a
    // description. If nothing is thrown, ADD_FAILURE already fails the test; fileFailed is
    // returned only because a value is needed, so a test that expects fileFailed still fails.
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
};

// Creates an empty file along with its parent folders. Empty manifests are enough for the guide
// tests, as the installer gives its guide without needing content in them.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
}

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
        // manifestPath is static and takes no Environment, so this holds only while the home
        // folder the process sees is the fixture's home.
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
        // Starting from -1 also catches an absent key: indexOf then returns -1, which is not
        // greater than any previous position.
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
        // The list includes Safari, which has to report the missing host here but gets its own
        // error in SafariIsRefused, where a host exists. The host check therefore comes before the
        // check of the browser.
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
    // Opening the blocker creates it as a plain file, so no NativeMessagingHosts folder can be
    // made below it. The Edge case gets further: its folders exist, but a directory already bears
    // the manifest's own name. Both have to end as fileFailed.
    QFile blocker(home + "/.config/chromium");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_EQ(failureOf([&] { installer().installNativeHost(BrowserKind::chromium); }),
        ConnectorInstallError::Kind::fileFailed);
    // A folder where the manifest should be.
    QDir().mkpath(ChromeConnectorInstaller::manifestPath(BrowserKind::edge));
    EXPECT_EQ(
        failureOf([&] { installer().installNativeHost(BrowserKind::edge); }), ConnectorInstallError::Kind::fileFailed);
}

TEST_F(InstallerTest, TheGuideNamesTheFolderToLoadOnlyWhenItIsThere)
{
    // No host is created in this test, so the guide does not depend on one. Firefox also gets
    // extensionMissing here, because neither a system add-on nor a build folder exists yet.
    for (BrowserKind kind : allCases<BrowserKind>()) {
        EXPECT_EQ(failureOf([&] { installer().extensionGuide(kind); }),
            kind == BrowserKind::safari ? ConnectorInstallError::Kind::safariExtensionRequiresSignedBuild
                                        : ConnectorInstallError::Kind::extensionMissing);
    }
    // A folder without its manifest is not an extension.
    QDir().mkpath(resources + "/ChromeExtension");
    EXPECT_EQ(failureOf([&] { installer().extensionGuide(BrowserKind::chromium); }),
        ConnectorInstallError::Kind::extensionMissing);

    touch(resources + "/ChromeExtension/manifest.json");
    struct Case {
        BrowserKind kind;
        const char *page;
    };
    for (const Case &c :
        { Case { BrowserKind::chromium, "chrome://extensions" }, Case { BrowserKind::chrome, "chrome://extensions" },
            Case { BrowserKind::brave, "brave://extensions" }, Case { BrowserKind::edge, "edge://extensions" } }) {
        SCOPED_TRACE(c.page);
        const ConnectorGuide guide = installer().extensionGuide(c.kind);
        EXPECT_EQ(guide.kind, c.kind);
        EXPECT_EQ(guide.folder, resources + "/ChromeExtension");
        EXPECT_TRUE(guide.addonFile.isEmpty());
        // The address is typed by the user: the steps name it and the buttons on that page.
        const QString steps = guide.steps.join(u'\n');
        // The trailing space requires the address to stand as a separate word, so that no
        // punctuation runs into what the user types.
        EXPECT_TRUE(steps.contains(QLatin1String(c.page) + " ")) << steps.toStdString();
        EXPECT_TRUE(steps.contains("Режим разработчика"));
        EXPECT_TRUE(steps.contains("Загрузить распакованное"));
        EXPECT_TRUE(steps.contains(displayName(c.kind)));
    }
}

// What Firefox needs depends on what lies on this machine: the add-on installed with the system
// (unpacked or packed, in either folder Firefox reads), the packed add-on of the build, or only the
// unpacked folder. Whatever is there, the user gets steps, never a failure.
TEST_F(InstallerTest, FirefoxGetsTheStepsThisMachineNeeds)
{
    struct Case {
        const char *situation;
        QStringList files; // below HOME
        bool systemAddon;
        bool addonFile;
        QStringList said;
        QStringList notSaid;
    };
    const QString restart = "Перезапустите Firefox";
    const QString preference = "xpinstall.signatures.required";
    const QString temporary = "about:debugging#/runtime/this-firefox";
    const QString sharedFolder = "usr-share/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/";
    const QString libFolder = "usr-lib/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/";
    const Case cases[] = {
        { "system add-on unpacked", { sharedFolder + "connector@quorvel.app/manifest.json" }, true, false, { restart },
            { preference, temporary } },
        { "system add-on packed, no build beside the program", { libFolder + "connector@quorvel.app.xpi" }, true, false,
            { restart }, { preference, temporary } },
        { "another add-on in the system folder",
            { sharedFolder + "other@example.org/manifest.json", "app/share/quorvel/FirefoxExtension/manifest.json",
                "app/share/quorvel/quorvel-connector.xpi" },
            false, true, { preference, "about:addons", temporary }, { restart } },
        { "only the unpacked folder", { "app/share/quorvel/FirefoxExtension/manifest.json" }, false, false,
            { temporary }, { preference, restart } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        // The cases share one home, so what the previous case left is removed first; otherwise the
        // system add-on of the second case would decide the two after it. touch() makes the needed
        // folders again.
        QDir(home + "/usr-share").removeRecursively();
        QDir(home + "/usr-lib").removeRecursively();
        QDir(resources).removeRecursively();
        for (const QString &file : c.files)
            touch(home + u'/' + file);
        const ConnectorGuide guide = installer().extensionGuide(BrowserKind::firefox);
        EXPECT_EQ(guide.systemAddon, c.systemAddon);
        EXPECT_EQ(guide.folder, c.systemAddon ? QString() : resources + "/FirefoxExtension");
        EXPECT_EQ(guide.addonFile, c.addonFile ? resources + "/quorvel-connector.xpi" : QString());
        const QString steps = guide.steps.join(u'\n');
        for (const QString &text : c.said)
            EXPECT_TRUE(steps.contains(text)) << text.toStdString() << "\n" << steps.toStdString();
        for (const QString &text : c.notSaid)
            EXPECT_FALSE(steps.contains(text)) << text.toStdString();
        EXPECT_TRUE(steps.contains("Расширение подключено"));
    }
}

namespace {

// A Chromium extension's id: the first 16 bytes of the SHA-256 of its public key, each hex digit
// written as a letter from 'a' to 'p'.
QString extensionIdOfKey(const QByteArray &base64Key)
{
    // Sixteen bytes give 32 hex digits and so an id of 32 letters. For example, the byte 3f is
    // written as "3f" and becomes "dp": 'a' + 3 is 'd' and 'a' + 15 is 'p'.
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
    // The key in the shipped manifest fixes the id the browser gives the extension, and
    // WritesTheManifestForEveryBrowser expects the matching origin, written out in full, in
    // allowed_origins. If the key changed alone, the id would change with it and the browser would
    // refuse the extension access to the host.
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
    // Firefox takes the id from the manifest directly, so nothing is derived from a key here. A
    // missing level in the chain gives an empty object, so the comparison fails without a check at
    // each step.
    EXPECT_EQ(manifest.value("browser_specific_settings").toObject().value("gecko").toObject().value("id").toString(),
        QLatin1String(ChromeConnectorInstaller::firefoxExtensionId));
}

// The packed add-on a user installs from a file: a zip whose first entry is the manifest at its
// top, where Firefox looks for it.
TEST(ShippedExtension, FirefoxAddonFileIsPackedBesideIt)
{
    QFile file(ChromeConnectorInstaller::defaultEnvironment().resourcesDirectory + u'/'
        + QLatin1String(ChromeConnectorInstaller::firefoxAddonFileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("PK\x03\x04"));
    // A zip's local file header has 30 fixed bytes followed by the entry name, whose length is in
    // bytes 26 and 27, low byte first. For manifest.json these are 13 and 0, so 13 | 0 << 8 gives
    // 13. The casts to quint8 keep a byte above 127 from turning negative where char is signed.
    const int nameLength = quint8(bytes.at(26)) | quint8(bytes.at(27)) << 8;
    EXPECT_EQ(bytes.mid(30, nameLength), "manifest.json");
    // Entry names are stored uncompressed in a zip, so a plain search finds this one even when the
    // script's content is compressed.
    EXPECT_TRUE(bytes.contains("background.js"));
}

} // namespace
