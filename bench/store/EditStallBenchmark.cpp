// What an edit costs the interface thread now that the library is written by the store's writer
// thread. First, one edit at 10,000 tabs timed from the call to its return, everything the save
// does on that thread included (the chain's steps, hot keys, the copy handed over), not the
// repaint: target 16.7 ms, one frame, at the 90th percentile. Second, edits every 40 ms while the
// keyring takes 2 s to hand out the key of the first save: the longest time the event loop went
// without turning (a 1 ms timer's lateness) must stay within a frame as well.

#include "BenchHome.h"
#include "LargeLibrary.h"
#include "StallWatch.h"

#include "core/AppStore.h"
#include "core/edits/TabEdits.h"
#include "model/ModelCodec.h"
#include "platform/Preferences.h"
#include "platform/XdgPaths.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"
#include "storage/RandomSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Quorvel;

namespace {

constexpr double frameMs = 16.7;

// A library file from an earlier version (plain JSON): it is read without the key, and the first
// save is the one that asks for it.
QString writePlainLibrary(const PersistedState &library)
{
    const QString folder = XdgPaths::applicationDataDirectory();
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + JSONStateRepository::fileName();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(encodeLibrary(library, JsonFormat::compact));
    return path;
}

std::unique_ptr<AppStore> makeStore(Preferences &preferences)
{
    AppStoreServices services;
    services.preferences = &preferences;
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection>(); };
    auto store = std::make_unique<AppStore>(std::move(services));
    store->bootstrap();
    store->waitForPendingSaves();
    return store;
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * share))];
}

// The active mode's tabs change role in turn: an ordinary edit with an undo point and a save.
void editOnce(AppStore &store, int turn)
{
    const WorkMode &mode = store.activeMode();
    const BrowserTab &tab = mode.tabs.at(turn % mode.tabs.size());
    store.tabEdits().updateRole(tab.id, tab.role == TabRole::core ? TabRole::temporary : TabRole::core);
}

} // namespace

int main(int argc, char **argv)
{
    const Bench::BenchHome home;
    if (!home.isValid())
        return 2;
    QCoreApplication app(argc, argv);

    {
        Bench::LargeLibraryShape shape;
        shape.tabsPerMode = 100; // 100 modes: 10,000 tabs
        const PersistedState library = Bench::makeLargeLibrary(shape);
        JSONStateRepository::create().save(library);
        Preferences preferences;
        auto store = makeStore(preferences);
        qsizetype tabs = 0;
        for (const WorkMode &mode : store->state().modes)
            tabs += mode.tabs.size();
        std::vector<double> edits;
        for (int turn = 0; turn < 40; ++turn) {
            QElapsedTimer timer;
            timer.start();
            editOnce(*store, turn);
            edits.push_back(timer.nsecsElapsed() / 1e6);
            // The writer's work is not the interface thread's: each edit starts with it idle, as
            // an edit at human pace does.
            store->waitForPendingSaves();
        }
        if (!store->lastError().isEmpty()) {
            std::printf("  the saves failed: %s\n", qPrintable(store->lastError()));
            return 1;
        }
        const double p90 = percentile(edits, 0.9);
        std::printf("bench_store_edit: one edit at %lld tabs on the interface thread: p50 %6.2f ms  p90 %6.2f ms  "
                    "max %6.2f ms (target p90 <= %.1f ms) %s\n",
            qlonglong(tabs), percentile(edits, 0.5), p90, percentile(edits, 1.0), frameMs,
            p90 <= frameMs ? "met" : "MISSED");
    }

    {
        const PersistedState library = Bench::makeLargeLibrary();
        const QString path = writePlainLibrary(library);
        if (path.isEmpty())
            return 2;
        std::atomic<int> asked = 0;
        // The keyring answers the first request after 2 s, as one that waited for the user does.
        auto repository = std::make_unique<JSONStateRepository>(
            path,
            [&asked](KeyAccess) {
                if (asked++ == 0)
                    std::this_thread::sleep_for(std::chrono::seconds(2));
                return QByteArray(32, '\x33');
            },
            RandomSource::system());
        Preferences preferences;
        AppStoreServices services;
        services.preferences = &preferences;
        services.repository = std::move(repository);
        services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection>(); };
        auto store = std::make_unique<AppStore>(std::move(services));
        store->bootstrap(); // a plain library: read without the key, and its save asks for it

        Bench::StallWatch watch;
        QElapsedTimer elapsed;
        elapsed.start();
        int turn = 0;
        QTimer edits;
        QObject::connect(&edits, &QTimer::timeout, [&] { editOnce(*store, turn++); });
        edits.start(40);
        watch.start();
        QEventLoop loop;
        QTimer::singleShot(2600, &loop, &QEventLoop::quit);
        loop.exec();
        watch.stop();
        edits.stop();
        const bool waited = store->hasUnwrittenSave() || asked.load() > 0;
        store->waitForPendingSaves();
        const bool saved = store->lastError().isEmpty();
        const bool met = watch.longestMs() <= frameMs && saved;
        std::printf("bench_store_edit: %d edits while the keyring answers after 2 s: longest stall %6.2f ms "
                    "(interface thread CPU %5.2f ms)%s (target <= %.1f ms) %s\n",
            turn, watch.longestMs(), watch.longestCpuMs(), waited ? "" : " [the keyring was never asked]", frameMs,
            met ? "met" : "MISSED");
    }
    return 0;
}
