// The application object with a real store: requests that arrive before the library is read wait
// for it and are then carried out once, in order.

#include "QuorvelApplication.h"
#include "StoreHarness.h"

#include "platform/ApplicationInstance.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

struct Application {
    RecordingLauncher launcher;
    FakeWindowSystem windows;
    ApplicationInstance instance;
    std::unique_ptr<QuorvelApplication> application;

    Application()
    {
        PersistedState library = twoModeLibrary(QDateTime::currentDateTimeUtc());
        library.selectedBrowser = BrowserKind::chromium;
        writeSealedState(library);
        Preferences preferences;
        preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));

        AppStoreServices services;
        services.launcher = &launcher;
        services.windowSystem = &windows;
        services.discoverBrowsers = [](BrowserKind selected) {
            QList<BrowserConnection> found;
            for (const EnumCase<BrowserKind> &kind : enumCases<BrowserKind>()) {
                BrowserConnection connection;
                connection.kind = kind.value;
                connection.isSelected = kind.value == selected;
                // None installed: the switch a link asks for ends in the store's message, which
                // shows when and how often it ran without starting any program.
                connection.isInstalled = false;
                found.append(connection);
            }
            return found;
        };
        application = std::make_unique<QuorvelApplication>(instance, std::move(services));
    }
};

QJsonObject link(const QString &url)
{
    return QJsonObject { { QStringLiteral("url"), url } };
}

} // namespace

TEST(Application, LinksThatArriveBeforeTheLibraryIsReadAreCarriedOutOnceAfterwards)
{
    Application fixture;
    AppStore &store = fixture.application->store();
    QStringList messages;
    QObject::connect(&store, &AppStore::toastChanged, [&] { messages.append(store.toast()); });
    fixture.application->deliver(link(QStringLiteral("quorvel://CONTINUE")));
    fixture.application->deliver(link(QStringLiteral("quorvel://other")));
    fixture.application->deliver(link(QStringLiteral("http://continue")));
    EXPECT_FALSE(store.isBootstrapped());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(fixture.application->mainWindow().shell()->state(), MainShellView::State::loading);

    fixture.application->start();
    ASSERT_TRUE(waitUntil([&] { return store.isBootstrapped() && !messages.isEmpty(); }));
    QTest::qWait(300);
    EXPECT_EQ(messages, QStringList { QStringLiteral("Выбранный браузер не установлен") })
        << "the continue link once; the other two do nothing";
    EXPECT_TRUE(fixture.launcher.launches.isEmpty());
    EXPECT_EQ(fixture.application->mainWindow().shell()->state(), MainShellView::State::working);
}
