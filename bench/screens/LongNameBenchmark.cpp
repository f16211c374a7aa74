// The main window's cold start on the large library when its active mode is named by 10 MB of text
// (as an imported template or a restored backup may carry it) against the same library with a
// short name: the time to the first painted working window with the real screens, home and its
// mode tiles shown, read in the background as the application reads it; and the longest stall of
// the main thread on the way there. Each start runs in a process of its own, as a start of the
// application does, after one start on the short-named library in that process, so that neither
// case pays alone for the fonts and caches warming up; the memory that start freed is handed back
// first, so that the measured start touches fresh memory as the application's start does. Then
// where the difference goes: the start step by step, the steps of the read (the file, its
// decryption, the decoding) timed on their own, and what the memory a long name adds costs the
// first time it is touched.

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

#include <QFile>
#include <QProcess>
#include <QThreadPool>

#include <cstdio>
#include <cstring>
#include <optional>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

using namespace Quorvel;

namespace {

// The library file the starts read, put in place from a copy kept beside it.
QString libraryPath()
{
    return XdgPaths::applicationDataDirectory() + QLatin1Char('/') + JSONStateRepository::fileName();
}

struct Start {
    double ms = 0;
    double stallCpuMs = 0;
    double stallMs = 0;
    // Where the start's time goes: until the library read in the background reaches the main
    // thread (the window built and its loading view drawn meanwhile), the screens following it,
    // the rest of the load's end, then the first frame.
    double readMs = 0;
    double screensMs = 0;
    double finishMs = 0;
    double paintMs = 0;
    // Pages the process touched for the first time while the library was read, the window's too.
    double readFaults = 0;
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
    // As the application does: the library is read from the moment the store is made, while the
    // window is built and draws its loading view.
    const double reading = clock.nsecsElapsed() / 1e6;
    const double faultsAtRead = minorFaults();
    store.bootstrapInBackground();
    double published = 0;
    double screensDone = 0;
    double finished = 0;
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

// One figure of the starts of one kind: its median, or its largest.
double medianOf(const std::vector<Start> &starts, double Start::*field)
{
    std::vector<double> values;
    for (const Start &start : starts)
        values.push_back(start.*field);
    return median(std::move(values));
}

double longestOf(const std::vector<Start> &starts, double Start::*field)
{
    double most = 0;
    for (const Start &start : starts)
        most = std::max(most, start.*field);
    return most;
}

void printSteps(const char *name, const std::vector<Start> &starts)
{
    const auto step = [&](double Start::*field) { return medianOf(starts, field); };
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
        RegularFileReader file(libraryPath(), RegularFileReader::FinalLink::follow, AtomicFile::noSizeLimit);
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

bool putInPlace(const QString &copy)
{
    QFile::remove(libraryPath());
    return QFile::copy(copy, libraryPath());
}

// The library as the application has it once it has read and saved it again, kept to be put in
// place before each start.
bool keepSettled(const PersistedState &library, Preferences &preferences, const QString &copy)
{
    JSONStateRepository::create().save(library);
    AppStoreServices services;
    services.preferences = &preferences;
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection> {}; };
    AppStore store(std::move(services));
    store.bootstrap();
    store.waitForPendingSaves();
    return QFile::copy(libraryPath(), copy);
}

QString keptCopy(const Bench::BenchHome &home, const char *name)
{
    return home.filePath(QString::fromLatin1(name) + QStringLiteral(".library"));
}

// One start in this process, the child's: a start on the short-named library first, then the
// measured one on the library named, its figures printed on one line for the parent.
int startInChild(int argc, char **argv, const char *name)
{
    Bench::ScreenBench bench(argc, argv);
    bench.preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    if (!putInPlace(keptCopy(bench.home, "short")))
        return 2;
    coldStart(bench);
    // What the first start freed goes back to the system: the measured start then finds fresh
    // memory, as the application's only start does, whichever thread's heap its read lands on.
    malloc_trim(0);
    if (!putInPlace(keptCopy(bench.home, name)))
        return 2;
    const Start start = coldStart(bench);
    std::printf("start %f %f %f %f %f %f %f %f\n", start.ms, start.stallCpuMs, start.stallMs, start.readMs,
        start.screensMs, start.finishMs, start.paintMs, start.readFaults);
    return 0;
}

std::optional<Start> startInProcess(const char *program, const char *name)
{
    QProcess child;
    child.start(QString::fromLocal8Bit(program), { QStringLiteral("--start"), QString::fromLatin1(name) });
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fputs(child.readAllStandardError().constData(), stderr);
        return std::nullopt;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        Start start;
        if (std::sscanf(line.constData(), "start %lf %lf %lf %lf %lf %lf %lf %lf", &start.ms, &start.stallCpuMs,
                &start.stallMs, &start.readMs, &start.screensMs, &start.finishMs, &start.paintMs, &start.readFaults)
            == 8)
            return start;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--start") == 0)
        return startInChild(argc, argv, argv[2]);

    const Bench::BenchHome home;
    if (!home.isValid())
        return 2;
    QCoreApplication app(argc, argv);
    const PersistedState shortNamed = Bench::makeLargeLibrary();
    PersistedState longNamed = shortNamed;
    for (WorkMode &mode : longNamed.modes) {
        if (mode.id == longNamed.activeModeID)
            mode.name = QStringLiteral("Проект ") + QString(10'000'000, QChar(u'я'));
    }
    Preferences preferences;
    preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    if (!keepSettled(shortNamed, preferences, keptCopy(home, "short"))
        || !keepSettled(longNamed, preferences, keptCopy(home, "long")))
        return 2;

    // The two kinds alternate, so that the machine's moods fall on both alike.
    constexpr int rounds = 11;
    std::vector<Start> shortStarts;
    std::vector<Start> longStarts;
    for (int round = 0; round < rounds; ++round) {
        for (const bool isLong : { false, true }) {
            const std::optional<Start> start = startInProcess(argv[0], isLong ? "long" : "short");
            if (!start) {
                std::printf("a start did not run\n");
                return 1;
            }
            (isLong ? longStarts : shortStarts).push_back(*start);
        }
    }
    ReadSteps shortSteps;
    ReadSteps longSteps;
    for (int round = 0; round < 3; ++round) {
        if (!putInPlace(keptCopy(home, "short")))
            return 2;
        shortSteps.measure();
        if (!putInPlace(keptCopy(home, "long")))
            return 2;
        longSteps.measure();
    }

    const double shortMs = medianOf(shortStarts, &Start::ms);
    const double longMs = medianOf(longStarts, &Start::ms);
    const double ratio = longMs / shortMs;
    constexpr double ratioTarget = 1.2;
    constexpr double stallTargetMs = 100;
    const double longestStallCpuMs = longestOf(longStarts, &Start::stallCpuMs);
    std::printf("first painted working window, active mode named by 10 MB: %.1f ms against %.1f ms with a short name"
                " (medians of %d starts, each in a process of its own; ratio %.2f, target <= %.1f: %s)\n",
        longMs, shortMs, rounds, ratio, ratioTarget, ratio <= ratioTarget ? "met" : "MISSED");
    std::printf("longest main-thread stall on the way, 10 MB name: %.1f ms of its CPU time (%.1f ms of wall time;"
                " target <= %.0f ms: %s)\n",
        longestStallCpuMs, longestOf(longStarts, &Start::stallMs), stallTargetMs,
        longestStallCpuMs <= stallTargetMs ? "met" : "MISSED");
    std::printf("  the same with a short name: %.1f ms of its CPU time\n", longestOf(shortStarts, &Start::stallCpuMs));
    std::printf("the start step by step (medians of %d):\n", rounds);
    printSteps("short name", shortStarts);
    printSteps("10 MB name", longStarts);
    std::printf("the read on its own, in memory touched before (medians of 3):\n");
    shortSteps.print("short name");
    longSteps.print("10 MB name");
    std::printf("  a 10 MB name adds %.1f ms to the read, %.0f %% of the short start\n",
        longSteps.total() - shortSteps.total(), (longSteps.total() - shortSteps.total()) / shortMs * 100);
    // The file and the name's text are the memory a long name adds to the read.
    printFreshMemory(longSteps.bytes + 20'000'000);
    return 0;
}
