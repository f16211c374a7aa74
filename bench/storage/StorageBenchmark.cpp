// What sealing and the repository's own steps add to saving and loading the library. The
// repository's save is encode + seal + atomic write (the new file is flushed to disk before it
// replaces the old one); its load is read + open + decode. Any crash-safe save pays for the codec and
// one flushed atomic write, a disk round trip whose cost depends on the disk and not on our code, so
// the save is held to that: within 1.2 times the codec plus one durable atomic write of the same
// bytes. The load is held to 1.5 times the codec alone; sealing to at least 1 GB/s. Every figure
// comes from the same run; the "unflushed" line shows what the flush itself costs.

#include "BenchHome.h"
#include "LargeLibrary.h"

#include "model/ModelCodec.h"
#include "platform/AtomicFile.h"
#include "storage/AesGcm.h"
#include "storage/JSONStateRepository.h"
#include "storage/KeyFileStore.h"
#include "storage/RandomSource.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

using namespace Quorvel;

namespace {

double medianSeconds(int iterations, const std::function<void()> &work)
{
    work(); // warm caches, allocators and the page cache
    std::vector<double> seconds;
    for (int i = 0; i < iterations; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// Two pieces of work timed in turns, so that both meet the same disk, caches and machine load.
std::pair<double, double> medianSecondsInTurns(
    int iterations, const std::function<void()> &first, const std::function<void()> &second)
{
    first();
    second();
    std::vector<double> firstSeconds;
    std::vector<double> secondSeconds;
    for (int i = 0; i < iterations; ++i) {
        for (auto [work, seconds] : { std::pair { &first, &firstSeconds }, std::pair { &second, &secondSeconds } }) {
            const auto start = std::chrono::steady_clock::now();
            (*work)();
            seconds->push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    for (std::vector<double> *seconds : { &firstSeconds, &secondSeconds })
        std::sort(seconds->begin(), seconds->end());
    return { firstSeconds[firstSeconds.size() / 2], secondSeconds[secondSeconds.size() / 2] };
}

void compareLine(const char *name, double ours, const char *baselineName, double baseline, double target)
{
    const double ratio = ours / baseline;
    std::printf("  %-32s %8.2f ms   %-21s %8.2f ms   ratio %.2f (target <= %.1f) %s\n", name, ours * 1e3, baselineName,
        baseline * 1e3, ratio, target, ratio <= target ? "met" : "MISSED");
}

} // namespace

int main()
{
    const Bench::BenchHome home;
    if (!home.isValid())
        return 2;

    const PersistedState library = Bench::makeLargeLibrary();
    KeyFileStore store(home.path() + QStringLiteral("/data/Quorvel/keys"));
    JSONStateRepository repository(
        home.path() + QStringLiteral("/data/Quorvel/state-v1.json"),
        [&store](KeyAccess access) { return StateKeychain::key(store, RandomSource::system(), access); },
        RandomSource::system());

    const QByteArray json = encodeLibrary(library, JsonFormat::indented);
    std::printf("bench_storage: large library, %.1f MB of pretty-printed JSON\n", double(json.size()) / 1048576.0);

    constexpr int iterations = 9;
    const double encodeOnly = medianSeconds(iterations, [&] { (void)encodeLibrary(library, JsonFormat::indented); });
    // The baseline writes the same number of bytes as the save, beside the state file, so that both
    // meet the same file system and folder.
    const QString scratch = home.path() + QStringLiteral("/data/Quorvel/scratch.bin");
    const QByteArray sealedLibrary
        = JSONStateRepository::envelope().seal(json, QByteArray(32, 'k'), RandomSource::system());
    const auto [save, encodeAndWrite] = medianSecondsInTurns(
        iterations, [&] { repository.save(library); },
        [&] {
            const QByteArray encoded = encodeLibrary(library, JsonFormat::indented);
            if (encoded.size() != json.size())
                std::abort();
            AtomicFile::write(scratch, sealedLibrary);
        });
    const double decodeOnly = medianSeconds(iterations, [&] { (void)decodeLibrary(json); });
    const double load = medianSeconds(iterations, [&] { (void)repository.load(); });
    const double writeOnly = medianSeconds(iterations, [&] { AtomicFile::write(scratch, sealedLibrary); });

    compareLine("repository save", save, "codec + durable write", encodeAndWrite, 1.2);
    compareLine("repository load", load, "codec alone", decodeOnly, 1.5);
    std::printf("  %-32s %8.2f ms   (part of the save: temporary file written, flushed to disk, renamed)\n",
        "atomic write alone", writeOnly * 1e3);
    // The same steps with no flush to disk, to show what the flush itself costs.
    const double unflushed = medianSeconds(iterations, [&] {
        const QByteArray file = JSONStateRepository::envelope().seal(
            encodeLibrary(library, JsonFormat::indented), QByteArray(32, 'k'), RandomSource::system());
        QFile out(scratch);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
            std::abort();
    });
    std::printf("  %-32s %8.2f ms   ratio %.2f to the codec alone (informative)\n", "encode + seal + unflushed write",
        unflushed * 1e3, unflushed / encodeOnly);

    const QByteArray key(AesGcm::keySize, 'k');
    const QByteArray nonce(AesGcm::nonceSize, 'n');
    const QByteArray block(8 * 1024 * 1024, 'p');
    // A reused output buffer, so the figure is the cipher's and not the allocator's page faults.
    QByteArray sealed;
    sealed.reserve(block.size() + AesGcm::overhead);
    const double seal = medianSeconds(iterations, [&] {
        sealed.resize(0);
        AesGcm::sealAppending(sealed, block, key, nonce);
    });
    const double open = medianSeconds(iterations, [&] { (void)AesGcm::open(sealed, key); });
    const double sealRate = double(block.size()) / seal / 1e9;
    const double openRate = double(block.size()) / open / 1e9;
    std::printf("  %-32s %8.2f GB/s  (8 MiB; target >= 1.0) %s\n", "AES-256-GCM seal", sealRate,
        sealRate >= 1.0 ? "met" : "MISSED");
    std::printf("  %-32s %8.2f GB/s  (8 MiB, new buffer each time)\n", "AES-256-GCM open", openRate);
    // The library's own sealing cost beside its encoding, for scale.
    const double sealLibrary = medianSeconds(iterations, [&] { (void)AesGcm::seal(json, key, nonce); });
    std::printf("  %-32s %8.2f ms   (%.1f%% of encoding)\n", "seal the library's JSON", sealLibrary * 1e3,
        100.0 * sealLibrary / encodeOnly);
    // A missed target is a finding for the reader, not a failure of the run.
    return 0;
}
