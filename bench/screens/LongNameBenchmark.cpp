// The main window's cold start on the large library when its active mode is named by 10 MB of text
// (as an imported template or a restored backup may carry it) against the same library with a
// short name: the time to the first painted working window with the real screens, home and its
// mode tiles shown, read in the background as the application reads it; and the longest stall of
// the main thread on the way there. Then where the difference goes: the start step by step, the
// steps of the read (the file, its decryption, the decoding) timed on their own, and what the
// memory a long name adds costs the first time it is touched.

#include "LargeLibrary.h"
#include "PaintWait.h"
#include "ScreenBench.h"
#include "StallWatch.h"

#include "core/services/UpdateService.h"
#include "model/LargeBuffers.h"
#include "model/ModelCodec.h"
#include "platform/XdgPaths.h"
#include "storage/JSONStateRepository.h"
#include "storage/RegularFileReader.h"
#include "storage/StateKeychain.h"
#include "ui/screens/ScreenPages.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"

#include <QThreadPool>

#include <cstdio>
#include <cstring>

#include <sys/mman.h>
#include <sys/resource.h>

using namespace Quorvel;

namespace {

struct Start {
    double ms = 0;
    double stallCpuMs = 0;
    double stallMs = 0;
    // Where the start's time goes: until the library read in the background reaches the main
    // thread, the screens following it, the rest of the load's end, then the first frame.
    double readMs = 0;
    double screensMs = 0;
    double finishMs = 0;
    double paintMs = 0;
    double readFaults = 0; // pages the process touched for the first time while the library was read
};

double minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt);
}

Start coldStart(Bench::ScreenBench &bench)
{
    QElapsedTimer clock;
    clock.start();
    AppStoreServices services;
    services.preferences = &bench.preferences;
    services.clock = &bench.clock;
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection> {}; };
    AppStore store(std::move(services));
    double published = 0;
    double screensDone = 0;
    double finished = 0;
    double faultsAtRead = 0;
    double readFaults = 0;
    // Connected before the window's own and after them: Qt calls slots in the order connected.
    QObject::connect(&store, &AppStore::stateChanged, &store, [&] {
        if (!published) {
            published = clock.nsecsElapsed() / 1e6;
            readFaults = minorFaults() - faultsAtRead;
        }
    });
    UpdateService updates;
    MainWindow window(store, bench.preferences, updates, bench.clock);
    bench.theme.attach(&window);
    window.shell()->setPageFactory(
        screenPages(ScreenContext { store, bench.preferences, bench.clock, bench.theme, updates, {} }));
    window.resize(1240, 820);
    QObject::connect(&store, &AppStore::stateChanged, &store, [&] {
        if (!screensDone)
            screensDone = clock.nsecsElapsed() / 1e6;
    });
    QObject::connect(&store, &AppStore::bootstrappedChanged, &store, [&] { finished = clock.nsecsElapsed() / 1e6; });
    Bench::StallWatch stalls;
    stalls.start();
    Bench::waitForPaint(window);
    const double reading = clock.nsecsElapsed() / 1e6;
    faultsAtRead = minorFaults();
    store.bootstrapInBackground();
    while (!store.isBootstrapped())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Bench::waitForPaint(window);
    const double ms = clock.nsecsElapsed() / 1e6;
    // What comes right after the first frame (queued layouts, the rest of the tiles) counts too.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    stalls.stop();
    // The save that follows the load runs on: the next start begins once it has written, as a new
    // run of the application would, instead of competing with it or overwriting the library it
    // is about to read. The writer outlives the store, so going without waiting would let it
    // replace the next start's library with this one.
    store.waitForPendingSaves();
    QThreadPool::globalInstance()->waitForDone();
    return { ms, stalls.longestCpuMs(), stalls.longestMs(), published - reading, screensDone - published,
        finished - screensDone, ms - finished, readFaults };
}

double median(std::vector<double> values)
{
    return Bench::percentile(std::move(values), 0.5);
}

// The medians of each step over the starts of one kind.
void printSteps(const char *name, const std::vector<Start> &starts)
{
    const auto step = [&](double Start::*field) {
        std::vector<double> values;
        for (const Start &start : starts)
            values.push_back(start.*field);
        return median(std::move(values));
    };
    std::printf("  %s: read in the background %.1f ms (%.0f page faults), screens %.1f ms, rest of the load %.1f ms,"
                " first frame %.1f ms\n",
        name, step(&Start::readMs), step(&Start::readFaults), step(&Start::screensMs), step(&Start::finishMs),
        step(&Start::paintMs));
}

// The steps of reading the saved library as the start-up reads it, each timed on its own. Here on
// the main thread, whose allocator hands back memory earlier rounds touched already: what the read
// costs without first touching its memory.
struct ReadSteps {
    std::vector<double> read, open, decode;
    qsizetype bytes = 0;

    void measure()
    {
        QElapsedTimer step;
        step.start();
        RegularFileReader file(XdgPaths::applicationDataDirectory() + QLatin1Char('/') + JSONStateRepository::fileName(),
            RegularFileReader::FinalLink::follow, AtomicFile::noSizeLimit);
        QByteArray sealed = file.readAll();
        bytes = sealed.size();
        read.push_back(step.nsecsElapsed() / 1e6);
        const QByteArray key = StateKeychain::key(KeyAccess::existingOnly);
        step.restart();
        const QByteArray json = JSONStateRepository::envelope().open(std::move(sealed), key);
        open.push_back(step.nsecsElapsed() / 1e6);
        step.restart();
        const PersistedState state = decodeLibrary(json);
        decode.push_back(step.nsecsElapsed() / 1e6);
    }
    double total() const { return median(read) + median(open) + median(decode); }
    void print(const char *name) const
    {
        std::printf("  %s: %.1f MB file, read %.1f ms, decrypt %.1f ms, decode %.1f ms\n", name, bytes / 1e6,
            median(read), median(open), median(decode));
    }
};

// What touching memory for the first time costs on this machine, as a start's read must: the same
// number of bytes freshly mapped, in ordinary pages and asking for large ones.
void printFreshMemory(qsizetype bytes)
{
    for (const bool large : { false, true }) {
        std::vector<double> times;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer clock;
            clock.start();
            void *memory = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (memory == MAP_FAILED)
                return;
            if (large)
                preferLargePages(memory, bytes);
            std::memset(memory, 'x', size_t(bytes));
            times.push_back(clock.nsecsElapsed() / 1e6);
            munmap(memory, size_t(bytes));
        }
        std::printf("  first touch of %.1f MB, %s: %.1f ms\n", bytes / 1e6,
            large ? "asking for large pages" : "ordinary pages", median(times));
    }
}

} // namespace

int main(int argc, char **argv)
{
    Bench::ScreenBench bench(argc, argv);
    bench.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    const PersistedState shortNamed = Bench::makeLargeLibrary();
    PersistedState longNamed = shortNamed;
    for (WorkMode &mode : longNamed.modes) {
        if (mode.id == longNamed.activeModeID)
            mode.name = QStringLiteral("Проект ") + QString(10'000'000, QChar(u'я'));
    }

    // One start first, so that neither case pays alone for the fonts and caches warming up; then
    // the two alternate.
    JSONStateRepository::create().save(shortNamed);
    coldStart(bench);
    std::vector<double> shortMs;
    std::vector<double> longMs;
    std::vector<Start> shortStarts;
    std::vector<Start> longStarts;
    double longestStallCpuMs = 0;
    double longestStallMs = 0;
    double shortStallCpuMs = 0;
    ReadSteps shortSteps;
    ReadSteps longSteps;
    for (int round = 0; round < 3; ++round) {
        JSONStateRepository::create().save(shortNamed);
        shortStarts.push_back(coldStart(bench));
        shortMs.push_back(shortStarts.back().ms);
        shortStallCpuMs = std::max(shortStallCpuMs, shortStarts.back().stallCpuMs);
        shortSteps.measure();
        JSONStateRepository::create().save(longNamed);
        const Start start = coldStart(bench);
        longSteps.measure();
        longMs.push_back(start.ms);
        longStarts.push_back(start);
        longestStallCpuMs = std::max(longestStallCpuMs, start.stallCpuMs);
        longestStallMs = std::max(longestStallMs, start.stallMs);
    }

    const double ratio = median(longMs) / median(shortMs);
    constexpr double ratioTarget = 1.2;
    constexpr double stallTargetMs = 100;
    std::printf("first painted working window, active mode named by 10 MB: %.1f ms against %.1f ms with a short name"
                " (medians of 3; ratio %.2f, target <= %.1f: %s)\n",
        median(longMs), median(shortMs), ratio, ratioTarget, ratio <= ratioTarget ? "met" : "MISSED");
    std::printf("longest main-thread stall on the way, 10 MB name: %.1f ms of its CPU time (%.1f ms of wall time;"
                " target <= %.0f ms: %s)\n",
        longestStallCpuMs, longestStallMs, stallTargetMs, longestStallCpuMs <= stallTargetMs ? "met" : "MISSED");
    std::printf("  the same with a short name: %.1f ms of its CPU time\n", shortStallCpuMs);
    std::printf("the start step by step (medians of 3):\n");
    printSteps("short name", shortStarts);
    printSteps("10 MB name", longStarts);
    std::printf("the read on its own, in memory touched before (medians of 3):\n");
    shortSteps.print("short name");
    longSteps.print("10 MB name");
    std::printf("  a 10 MB name adds %.1f ms to the read, %.0f %% of the short start\n",
        longSteps.total() - shortSteps.total(), (longSteps.total() - shortSteps.total()) / median(shortMs) * 100);
    // The file and the name's text are the memory a long name adds to the read.
    printFreshMemory(longSteps.bytes + 20'000'000);
    return 0;
}
