#pragma once

#include "onboarding/OnboardingRecords.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace Quorvel {

class Clock;

// The plan of one generated mode before it has tabs. id is "primary", "planning", "reference",
// "analytics", "communication", "personal" or "custom-<n>" and is unique within one build.
struct ModeBlueprint {
    QString id;
    QString name;
    QString symbol;
    // The buckets whose service tabs this mode receives first.
    QSet<OnboardingServiceBucket> buckets;
    // Only the personal mode; it is spared the distraction confirmations.
    bool isPersonal = false;

    bool operator==(const ModeBlueprint &) const = default;
};

// Tabs collected during one build, per blueprint id.
using BlueprintTabs = QHash<QString, QList<BrowserTab>>;

// Turns the wizard's answers into modes, tabs and automation rules. No state: every call starts
// from its request alone, and nothing touches the browser, the store or a file. New records get
// random identifiers and the injected clock's time, so two builds of one request differ only there.
class OnboardingConfigurationBuilder {
public:
    explicit OnboardingConfigurationBuilder(const Clock &clock);

    // Paths automatic and manual; the manual path yields modes without tabs and no rules.
    OnboardingBuildResult buildFromProfile(const OnboardingBuildRequest &request) const;
    // Path chooseWindows: one mode per selected window, bound to that window.
    OnboardingBuildResult buildFromWindows(const OnboardingBuildRequest &request) const;

    // At least two blueprints, in display order.
    static QList<ModeBlueprint> modeBlueprints(const OnboardingBuildRequest &request);
    static QString rolePrimaryName(ProfessionalRole role, const QString &customRoleName);
    BrowserTab serviceTab(const OnboardingService &service, TabRole role) const;
    // The first blueprint taking the bucket, else the first blueprint; nothing without blueprints.
    static std::optional<QString> destination(OnboardingServiceBucket bucket, const QList<ModeBlueprint> &blueprints);
    // Adds the tab unless the blueprint has no list or already holds a tab of exactly that url.
    static void append(const BrowserTab &tab, const QString &blueprintID, BlueprintTabs &table);

    // By keywords of the tab's domain and title; primary when none matches.
    static OnboardingServiceBucket classify(const BrowserTab &tab);
    // One tab per exact url text, first kept; a list without a core or global tab gets its first
    // tab made core and pinned.
    static QList<BrowserTab> normalized(const QList<BrowserTab> &tabs);
    static QString sessionGoal(
        ProfessionalRole role, const std::optional<QString> &specializationID, const QString &customSpecializationName);
    // Domain routing rules (goal routing), then the workday rule (a start hour of 1 or more).
    QList<AutomationRule> makeAutomations(const QList<WorkMode> &modes, const OnboardingBuildRequest &request) const;
    // Every field of a generated mode; position is 0-based among the modes of one build.
    WorkMode assembleMode(qsizetype position, const QString &name, const QString &symbol, const QList<BrowserTab> &tabs,
        bool exemptFromConfirmations, const OnboardingBuildRequest &request) const;

    // The distraction confirm list: a video site, a forum and a microblog, as bare host names.
    static const QStringList &distractionDomains();

private:
    const Clock *m_clock;
};

} // namespace Quorvel
