// Start-up: the load, repairs, the sync copy's take-over, migration and the runtime services.

#include "AppStore.h"

#include "LibraryRepair.h"
#include "StoreErrors.h"
#include "StoreLog.h"
#include "StorePorts.h"
#include "SyncFolderTexts.h"
#include "WidgetSummaryPublisher.h"

#include "connectors/NativeMessagingBridge.h"
#include "model/ModelCodec.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/ICloudSyncOrdering.h"
#include "storage/KeyStore.h"
#include "storage/StateRepository.h"

#include <QPointer>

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

void AppStore::bootstrap()
{
    if (m_didBootstrap)
        return;
    m_didBootstrap = true;

    std::optional<PersistedState> loaded;
    try {
        loaded = m_repository->load();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        qCWarning(lcStore, "State load failed: %s", qPrintable(describe(error)));
        m_persistenceBlocked = true;
        showError(isKeyringUnavailable(error) ? lockedKeyringText : unreadableLibraryText);
    }
    const bool noLocalLibrary = !loaded && !m_persistenceBlocked;
    if (loaded) {
        m_state = std::move(*loaded);
        setHasPersistedLibrary(true);
    }
    normalizeLoadedState();
    restoreNewerSyncCopyIfNeeded(noLocalLibrary);
    migrateRussianSeedContentIfNeeded();
    publishState();
    if (!m_persistenceBlocked)
        publishWidgetSummary();
    refreshConnections();
    if (m_preferences.value(PreferenceKeys::onboardingVersion) >= 2)
        activateRuntime();
    if (m_hasPersistedLibrary && !m_persistenceBlocked)
        persist();
    m_bootstrapped = true;
    emit bootstrappedChanged();
    consumePendingIntent();
}

void AppStore::normalizeLoadedState()
{
    if (LibraryRepair::normalizeLoaded(m_state, m_clock) == LibraryRepair::Outcome::modesWereMissing)
        setLastError(missingModesText);
}

void AppStore::migrateRussianSeedContentIfNeeded()
{
    LibraryRepair::migrateSeedContent(m_state);
}

void AppStore::restoreNewerSyncCopyIfNeeded(bool noLocalLibrary)
{
    if (!m_iCloudSyncEnabled)
        return;
    std::optional<PersistedState> copy;
    try {
        copy = m_syncCopy->load();
    } catch (...) {
        qCWarning(lcStore, "iCloud sync failed: %s", qPrintable(describe(std::current_exception())));
        return;
    }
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
    if (m_switchingBrowser || m_refreshShown == 0)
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

void AppStore::publishWidgetSummary()
{
    WidgetSummaryPublisher::publish(m_state, m_clock.now(), m_dataDirectory);
}

} // namespace Quorvel
