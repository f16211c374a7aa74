#include "connectors/ChromeConnectorInstaller.h"
#include "connectors/NativeFrame.h"
#include "connectors/NativeMessagingBridge.h"
#include "connectors/NativeProtocol.h"
#include "platform/ProcessLauncher.h"
#include "platform/XdgPaths.h"

#include "NativeTestPeer.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// The stand-in extension's ID follows from the public key in its manifest.
const QString standInOrigin = QStringLiteral("chrome-extension://lnefaehoadplgppehchadfajhlndadoh/");

} // namespace

// A real Chromium, when one is installed: it reads the manifest the installer wrote, starts the host
// for the extension, and requests travel through it both ways. The real connector's key is not ours
// to hold, so the manifest is pointed at a stand-in extension that answers the handshake.
TEST(RealBrowser, ChromiumStartsTheHostThroughTheInstalledManifest)
{
    const QString chromium = findExecutableOnPath({ QStringLiteral("chromium") });
    if (chromium.isEmpty())
        GTEST_SKIP() << "Chromium is not installed";

    NativeMessagingBridge bridge;
    bridge.start();

    ChromeConnectorInstaller::Environment environment = ChromeConnectorInstaller::defaultEnvironment();
    environment.hostExecutable = QCoreApplication::applicationDirPath() + "/QuorvelNativeHost";
    ChromeConnectorInstaller(environment).installNativeHost(BrowserKind::chromium);
    const QString manifestPath = ChromeConnectorInstaller::manifestPath(BrowserKind::chromium);
    QJsonObject manifest = QJsonDocument::fromJson(readFile(manifestPath)).object();
    manifest.insert("allowed_origins", QJsonArray { standInOrigin });
    QFile file(manifestPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(manifest).toJson());
    file.close();

    // The stand-in joins parts with the connector's own code, copied beside it.
    const QString extension = XdgPaths::configHome() + "/connector-stand-in";
    QDir().mkpath(extension);
    for (const char *name : { "manifest.json", "background.js" })
        QFile::copy(QStringLiteral(QUORVEL_NATIVE_HOST_TEST_DIR "/fixtures/connector-stand-in/") + QLatin1String(name),
            extension + '/' + QLatin1String(name));
    QFile::copy(QStringLiteral(QUORVEL_EXTENSION_DIR "/lib/parts.js"), extension + "/parts.js");
    QProcess browser;
    browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    browser.start(chromium,
        { "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
            "--user-data-dir=" + XdgPaths::configHome() + "/chromium", "--disable-extensions-except=" + extension,
            "--load-extension=" + extension, "about:blank" });
    ASSERT_TRUE(browser.waitForStarted());
    const auto stop = qScopeGuard([&] {
        browser.terminate();
        if (!browser.waitForFinished(10000))
            browser.kill();
    });

    ASSERT_TRUE(waitUntil([&] { return bridge.isExtensionConnected(); }, 60000))
        << "host connected: " << bridge.isHostConnected() << ", issue: " << bridge.compatibilityIssue().toStdString();
    EXPECT_EQ(bridge.browserKind(), BrowserKind::chromium);
    EXPECT_TRUE(bridge.browserUserAgent().contains("Chrome"));

    // The largest request, which the browser takes only as parts, and one byte more, which is never
    // sent; then nearly as much each way, in letters of every UTF-8 length, so that the parts are cut
    // inside characters. Megabytes through the host and the extension's parts take far longer than
    // a method's own time-out allows on a busy machine (a sanitized build beside other builds), and
    // the small request waits behind them, so every call here is given the same generous bound.
    using namespace std::chrono_literals;
    constexpr auto replyBound = 100s;
    const qsizetype base
        = NativeProtocol::requestEnvelope(QString(36, 'X'), "browser.verify", QJsonObject { { "pad", "" } }).size();
    const qsizetype room = qsizetype(NativeFrame::maximumPayloadLength) - base;
    const auto largest = call(bridge, "browser.verify", QJsonObject { { "pad", QString(room, 'a') } }, replyBound);
    const auto tooLarge
        = call(bridge, "browser.verify", QJsonObject { { "pad", QString(room + 1, 'a') } }, replyBound);
    QString letters;
    while (letters.size() < 3'300'000)
        letters += QStringLiteral("aя€😀");
    const auto echoed
        = call(bridge, "browser.applyPlan", QJsonObject { { "pad", letters }, { "echo", true } }, replyBound);
    const auto small = call(bridge, "browser.snapshot", {}, replyBound);
    // The bridge's own bound settles every call; the wait only has to outlast it.
    const auto wait = replyBound + 10s;
    ASSERT_TRUE(settled(largest, wait) && settled(tooLarge, wait) && settled(echoed, wait) && settled(small, wait));
    ASSERT_TRUE(largest->result) << largest->error->description().toStdString();
    EXPECT_EQ(largest->result->value("paramsLength").toInt(), room + 10); // {"pad":"…"}
    EXPECT_EQ(tooLarge->error->kind(), NativeBridgeError::Kind::requestTooLarge);
    ASSERT_TRUE(echoed->result) << echoed->error->description().toStdString();
    EXPECT_TRUE(echoed->result->value("pad").toString() == letters);
    ASSERT_TRUE(small->result);
    EXPECT_EQ(small->result->value("method").toString(), "browser.snapshot");
    EXPECT_TRUE(bridge.isExtensionConnected());
}
