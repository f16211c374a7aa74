// One store change on a large library (100 modes of 50 tabs, 1,000 inbox tabs) with the home and
// inbox screens open: the time from the change being announced until both screens have brought
// their rows and figures up to date, as p50 and p99. Saving the library is not part of it.

#include "BenchHome.h"
#include "LargeLibrary.h"

#include "core/AppStore.h"
#include "core/UpdateService.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/SystemAppearance.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"
#include "storage/StateRepository.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/FontRegistration.h"
#include "ui/screens/home/HomeView.h"
#include "ui/screens/inbox/InboxView.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Quorvel;

namespace {

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    Bench::BenchHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuorvelFontRegistration::registerBundledFonts();
    Bench::LargeLibraryShape shape;
    shape.inboxTabs = 1000;
    JSONStateRepository::create().save(Bench::makeLargeLibrary(shape));

    Preferences preferences;
    FixedSystemAppearance system;
    Theme theme(preferences, system);
    theme.applyTo(app);
    ManualClock clock(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::UTC));
    AppStoreServices services;
    services.preferences = &preferences;
    services.clock = &clock;
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection> {}; };
    AppStore store(std::move(services));

    // Brackets around the screens' own handlers: Qt calls a signal's slots in the order they were
    // connected, so the first and last slot see the change come in and the last screen finish.
    QElapsedTimer span;
    std::vector<double> refreshes;
    QObject::connect(&store, &AppStore::stateChanged, &store, [&] { span.start(); });
    store.bootstrap();

    UpdateService updates;
    const ScreenContext context { store, preferences, clock, theme, updates, {} };
    QElapsedTimer build;
    build.start();
    HomeView homeView(context);
    InboxView inboxView(context);
    const double buildMs = build.nsecsElapsed() / 1e6;
    for (QWidget *view : { static_cast<QWidget *>(&homeView), static_cast<QWidget *>(&inboxView) }) {
        theme.attach(view);
        view->resize(1000, 800);
        view->show();
    }
    QCoreApplication::processEvents();
    QObject::connect(&store, &AppStore::stateChanged, &store, [&] {
        if (span.isValid())
            refreshes.push_back(span.nsecsElapsed() / 1e6);
    });

    // A tab goes from the inbox to the postponed list and back, and one tab of the active mode is
    // filed away and back: each change touches a few rows of the thousands shown.
    const qsizetype rounds
        = qEnvironmentVariableIsSet("BENCH_ROUNDS") ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 40;
    for (qsizetype round = 0; round < rounds; ++round) {
        const BrowserTab tab = inboxView.visibleTabIDs().isEmpty() ? BrowserTab {} : [&] {
            for (const BrowserTab &each : store.state().inbox) {
                if (each.id == inboxView.visibleTabIDs().front())
                    return each;
            }
            return BrowserTab {};
        }();
        store.postponeInboxTab(tab, clock.now().addSecs(3600));
        store.resumeInboxTab(tab);
        store.moveInboxTabToActive(tab, TabRole::reference);
        store.undo();
        QCoreApplication::processEvents();
    }

    const double p50 = percentile(refreshes, 0.5);
    const double p99 = percentile(refreshes, 0.99);
    // One frame at 60 Hz: a change must never hold the window up for longer.
    constexpr double frameMs = 16.7;
    std::printf("home and inbox built on %lld modes, %lld inbox tabs: %.1f ms\n", qlonglong(store.state().modes.size()),
        qlonglong(store.state().inbox.size()), buildMs);
    std::printf("one store change until home and inbox have refreshed (%zu changes): p50 %.2f ms, p99 %.2f ms "
                "(target p99 < %.1f ms): %s\n",
        refreshes.size(), p50, p99, frameMs, p99 < frameMs ? "met" : "MISSED");
    return 0;
}
