// With Quorvel not running, the native host ends as soon as the browser starts it; the extension
// then tries again only as its backoff allows, however often the user moves between windows.

#include "BrowserScenario.h"

#include "TestEnvironment.h"

#include "connectors/ChromeConnectorInstaller.h"

#include <QFile>
#include <QTest>

using namespace Quorvel;
using namespace QuorvelTest;

TEST_F(BrowserScenario, WithoutQuorvelWindowFocusChangesStartNoMoreHostsThanTheBackoff)
{
    // The host the browser starts leaves a line for each start.
    const QString starts = binFolder() + QStringLiteral("/host-starts");
    const QString countingHost = binFolder() + QStringLiteral("/counting-host");
    {
        QFile script(countingHost);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho start >> '%1'\nexec '%2' \"$@\"\n")
                         .arg(starts, builtProgram(QStringLiteral("QuorvelNativeHost")))
                         .toUtf8());
        script.close();
        ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    ChromeConnectorInstaller::Environment installer = ChromeConnectorInstaller::defaultEnvironment();
    installer.hostExecutable = countingHost;
    ChromeConnectorInstaller(installer).installNativeHost(BrowserKind::chromium);
    const auto hostStarts = [&] {
        QFile file(starts);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    };

    ASSERT_TRUE(startBrowser({ pages.url(QStringLiteral("mail")) }));
    const std::optional<QJsonValue> second
        = browser.evaluate(QStringLiteral("chrome.windows.create({url: %1, focused: true}).then(w => w.id)")
                               .arg(QLatin1Char('"') + pages.url(QStringLiteral("docs")) + QLatin1Char('"')));
    ASSERT_TRUE(second && second->isDouble()) << qPrintable(browser.lastError());
    const std::optional<QJsonValue> first = browser.evaluate(
        QStringLiteral("chrome.windows.getAll().then(ws => ws.find(w => w.id !== %1).id)").arg(second->toInt()));
    ASSERT_TRUE(first && first->isDouble());
    // The first attempts come quickly; after them one every 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostStarts() >= 4; }, 20000))
        << "the host was started " << hostStarts() << " times";
    QTest::qWait(1000);

    const int before = hostStarts();
    for (int change = 0; change < 20; ++change) {
        browser.evaluate(QStringLiteral("chrome.windows.update(%1, {focused: true}).then(() => true)")
                             .arg((change % 2 ? second : first)->toInt()));
        QTest::qWait(100);
    }
    EXPECT_LE(hostStarts() - before, 1) << "twenty focus changes in two seconds started a host each";
}
