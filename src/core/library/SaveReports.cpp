#include "SaveReports.h"

#include "LibraryPersistence.h"
#include "core/StoreContext.h"
#include "core/StoreErrors.h"
#include "core/StoreLog.h"

#include "platform/AtomicFile.h"
#include "storage/KeyStore.h"
#include "storage/LibraryFile.h"

namespace Quorvel {

namespace {
const QString unsavedChangesText = QStringLiteral("Изменения остались в памяти, но сохранить их не удалось.");
} // namespace

SaveReports::SaveReports(StoreContext &store)
    : m_store(store)
{
}

void SaveReports::written(const SaveOutcome &outcome)
{
    if (outcome.libraryError) {
        // A caller that awaited this write reports it in its own words.
        if (!outcome.awaited)
            unsavedChanges(outcome.libraryError);
        return;
    }
    if (!outcome.syncCopyOnly) {
        // The library is on disk now, whatever an earlier save could not write.
        m_store.clearError(StoreErrorKind::save);
    }
    if (outcome.syncCopyAttempted && !outcome.callerReportsSyncCopy)
        syncCopy(outcome.syncCopyError);
}

void SaveReports::unsavedChanges(std::exception_ptr failure)
{
    qCWarning(lcStore, "State persistence failed: %s", qPrintable(describe(failure)));
    try {
        std::rethrow_exception(failure);
    } catch (const FileError &error) {
        qCWarning(lcStore, "The library file could not be written: %s", error.what());
        if (const QString problem = error.diskProblem(); !problem.isEmpty()) {
            // The next save writes the whole library in memory, so the held change goes with it.
            m_store.showError(problem
                    + QStringLiteral(": изменения остались в памяти, на диске прежний файл библиотеки. %1 "
                                     "Следующее изменение сохранит всё.")
                          .arg(error.remedy()),
                StoreErrorKind::save);
        } else {
            m_store.showError(unsavedChangesText, StoreErrorKind::save);
        }
    } catch (const KeyStoreError &keyring) {
        // The keyring said no: its own words say what to do, and the banner offers to try again.
        m_store.showError(keyring.isRefusal() ? keyring.description() : unsavedChangesText, StoreErrorKind::save);
    } catch (const LibraryTooLargeError &tooLarge) {
        // The user can do something about this one, so it says what.
        m_store.showError(unsavedChangesText + u' ' + tooLarge.description(), StoreErrorKind::save);
    } catch (...) {
        m_store.showError(unsavedChangesText, StoreErrorKind::save);
    }
}

void SaveReports::syncCopy(std::exception_ptr failure)
{
    if (failure) {
        // The local save stands. A copy another machine sealed with its own key, or a newer one,
        // needs the user's hand, so each distinct failure is shown once a run, not at every save.
        const QString description = describe(failure);
        qCWarning(lcStore, "iCloud sync failed: %s", qPrintable(description));
        if (!m_syncErrorsShown.contains(description)) {
            m_syncErrorsShown.insert(description);
            m_store.showError(description, StoreErrorKind::sync);
        }
        return;
    }
    // Written again: a failure after this one is news, shown once more.
    m_syncErrorsShown.clear();
    m_store.clearError(StoreErrorKind::sync);
}

} // namespace Quorvel
