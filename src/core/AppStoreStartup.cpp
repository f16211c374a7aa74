// Start-up: the load, repairs, the sync copy's take-over, migration and the runtime services.

#include "AppStore.h"

#include "PoolWork.h"
#include "StoreErrors.h"
#include "StoreLog.h"
#include "StorePorts.h"
#include "SyncFolderTexts.h"
#include "library/LibraryPersistence.h"
#include "library/LibraryRepair.h"

#include "connectors/NativeMessagingBridge.h"
#include "model/ModelCodec.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/ICloudSyncOrdering.h"
#include "storage/KeyStore.h"
#include "storage/StateRepository.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace Quorvel {

namespace {

const QString unreadableLibraryText
    = QStringLiteral("Не удалось расшифровать локальные данные. Исходный файл сохранён без изменений.");
const QString lockedKeyringText = QStringLiteral("Хранилище ключей заблокировано или недоступно: локальные данные не "
                                                 "открыты. Исходный файл сохранён без изменений.");
const QString missingModesText
    = QStringLiteral("Локальная библиотека не содержала режимов. Создано пустое безопасное пространство.");

// A keyring that is locked or gone is no damage to the file: the user can unlock it and start
// again, so the message says which it is.
bool isKeyringUnavailable(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const KeyStoreError &keyStore) {
        return keyStore.code() == KeyStoreError::notAvailable;
    } catch (...) {
        return false;
    }
}

} // namespace

// What start-up reads from disk and the keyring, on whichever thread does the reading.
struct AppStore::StartupReading {
    std::optional<PersistedState> library;
    std::exception_ptr libraryError;
    std::optional<PersistedState> syncCopy;
    std::exception_ptr syncCopyError;
};

AppStore::StartupReading AppStore::readAtStartup(StateRepository &repository, EncryptedICloudSyncService *syncCopy)
{
    StartupReading reading;
    try {
        reading.library = repository.load();
    } catch (...) {
        reading.libraryError = std::current_exception();
    }
    if (syncCopy) {
        try {
            reading.syncCopy = syncCopy->load();
        } catch (...) {
            reading.syncCopyError = std::current_exception();
        }
    }
    return reading;
}

void AppStore::bootstrap()
{
    if (m_bootstrapStarted)
        return;
    m_bootstrapStarted = true;
    finishBootstrap(readAtStartup(*m_repository, m_iCloudSyncEnabled ? m_syncCopy.get() : nullptr));
}

OwnedTask<> AppStore::bootstrapInBackground()
{
    if (m_bootstrapStarted)
        co_return;
    m_bootstrapStarted = true;
    // The worker holds the repository and the sync copy itself, so a store that goes meanwhile
    // leaves it nothing dangling. The future is named: g++ 12 destroys a lambda temporary inside a
    // co_await expression twice, which would release the repository once too often.
    const QFuture<WorkOutcome<StartupReading>> reading
        = runInPool<StartupReading>([repository = m_repository, syncCopy = m_iCloudSyncEnabled ? m_syncCopy : nullptr] {
              return readAtStartup(*repository, syncCopy.get());
          });
    WorkOutcome<StartupReading> read = co_await reading;
    if (!read.value) {
        // Only running out of memory gets here; it counts as a library that could not be read.
        read.value.emplace();
        read.value->libraryError = read.error;
    }
    finishBootstrap(std::move(*read.value));
}

void AppStore::finishBootstrap(StartupReading reading)
{
    m_didBootstrap = true;
    if (reading.libraryError) {
        qCWarning(lcStore, "State load failed: %s", qPrintable(describe(reading.libraryError)));
        m_persistenceBlocked = true;
        showError(isKeyringUnavailable(reading.libraryError) ? lockedKeyringText : unreadableLibraryText,
            ErrorKind::libraryUnreadable);
    }
    const bool noLocalLibrary = !reading.library && !m_persistenceBlocked;
    if (reading.library) {
        m_state = std::move(*reading.library);
        setHasPersistedLibrary(true);
    }
    normalizeLoadedState();
    restoreNewerSyncCopyIfNeeded(noLocalLibrary, reading);
    migrateRussianSeedContentIfNeeded();
    publishState();
    // The widget's summary is written by the writer: after the file for a library that is saved
    // below, on its own for one that has no file yet.
    const bool saves = m_hasPersistedLibrary && !m_persistenceBlocked;
    if (!m_persistenceBlocked && !saves) {
        LibraryPersistence::Request summary { m_state, m_clock.now() };
        summary.summaryOnly = true;
        m_library->save(std::move(summary));
    }
    refreshConnections();
    if (m_preferences.value(PreferenceKeys::onboardingVersion) >= 2)
        activateRuntime();
    if (saves)
        persist();
    m_bootstrapped = true;
    emit bootstrappedChanged();
    consumePendingIntent();
}

void AppStore::normalizeLoadedState()
{
    if (LibraryRepair::normalizeLoaded(m_state, m_clock) == LibraryRepair::Outcome::modesWereMissing)
        setLastError(missingModesText, ErrorKind::libraryRepaired);
}

void AppStore::migrateRussianSeedContentIfNeeded()
{
    LibraryRepair::migrateSeedContent(m_state);
}

void AppStore::restoreNewerSyncCopyIfNeeded(bool noLocalLibrary, StartupReading &reading)
{
    if (!m_iCloudSyncEnabled)
        return;
    if (reading.syncCopyError) {
        qCWarning(lcStore, "iCloud sync failed: %s", qPrintable(describe(reading.syncCopyError)));
        return;
    }
    std::optional<PersistedState> &copy = reading.syncCopy;
    if (!copy || copy->modes.isEmpty())
        return;
    // A machine without a library of its own has only the fresh first-run library, whose new
    // stamp would rank it above every copy: there the copy is the user's library.
    if (!noLocalLibrary && ICloudSyncOrdering::compare(*copy, m_state) != ICloudSyncOrdering::Order::descending)
        return;
    m_state = std::move(*copy);
    normalizeLoadedState();
    setToast(SyncFolderTexts::newerCopyTakenOver());
}

void AppStore::activateRuntime()
{
    if (!m_runtimeIsActive) {
        m_runtimeIsActive = true;
        m_bridge->start();
        startAutomationEngine();
    }
    registerHotKeys();
}

void AppStore::registerHotKeys()
{
    if (!m_runtimeIsActive)
        return;
    m_hotKeys.update(m_state.modes, [store = QPointer<AppStore>(this)](const QUuid &modeID) {
        if (store)
            store->switchModeFromBrowserToolbar(modeID);
    });
}

void AppStore::onIntentRequested()
{
    consumePendingIntent();
}

void AppStore::consumePendingIntent()
{
    if (!m_bootstrapped || m_preferences.value(PreferenceKeys::onboardingVersion) < 2)
        return;
    const std::optional<QString> text = m_preferences.stored(PreferenceKeys::pendingIntentModeID).toOptional();
    if (!text)
        return;
    const std::optional<QUuid> modeID = parseUuid(*text);
    if (!modeID)
        return;
    const bool known = std::any_of(
        m_state.modes.cbegin(), m_state.modes.cend(), [&](const WorkMode &mode) { return mode.id == *modeID; });
    if (!known)
        return;
    // The switch would refuse the request while another runs, or call the browser missing before
    // discovery has answered: it waits in the preferences, and the end of that switch or the first
    // discovery takes it up.
    if (isSwitchingBrowser() || !hasDiscoveredBrowsers())
        return;
    m_preferences.remove(PreferenceKeys::pendingIntentModeID);
    switchModeFromBrowserToolbar(*modeID);
}

void AppStore::handleDeepLink(const QUrl &url)
{
    if (url.scheme().toLower() != u"quorvel" || url.host().toLower() != u"continue")
        return;
    switchModeFromBrowserToolbar(m_state.activeModeID);
}

} // namespace Quorvel
