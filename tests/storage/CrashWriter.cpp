// Test helper: saves the two crash libraries in turn, forever, until it is killed. Announces each
// finished save on standard output.

#include "CrashLibrary.h"

#include "storage/JSONStateRepository.h"
#include "storage/KeyFileStore.h"
#include "storage/RandomSource.h"

#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    Quorvel::KeyFileStore store(QString::fromLocal8Bit(argv[2]));
    Quorvel::JSONStateRepository repository(
        QString::fromLocal8Bit(argv[1]),
        [&store](Quorvel::KeyAccess access) {
            return Quorvel::StateKeychain::key(store, Quorvel::RandomSource::system(), access);
        },
        Quorvel::RandomSource::system());
    const Quorvel::PersistedState libraries[] = { QuorvelTest::crashLibrary(0), QuorvelTest::crashLibrary(1) };
    for (int generation = 0;; ++generation) {
        repository.save(libraries[generation % 2]);
        std::fputs("saved\n", stdout);
        std::fflush(stdout);
    }
}
