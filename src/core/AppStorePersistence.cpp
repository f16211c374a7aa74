// The save chain and undo.

#include "AppStore.h"

#include "StoreErrors.h"
#include "library/LibraryChain.h"
#include "library/LibraryPersistence.h"
#include "library/SaveReports.h"
#include "switching/ModeSwitcher.h"

#include "model/ModelCodec.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/SessionKeys.h"
#include "storage/StateRepository.h"

#include <qcoro/qcorofuture.h>

namespace Quorvel {

namespace {
const QString undoneText = QStringLiteral("Последнее действие отменено");
} // namespace

static_assert(AppStore::undoLimit == LibraryPersistence::undoLimit, "the store states the limit its undo stack keeps");

void AppStore::checkpoint()
{
    pushUndoPoint(std::nullopt);
}

quint64 AppStore::pushUndoPoint(std::optional<QUuid> switchedFrom)
{
    return m_library->pushUndoPoint(m_published->m_state, switchedFrom);
}

void AppStore::dropUndoPoint(quint64 serial)
{
    m_library->dropUndoPoint(serial);
}

void AppStore::changeUndoPointsAfter(quint64 serial, const std::function<void(PersistedState &)> &change)
{
    m_library->changeUndoPointsAfter(serial, change);
}

void AppStore::undo()
{
    QList<UndoPoint> &undoStack = m_library->undoStack();
    if (undoStack.isEmpty()) {
        setToast(QStringLiteral("Нечего отменять"));
        return;
    }
    // Putting back the library from before a switch would leave the browser on the other mode and
    // drop the switch's record and its snapshot: the browser is switched back instead, and the
    // library follows it the way every switch does.
    if (const std::optional<QUuid> switchedFrom = undoStack.constLast().switchedFrom) {
        m_switcher->switchMode(*switchedFrom, undoStack.constLast().serial);
        return;
    }
    setState(m_library->takeLastUndoPoint(m_published->m_state.activeModeID));
    m_connections->refresh();
    setToast(undoneText);
    persist();
}

void AppStore::finishSwitchBack(quint64 serial)
{
    dropUndoPoint(serial);
    setToast(undoneText);
}

bool AppStore::hasUnwrittenSave() const
{
    return m_library->hasUnwrittenSave();
}

bool AppStore::finishPendingSaves(std::chrono::milliseconds bound)
{
    return m_library->finishPendingSaves(bound);
}

void AppStore::waitForPendingSaves()
{
    m_library->waitForPendingSaves();
}

void AppStore::persist()
{
    // The user's own change: after a refusal, the first one asks the keyring once more.
    if (m_saveHeld && std::exchange(m_askOnNextChange, false))
        SessionKeys::askAgain();
    persistUnattended();
}

void AppStore::retrySaving()
{
    if (!m_saveHeld || m_retryingSave)
        return;
    m_retryingSave = true;
    SessionKeys::askAgain();
    persistUnattended();
}

void AppStore::followSaveOutcome(const SaveOutcome &outcome)
{
    if (outcome.syncCopyOnly || outcome.summaryOnly)
        return;
    // The retry's own write came back (a write covers every save asked before it).
    m_retryingSave = false;
    const bool held = isKeyringRefusal(outcome.libraryError);
    if (held == m_saveHeld)
        return;
    m_saveHeld = held;
    m_askOnNextChange = held;
    emit saveHeldChanged();
}

void AppStore::persistUnattended()
{
    try {
        prepareSave();
    } catch (...) {
        m_saveReports->unsavedChanges(std::current_exception());
        return;
    }
    m_library->save(
        LibraryPersistence::Request { m_published->m_state, m_clock.now(), m_exchange->iCloudSyncEnabled() });
}

QFuture<SaveOutcome> AppStore::saveAwaited(SaveRequestOptions options)
{
    LibraryPersistence::Request request { m_published->m_state, m_clock.now(),
        m_exchange->iCloudSyncEnabled() || options.syncCopy || options.syncCopyOnly, options.readBack };
    request.syncCopyOnly = options.syncCopyOnly;
    request.callerReportsSyncCopy = options.syncCopy || options.syncCopyOnly;
    return m_library->saveAwaited(std::move(request));
}

OwnedTask<> AppStore::persistThrowing()
{
    prepareSave();
    // Named: g++ 12 destroys a temporary inside a co_await expression twice.
    const QFuture<SaveOutcome> saving = saveAwaited({});
    const SaveOutcome outcome = co_await saving;
    // Nothing of the store is touched from here: it may have gone while the writer worked.
    if (outcome.libraryError)
        std::rethrow_exception(outcome.libraryError);
}

void AppStore::prepareSave()
{
    // Before the load, the library in memory is the first-run one: saving it would replace the
    // user's.
    if (!m_didBootstrap)
        throw StatePersistenceError(StatePersistenceError::Kind::notLoadedYet);
    if (m_persistenceBlocked)
        throw StatePersistenceError(StatePersistenceError::Kind::blockedAfterReadFailure);

    LibraryChain::prepareForSave(m_published->m_state, m_clock.now());
    registerHotKeys();
    stampStateForSync();
    publishState();
}

void AppStore::stampStateForSync()
{
    LibraryChain::stampForSync(m_published->m_state, m_clock.now(), syncDeviceID());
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
