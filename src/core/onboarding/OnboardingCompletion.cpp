/*
 * Finishes the first-run wizard, either with a newly configured library or by keeping the one in
 * the store. The new library is put in place first, then saved and read back; only when the stored
 * result matches are preferences changed and the runtime started. Any failure on the way puts the
 * previous library back in memory, and on disk too if the new one had reached it. Keeping the
 * library needs just a successful save.
 */
#include "OnboardingCompletion.h"

#include "OnboardingFingerprint.h"
#include "core/StoreContext.h"
#include "core/StoreErrors.h"
#include "core/StoreLog.h"
#include "core/library/LibraryPersistence.h"

#include "connectors/BrowserWindowSwitcher.h"
#include "model/RussianText.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "storage/StateRepository.h"

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace Quorvel {

namespace {

// The modes must not be empty, because the first one becomes active; complete() turns an empty
// list away before calling. The history starts afresh with a single event.
PersistedState configuredLibrary(const QList<WorkMode> &modes, BrowserKind selectedBrowser,
    const QList<AutomationRule> &automations, const QDateTime &now)
{
    PersistedState library;
    library.schemaVersion = PersistedState::currentSchemaVersion;
    library.modes = modes;
    library.activeModeID = modes.front().id;
    library.automations = automations;
    library.selectedBrowser = selectedBrowser;
    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = HistoryEventKind::modeChanged;
    event.title = QStringLiteral("Первичная настройка завершена");
    event.detail = RussianText::modes(modes.size()) + QStringLiteral(" готово к работе");
    event.createdAt = now;
    library.history.append(event);
    return library;
}

} // namespace

OnboardingCompletion::OnboardingCompletion(StoreContext &store, Host &host, Preferences &preferences, const Clock &clock)
    : m_store(store)
    , m_host(host)
    , m_preferences(preferences)
    , m_clock(clock)
{
}

// A failure can arrive as a field of the outcome or as an exception from the awaited future, so
// callers have to handle both.
OwnedTask<SaveOutcome> OnboardingCompletion::saveAndWait(bool readBack)
{
    // Named: g++ 12 destroys a temporary inside a co_await expression twice.
    const QFuture<SaveOutcome> saving = m_host.saveAwaited(readBack);
    co_return co_await saving;
}

// The parameters are taken by value because they are used after a suspension, when references to
// the caller's objects could have gone stale.
OwnedTask<bool> OnboardingCompletion::complete(QList<WorkMode> modes, BrowserKind selectedBrowser,
    QHash<QUuid, QString> windowAssignments, QList<AutomationRule> automations)
{
    m_store.clearError(StoreErrorKind::onboarding);
    if (modes.isEmpty()) {
        m_store.setError(QStringLiteral("Добавьте хотя бы один режим."), StoreErrorKind::onboarding);
        co_return false;
    }
    // A copy, since the store's library is replaced below: the rollback needs it, and so does the
    // search for modes that have gone.
    const PersistedState previous = m_store.library();
    const bool previousWasPersisted = m_host.libraryIsPersisted();
    // A stored library is the user's work: "undo" brings it back for as long as the application
    // runs. The undo point only stays when the new library took its place.
    std::optional<quint64> point;
    if (previousWasPersisted)
        point = m_host.takeUndoPoint();
    m_host.replaceLibrary(configuredLibrary(modes, selectedBrowser, automations, m_clock.now()));

    // The first save of a first run makes the key: on the writer, while the wizard keeps drawing.
    bool saved = false;
    std::exception_ptr failure;
    try {
        const SaveOutcome outcome = co_await saveAndWait(true);
        if (outcome.libraryError)
            std::rethrow_exception(outcome.libraryError);
        // Set before the read-back is checked. From here the file holds the new library, so a
        // failed check has to write the previous one back; a failed write leaves this false and
        // skips that second save.
        saved = true;
        if (outcome.readBackError)
            std::rethrow_exception(outcome.readBackError);
        if (const std::optional<PersistedState> &stored = outcome.readBack) {
            if (onboardingConfigurationFingerprint(*stored) != onboardingConfigurationFingerprint(m_store.library()))
                throw StatePersistenceError(StatePersistenceError::Kind::verificationFailed);
        }
    } catch (...) {
        // Only kept here and dealt with after the block, because co_await is not allowed inside a
        // catch handler and the rollback has to await a save.
        failure = std::current_exception();
    }
    if (failure) {
        const QString description = describe(failure);
        qCWarning(lcStore, "Onboarding not completed: %s", qPrintable(description));
        m_host.replaceLibrary(previous);
        m_host.setLibraryPersisted(previousWasPersisted);
        if (point)
            m_store.dropUndoPoint(*point);
        // The file now holds a library the user never accepted, or one that did not read back:
        // the previous library goes back to disk too.
        if (saved) {
            std::exception_ptr restoring;
            try {
                const SaveOutcome restored = co_await saveAndWait(false);
                restoring = restored.libraryError;
            } catch (...) {
                restoring = std::current_exception();
            }
            // A failed restore is only logged; the user is shown the failure that stopped the
            // setup.
            if (restoring)
                qCWarning(lcStore, "State persistence failed: %s", qPrintable(describe(restoring)));
        }
        m_store.setError(description, StoreErrorKind::onboarding);
        co_return false;
    }

    // Forgets the remembered windows of modes that are gone, under every browser kind, as the
    // earlier choice may have been another browser. With modes A and B before and A and C now,
    // only B's keys go. This waits for the save to succeed, so a failed setup leaves the
    // preferences untouched.
    for (const WorkMode &mode : previous.modes) {
        const bool kept
            = std::any_of(modes.cbegin(), modes.cend(), [&](const WorkMode &given) { return given.id == mode.id; });
        if (kept)
            continue;
        for (const EnumCase<BrowserKind> &kind : enumCases<BrowserKind>())
            m_preferences.remove(BrowserWindowSwitcher::rememberedWindowKey(kind.value, mode.id));
    }
    for (auto it = windowAssignments.cbegin(); it != windowAssignments.cend(); ++it)
        m_preferences.setText(BrowserWindowSwitcher::rememberedWindowKey(selectedBrowser, it.key()), it.value());

    m_host.setLibraryPersisted(true);
    m_preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    m_host.rediscoverBrowsers();
    m_host.activateRuntime();
    m_store.showToast(QStringLiteral("Quorvel настроен — можно начинать"));
    co_return true;
}

// Nothing is replaced here, so a failure needs no rollback: it sets the error and leaves the
// onboarding version unwritten.
OwnedTask<bool> OnboardingCompletion::completeKeepingLibrary()
{
    m_store.clearError(StoreErrorKind::onboarding);
    std::exception_ptr failure;
    try {
        const SaveOutcome outcome = co_await saveAndWait(false);
        failure = outcome.libraryError;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_store.setError(describe(failure), StoreErrorKind::onboarding);
        co_return false;
    }
    m_preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    m_host.activateRuntime();
    m_store.showToast(QStringLiteral("Текущая библиотека сохранена"));
    co_return true;
}

} // namespace Quorvel
