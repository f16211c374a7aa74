#pragma once

#include "core/PoolWork.h"

#include "model/Records.h"

#include <QFuture>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace Quorvel {

class Clock;
class EncryptedICloudSyncService;
class StateRepository;

// Start-up's reading of the library: the state file and the sync copy, read once per process,
// and what the store takes of them: the repairs, a newer sync copy in place of the local library,
// the migration of older versions' seed content.
class LibraryStartup {
public:
    // What start-up reads from disk and the keyring, on whichever thread does the reading.
    // Each library is read with its texts bounded (boundLibraryTexts), and says how many it cut.
    struct Reading {
        std::optional<PersistedState> library;
        std::exception_ptr libraryError;
        std::optional<PersistedState> syncCopy;
        std::exception_ptr syncCopyError;
        qsizetype libraryTextsCut = 0;
        qsizetype syncCopyTextsCut = 0;
    };

    // What the store tells once it has taken the library. An empty text stands for "nothing".
    struct Outcome {
        bool libraryWasRead = false;
        // The library had no modes and got the first-run one.
        QString repairedText;
        // A newer copy in the sync folder took the local library's place.
        QString takenOverText;
        // How many texts of the library taken were too long to keep. The file keeps them until
        // the next save.
        qsizetype textsCut = 0;
    };

    LibraryStartup(std::shared_ptr<StateRepository> repository, std::shared_ptr<EncryptedICloudSyncService> syncCopy,
        const Clock &clock);

    // Only the first call answers true: a second start-up would read over the user's edits.
    bool begin();

    // Reads on the calling thread.
    Reading read(bool withSyncCopy) const;
    // The same reading on a worker thread. The worker holds the repository and the sync copy
    // itself, so it leaves nothing dangling when this object goes meanwhile.
    QFuture<WorkOutcome<Reading>> readInBackground(bool withSyncCopy) const;
    // The reading a worker handed back; only running out of memory leaves it without one, which
    // counts as a library that could not be read.
    static Reading received(WorkOutcome<Reading> work);

    // Puts what was read into `library` (the first-run library until then); a reading that failed
    // is the caller's to handle before. `persistenceBlocked` says saving was refused before (no
    // application folder), which keeps a sync copy from counting as the only library there is.
    Outcome settle(Reading reading, PersistedState &library, bool persistenceBlocked, bool syncEnabled) const;

    // What the window says in place of a library that could not be read: why, and for a keyring
    // that said no, the keyring's own words on what to do.
    struct Closed {
        QString text;
        QString detail;
    };
    static Closed closedBy(std::exception_ptr failure);

    // Repairs a library taken from the file, the sync folder or a backup; the text says what the
    // user is told, empty when nothing was missing.
    static QString normalize(PersistedState &library, const Clock &clock);

private:
    static Reading readFrom(StateRepository &repository, EncryptedICloudSyncService *syncCopy);

    std::shared_ptr<StateRepository> m_repository;
    std::shared_ptr<EncryptedICloudSyncService> m_syncCopy;
    const Clock &m_clock;
    bool m_started = false;
};

} // namespace Quorvel
