/*
 * Reads the stored library and, if asked, the sync copy, then decides which of them the store
 * starts with. Reading turns exceptions into fields of a Reading and touches no member state
 * beyond the two shared services, so the same code serves the calling thread and a worker. The
 * settling step takes that Reading afterwards: it repairs the local library, lets a sync copy
 * replace it when the copy ranks higher or nothing local exists, and migrates the winner. A
 * worker's result passes through received() first, so that both routes end in a plain Reading.
 */
#include "LibraryStartup.h"

#include "LibraryRepair.h"
#include "SyncFolderTexts.h"
#include "core/StoreErrors.h"
#include "core/StoreLog.h"

#include "model/LibraryTextBounds.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/ICloudSyncOrdering.h"
#include "storage/KeyStore.h"
#include "storage/StateRepository.h"

namespace Quorvel {

namespace {

const QString unreadableLibraryText
    = QStringLiteral("Не удалось расшифровать локальные данные. Исходный файл сохранён без изменений.");
const QString lockedKeyringText = QStringLiteral("Библиотека не открыта: связка ключей заблокирована");
const QString missingModesText
    = QStringLiteral("Локальная библиотека не содержала режимов. Создано пустое безопасное пространство.");

} // namespace

LibraryStartup::LibraryStartup(std::shared_ptr<StateRepository> repository,
    std::shared_ptr<EncryptedICloudSyncService> syncCopy, const Clock &clock)
    : m_repository(std::move(repository))
    , m_syncCopy(std::move(syncCopy))
    , m_clock(clock)
{
}

bool LibraryStartup::begin()
{
    // A plain flag without a lock, so calls have to come from one thread.
    if (m_started)
        return false;
    m_started = true;
    return true;
}

LibraryStartup::Reading LibraryStartup::readFrom(StateRepository &repository, EncryptedICloudSyncService *syncCopy)
{
    Reading reading;
    // Each source has its own try block: a library that cannot be read still lets the sync copy be
    // tried, and a failing sync copy leaves the library already read intact.
    try {
        reading.library = repository.load();
        if (reading.library)
            reading.libraryTextsCut = boundLibraryTexts(*reading.library);
    } catch (...) {
        reading.libraryError = std::current_exception();
    }
    if (syncCopy) {
        try {
            reading.syncCopy = syncCopy->load();
            if (reading.syncCopy)
                reading.syncCopyTextsCut = boundLibraryTexts(*reading.syncCopy);
        } catch (...) {
            reading.syncCopyError = std::current_exception();
        }
    }
    return reading;
}

LibraryStartup::Reading LibraryStartup::read(bool withSyncCopy) const
{
    return readFrom(*m_repository, withSyncCopy ? m_syncCopy.get() : nullptr);
}

QFuture<WorkOutcome<LibraryStartup::Reading>> LibraryStartup::readInBackground(bool withSyncCopy) const
{
    // The private static reader is used here so that the lambda needs no `this`; a null sync copy
    // in the capture makes it skip that half.
    return runInPool<Reading>([repository = m_repository, syncCopy = withSyncCopy ? m_syncCopy : nullptr] {
        return readFrom(*repository, syncCopy.get());
    });
}

LibraryStartup::Reading LibraryStartup::received(WorkOutcome<Reading> work)
{
    if (work.value)
        return std::move(*work.value);
    Reading reading;
    reading.libraryError = work.error;
    return reading;
}

LibraryStartup::Closed LibraryStartup::closedBy(std::exception_ptr failure)
{
    // A keyring that said no is no damage to the file: unlocking it is enough.
    if (isKeyringRefusal(failure))
        return { lockedKeyringText, describe(failure) };
    return { unreadableLibraryText, {} };
}

QString LibraryStartup::normalize(PersistedState &library, const Clock &clock)
{
    if (LibraryRepair::normalizeLoaded(library, clock) == LibraryRepair::Outcome::modesWereMissing)
        return missingModesText;
    return {};
}

LibraryStartup::Outcome LibraryStartup::settle(
    Reading reading, PersistedState &library, bool persistenceBlocked, bool syncEnabled) const
{
    Outcome outcome;
    // A failed read is not an absent library. Without this, noLocalLibrary would be true and a
    // sync copy of any age would be taken.
    if (reading.libraryError)
        persistenceBlocked = true;
    const bool noLocalLibrary = !reading.library && !persistenceBlocked;
    if (reading.library) {
        library = std::move(*reading.library);
        outcome.libraryWasRead = true;
        outcome.textsCut = reading.libraryTextsCut;
    }
    outcome.repairedText = normalize(library, m_clock);

    if (syncEnabled) {
        std::optional<PersistedState> &copy = reading.syncCopy;
        if (reading.syncCopyError) {
            qCWarning(lcStore, "iCloud sync failed: %s", qPrintable(describe(reading.syncCopyError)));
        } else if (copy
            && !copy->modes.isEmpty()
            // A machine without a library of its own has only the fresh first-run library, whose
            // new stamp would rank it above every copy: there the copy is the user's library.
            && (noLocalLibrary
                || ICloudSyncOrdering::compare(*copy, library) == ICloudSyncOrdering::Order::descending)) {
            library = std::move(*copy);
            // A copy with modes needs no first-run mode, so there is nothing more to tell.
            normalize(library, m_clock);
            outcome.takenOverText = SyncFolderTexts::newerCopyTakenOver();
            // The count follows the library taken: with 3 texts cut locally and 1 in the copy, the
            // outcome says 1, not 4.
            outcome.textsCut = reading.syncCopyTextsCut;
        }
    }
    // Comes after the choice, so a sync copy left by an older version is brought up to the schema
    // just as a local library is.
    LibraryRepair::migrateSeedContent(library);
    return outcome;
}

} // namespace Quorvel
