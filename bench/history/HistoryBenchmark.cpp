// The history screen on a journal of 500 events: the first build (rows made, laid out and painted)
// and the update after one event is inserted at the top while the oldest leaves, as p50 over
// several runs. The update touches only the rows that changed, so it should cost a small fraction
// of the build.

#include "BenchHome.h"
#include "PaintWait.h"
#include "core/AppStore.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/SystemAppearance.h"
#include "storage/EmptyStateFactory.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"
#include "storage/StateRepository.h"
#include "ui/design/Theme.h"
#include "ui/design/assets/FontRegistration.h"
#include "ui/screens/history/HistoryView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Quorvel;

namespace {

constexpr int journalSize = 500;
// An update meets the target while its median is at most this share of the first build's: against
// a build of 40 ms, 4 ms still passes.
constexpr double targetFraction = 0.1;

// Each step of index makes the event one minute older, so index 499 lies 8 hours 19 minutes before
// now. The id is new on every call, so events made with the same index in different runs stay
// distinct.
HistoryEvent makeEvent(int index, const QDateTime &now, const QUuid &snapshotID)
{
    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = HistoryEventKind(index % 6);
    event.title = QStringLiteral("Переключено на «Исследование конкурентов» · событие %1").arg(index);
    event.detail = QStringLiteral("12 вкладок сохранено в снимке режима «Разработка», временные вкладки перенесены");
    event.createdAt = now.addSecs(-60 * index);
    if (index % 3 == 0)
        event.snapshotID = snapshotID;
    return event;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; an even
// count gives the upper middle value, so 50 updates give the 26th smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before QApplication because it rewrites the environment Qt starts in, and as the first
    // local it outlives the store and the views.
    const Bench::BenchHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuorvelFontRegistration::registerBundledFonts();

    ManualClock clock(QDateTime::currentDateTimeUtc());
    PersistedState library = EmptyStateFactory::make();
    Snapshot snapshot;
    snapshot.id = QUuid::createUuid();
    // front() relies on the factory's library holding at least one mode.
    snapshot.modeID = library.modes.front().id;
    snapshot.createdAt = clock.now();
    library.snapshots.append(snapshot);
    for (int index = 0; index < journalSize; ++index)
        library.history.append(makeEvent(index, clock.now(), snapshot.id));
    // Saved before the store is made, so that bootstrap() finds the full journal on disk.
    JSONStateRepository::create().save(library);

    Preferences preferences;
    FixedSystemAppearance system;
    Theme theme(preferences, system);
    theme.applyTo(app);
    AppStoreServices services;
    services.preferences = &preferences;
    services.clock = &clock;
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection> {}; };
    AppStore store(std::move(services));
    store.bootstrap();

    std::vector<double> builds;
    std::vector<double> updates;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The timer is already running: construction, theming, layout and the first paint all
        // count as the build.
        auto view = std::make_unique<HistoryView>(store.libraryState(), store.inboxEdits(), store.switcher(), clock);
        theme.attach(view.get());
        view->resize(1000, 800);
        view->show();
        Bench::waitForPaint(*view->widget()); // the page inside paints, never the viewport behind it
        builds.push_back(timer.nsecsElapsed() / 1e6);

        for (int insert = 0; insert < 10; ++insert) {
            timer.restart();
            // Both edits go into one change, so the journal is back at 500 events when it ends,
            // and stays that long for the next run's build.
            store.changeState([&](PersistedState &state) {
                state.history.prepend(makeEvent(journalSize + insert, clock.now(), snapshot.id));
                state.history.removeLast();
            });
            Bench::waitForPaint(*view->widget());
            updates.push_back(timer.nsecsElapsed() / 1e6);
        }
        view.reset();
        // No event loop runs here, so objects left to deleteLater() are destroyed by hand, outside
        // the timed part, rather than during the next run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const double build = median(builds);
    const double update = median(updates);
    std::printf("history of %d events, first build: p50 %.1f ms\n", journalSize, build);
    std::printf("history update after one event at the top: p50 %.2f ms, %.1f%% of the build (target <= %.0f%%): %s\n",
        update, 100 * update / build, 100 * targetFraction, update <= targetFraction * build ? "met" : "MISSED");
    return 0;
}
