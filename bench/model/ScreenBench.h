#pragma once

#include "BenchHome.h"

#include "core/AppStore.h"
#include "core/library/LibraryState.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/SystemAppearance.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/StateRepository.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/FontRegistration.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace Quorvel::Bench {

inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// What a screen benchmark runs in: a throw-away home, an offscreen application with the bundled
// fonts under the light theme, and a fixed clock.
struct ScreenBench {
    BenchHome home;
    QApplication app;
    Preferences preferences;
    FixedSystemAppearance system;
    Theme theme { preferences, system };
    ManualClock clock { QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC) };

    ScreenBench(int &argc, char **argv)
        : app((offscreen(), argc), argv)
    {
        QuorvelFontRegistration::registerBundledFonts();
        theme.applyTo(app);
    }

    // A store over the library saved in the home, bootstrapped. Every publication restarts span
    // first: Qt calls a signal's slots in the order they were connected, so a slot connected after
    // the screens' own reads how long they took.
    std::unique_ptr<AppStore> store(QElapsedTimer &span)
    {
        AppStoreServices services;
        services.preferences = &preferences;
        services.clock = &clock;
        services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection> {}; };
        auto made = std::make_unique<AppStore>(std::move(services));
        QObject::connect(&made->libraryState(), &LibraryState::stateChanged, made.get(), [&span] { span.start(); });
        made->bootstrap();
        QCoreApplication::processEvents();
        // The start-up save runs on the store's writer: what a screen costs must not include it.
        made->waitForPendingSaves();
        return made;
    }

private:
    static void offscreen()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};

} // namespace Quorvel::Bench
