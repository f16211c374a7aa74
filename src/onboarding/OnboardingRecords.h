#pragma once

#include "connectors/ChromeWindowSnapshot.h"
#include "model/Records.h"
#include "onboarding/OnboardingEnums.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace Quorvel {

// The values the wizard, the catalog, the builder and the draft file share. Plain values compared
// field by field; sets compare as sets, lists in order.

// One row of the catalog's fixed specialisation table.
struct RoleSpecialization {
    QString id;
    ProfessionalRole role = ProfessionalRole::other;
    QString title;
    QString detail;

    bool operator==(const RoleSpecialization &) const = default;
};

// One web service of the catalog.
struct OnboardingService {
    QString id;
    QString title;
    QString url;
    QString symbol;
    OnboardingServiceBucket bucket = OnboardingServiceBucket::primary;
    QSet<ProfessionalRole> roles;
    bool isSuggestedGlobal = false;

    bool operator==(const OnboardingService &) const = default;
};

// A service the user added by name and address.
struct CustomOnboardingService {
    QUuid id;
    QString title;
    QString url;
    std::optional<QString> customIconPath;

    bool operator==(const CustomOnboardingService &) const = default;
};

// A captured browser window offered as a mode; its identity is the window's.
struct OnboardingWindowDraft {
    ChromeWindowSnapshot snapshot;
    bool isSelected = false;
    QString modeName;
    QString symbol;

    const QString &id() const { return snapshot.windowID; }

    bool operator==(const OnboardingWindowDraft &) const = default;
};

// The whole resumable state of the wizard, as the draft file keeps it.
struct OnboardingDraft {
    static constexpr qint64 currentSchemaVersion = 2;

    qint64 schemaVersion = currentSchemaVersion;
    qint64 step = 0;
    qint64 furthestStep = 0;
    OnboardingPath path = OnboardingPath::automatic;
    QSet<OnboardingGoal> goals;
    ProfessionalRole role = ProfessionalRole::developer;
    std::optional<QString> specializationID;
    QString customRoleName;
    QString customSpecializationName;
    // 0 is the choice of no fixed start.
    qint64 workdayStartHour = 0;
    qint64 monitorCount = 1;
    WorkspaceStructure structure = WorkspaceStructure::activity;
    OnboardingConfigurationDepth configurationDepth = OnboardingConfigurationDepth::balanced;
    qint64 projectCount = 0;
    qint64 clientCount = 0;
    QSet<QString> selectedServiceIDs;
    QList<CustomOnboardingService> customServices;
    bool includeStarterTabs = false;
    QString customContextText;
    QList<OnboardingWindowDraft> windowDrafts;
    BrowserKind selectedBrowser = BrowserKind::chrome;
    SwitchingStrategy strategy = SwitchingStrategy::archive;
    qint64 sleepAfterMinutes = 0;
    bool confirmDistractions = false;
    bool keepGlobalTabs = false;
    QList<WorkMode> previewModes;
    // Mode identifier → the browser window it was built from.
    QMap<QUuid, QString> previewAssignments;
    QList<AutomationRule> previewAutomations;

    bool operator==(const OnboardingDraft &) const = default;
};

// The wizard's answers as the builder reads them; made afresh for every build, never stored.
struct OnboardingBuildRequest {
    OnboardingPath path = OnboardingPath::automatic;
    QSet<OnboardingGoal> goals;
    ProfessionalRole role = ProfessionalRole::developer;
    std::optional<QString> specializationID;
    WorkspaceStructure structure = WorkspaceStructure::activity;
    QSet<QString> selectedServiceIDs;
    bool includeStarterTabs = false;
    // Project or client names, trimmed, without empty ones, in order.
    QStringList customContextNames;
    // Every captured window, selected or not.
    QList<OnboardingWindowDraft> windows;
    SwitchingStrategy strategy = SwitchingStrategy::archive;
    qint64 sleepAfterMinutes = 0;
    bool confirmDistractions = false;
    bool keepGlobalTabs = false;
    // The preference "confirmAutomaticSwitches".
    bool requiresAutomationApproval = true;
    OnboardingConfigurationDepth configurationDepth = OnboardingConfigurationDepth::balanced;
    QString customRoleName;
    QString customSpecializationName;
    qint64 workdayStartHour = 0;
    qint64 projectCount = 0;
    qint64 clientCount = 0;
    qint64 monitorCount = 1;
    QList<CustomOnboardingService> customServices;
};

struct OnboardingBuildResult {
    QList<WorkMode> modes;
    // Only the window path binds modes to windows.
    QMap<QUuid, QString> assignments;
    QList<AutomationRule> automations;
};

size_t qHash(const RoleSpecialization &value, size_t seed = 0);
size_t qHash(const OnboardingService &value, size_t seed = 0);

} // namespace Quorvel
