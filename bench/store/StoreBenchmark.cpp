// What the store's save chain adds to writing the state file. Every change of the library ends in
// the chain: history cap, snapshot compaction, shortcut labels, hot keys and the sync stamp on the
// interface thread, then on the store's writer thread the state file, the widget summary and (when
// on) the sync copy. The chain is timed from the call until the writer is done with it, both
// threads' work together, with the sync copy off; it is held to 1.3 times the repository's save
// alone, both timed in turns in the same run on the same large library. With the copy on it is
// shown for information, and so is one edit (an undo point and the chain) as the interface thread
// sees it, until the call returns.

#include "BenchHome.h"
#include "LargeLibrary.h"

#include "core/AppStore.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/JSONStateRepository.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Quorvel;

namespace {

std::vector<double> timed(int iterations, const std::function<void()> &work)
{
    std::vector<double> seconds;
    for (int i = 0; i < iterations; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds;
}

double median(const std::vector<double> &sorted)
{
    return sorted[sorted.size() / 2];
}

std::unique_ptr<AppStore> makeStore(Preferences &preferences)
{
    AppStoreServices services;
    services.preferences = &preferences;
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection>(); };
    auto store = std::make_unique<AppStore>(std::move(services));
    store->bootstrap();
    return store;
}

} // namespace

int main(int argc, char **argv)
{
    const Bench::BenchHome home;
    if (!home.isValid())
        return 2;
    QCoreApplication app(argc, argv);

    const PersistedState library = Bench::makeLargeLibrary();
    JSONStateRepository repository = JSONStateRepository::create();
    repository.save(library);
    Preferences preferences;
    auto store = makeStore(preferences);
    std::printf("bench_store: large library (%lld modes, %lld snapshots, %lld events)\n",
        qlonglong(store->state().modes.size()), qlonglong(store->state().snapshots.size()),
        qlonglong(store->state().history.size()));

    constexpr int iterations = 15;
    const auto saveThrough = [](AppStore &each) {
        each.persist();
        each.waitForPendingSaves();
    };
    saveThrough(*store);
    repository.save(store->state());
    std::vector<double> chain;
    std::vector<double> saveAlone;
    for (int i = 0; i < iterations; ++i) {
        const PersistedState current = store->state();
        for (auto [work, seconds] :
            { std::pair<std::function<void()>, std::vector<double> *> { [&] { saveThrough(*store); }, &chain },
                { [&] { repository.save(current); }, &saveAlone } }) {
            const auto start = std::chrono::steady_clock::now();
            work();
            seconds->push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(chain.begin(), chain.end());
    std::sort(saveAlone.begin(), saveAlone.end());
    if (!store->lastError().isEmpty()) {
        std::printf("  the chain failed: %s\n", qPrintable(store->lastError()));
        return 1;
    }
    const double ratio = median(chain) / median(saveAlone);
    std::printf("  %-34s %8.2f ms   repository save alone %8.2f ms   ratio %.2f (target <= 1.3) %s\n",
        "save chain, sync copy off", median(chain) * 1e3, median(saveAlone) * 1e3, ratio,
        ratio <= 1.3 ? "met" : "MISSED");

    QDir().mkpath(EncryptedICloudSyncService::defaultSyncRoot());
    preferences.setValue(PreferenceKeys::iCloudSyncEnabled, true);
    auto syncing = makeStore(preferences);
    const auto withSync = timed(iterations, [&] { saveThrough(*syncing); });
    std::printf("  %-34s %8.2f ms   (informative)\n", "save chain, sync copy on", median(withSync) * 1e3);

    std::vector<double> edit;
    for (int i = 0; i < iterations; ++i) {
        const auto start = std::chrono::steady_clock::now();
        store->checkpoint();
        store->persist();
        edit.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        store->waitForPendingSaves();
    }
    std::sort(edit.begin(), edit.end());
    std::printf("  %-34s %8.2f ms   p90 %8.2f ms   (informative)\n", "one edit on the interface thread",
        median(edit) * 1e3, edit[edit.size() * 9 / 10] * 1e3);
    return 0;
}
