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

#include <qcoro/qcorofuture.h>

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

OwnedTask<SaveOutcome> AppStore::persistAndWait(bool readBack)
{
    prepareSave();
    // Named: g++ 12 destroys a temporary inside a co_await expression twice.
    const QFuture<SaveOutcome> saving = saveAwaited({ .readBack = readBack });
    co_return co_await saving;
}

OwnedTask<bool> AppStore::completeOnboarding(QList<WorkMode> modes, BrowserKind selectedBrowser,
    QHash<QUuid, QString> windowAssignments, QList<AutomationRule> automations)
{
    clearLastError(ErrorKind::onboarding);
    if (modes.isEmpty()) {
        setLastError(QStringLiteral("Добавьте хотя бы один режим."), ErrorKind::onboarding);
        co_return false;
    }
    const PersistedState previous = m_state;
    const bool previousWasPersisted = m_hasPersistedLibrary;
    // A stored library is the user's work: "undo" brings it back for as long as the application
    // runs. The undo point only stays when the new library took its place.
    std::optional<quint64> point;
    if (previousWasPersisted)
        point = pushUndoPoint(std::nullopt);
    setState(configuredLibrary(modes, selectedBrowser, automations, m_clock.now()));

    // The first save of a first run makes the key: on the writer, while the wizard keeps drawing.
    bool saved = false;
    std::exception_ptr failure;
    try {
        const SaveOutcome outcome = co_await persistAndWait(true);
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
        failure = std::current_exception();
    }
    if (failure) {
        const QString description = describe(failure);
        qCWarning(lcStore, "Onboarding not completed: %s", qPrintable(description));
        setState(previous);
        setHasPersistedLibrary(previousWasPersisted);
        if (point)
            dropUndoPoint(*point);
        // The file now holds a library the user never accepted, or one that did not read back:
        // the previous library goes back to disk too.
        if (saved) {
            std::exception_ptr restoring;
            try {
                const SaveOutcome restored = co_await persistAndWait(false);
                restoring = restored.libraryError;
            } catch (...) {
                restoring = std::current_exception();
            }
            if (restoring)
                qCWarning(lcStore, "State persistence failed: %s", qPrintable(describe(restoring)));
        }
        setLastError(description, ErrorKind::onboarding);
        co_return false;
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
    co_return true;
}

OwnedTask<bool> AppStore::completeOnboardingKeepingLibrary()
{
    clearLastError(ErrorKind::onboarding);
    std::exception_ptr failure;
    try {
        const SaveOutcome outcome = co_await persistAndWait(false);
        failure = outcome.libraryError;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        setLastError(describe(failure), ErrorKind::onboarding);
        co_return false;
    }
    m_preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
    activateRuntime();
    setToast(QStringLiteral("Текущая библиотека сохранена"));
    co_return true;
}

} // namespace Quorvel
