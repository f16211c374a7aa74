// The wizard's frame of rules: defaults, the draft cycle, navigation, the preview and the finish.
// The operations of the single steps are in OnboardingWizardSteps.cpp.

#include "onboarding/OnboardingWizard.h"

#include "onboarding/OnboardingCatalog.h"
#include "onboarding/OnboardingConfigurationBuilder.h"
#include "onboarding/OnboardingWindowCapture.h"

#include "core/connections/StoreConnections.h"
#include "core/library/LibraryState.h"
#include "core/onboarding/OnboardingCompletion.h"
#include "model/RussianText.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"

#include <QRegularExpression>

#include <algorithm>

namespace Quorvel {

namespace {

// Applied when the library is handed over, so a name left blank or made of spaces still gives the
// mode a visible one.
QString blankToUntitled(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? unnamedModeName.toString() : trimmed;
}

} // namespace

// A label's position is its step number, from 0 for the choice of path to 5 for the review.
// Navigation and hints address steps by these numbers, so inserting a label shifts their meaning.
const QStringList &OnboardingWizard::stepLabels()
{
    static const QStringList labels { QStringLiteral("Способ настройки"), QStringLiteral("Ваши задачи"),
        QStringLiteral("Профиль"), QStringLiteral("Пространства"), QStringLiteral("Поведение"),
        QStringLiteral("Проверка") };
    return labels;
}

// The starting answers of a new wizard, and the base that resetDraft() changes.
OnboardingDraft OnboardingWizard::defaultAnswers()
{
    OnboardingDraft answers;
    answers.schemaVersion = OnboardingDraft::currentSchemaVersion;
    answers.step = 0;
    answers.furthestStep = 0;
    answers.path = OnboardingPath::automatic;
    answers.goals = { OnboardingGoal::organize, OnboardingGoal::restore, OnboardingGoal::memory };
    answers.role = ProfessionalRole::developer;
    answers.specializationID = QStringLiteral("frontend");
    answers.workdayStartHour = 9;
    answers.monitorCount = 1;
    answers.structure = WorkspaceStructure::activity;
    answers.configurationDepth = OnboardingConfigurationDepth::balanced;
    answers.projectCount = 2;
    answers.clientCount = 2;
    // Derived from the role and specialisation, so it must follow their assignment above.
    answers.selectedServiceIDs = OnboardingCatalog::defaultServiceIDs(answers.role, answers.specializationID);
    answers.includeStarterTabs = true;
    answers.customContextText = QStringLiteral("Основной проект\nВторой проект");
    answers.selectedBrowser = BrowserKind::chrome;
    answers.strategy = SwitchingStrategy::mixed;
    answers.sleepAfterMinutes = 30;
    answers.confirmDistractions = true;
    answers.keepGlobalTabs = true;
    return answers;
}

// The last snapshot starts equal to the answers, so untouched defaults are not written as a draft.
// When the services bring no draft repository factory, the default one is used.
OnboardingWizard::OnboardingWizard(Services services, QObject *parent)
    : QObject(parent)
    , m_library(services.store.library)
    , m_connections(services.store.connections)
    , m_completion(services.store.onboarding)
    , m_preferences(services.preferences)
    , m_clock(services.clock)
    , m_capture(services.capture)
    , m_filePanels(services.filePanels)
    , m_iconFolder(services.iconFolder)
    , m_draft(std::make_unique<OnboardingDraftWorker>(services.draftRepository
              ? std::move(services.draftRepository)
              : [] { return OnboardingDraftRepository::create(); }))
    , m_answers(defaultAnswers())
    , m_lastSnapshot(m_answers)
{
    // The browser tiles, the keep-existing card and the kept library's review follow the store.
    connect(&m_connections, &StoreConnections::connectionsChanged, this, [this] {
        // A corrected choice goes through announce(), which saves it and emits changed() itself.
        // Before the wizard appears and after it completes, the choice is left alone and only the
        // display is refreshed.
        if (m_appeared && !m_completed && correctBrowser())
            announce();
        else
            emit changed();
    });
    connect(&m_library, &LibraryState::stateChanged, this, [this] {
        // followLibrary() has already announced the change when it returns true, so a second
        // signal is not needed.
        if (!followLibrary())
            emit changed();
    });
    connect(&m_library, &LibraryState::hasPersistedLibraryChanged, this, &OnboardingWizard::changed);
    // The window path opens and closes with the browser's extension.
    connect(&m_connections, &StoreConnections::connectorStatusChanged, this, &OnboardingWizard::changed);
    connect(m_draft.get(), &OnboardingDraftWorker::loaded, this, &OnboardingWizard::restoreDraft);
}

OnboardingWizard::~OnboardingWizard() = default;

// Draft cycle.

void OnboardingWizard::appear()
{
    // Showing the wizard again must not reload the draft over the answers given since.
    if (m_appeared)
        return;
    m_appeared = true;
    // A draft written under an older schema is discarded and not converted. Recording the current
    // version afterwards lets the next start load the draft instead of clearing it again.
    if (m_preferences.value(PreferenceKeys::onboardingDraftSchema) < OnboardingDraft::currentSchemaVersion) {
        resetDraft();
        m_draft->clear();
        m_preferences.setValue(PreferenceKeys::onboardingDraftSchema, OnboardingDraft::currentSchemaVersion);
    } else {
        // Raised before the load is asked for: restoreDraft() ignores a result while this is down,
        // and autosave() writes nothing while it is up, so the defaults cannot replace the draft
        // being read.
        m_restoring = true;
        m_draft->load();
    }
    // After a reset the answers differ from the last snapshot by the cleared context text, so this
    // writes a fresh draft, and it has to come after the clear. While a draft is loading it just
    // shows the defaults.
    settleShownAnswers();
}

void OnboardingWizard::settleShownAnswers()
{
    correctBrowser();
    followLibrary();
    // A draft left on the window path keeps it even while no capture can be made (the browser's
    // extension connects after the wizard opens): the card says what opens it, and the user, not
    // the wizard, chooses another path.
    announce();
}

// Returns answers and passing state to the start, but leaves the last snapshot as it was, so the
// next autosave() compares the reset answers with what was there before. The example project names
// of the defaults are dropped.
void OnboardingWizard::resetDraft()
{
    OnboardingDraft reset = defaultAnswers();
    reset.customContextText.clear();
    m_answers = reset;
    m_edge = Edge::trailing;
    m_transitioning = false;
    m_finishing = false;
    m_scanning = false;
    m_scanError.reset();
    m_serviceSearch.clear();
    m_customServiceName.clear();
    m_customServiceURL.clear();
    m_customServiceIconPath.reset();
    m_customServiceError.reset();
}

// An unreadable draft stays on disk and the wizard goes on from its defaults. A draft that comes
// after the user has answered something is not taken over what they did: their answers are
// written over it instead.
void OnboardingWizard::restoreDraft(const std::optional<OnboardingDraft> &loaded)
{
    if (!m_restoring)
        return;
    // Lowered before announce() is called, since autosave() would otherwise skip the answers given
    // during the load.
    m_restoring = false;
    if (m_answeredWhileRestoring || m_completed || !loaded
        || loaded->schemaVersion != OnboardingDraft::currentSchemaVersion) {
        announce();
        return;
    }
    OnboardingDraft restored = *loaded;
    // Stored step numbers are brought into range, and the furthest step is never behind the
    // current one: step 3 with furthest 1 is restored as 3 and 3.
    restored.step = std::clamp<qint64>(restored.step, 0, lastStep);
    restored.furthestStep = std::min<qint64>(std::max(restored.step, restored.furthestStep), lastStep);
    m_answers = restored;
    // What was just read is not written back.
    m_lastSnapshot = m_answers;
    emit draftRestored();
    settleShownAnswers();
}

// The store finds the installed browsers on another thread, so the wizard may be shown before it
// knows any; the choice is corrected again whenever the list changes, so that a browser that is
// not installed is never what the library gets.
bool OnboardingWizard::correctBrowser()
{
    // An empty list means that no browser is known yet, so the choice stays until the list
    // changes.
    const QList<BrowserKind> installed = installedBrowsers();
    if (installed.isEmpty() || installed.contains(m_answers.selectedBrowser))
        return false;
    // The replacement is the first installed browser in the order of the enumeration's cases.
    for (const BrowserKind kind : allCases<BrowserKind>()) {
        if (installed.contains(kind)) {
            m_answers.selectedBrowser = kind;
            break;
        }
    }
    return true;
}

// The review of the keep-existing path shows the library as it will be kept, also when the
// library changes while the review is open or after its draft was saved.
bool OnboardingWizard::followLibrary()
{
    // Acts just while the review of the kept library is on screen. The result tells the caller
    // whether the change has been announced already.
    if (!m_appeared || m_completed || m_answers.path != OnboardingPath::keepExisting || step() != lastStep)
        return false;
    preparePreview();
    return true;
}

// Edits the answers in place, then saves and signals once for the whole change. An edit made while
// the draft is loading is marked, so restoreDraft() keeps it.
void OnboardingWizard::update(const std::function<void(OnboardingDraft &)> &change)
{
    if (m_restoring)
        m_answeredWhileRestoring = true;
    change(m_answers);
    announce();
}

void OnboardingWizard::announce()
{
    autosave();
    emit changed();
}

void OnboardingWizard::autosave()
{
    if (m_restoring || m_answers == m_lastSnapshot)
        return;
    // Updated even after completion, when nothing more is written: saving then would bring back
    // the draft that finish() cleared.
    m_lastSnapshot = m_answers;
    if (m_completed)
        return;
    m_draft->save(m_answers);
}

// Navigation.

void OnboardingWizard::moveTo(int target, Edge edge)
{
    // Moving to another step counts as an answer too, so a draft that arrives late does not pull
    // the user back.
    if (m_restoring)
        m_answeredWhileRestoring = true;
    // Until the timer releases this lock, advance(), goBack(), jump() and finish() do nothing, so
    // a double click cannot skip a step.
    m_transitioning = true;
    m_edge = edge;
    m_unlock = m_clock.singleShot(transitionLock, [this] {
        m_transitioning = false;
        emit changed();
    });
    m_answers.step = target;
    // Going back does not lower the furthest step, so later steps already seen stay open to
    // jump().
    m_answers.furthestStep = std::max<qint64>(m_answers.furthestStep, target);
    announce();
    emit stepChanged(target, edge);
}

// The caller passes the step it was showing. A click that arrives after the step has changed no
// longer matches and is ignored.
void OnboardingWizard::advance(int from)
{
    if (from != step() || m_transitioning || step() >= lastStep)
        return;
    // Keeping the library needs no goals, profile or spaces, so the way leads from step 0 straight
    // to 4; goBack() makes the same leap in reverse.
    if (step() == 0 && m_answers.path == OnboardingPath::keepExisting) {
        moveTo(4, Edge::trailing);
        return;
    }
    // The preview is built before the move, so the review opens with its modes in place.
    if (step() == 4)
        preparePreview();
    moveTo(step() + 1, Edge::trailing);
}

void OnboardingWizard::goBack(int from)
{
    if (from != step() || m_transitioning || step() < 1)
        return;
    if (step() == 4 && m_answers.path == OnboardingPath::keepExisting) {
        moveTo(0, Edge::leading);
        return;
    }
    moveTo(step() - 1, Edge::leading);
}

void OnboardingWizard::jump(int target)
{
    if (m_transitioning || target < 0 || target > furthestStep() || target == step())
        return;
    const Edge edge = target > step() ? Edge::trailing : Edge::leading;
    // Answers may have changed since the review was last open, so the preview is rebuilt on each
    // jump to it.
    if (target == lastStep)
        preparePreview();
    moveTo(target, edge);
}

// Tells whether the current step is answered well enough to go on. Steps without a case of their
// own need nothing.
bool OnboardingWizard::canContinue() const
{
    switch (step()) {
    case 1:
        return !m_answers.goals.isEmpty();
    case 2:
        if (m_answers.role == ProfessionalRole::other)
            return !m_answers.customRoleName.trimmed().isEmpty();
        // A role without specialisations in the catalog passes at once; otherwise one has to be
        // chosen.
        return OnboardingCatalog::specializations(m_answers.role).isEmpty() || m_answers.specializationID.has_value();
    case 3:
        if (m_answers.path != OnboardingPath::chooseWindows)
            return true;
        // One selected window with a non-blank name is enough; the others may be unselected or
        // unnamed.
        return std::any_of(m_answers.windowDrafts.cbegin(), m_answers.windowDrafts.cend(),
            [](const OnboardingWindowDraft &draft) { return draft.isSelected && !draft.modeName.trimmed().isEmpty(); });
    default:
        return true;
    }
}

QString OnboardingWizard::footerHint() const
{
    switch (step()) {
    case 0:
        return QStringLiteral("Выберите подход к настройке");
    case 1:
        // With the default answers this reads "3 из 8 задач выбрано".
        return QString::number(m_answers.goals.size()) + QStringLiteral(" из ")
            + QString::number(enumCases<OnboardingGoal>().size()) + QStringLiteral(" задач выбрано");
    case 2: {
        const QString role = title(m_answers.role);
        for (const RoleSpecialization &specialization : OnboardingCatalog::specializations(m_answers.role)) {
            // An unset specialisation equals no identifier, so the hint is then the role's title
            // alone.
            if (m_answers.specializationID == specialization.id)
                return role + QStringLiteral(" · ") + specialization.title;
        }
        return role;
    }
    case 3:
        if (m_answers.path == OnboardingPath::chooseWindows) {
            const auto selected = std::count_if(m_answers.windowDrafts.cbegin(), m_answers.windowDrafts.cend(),
                [](const OnboardingWindowDraft &draft) { return draft.isSelected; });
            return QString::number(selected) + QStringLiteral(" окон выбрано");
        }
        if (m_answers.includeStarterTabs)
            return QString::number(chosenServiceCount()) + QStringLiteral(" инструментов выбрано");
        return QStringLiteral("Будут созданы пустые режимы");
    case 4:
        return QStringLiteral("Параметры можно изменить позже");
    default:
        return displayName(m_answers.selectedBrowser) + QStringLiteral(" изменится только при первом переключении");
    }
}

// Preview.

QStringList OnboardingWizard::customContextNames() const
{
    // Every line break the text may carry: LF, VT, FF, CR (CR LF counts once), NEL, LS and PS.
    static const QRegularExpression breaks(
        QStringLiteral("\\r\\n|[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList names;
    // Splitting drops empty pieces and trimming drops those made of spaces: "Alpha", a line of
    // spaces and "Beta" give two names, in the order typed.
    for (const QString &piece : m_answers.customContextText.split(breaks, Qt::SkipEmptyParts)) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

OnboardingBuildRequest OnboardingWizard::buildRequest() const
{
    OnboardingBuildRequest request;
    request.path = m_answers.path;
    request.goals = m_answers.goals;
    request.role = m_answers.role;
    request.specializationID = m_answers.specializationID;
    request.structure = m_answers.structure;
    request.selectedServiceIDs = m_answers.selectedServiceIDs;
    request.includeStarterTabs = m_answers.includeStarterTabs;
    request.customContextNames = customContextNames();
    request.windows = m_answers.windowDrafts;
    request.strategy = m_answers.strategy;
    request.sleepAfterMinutes = m_answers.sleepAfterMinutes;
    request.confirmDistractions = m_answers.confirmDistractions;
    request.keepGlobalTabs = m_answers.keepGlobalTabs;
    // Read from the preferences at the moment of the build; the draft does not carry it.
    request.requiresAutomationApproval = m_preferences.value(PreferenceKeys::confirmAutomaticSwitches);
    request.configurationDepth = m_answers.configurationDepth;
    request.customRoleName = m_answers.customRoleName;
    request.customSpecializationName = m_answers.customSpecializationName;
    request.workdayStartHour = m_answers.workdayStartHour;
    request.projectCount = m_answers.projectCount;
    request.clientCount = m_answers.clientCount;
    request.monitorCount = m_answers.monitorCount;
    request.customServices = m_answers.customServices;
    return request;
}

// Builds from the current answers without changing them. Modes built from windows get new
// identifiers on every call, so a result that will be used later has to be stored, as
// preparePreview() does. The keep-existing path gives an empty result.
OnboardingBuildResult OnboardingWizard::livePreview() const
{
    const OnboardingBuildRequest request = buildRequest();
    const OnboardingConfigurationBuilder builder(m_clock);
    switch (request.path) {
    case OnboardingPath::automatic:
    case OnboardingPath::manual:
        return builder.buildFromProfile(request);
    case OnboardingPath::chooseWindows:
        return builder.buildFromWindows(request);
    case OnboardingPath::keepExisting:
        break;
    }
    return {};
}

// Replaces modes, assignments and rules together, because the last two refer to modes by the
// identifiers of the same build.
void OnboardingWizard::preparePreview()
{
    if (m_answers.path == OnboardingPath::keepExisting) {
        m_answers.previewModes = keptModes();
        m_answers.previewAutomations = m_library.state().automations;
        // Bindings left from an earlier visit to the window path would point to modes that are no
        // longer in the preview.
        m_answers.previewAssignments.clear();
    } else {
        const OnboardingBuildResult result = livePreview();
        m_answers.previewModes = result.modes;
        m_answers.previewAssignments = result.assignments;
        m_answers.previewAutomations = result.automations;
    }
    announce();
}

// Finish.

QString OnboardingWizard::replacementQuestion() const
{
    return QStringLiteral("Новая конфигурация заменит ") + RussianText::modes(m_library.state().modes.size())
        + QStringLiteral(", входящие, историю и снимки. Прежнюю библиотеку можно вернуть командой «Отменить "
                         "последнее действие Quorvel», пока приложение открыто.");
}

// Hands the reviewed configuration to the store. It does nothing outside the review, during a
// transition, or while another finish is running or done. A refusal leaves the answers and the
// draft in place, so the user can try again.
OwnedTask<OnboardingWizard::FinishOutcome> OnboardingWizard::finish(bool replacementConfirmed)
{
    if (step() != lastStep || m_transitioning || m_finishing || m_completed)
        co_return FinishOutcome::ignored;
    const bool keeping = m_answers.path == OnboardingPath::keepExisting;
    // Returns before any state changes, so the caller can ask the user and call again with the
    // confirmation.
    if (!keeping && m_library.hasPersistedLibrary() && !replacementConfirmed)
        co_return FinishOutcome::needsConfirmation;

    // Set before the first wait, so a second call made meanwhile is ignored.
    m_finishing = true;
    emit changed();
    bool accepted = false;
    if (keeping) {
        // The library stays exactly as it is now, with whatever changed in it since the review.
        accepted = co_await m_completion.completeKeepingLibrary();
    } else {
        // Works on a copy: blank names are filled in for the store while the answers keep what the
        // user typed.
        QList<WorkMode> modes = m_answers.previewModes;
        for (WorkMode &mode : modes)
            mode.name = blankToUntitled(mode.name);
        QHash<QUuid, QString> assignments;
        for (auto it = m_answers.previewAssignments.cbegin(); it != m_answers.previewAssignments.cend(); ++it)
            assignments.insert(it.key(), it.value());
        accepted = co_await m_completion.complete(
            modes, m_answers.selectedBrowser, assignments, m_answers.previewAutomations);
    }
    if (!accepted) {
        m_finishing = false;
        emit changed();
        co_return FinishOutcome::refused;
    }
    // Set before the draft is cleared and the signals go out, so that a change made in response
    // can no longer write a draft.
    m_completed = true;
    m_draft->clear();
    emit completed();
    m_finishing = false;
    emit changed();
    co_return FinishOutcome::completed;
}

} // namespace Quorvel
