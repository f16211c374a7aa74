// The end of onboarding: the wizard's configuration replaces the library as one verified step.

#include "AppStore.h"

#include "OnboardingFingerprint.h"
#include "StoreErrors.h"
#include "StoreLog.h"
#include "library/LibraryPersistence.h"

#include "connectors/BrowserWindowSwitcher.h"
#include "model/RussianText.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "storage/StateRepository.h"

namespace Quorvel {

namespace {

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

SaveOutcome AppStore::persistAndWait(bool readBack)
{
    prepareSave();
    const QFuture<SaveOutcome> saving = saveAwaited({ .readBack = readBack });
    m_library->waitForPendingSaves();
    return saving.result();
}

bool AppStore::completeOnboarding(const QList<WorkMode> &modes, BrowserKind selectedBrowser,
    const QHash<QUuid, QString> &windowAssignments, const QList<AutomationRule> &automations)
{
    clearLastError(ErrorKind::onboarding);
    if (modes.isEmpty()) {
        setLastError(QStringLiteral("Добавьте хотя бы один режим."), ErrorKind::onboarding);
        return false;
    }
    const PersistedState previous = m_state;
    const bool previousWasPersisted = m_hasPersistedLibrary;
    // A stored library is the user's work: "undo" brings it back for as long as the application
    // runs. The undo point only stays when the new library took its place.
    if (previousWasPersisted)
        checkpoint();
    setState(configuredLibrary(modes, selectedBrowser, automations, m_clock.now()));

    bool saved = false;
    try {
        const SaveOutcome outcome = persistAndWait(true);
        if (outcome.libraryError)
            std::rethrow_exception(outcome.libraryError);
        saved = true;
        if (outcome.readBackError)
            std::rethrow_exception(outcome.readBackError);
        if (const std::optional<PersistedState> &stored = outcome.readBack) {
            if (onboardingConfigurationFingerprint(*stored) != onboardingConfigurationFingerprint(m_state))
                throw StatePersistenceError(StatePersistenceError::Kind::verificationFailed);
        }
    } catch (...) {
        const QString description = describe(std::current_exception());
        qCWarning(lcStore, "Onboarding not completed: %s", qPrintable(description));
        setState(previous);
        setHasPersistedLibrary(previousWasPersisted);
        if (previousWasPersisted)
            m_library->undoStack().removeLast();
        // The file now holds a library the user never accepted, or one that did not read back:
        // the previous library goes back to disk too.
        if (saved) {
            try {
                if (const std::exception_ptr failure = persistAndWait(false).libraryError)
                    std::rethrow_exception(failure);
            } catch (...) {
                qCWarning(lcStore, "State persistence failed: %s", qPrintable(describe(std::current_exception())));
            }
        }
        setLastError(description, ErrorKind::onboarding);
        return false;
    }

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

    setHasPersistedLibrary(true);
    m_preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    refreshConnections();
    activateRuntime();
    setToast(QStringLiteral("Quorvel настроен — можно начинать"));
    return true;
}

bool AppStore::completeOnboardingKeepingLibrary()
{
    clearLastError(ErrorKind::onboarding);
    try {
        if (const std::exception_ptr failure = persistAndWait(false).libraryError)
            std::rethrow_exception(failure);
    } catch (...) {
        setLastError(describe(std::current_exception()), ErrorKind::onboarding);
        return false;
    }
    m_preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    activateRuntime();
    setToast(QStringLiteral("Текущая библиотека сохранена"));
    return true;
}

} // namespace Quorvel
