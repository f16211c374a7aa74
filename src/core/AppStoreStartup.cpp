// Start-up: the library's reading published, then the connections, the runtime services and the
// intents that waited for it.

#include "AppStore.h"

#include "StoreErrors.h"
#include "StoreLog.h"
#include "StorePorts.h"
#include "intents/ModeIntents.h"
#include "library/LibraryPersistence.h"
#include "library/LibraryStartup.h"
#include "model/LibraryTextBounds.h"

#include "connectors/NativeMessagingBridge.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "storage/SessionKeys.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace Quorvel {

void AppStore::bootstrap()
{
    if (!m_startup->begin())
        return;
    finishBootstrap(m_startup->read(m_exchange->iCloudSyncEnabled()));
}

OwnedTask<> AppStore::bootstrapInBackground()
{
    if (!m_startup->begin())
        co_return;
    // The future is named: g++ 12 destroys a lambda temporary inside a co_await expression twice,
    // which would release the repository once too often.
    const QFuture<WorkOutcome<LibraryStartup::Reading>> reading
        = m_startup->readInBackground(m_exchange->iCloudSyncEnabled());
    WorkOutcome<LibraryStartup::Reading> read = co_await reading;
    finishBootstrap(LibraryStartup::received(std::move(read)));
}

OwnedTask<> AppStore::reopenLibrary()
{
    if (!m_libraryClosed || m_reopening)
        co_return;
    m_reopening = true;
    emit libraryClosedChanged();
    // A refusal the keyring gave at start-up is not taken for its answer now.
    SessionKeys::askAgain();
    // Named: g++ 12 destroys a lambda temporary inside a co_await expression twice.
    const QFuture<WorkOutcome<LibraryStartup::Reading>> reading
        = m_startup->readInBackground(m_exchange->iCloudSyncEnabled());
    WorkOutcome<LibraryStartup::Reading> read = co_await reading;
    m_reopening = false;
    // A backup imported meanwhile opened the library: what was read is older than it.
    if (!m_libraryClosed) {
        emit libraryClosedChanged();
        co_return;
    }
    LibraryStartup::Reading received = LibraryStartup::received(std::move(read));
    if (received.libraryError) {
        closeLibrary(received.libraryError);
        co_return;
    }
    m_libraryClosed = false;
    m_persistenceBlocked = false;
    m_closedText.clear();
    m_closedDetail.clear();
    emit libraryClosedChanged();
    finishBootstrap(std::move(received));
}

void AppStore::closeLibrary(std::exception_ptr failure)
{
    qCWarning(lcStore, "State load failed: %s", qPrintable(describe(failure)));
    const LibraryStartup::Closed closed = LibraryStartup::closedBy(failure);
    m_libraryClosed = true;
    // Whatever is in memory is not the user's library: nothing may replace the file with it.
    m_persistenceBlocked = true;
    m_closedText = closed.text;
    m_closedDetail = closed.detail;
    emit libraryClosedChanged();
}

void AppStore::openImportedLibrary()
{
    // The backup is on disk in place of the file that could not be read: start-up ends with it.
    m_libraryClosed = false;
    m_closedText.clear();
    m_closedDetail.clear();
    emit libraryClosedChanged();
    m_connections->refresh();
    if (m_preferences.value(PreferenceKeys::onboardingVersion) >= 2)
        activateRuntime();
    m_published->m_bootstrapped = true;
    emit m_published->bootstrappedChanged();
    m_intents->open();
}

void AppStore::keyringChanged()
{
    if (m_libraryClosed)
        reopenLibrary();
    else if (m_saveHeld)
        retrySaving();
}

void AppStore::finishBootstrap(LibraryStartup::Reading reading)
{
    m_didBootstrap = true;
    // Nothing of a library that could not be read is shown, worked on or saved: the window says
    // so where the library would be, and a later reading or a restored backup opens it.
    if (reading.libraryError) {
        closeLibrary(reading.libraryError);
        return;
    }
    const LibraryStartup::Outcome outcome = m_startup->settle(
        std::move(reading), m_published->m_state, m_persistenceBlocked, m_exchange->iCloudSyncEnabled());
    if (outcome.libraryWasRead)
        setHasPersistedLibrary(true);
    if (!outcome.repairedText.isEmpty())
        setLastError(outcome.repairedText, ErrorKind::libraryRepaired);
    const QString told = withTextsCutNotice(outcome.takenOverText, outcome.textsCut);
    if (!told.isEmpty())
        setToast(told);
    publishState();
    // The widget's summary is written by the writer: after the file for a library that is saved
    // below, on its own for one that has no file yet.
    const bool saves = m_published->m_hasPersistedLibrary && !m_persistenceBlocked;
    if (!m_persistenceBlocked && !saves) {
        LibraryPersistence::Request summary { m_published->m_state, m_clock.now() };
        summary.summaryOnly = true;
        m_library->save(std::move(summary));
    }
    m_connections->refresh();
    if (m_preferences.value(PreferenceKeys::onboardingVersion) >= 2)
        activateRuntime();
    if (saves)
        persist();
    m_published->m_bootstrapped = true;
    emit m_published->bootstrappedChanged();
    m_intents->open();
}

void AppStore::normalizeLoadedState()
{
    const QString repaired = LibraryStartup::normalize(m_published->m_state, m_clock);
    if (!repaired.isEmpty())
        setLastError(repaired, ErrorKind::libraryRepaired);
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
    m_hotKeys.update(m_published->m_state.modes, [store = QPointer<AppStore>(this)](const QUuid &modeID) {
        if (store)
            store->m_switcher->switchTo(modeID);
    });
}

void AppStore::onIntentRequested()
{
    m_intents->consumePending();
}

void AppStore::consumePendingIntent()
{
    m_intents->consumePending();
}

void AppStore::handleDeepLink(const QUrl &url)
{
    m_intents->handleDeepLink(url);
}

} // namespace Quorvel
