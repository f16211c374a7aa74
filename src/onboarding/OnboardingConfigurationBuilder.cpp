/*
 * Plans modes from the wizard's answers, then fills them with tabs. modeBlueprints fixes the modes
 * and the buckets they take, destination maps a bucket to a mode, and append puts a tab there
 * unless its url is already present. buildFromProfile runs these in order: catalog services,
 * custom services, tabs of open windows, so on a duplicate url the earlier source wins. The
 * finished lists go to assembleMode, and the resulting modes to makeAutomations.
 */
#include "onboarding/OnboardingConfigurationBuilder.h"

#include "model/Rfc3986.h"
#include "model/URLNormalizationService.h"
#include "onboarding/OnboardingCatalog.h"
#include "platform/Clock.h"

namespace Quorvel {

using namespace Qt::StringLiterals;
using Bucket = OnboardingServiceBucket;

namespace {

// The primary name titles the role's main mode; the reference name is used only when modes follow
// activities.
struct RoleModeNames {
    QStringView primary;
    QStringView reference;
};

// Indexed by the role's position in declaration order; other names its primary mode itself.
constexpr RoleModeNames roleModeNames[] = {
    { u"Разработка", u"Документация" },
    { u"Дизайн", u"Референсы" },
    { u"Продукт", u"Исследования" },
    { u"Кампании", u"Аналитика" },
    { u"Аналитика", u"Источники" },
    { u"Учёба", u"Материалы" },
    { u"Производство", u"Идеи и референсы" },
    { u"Операционное", u"Метрики" },
    { u"Работа", u"Материалы" },
};

// A value outside the table falls back to the last row: with nine rows, 12 reads index 8. A
// negative value turns into a huge index and is caught by the same test.
const RoleModeNames &namesOf(ProfessionalRole role)
{
    const auto index = size_t(role);
    return roleModeNames[index < std::size(roleModeNames) ? index : std::size(roleModeNames) - 1];
}

// A context blueprint per project or client: the defaults are made only as far as they can be
// kept, so a stored count of any size costs nothing.
QList<ModeBlueprint> contextBlueprints(const OnboardingBuildRequest &request, qsizetype kept)
{
    const bool clients = request.structure == WorkspaceStructure::clients;
    QStringList names = request.customContextNames;
    if (names.isEmpty()) {
        // A count of zero or less still yields one context. A count of 1000 with kept 4 stops at
        // "Проект 4".
        const qint64 count = std::max<qint64>(clients ? request.clientCount : request.projectCount, 1);
        const QString word = clients ? u"Клиент "_s : u"Проект "_s;
        for (qint64 k = 1; k <= count && k <= kept; ++k)
            names.append(word + QString::number(k));
    }
    // Custom names are limited too. They may repeat, because the blueprint ids come from the
    // index: custom-0, custom-1 and so on.
    names = names.mid(0, kept);

    QList<ModeBlueprint> result;
    for (qsizetype i = 0; i < names.size(); ++i) {
        ModeBlueprint blueprint { u"custom-"_s + QString::number(i), names[i],
            clients ? u"person.crop.square"_s : u"folder"_s, {}, false };
        // Only the first context collects the services; the others start empty.
        if (i == 0)
            blueprint.buckets = { Bucket::primary, Bucket::planning, Bucket::reference, Bucket::analytics };
        result.append(blueprint);
    }
    return result;
}

// The host of an address as its components give it, or nothing when it does not parse.
std::optional<QString> hostOf(const QString &address, bool *parsed = nullptr)
{
    const std::optional<Rfc3986::UriReference> reference = Rfc3986::parseUriReference(address);
    // Reported apart from the host, since an address can parse and have no host. Empty text is a
    // valid relative reference, so it has to be ruled out by itself.
    if (parsed)
        *parsed = reference.has_value() && !address.isEmpty();
    if (!reference || !reference->host)
        return std::nullopt;
    return reference->host->toString();
}

// Only web pages are worth a starter tab; the browsers' own pages, files and data are not.
bool isWebAddress(const QString &address)
{
    const std::optional<Rfc3986::UriReference> reference = Rfc3986::parseUriReference(address);
    if (!reference || !reference->scheme)
        return false;
    // Schemes are case-insensitive, so "HTTPS" must pass as well.
    const QString scheme = reference->scheme->toString().toLower();
    return scheme == u"http"_s || scheme == u"https"_s;
}

} // namespace

OnboardingConfigurationBuilder::OnboardingConfigurationBuilder(const Clock &clock)
    : m_clock(&clock)
{
}

// The order of the result is more than display order: destination takes the first match and falls
// back to the first entry, so the main mode or first context has to come first.
QList<ModeBlueprint> OnboardingConfigurationBuilder::modeBlueprints(const OnboardingBuildRequest &request)
{
    const ModeBlueprint primary { u"primary"_s, rolePrimaryName(request.role, request.customRoleName),
        symbol(request.role), {}, false };
    const ModeBlueprint communication { u"communication"_s, u"Коммуникации"_s, u"bubble.left.and.bubble.right"_s,
        { Bucket::communication }, false };
    const ModeBlueprint personal { u"personal"_s, u"Личное"_s, u"person.crop.circle"_s, { Bucket::personal }, true };
    const bool organize = request.goals.contains(OnboardingGoal::organize);
    const bool expanded = request.configurationDepth == OnboardingConfigurationDepth::expanded;

    QList<ModeBlueprint> result;
    // Either minimal answer wins over the other settings. The personal mode is then included
    // whatever the goals say.
    if (request.configurationDepth == OnboardingConfigurationDepth::minimal
        || request.structure == WorkspaceStructure::minimal) {
        ModeBlueprint everything = primary;
        everything.buckets
            = { Bucket::primary, Bucket::planning, Bucket::reference, Bucket::analytics, Bucket::communication };
        return { everything, personal };
    }
    if (request.structure == WorkspaceStructure::activity) {
        const QString referenceName = namesOf(request.role).reference.toString();
        // Expanded gives four modes with one bucket each; otherwise planning joins the main mode
        // and analytics joins reference, making two.
        if (expanded) {
            ModeBlueprint main = primary;
            main.buckets = { Bucket::primary };
            result = { main, { u"planning"_s, u"Планирование"_s, u"checklist"_s, { Bucket::planning }, false },
                { u"reference"_s, referenceName, u"books.vertical"_s, { Bucket::reference }, false },
                { u"analytics"_s, u"Аналитика"_s, u"chart.xyaxis.line"_s, { Bucket::analytics }, false } };
        } else {
            ModeBlueprint main = primary;
            main.buckets = { Bucket::primary, Bucket::planning };
            result = { main,
                { u"reference"_s, referenceName, u"books.vertical"_s, { Bucket::reference, Bucket::analytics },
                    false } };
        }
    } else {
        // With the two modes that can follow, this makes at most 10 modes when expanded and 6
        // otherwise.
        result = contextBlueprints(request, expanded ? 8 : 4);
    }
    result.append(communication);
    // Without this mode no blueprint takes the personal bucket, so its services land in the first
    // mode through destination.
    if (organize)
        result.append(personal);
    return result;
}

QString OnboardingConfigurationBuilder::rolePrimaryName(ProfessionalRole role, const QString &customRoleName)
{
    if (role != ProfessionalRole::other)
        return namesOf(role).primary.toString();
    // A custom name of spaces alone counts as missing and gives "Работа".
    const QString custom = customRoleName.trimmed();
    return custom.isEmpty() ? namesOf(role).primary.toString() : custom;
}

BrowserTab OnboardingConfigurationBuilder::serviceTab(const OnboardingService &service, TabRole role) const
{
    BrowserTab tab;
    tab.id = QUuid::createUuid();
    tab.title = service.title;
    tab.url = service.url;
    tab.domain = hostOf(service.url).value_or(QString());
    tab.role = role;
    // Session and reference tabs stay unpinned.
    tab.isPinned = role == TabRole::core || role == TabRole::global;
    tab.lastActiveAt = m_clock->now();
    return tab;
}

std::optional<QString> OnboardingConfigurationBuilder::destination(
    OnboardingServiceBucket bucket, const QList<ModeBlueprint> &blueprints)
{
    for (const ModeBlueprint &blueprint : blueprints) {
        if (blueprint.buckets.contains(bucket))
            return blueprint.id;
    }
    if (blueprints.isEmpty())
        return std::nullopt;
    return blueprints.first().id;
}

void OnboardingConfigurationBuilder::append(const BrowserTab &tab, const QString &blueprintID, BlueprintTabs &table)
{
    // Uses find because operator[] would create a list for an unknown id; such a tab is dropped
    // instead.
    const auto list = table.find(blueprintID);
    if (list == table.end())
        return;
    // The same page may sit in two modes, but not twice in one.
    for (const BrowserTab &existing : *list) {
        // Exact text comparison: two urls that differ only by a trailing slash both stay.
        if (existing.url == tab.url)
            return;
    }
    list->append(tab);
}

OnboardingBuildResult OnboardingConfigurationBuilder::buildFromProfile(const OnboardingBuildRequest &request) const
{
    const QList<ModeBlueprint> blueprints = modeBlueprints(request);
    BlueprintTabs table;
    // Every blueprint needs its empty list up front, or append would drop the tabs meant for it.
    for (const ModeBlueprint &blueprint : blueprints)
        table.insert(blueprint.id, {});
    const bool automatic = request.path == OnboardingPath::automatic;

    if (automatic && request.includeStarterTabs) {
        // Walking the catalog rather than the selection gives tabs a fixed order and ignores
        // unknown ids.
        for (const OnboardingService &service : OnboardingCatalog::services()) {
            if (!request.selectedServiceIDs.contains(service.id))
                continue;
            const std::optional<QString> dest = destination(service.bucket, blueprints);
            if (!dest)
                continue;
            // The order of tests sets the role. With expanded activity modes, github opens the
            // primary mode as core and gitlab follows as session; stackoverflow is core in the
            // reference mode and mdn gets the reference role. A global tab placed first fills the
            // list, so the next one there is not core.
            TabRole role = TabRole::session;
            if (request.keepGlobalTabs && service.isSuggestedGlobal)
                role = TabRole::global;
            else if (table.value(*dest).isEmpty())
                role = TabRole::core;
            else if (service.bucket == Bucket::reference)
                role = TabRole::reference;
            append(serviceTab(service, role), *dest, table);
        }
        if (!blueprints.isEmpty()) {
            // Custom services carry no bucket, so they go to the first mode.
            const QString first = blueprints.first().id;
            for (const CustomOnboardingService &custom : request.customServices) {
                const QString url = URLNormalizationService::normalized(custom.url);
                bool parsed = false;
                const std::optional<QString> host = hostOf(url, &parsed);
                if (!parsed)
                    continue;
                // Read before the append: in an empty mode the first custom tab becomes core and
                // pinned, the second a session tab.
                const bool hasTabs = !table.value(first).isEmpty();
                BrowserTab tab;
                tab.id = QUuid::createUuid();
                tab.title = custom.title;
                tab.url = url;
                tab.domain = host.value_or(QString());
                tab.role = hasTabs ? TabRole::session : TabRole::core;
                tab.isPinned = !hasTabs;
                tab.lastActiveAt = m_clock->now();
                tab.customIconPath = custom.customIconPath;
                append(tab, first, table);
            }
        }
    }

    // Does not depend on includeStarterTabs: tabs of selected windows are taken over even when no
    // starter tabs are wanted.
    if (automatic) {
        for (const OnboardingWindowDraft &window : request.windows) {
            if (!window.isSelected)
                continue;
            for (const BrowserTab &tab : window.snapshot.tabs) {
                if (!isWebAddress(tab.url))
                    continue;
                if (const std::optional<QString> dest = destination(classify(tab), blueprints))
                    append(tab, *dest, table);
            }
        }
    }

    OnboardingBuildResult result;
    // A blueprint that received no tabs still becomes a mode, so positions match the blueprint
    // order.
    for (qsizetype i = 0; i < blueprints.size(); ++i) {
        const ModeBlueprint &blueprint = blueprints[i];
        result.modes.append(assembleMode(
            i, blueprint.name, blueprint.symbol, table.value(blueprint.id), blueprint.isPersonal, request));
    }
    // Has to follow the loop, because the rules are made from the finished modes.
    if (automatic)
        result.automations = makeAutomations(result.modes, request);
    return result;
}

} // namespace Quorvel
