// The save chain and undo.

#include "AppStore.h"

#include "LibraryChain.h"
#include "StoreErrors.h"
#include "StoreLog.h"

#include "model/ModelCodec.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/LibraryFile.h"
#include "storage/StateRepository.h"

namespace Quorvel {

namespace {
const QString unsavedChangesText = QStringLiteral("Изменения остались в памяти, но сохранить их не удалось.");
const QString importRefusedText = QStringLiteral("Импорт отменён, библиотека не изменена. ");
const QString undoneText = QStringLiteral("Последнее действие отменено");
} // namespace

void AppStore::checkpoint()
{
    pushUndoPoint(std::nullopt);
}

quint64 AppStore::pushUndoPoint(std::optional<QUuid> switchedFrom)
{
    if (m_undoStack.size() >= undoLimit)
        m_undoStack.removeFirst();
    m_undoStack.append(UndoPoint { m_state, switchedFrom, ++m_undoPointsTaken });
    return m_undoPointsTaken;
}

void AppStore::dropUndoPoint(quint64 serial)
{
    m_undoStack.removeIf([serial](const UndoPoint &point) { return point.serial == serial; });
}

void AppStore::undo()
{
    if (m_undoStack.isEmpty()) {
        setToast(QStringLiteral("Нечего отменять"));
        return;
    }
    // Putting back the library from before a switch would leave the browser on the other mode and
    // drop the switch's record and its snapshot: the browser is switched back instead, and the
    // library follows it the way every switch does.
    if (const std::optional<QUuid> switchedFrom = m_undoStack.constLast().switchedFrom) {
        switchMode(*switchedFrom, m_undoStack.constLast().serial);
        return;
    }
    PersistedState restored = m_undoStack.takeLast().library;
    // The browser still shows the active mode: an undo point taken before a switch must not make
    // the next switch treat the browser's window as another mode's.
    const QUuid active = m_state.activeModeID;
    if (std::any_of(
            restored.modes.cbegin(), restored.modes.cend(), [&](const WorkMode &mode) { return mode.id == active; }))
        restored.activeModeID = active;
    setState(std::move(restored));
    refreshConnections();
    setToast(undoneText);
    persist();
}

void AppStore::finishSwitchBack(quint64 serial)
{
    dropUndoPoint(serial);
    setToast(undoneText);
}

void AppStore::persist()
{
    try {
        persistThrowing();
    } catch (...) {
        reportUnsavedChanges(std::current_exception());
    }
}

void AppStore::reportUnsavedChanges(std::exception_ptr failure)
{
    qCWarning(lcStore, "State persistence failed: %s", qPrintable(describe(failure)));
    try {
        std::rethrow_exception(failure);
    } catch (const LibraryTooLargeError &tooLarge) {
        // The user can do something about this one, so it says what.
        showError(unsavedChangesText + u' ' + tooLarge.description(), ErrorKind::save);
    } catch (...) {
        showError(unsavedChangesText, ErrorKind::save);
    }
}

bool AppStore::persistImport(std::exception_ptr &failure, ErrorKind kind)
{
    try {
        persistThrowing();
        return true;
    } catch (const LibraryTooLargeError &tooLarge) {
        qCWarning(lcStore, "Import refused: %s", tooLarge.what());
        // The undo point the import took holds the library as it was before it.
        setState(m_undoStack.takeLast().library);
        registerHotKeys();
        showError(importRefusedText + tooLarge.description(), kind);
        return false;
    } catch (...) {
        failure = std::current_exception();
        return true;
    }
}

void AppStore::persistThrowing()
{
    prepareSave();
    waitForStartupSave();
    m_repository->save(m_state);
    finishSave();
}

void AppStore::prepareSave()
{
    // Before the load, the library in memory is the first-run one: saving it would replace the
    // user's.
    if (!m_didBootstrap)
        throw StatePersistenceError(StatePersistenceError::Kind::notLoadedYet);
    if (m_persistenceBlocked)
        throw StatePersistenceError(StatePersistenceError::Kind::blockedAfterReadFailure);

    const QDateTime now = m_clock.now();
    LibraryChain::capHistory(m_state);
    LibraryChain::compactSnapshots(m_state, now);
    LibraryChain::assignModeShortcuts(m_state);
    registerHotKeys();
    stampStateForSync();
    publishState();
}

void AppStore::finishSave()
{
    // The library is on disk now, whatever an earlier save could not write.
    clearLastError(ErrorKind::save);
    publishWidgetSummary();
    if (m_iCloudSyncEnabled)
        saveSyncCopy();
}

void AppStore::saveSyncCopy()
{
    try {
        m_syncCopy->save(m_state, false);
    } catch (...) {
        // The local save stands. A copy another machine sealed with its own key, or a newer one,
        // needs the user's hand, so each distinct failure is shown once a run, not at every save.
        const QString description = describe(std::current_exception());
        qCWarning(lcStore, "iCloud sync failed: %s", qPrintable(description));
        if (!m_syncErrorsShown.contains(description)) {
            m_syncErrorsShown.insert(description);
            showError(description, ErrorKind::sync);
        }
        return;
    }
    // Written again: a failure after this one is news, shown once more.
    m_syncErrorsShown.clear();
    clearLastError(ErrorKind::sync);
}

void AppStore::stampStateForSync()
{
    LibraryChain::stampForSync(m_state, m_clock.now(), syncDeviceID());
}

QString AppStore::syncDeviceID()
{
    const std::optional<QString> stored = m_preferences.stored(PreferenceKeys::syncDeviceID).toOptional();
    if (stored && !stored->isEmpty())
        return *stored;
    const QString made = formatUuid(QUuid::createUuid());
    m_preferences.setValue(PreferenceKeys::syncDeviceID, made);
    return made;
}

} // namespace Quorvel
