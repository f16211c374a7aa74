// How long the main thread stops serving events while a backup is sealed or opened. Key
// derivation takes hundreds of milliseconds, more at the highest iteration count a file may carry;
// it runs on a worker, so a 1 ms timer on the main thread should never be late by more than 20 ms.
// The derivation alone is timed beside it, for scale.

#include "BenchHome.h"
#include "core/AppStore.h"
#include "platform/Preferences.h"
#include "storage/AesGcm.h"
#include "storage/EmptyStateFactory.h"
#include "storage/EncryptedBackupService.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/FilePanelService.h"
#include "storage/JSONStateRepository.h"
#include "storage/KeyDerivation.h"
#include "storage/RandomSource.h"
#include "storage/StateRepository.h"

#include "core/library/LibraryExchange.h"
#include "model/ModelCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace Quorvel;

namespace {

constexpr double stallTargetMs = 20;

// The largest lateness of a 1 ms timer while the action runs, and the action's whole time.
struct Stall {
    double worstLatenessMs = 0;
    double elapsedMs = 0;
};

template<typename Action> Stall measure(const Action &action)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last - 1'000'000);
        last = now;
    });
    clock.start();
    timer.start();
    QCoro::waitFor(action());
    const qint64 elapsed = clock.nsecsElapsed();
    // The time since the last tick counts too: a stall at the very end is a stall.
    worst = std::max(worst, elapsed - last - 1'000'000);
    timer.stop();
    return { worst / 1e6, elapsed / 1e6 };
}

double derivationMs(quint32 iterations)
{
    const QByteArray salt(EncryptedBackupService::saltSize, 's');
    const auto start = std::chrono::steady_clock::now();
    KeyDerivation::pbkdf2Sha256(QStringLiteral("пароль"), salt, iterations);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A backup in the current format at the highest iteration count a file may carry: magic, count,
// salt, then the sealed library.
QByteArray slowestBackup(const PersistedState &library, const QString &passphrase)
{
    const quint32 iterations = EncryptedBackupService::mostIterations;
    const QByteArray salt = RandomSource::system().bytes(EncryptedBackupService::saltSize);
    QByteArray file(EncryptedBackupService::magic.data(), EncryptedBackupService::magic.size());
    char count[4];
    qToBigEndian(iterations, count);
    file.append(count, sizeof count);
    file.append(salt);
    AesGcm::sealAppending(file, encodeLibrary(library), KeyDerivation::pbkdf2Sha256(passphrase, salt, iterations),
        RandomSource::system().bytes(AesGcm::nonceSize));
    return file;
}

void report(const char *what, const Stall &stall)
{
    std::printf("  %-40s worst timer lateness %7.2f ms over %8.2f ms (target <= %.0f) %s\n", what,
        stall.worstLatenessMs, stall.elapsedMs, stallTargetMs,
        stall.worstLatenessMs <= stallTargetMs ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    const Bench::BenchHome home;
    if (!home.isValid())
        return 2;
    QCoreApplication app(argc, argv);

    const PersistedState library = EmptyStateFactory::make();
    JSONStateRepository::create().save(library);
    const QString passphrase = QStringLiteral("пароль");
    const QString exported = home.filePath(QStringLiteral("exported.quorvelbackup"));
    const QString slowest = home.filePath(QStringLiteral("slowest.quorvelbackup"));
    {
        QFile file(slowest);
        if (!file.open(QIODevice::WriteOnly) || file.write(slowestBackup(library, passphrase)) < 0)
            return 2;
    }

    Preferences preferences;
    ScriptedFilePanelService panels;
    panels.answers = { exported, slowest };
    AppStoreServices services;
    services.preferences = &preferences;
    services.filePanels = &panels;
    services.discoverBrowsers = [](BrowserKind) { return QList<BrowserConnection>(); };
    AppStore store(std::move(services));
    store.bootstrap();

    std::printf("bench_backup_stall: a small library (%lld modes)\n", qlonglong(store.state().modes.size()));
    const Stall exporting = measure([&] { return store.exchange().exportBackup(passphrase); });
    const Stall importing = measure([&] { return store.exchange().importBackup(std::nullopt, passphrase); });
    if (!store.lastError().isEmpty()) {
        std::printf("  an action failed: %s\n", qPrintable(store.lastError()));
        return 1;
    }
    report("export (310,000 iterations)", exporting);
    report("import (2,000,000 iterations)", importing);
    std::printf("  %-40s %8.2f ms   (informative)\n", "derivation alone, 310,000 iterations",
        derivationMs(EncryptedBackupService::writtenIterations));
    std::printf("  %-40s %8.2f ms   (informative)\n", "derivation alone, 2,000,000 iterations",
        derivationMs(EncryptedBackupService::mostIterations));
    return 0;
}
