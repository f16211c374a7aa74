// The operations of the wizard's single steps: what each control may change in the answers.

#include "onboarding/OnboardingWizard.h"

#include "onboarding/OnboardingCatalog.h"
#include "onboarding/OnboardingWindowCapture.h"
#include "onboarding/OnboardingWindowNaming.h"

#include "core/StoreErrors.h"
#include "core/connections/StoreConnections.h"
#include "core/library/LibraryState.h"
#include "model/RussianText.h"
#include "model/URLNormalizationService.h"

#include <QUrl>

#include <algorithm>

namespace Quorvel {

// Step 0.

void OnboardingWizard::setPath(OnboardingPath path)
{
    // The window path opens only when windows are already captured or a capture can be made now. A
    // refused choice returns before update, so the earlier path stays in the answers.
    if (path == OnboardingPath::chooseWindows && !windowPathIsOpen())
        return;
    if (path == OnboardingPath::keepExisting && !offersKeepExisting())
        return;
    update([&](OnboardingDraft &answers) { answers.path = path; });
}

std::optional<QString> OnboardingWizard::captureUnavailableReason() const
{
    return m_capture.unavailableReason(m_answers.selectedBrowser);
}

// Windows captured earlier keep the path open even where no new capture can be made.
bool OnboardingWizard::windowPathIsOpen() const
{
    // The order matters: the capture is asked for its reason only when no windows are held, so a
    // draft restored with windows keeps this path without any working capture.
    return !m_answers.windowDrafts.isEmpty() || !captureUnavailableReason();
}

bool OnboardingWizard::offersKeepExisting() const
{
    return m_library.hasPersistedLibrary();
}

QList<WorkMode> OnboardingWizard::keptModes() const
{
    QList<WorkMode> kept;
    for (const WorkMode &mode : m_library.state().modes) {
        if (!mode.isArchived)
            kept.append(mode);
    }
    return kept;
}

QString OnboardingWizard::keepExistingDetail() const
{
    return QStringLiteral("Не менять ") + RussianText::modes(keptModes().size())
        + QStringLiteral(", только обновить поведение.");
}

QList<BrowserKind> OnboardingWizard::installedBrowsers() const
{
    QList<BrowserKind> installed;
    for (const BrowserConnection &connection : m_connections.connections()) {
        // Both tests must hold: a connection flagged as installed is still left out when
        // existsOnLinux rejects its kind.
        if (connection.isInstalled && existsOnLinux(connection.kind))
            installed.append(connection.kind);
    }
    return installed;
}

void OnboardingWizard::setSelectedBrowser(BrowserKind browser)
{
    // A scan that is still waiting compares the browser it started with against this field when it
    // resumes, so a change made here makes it drop its result.
    update([&](OnboardingDraft &answers) { answers.selectedBrowser = browser; });
}

// Step 1.

void OnboardingWizard::toggleGoal(OnboardingGoal goal)
{
    update([&](OnboardingDraft &answers) {
        // remove reports whether the goal was in the set, so one call both unticks a ticked goal
        // and detects one that still has to be inserted.
        if (!answers.goals.remove(goal))
            answers.goals.insert(goal);
    });
}

// Step 2.

void OnboardingWizard::selectRole(ProfessionalRole role)
{
    // A new role starts its dependent answers afresh: the first specialization listed for it is
    // taken, or none when the list is empty, and the ticked services are replaced. Services the
    // user added by hand are kept in a separate list and stay.
    update([&](OnboardingDraft &answers) {
        answers.role = role;
        const QList<RoleSpecialization> specializations = OnboardingCatalog::specializations(role);
        answers.specializationID
            = specializations.isEmpty() ? std::nullopt : std::optional<QString>(specializations.front().id);
        // This has to follow the assignment above, because the defaults are looked up by the new
        // specialization; run earlier, it would use the one left from the previous role.
        answers.selectedServiceIDs = OnboardingCatalog::defaultServiceIDs(role, answers.specializationID);
    });
}

void OnboardingWizard::selectSpecialization(const QString &id)
{
    update([&](OnboardingDraft &answers) {
        answers.specializationID = id;
        // Ticks the user made before are replaced by the defaults for this pair of role and
        // specialization, not merged with them.
        answers.selectedServiceIDs = OnboardingCatalog::defaultServiceIDs(answers.role, id);
    });
}

void OnboardingWizard::setCustomRoleName(const QString &text)
{
    update([&](OnboardingDraft &answers) { answers.customRoleName = text; });
}

void OnboardingWizard::setCustomSpecializationName(const QString &text)
{
    update([&](OnboardingDraft &answers) { answers.customSpecializationName = text; });
}

void OnboardingWizard::setWorkdayStartHour(int hour)
{
    update([&](OnboardingDraft &answers) { answers.workdayStartHour = hour; });
}

void OnboardingWizard::setMonitorCount(int count)
{
    // Out-of-range counts are pulled to the nearest end, so 0 is stored as 1 and 7 as 4.
    update([&](OnboardingDraft &answers) { answers.monitorCount = std::clamp(count, 1, 4); });
}

// Step 3: structure and names.

void OnboardingWizard::setConfigurationDepth(OnboardingConfigurationDepth depth)
{
    update([&](OnboardingDraft &answers) { answers.configurationDepth = depth; });
}

void OnboardingWizard::setStructure(WorkspaceStructure structure)
{
    update([&](OnboardingDraft &answers) { answers.structure = structure; });
}

int OnboardingWizard::contextCount() const
{
    // Every structure other than projects reads the client count, and setContextCount splits its
    // writes the same way; the two tests must stay alike, or the stepper would show one count and
    // change the other.
    return int(m_answers.structure == WorkspaceStructure::projects ? m_answers.projectCount : m_answers.clientCount);
}

int OnboardingWizard::contextCountBound() const
{
    return m_answers.configurationDepth == OnboardingConfigurationDepth::expanded ? 8 : 4;
}

// The bound holds only for a step of the stepper: a count raised under the expanded depth stays
// when the depth is lowered again.
void OnboardingWizard::setContextCount(int count)
{
    // The upper end is the larger of the bound and the present count. With 7 set under the
    // expanded depth and the depth then lowered, the bound is 4 but the limit is 7: a request for
    // 8 gives 7 and one for 6 gives 6. After that the limit is 6, so 7 can't be reached again at
    // this depth.
    const int bounded = std::clamp(count, 1, std::max(contextCountBound(), contextCount()));
    update([&](OnboardingDraft &answers) {
        // The two counts are stored apart, so switching the structure back brings up the number
        // chosen for it earlier.
        if (answers.structure == WorkspaceStructure::projects)
            answers.projectCount = bounded;
        else
            answers.clientCount = bounded;
    });
}

void OnboardingWizard::setCustomContextText(const QString &text)
{
    update([&](OnboardingDraft &answers) { answers.customContextText = text; });
}

void OnboardingWizard::setIncludeStarterTabs(bool include)
{
    update([&](OnboardingDraft &answers) { answers.includeStarterTabs = include; });
}

// Step 3: services.

void OnboardingWizard::toggleService(const QString &id)
{
    update([&](OnboardingDraft &answers) {
        if (!answers.selectedServiceIDs.remove(id))
            answers.selectedServiceIDs.insert(id);
    });
}

void OnboardingWizard::setServiceSearch(const QString &text)
{
    // The search text is a member of the wizard and no part of the answers, so it bypasses update
    // and signals changed directly.
    m_serviceSearch = text;
    emit changed();
}

QList<OnboardingService> OnboardingWizard::filteredServices() const
{
    const QList<OnboardingService> offered = OnboardingCatalog::services(m_answers.role);
    // Title and query are both lowered before the substring test, and the query is trimmed: " Doc
    // " finds a title such as "My Docs". A query of spaces alone becomes empty and returns the
    // whole list for the role.
    const QString query = m_serviceSearch.trimmed().toLower();
    if (query.isEmpty())
        return offered;
    QList<OnboardingService> found;
    for (const OnboardingService &service : offered) {
        if (service.title.toLower().contains(query))
            found.append(service);
    }
    return found;
}

qsizetype OnboardingWizard::chosenServiceCount() const
{
    return m_answers.selectedServiceIDs.size() + m_answers.customServices.size();
}

// Step 3: the custom-service form.

void OnboardingWizard::setCustomServiceName(const QString &text)
{
    m_customServiceName = text;
    emit changed();
}

void OnboardingWizard::setCustomServiceURL(const QString &text)
{
    m_customServiceURL = text;
    emit changed();
}

std::optional<QUrl> OnboardingWizard::validCustomServiceURL() const
{
    // No scheme is ever guessed: a bare host name is not an address here.
    const QUrl url(URLNormalizationService::normalized(m_customServiceURL), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // A well-formed address of another kind, such as an ftp one, ends here, and so does text that
    // parsed with an empty scheme.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool OnboardingWizard::canAddCustomService() const
{
    return validCustomServiceURL() && !m_customServiceName.trimmed().isEmpty();
}

void OnboardingWizard::addCustomService()
{
    const std::optional<QUrl> url = validCustomServiceURL();
    if (!url)
        return;
    CustomOnboardingService service;
    service.id = QUuid::createUuid();
    service.title = m_customServiceName.trimmed();
    service.url = url->toString();
    service.customIconPath = m_customServiceIconPath;
    // The service has taken its copies by now, so the form can be emptied. Doing it before update
    // means a view that reads the form in response to the new answer finds it blank, ready for the
    // next entry.
    m_customServiceName.clear();
    m_customServiceURL.clear();
    m_customServiceIconPath.reset();
    update([&](OnboardingDraft &answers) { answers.customServices.append(service); });
}

void OnboardingWizard::removeCustomService(const QUuid &id)
{
    update([&](OnboardingDraft &answers) {
        answers.customServices.removeIf([&](const CustomOnboardingService &service) { return service.id == id; });
    });
}

// Step 3: windows.

OwnedTask<> OnboardingWizard::scanWindows()
{
    if (m_scanning)
        co_return;
    m_scanning = true;
    m_scanError.reset();
    emit changed();
    // The browser is copied because the user may select another one while the capture is awaited;
    // the copy is what the result is checked against.
    const BrowserKind browser = m_answers.selectedBrowser;
    // An unset value means the capture failed, while an empty list is a success that found no
    // windows. The first keeps the windows captured earlier, the second replaces them with none.
    std::optional<QList<ChromeWindowSnapshot>> windows;
    try {
        windows = co_await m_capture.captureAllWindows(browser);
    } catch (...) {
        // The failure ends here as text for the views; whoever awaits this task doesn't receive
        // the exception.
        m_scanError = describe(std::current_exception());
    }
    // The flag drops before either way out, so the views see the scan as over and a new one can
    // start after a failure too.
    m_scanning = false;
    if (!windows || browser != m_answers.selectedBrowser) {
        emit changed();
        co_return;
    }
    // The role is read after the wait, so names follow the role selected at this moment, not the
    // one at the start of the scan.
    const QList<OnboardingWindowDraft> drafts = OnboardingWindowNaming::windowDrafts(*windows, m_answers.role, browser);
    // The whole list is replaced by drafts built from the new capture alone, so ticks and mode
    // names edited on the earlier windows aren't carried over.
    update([&](OnboardingDraft &answers) { answers.windowDrafts = drafts; });
}

void OnboardingWizard::setWindowSelected(const QString &windowID, bool selected)
{
    update([&](OnboardingDraft &answers) {
        for (OnboardingWindowDraft &draft : answers.windowDrafts) {
            if (draft.id() == windowID)
                draft.isSelected = selected;
        }
    });
}

void OnboardingWizard::setWindowModeName(const QString &windowID, const QString &name)
{
    update([&](OnboardingDraft &answers) {
        for (OnboardingWindowDraft &draft : answers.windowDrafts) {
            if (draft.id() == windowID)
                draft.modeName = name;
        }
    });
}

int OnboardingWizard::capturedWebTabCount() const
{
    static const QStringList internal { QStringLiteral("chrome"), QStringLiteral("brave"), QStringLiteral("edge"),
        QStringLiteral("chrome-extension"), QStringLiteral("moz-extension"), QStringLiteral("safari-web-extension"),
        QStringLiteral("about") };
    int count = 0;
    for (const OnboardingWindowDraft &draft : m_answers.windowDrafts) {
        for (const BrowserTab &tab : draft.snapshot.tabs) {
            const QUrl url(tab.url);
            const QString scheme = url.scheme().toLower();
            // Unparsable addresses, those without a scheme and browser pages are passed over
            // first; the test below then counts web pages only. A window with an https page, a
            // chrome page and a file page adds 1.
            if (!url.isValid() || scheme.isEmpty() || internal.contains(scheme))
                continue;
            if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                ++count;
        }
    }
    return count;
}

// Step 4.

void OnboardingWizard::setStrategy(SwitchingStrategy strategy)
{
    update([&](OnboardingDraft &answers) { answers.strategy = strategy; });
}

void OnboardingWizard::setSleepAfterMinutes(int minutes)
{
    update([&](OnboardingDraft &answers) { answers.sleepAfterMinutes = minutes; });
}

void OnboardingWizard::setKeepGlobalTabs(bool keep)
{
    update([&](OnboardingDraft &answers) { answers.keepGlobalTabs = keep; });
}

void OnboardingWizard::setConfirmDistractions(bool confirm)
{
    update([&](OnboardingDraft &answers) { answers.confirmDistractions = confirm; });
}

// Step 5.

bool OnboardingWizard::previewIsEditable() const
{
    return m_answers.path != OnboardingPath::keepExisting;
}

void OnboardingWizard::renamePreviewMode(const QUuid &modeID, const QString &name)
{
    if (!previewIsEditable())
        return;
    update([&](OnboardingDraft &answers) {
        for (WorkMode &mode : answers.previewModes) {
            if (mode.id == modeID)
                mode.name = name;
        }
    });
}

void OnboardingWizard::removePreviewMode(const QUuid &modeID)
{
    if (!previewIsEditable())
        return;
    update([&](OnboardingDraft &answers) {
        answers.previewModes.removeIf([&](const WorkMode &mode) { return mode.id == modeID; });
        answers.previewAssignments.remove(modeID);
        // Assignments and rules that refer to the mode go with it in the same update, so the
        // preview keeps no reference to a mode it no longer holds.
        answers.previewAutomations.removeIf([&](const AutomationRule &rule) { return rule.targetModeID == modeID; });
    });
}

void OnboardingWizard::movePreviewTab(const QUuid &tabID, const QUuid &targetModeID)
{
    if (!previewIsEditable())
        return;
    // The answers are edited in place here, not through update, which is why the method has to
    // call announce itself. All checks come before the first edit, so a refused move changes
    // nothing and announces nothing.
    QList<WorkMode> &modes = m_answers.previewModes;
    qsizetype source = -1;
    qsizetype position = -1;
    for (qsizetype i = 0; i < modes.size() && source < 0; ++i) {
        for (qsizetype t = 0; t < modes[i].tabs.size(); ++t) {
            if (modes[i].tabs[t].id == tabID) {
                source = i;
                position = t;
                break;
            }
        }
    }
    if (source < 0)
        return;
    // The search result is turned into an index; an unknown mode gives modes.size(), which the
    // next test rejects together with a move into the mode the tab is already in.
    const auto target = std::find_if(modes.cbegin(), modes.cend(), [&](const WorkMode &m) {
        return m.id == targetModeID;
    }) - modes.cbegin();
    if (target >= modes.size() || target == source)
        return;
    // This must be a copy: removeAt below would leave a reference to the tab invalid before it is
    // appended.
    const BrowserTab tab = modes[source].tabs[position];
    // A mode that already holds the same address refuses the tab, which then stays where it was.
    if (std::any_of(modes[target].tabs.cbegin(), modes[target].tabs.cend(),
            [&](const BrowserTab &held) { return held.url == tab.url; }))
        return;
    modes[source].tabs.removeAt(position);
    modes[target].tabs.append(tab);
    // The first domain rule for the tab's domain follows it to the new mode, and its title is
    // rebuilt because it quotes the mode's name. The loop stops there, so a later rule for the
    // same domain keeps its target.
    for (AutomationRule &rule : m_answers.previewAutomations) {
        if (rule.trigger == AutomationTrigger::domain && rule.domain && *rule.domain == tab.domain) {
            rule.targetModeID = modes[target].id;
            rule.title = QStringLiteral("Открывать ") + tab.domain + QStringLiteral(" в «") + modes[target].name
                + QStringLiteral("»");
            break;
        }
    }
    // The source may have lost its only core or global tab, and the target may have had none. Both
    // indices are still valid, since only the tab lists inside the modes changed.
    ensurePrimaryTab(source);
    ensurePrimaryTab(target);
    announce();
}

void OnboardingWizard::ensurePrimaryTab(qsizetype index)
{
    if (!previewIsEditable() || index < 0 || index >= m_answers.previewModes.size())
        return;
    QList<BrowserTab> &tabs = m_answers.previewModes[index].tabs;
    // An empty mode is left without a primary tab. Otherwise one core or global tab is enough;
    // failing that, the first tab is promoted and pinned. If a core tab A leaves a mode that also
    // held an ordinary B, B becomes core.
    if (tabs.isEmpty() || std::any_of(tabs.cbegin(), tabs.cend(), [](const BrowserTab &tab) {
            return tab.role == TabRole::core || tab.role == TabRole::global;
        }))
        return;
    tabs.front().role = TabRole::core;
    tabs.front().isPinned = true;
    announce();
}

} // namespace Quorvel
