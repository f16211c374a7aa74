// One store change on a large library (100 modes of 50 tabs, 1,000 inbox tabs) with the home and
// inbox screens open: the time from the change being announced until both screens have brought
// their rows and figures up to date, as p50 and p99. Saving the library is not part of it.

#include "LargeLibrary.h"
#include "ScreenBench.h"

#include "core/edits/InboxEdits.h"
#include "core/library/LibraryState.h"
#include "core/services/UpdateService.h"
#include "storage/JSONStateRepository.h"
#include "ui/screens/home/HomeView.h"
#include "ui/screens/inbox/InboxView.h"

#include <cstdio>

using namespace Quorvel;

int main(int argc, char **argv)
{
    Bench::ScreenBench bench(argc, argv);
    Bench::LargeLibraryShape shape;
    shape.inboxTabs = 1000;
    JSONStateRepository::create().save(Bench::makeLargeLibrary(shape));
    // Brackets around the screens' own handlers: the store restarts span as a change comes in, and
    // the slot connected after both screens reads it once the last has finished.
    QElapsedTimer span;
    std::vector<double> refreshes;
    const std::unique_ptr<AppStore> owned = bench.store(span);
    AppStore &store = *owned;
    Preferences &preferences = bench.preferences;
    ManualClock &clock = bench.clock;
    Theme &theme = bench.theme;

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
    QObject::connect(&store.libraryState(), &LibraryState::stateChanged, &store, [&] {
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
        store.inboxEdits().postpone(tab, clock.now().addSecs(3600));
        store.inboxEdits().resume(tab);
        store.inboxEdits().moveTabToActive(tab, TabRole::reference);
        store.undo();
        QCoreApplication::processEvents();
    }

    const double p50 = Bench::percentile(refreshes, 0.5);
    const double p99 = Bench::percentile(refreshes, 0.99);
    // One frame at 60 Hz: a change must never hold the window up for longer.
    constexpr double frameMs = 16.7;
    std::printf("home and inbox built on %lld modes, %lld inbox tabs: %.1f ms\n", qlonglong(store.state().modes.size()),
        qlonglong(store.state().inbox.size()), buildMs);
    std::printf("one store change until home and inbox have refreshed (%zu changes): p50 %.2f ms, p99 %.2f ms "
                "(target p99 < %.1f ms): %s\n",
        refreshes.size(), p50, p99, frameMs, p99 < frameMs ? "met" : "MISSED");
    return 0;
}
