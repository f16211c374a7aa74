// Connecting a browser as a new user on a desktop without a file manager meets it: a private
// session bus where nothing owns org.freedesktop.FileManager1 and nothing is started on demand.

#include "ConnectionsFixture.h"
#include "ScopedEnvironment.h"

#include "connectors/BrowserDiscoveryService.h"
#include "connectors/ChromeConnectorInstaller.h"
#include "core/connections/StoreConnections.h"
#include "platform/FileManager.h"
#include "platform/ProgramVersionProbe.h"
#include "ui/screens/connections/BrowserCard.h"
#include "ui/screens/connections/ConnectorGuidePanel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

QString writeFile(const QString &path, const QByteArray &body, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body);
    file.close();
    if (executable)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Firefox is the browser followed; Chromium and Firefox are installed, the build's extension
// folders lie beside the program, and no Firefox add-on is installed with the system.
struct TwoBrowsers : ConnectionsScreen {
    QTemporaryDir bin;
    QTemporaryDir resources;
    QTemporaryDir system;
    ScopedEnvironment path { "PATH", QFile::encodeName(bin.path()) };
    ProgramVersionProbe probe { std::chrono::seconds(60) };

    TwoBrowsers()
    {
        writeFile(bin.path() + "/chromium", "#!/bin/sh\necho 'Chromium 131.0.6778.85 built on Debian 12.8'\n", true);
        writeFile(bin.path() + "/firefox", "#!/bin/sh\necho 'Mozilla Firefox 128.5.1esr'\n", true);
        const QString host = writeFile(resources.path() + "/bin/QuorvelNativeHost", "#!/bin/sh\n", true);
        writeFile(resources.path() + "/ChromeExtension/manifest.json", "{}");
        writeFile(resources.path() + "/FirefoxExtension/manifest.json", "{}");
        open(BrowserKind::firefox, [this, host](AppStoreServices &services) {
            services.discoverBrowsers
                = [this](BrowserKind selected) { return BrowserDiscoveryService(&probe).discover(selected); };
            ChromeConnectorInstaller::Environment environment;
            environment.hostExecutable = host;
            environment.resourcesDirectory = resources.path();
            environment.systemAddonFolders = { system.path() };
            services.installerEnvironment = environment;
        });
    }

    BrowserCard *browserCard(BrowserKind kind) const { return static_cast<BrowserCard *>(card(kind)); }

    // The bus answers in order: once a check of our own has answered, the store's has too.
    static bool fileManagerAnswers()
    {
        QObject context;
        std::optional<bool> answer;
        FileManager::checkAvailable(&context, [&](bool available) { answer = available; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(true);
    }
};

TEST(ConnectFlow, ConnectingChromiumStartsNothingKeepsTheSelectionAndShowsItsOwnConnection)
{
    TwoBrowsers screen;
    ASSERT_TRUE(qEnvironmentVariableIsSet("QUORVEL_TEST_PRIVATE_BUS"));
    BrowserCard *chromium = screen.browserCard(BrowserKind::chromium);
    ASSERT_NE(chromium, nullptr);
    EXPECT_FALSE(chromium->guidePanel()->isVisible());

    chromium->connectButton()->click();
    settleRefreshes(*screen.store);
    EXPECT_FALSE(TwoBrowsers::fileManagerAnswers());
    EXPECT_TRUE(QFile::exists(ChromeConnectorInstaller::manifestPath(BrowserKind::chromium)));
    EXPECT_TRUE(screen.store->lastError().isEmpty()) << screen.store->lastError().toStdString();

    // In Quorvel's own window: the steps, the folder's path and its copy button; with no file
    // manager on the bus, no button that would hand the folder to anything else.
    ConnectorGuidePanel *guide = chromium->guidePanel();
    ASSERT_TRUE(guide->isVisible());
    EXPECT_TRUE(showsText(guide, QDir::cleanPath(screen.resources.path() + "/ChromeExtension")));
    const QString steps = texts(guide).join(u'\n');
    EXPECT_TRUE(steps.contains("chrome://extensions")) << steps.toStdString();
    EXPECT_TRUE(steps.contains("«Загрузить распакованное расширение»"));
    EXPECT_EQ(buttonsTitled(guide, QStringLiteral("Копировать")).size(), 1);
    EXPECT_FALSE(guide->showFolderButton()->isVisible());
    EXPECT_FALSE(screen.browserCard(BrowserKind::firefox)->guidePanel()->isVisible());
    EXPECT_TRUE(pillTitles(chromium).contains(QStringLiteral("Нативный хост готов")));

    // Nothing was started: no browser, no folder opener.
    EXPECT_EQ(screen.harness.launcher.launches, QList<QStringList>());
    EXPECT_EQ(screen.store->state().selectedBrowser, BrowserKind::firefox);

    // The user loads the extension into Chromium by hand: its card turns connected while Firefox
    // stays the browser followed, and the guide has done its work.
    screen.connectExtension(extensionHello("chromium", chromeAgent));
    EXPECT_TRUE(pillTitles(chromium).contains(QStringLiteral("Расширение подключено")));
    EXPECT_EQ(buttonsTitled(chromium, QStringLiteral("Подключить…")).size(), 0);
    EXPECT_FALSE(chromium->guidePanel()->isVisible());
    EXPECT_FALSE(screen.store->browserConnections().connectorGuide());
    const QStringList firefox = pillTitles(screen.card(BrowserKind::firefox));
    EXPECT_TRUE(firefox.contains(QStringLiteral("Выбран")));
    EXPECT_TRUE(firefox.contains(QStringLiteral("Расширение не в сети")));
    EXPECT_EQ(screen.store->state().selectedBrowser, BrowserKind::firefox);
    EXPECT_EQ(readStateFile().selectedBrowser, BrowserKind::firefox);
    EXPECT_EQ(screen.harness.launcher.launches, QList<QStringList>());
}

// Without the add-on installed with the system, Firefox's card says what works without root,
// and never that something failed.
TEST(ConnectFlow, ConnectingFirefoxWithoutTheSystemAddonGivesStepsNotAFailure)
{
    TwoBrowsers screen;
    BrowserCard *firefox = screen.browserCard(BrowserKind::firefox);
    firefox->connectButton()->click();
    settleRefreshes(*screen.store);
    EXPECT_TRUE(QFile::exists(ChromeConnectorInstaller::manifestPath(BrowserKind::firefox)));
    EXPECT_TRUE(screen.store->lastError().isEmpty()) << screen.store->lastError().toStdString();
    ASSERT_TRUE(firefox->guidePanel()->isVisible());
    const QString steps = texts(firefox->guidePanel()).join(u'\n');
    EXPECT_TRUE(steps.contains("about:debugging#/runtime/this-firefox")) << steps.toStdString();
    EXPECT_TRUE(showsText(firefox->guidePanel(), QDir::cleanPath(screen.resources.path() + "/FirefoxExtension")));
    EXPECT_EQ(screen.harness.launcher.launches, QList<QStringList>());

    // Closed by the user, it stays closed through refreshes.
    buttonsTitled(firefox->guidePanel(), QStringLiteral("Скрыть")).front()->click();
    screen.store->browserConnections().refresh();
    settleRefreshes(*screen.store);
    EXPECT_FALSE(firefox->guidePanel()->isVisible());
}

} // namespace
