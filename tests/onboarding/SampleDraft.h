/*
 * Builds one complete onboarding draft in memory from constants, so that every call returns an
 * equal value which the caller owns and may alter. Construction runs from the inside out: tabs go
 * into a window snapshot and a work mode, the mode's id goes into an automation rule, and the
 * draft finally takes all of them. Nothing is read from the clock or generated at random, which
 * keeps comparisons with stored data repeatable.
 */
#pragma once

#include "onboarding/OnboardingRecords.h"

#include <QDateTime>
#include <QUuid>

namespace QuorvelTest {

// A draft with every kind of field filled, fixed identifiers and times with milliseconds: the
// draft the fixture "full-draft.json" holds.
inline Quorvel::OnboardingDraft fullDraft()
{
    using namespace Quorvel;
    const QDateTime captured(QDate(2025, 3, 1), QTime(9, 30, 0, 250), Qt::UTC);
    // The 5 is milliseconds, so the time is 09:41:07.005; a text form that drops the leading zeros
    // would read back as half a second.
    const QDateTime edited(QDate(2025, 3, 1), QTime(9, 41, 7, 5), Qt::UTC);

    BrowserTab docs;
    docs.id = QUuid(QStringLiteral("{11111111-1111-4111-8111-111111111111}"));
    docs.browserNativeID = QStringLiteral("71");
    docs.title = QStringLiteral("Документация");
    docs.url = QStringLiteral("https://developer.mozilla.org/ru/docs/Web");
    docs.domain = QStringLiteral("developer.mozilla.org");
    docs.role = TabRole::reference;
    docs.lastActiveAt = captured;

    BrowserTab repo;
    repo.id = QUuid(QStringLiteral("{22222222-2222-4222-8222-222222222222}"));
    repo.title = QStringLiteral("GitHub");
    repo.url = QStringLiteral("https://github.com");
    repo.domain = QStringLiteral("github.com");
    repo.role = TabRole::core;
    repo.isPinned = true;
    repo.lastActiveAt = edited;
    // Gives 2025-03-02 09:30:00.250 UTC. The docs tab leaves this field unassigned, so the two
    // tabs cover both cases.
    repo.postponedUntil = captured.addDays(1);

    OnboardingWindowDraft window;
    // Braced values are matched by position, so reordering the snapshot's members would change
    // what these mean. The tabs are listed as docs, then repo.
    window.snapshot = ChromeWindowSnapshot { QStringLiteral("1001"), 2, { docs, repo } };
    window.isSelected = true;
    window.modeName = QStringLiteral("Разработчик");
    window.symbol = QStringLiteral("briefcase");

    WorkMode mode;
    mode.id = QUuid(QStringLiteral("{33333333-3333-4333-8333-333333333333}"));
    mode.name = QStringLiteral("Разработка");
    mode.symbol = QStringLiteral("terminal");
    mode.shortcut = QStringLiteral("Ctrl+Alt+1");
    mode.strategy = SwitchingStrategy::mixed;
    mode.sessionGoal = QStringLiteral("Продолжить: Frontend");
    // The same repo tab also sits in the window snapshot, so its id occurs twice in the finished
    // draft.
    mode.tabs = { repo };
    mode.focusPolicy.confirmDomains = { QStringLiteral("youtube.com"), QStringLiteral("reddit.com") };
    mode.memoryPolicy = { 30, false, true };
    mode.updatedAt = edited;

    AutomationRule rule;
    rule.id = QUuid(QStringLiteral("{44444444-4444-4444-8444-444444444444}"));
    rule.title = QStringLiteral("Предлагать «Разработка» в начале дня");
    rule.detail = QStringLiteral("По будням в 09:00");
    rule.trigger = AutomationTrigger::time;
    rule.enabled = true;
    rule.requiresApproval = true;
    // Needs mode.id to be set already; assigned earlier, it would copy a null id.
    rule.targetModeID = mode.id;
    rule.hour = 9;
    rule.minute = 0;

    OnboardingDraft draft;
    draft.schemaVersion = 2;
    draft.step = 3;
    draft.furthestStep = 4;
    draft.path = OnboardingPath::chooseWindows;
    draft.goals = { OnboardingGoal::routing, OnboardingGoal::organize, OnboardingGoal::cleanExit };
    draft.role = ProfessionalRole::developer;
    draft.specializationID = QStringLiteral("frontend");
    // A single space, not an empty string: trimming it anywhere on the way would change the value.
    draft.customRoleName = QStringLiteral(" ");
    // A default QString is null; it equals an empty string under ==, and only isNull tells them
    // apart.
    draft.customSpecializationName = QString();
    draft.workdayStartHour = 9;
    draft.monitorCount = 2;
    draft.structure = WorkspaceStructure::projects;
    draft.configurationDepth = OnboardingConfigurationDepth::expanded;
    draft.projectCount = 3;
    draft.clientCount = 0;
    draft.selectedServiceIDs = { QStringLiteral("github"), QStringLiteral("gmail"), QStringLiteral("calendar") };
    // The first entry has an icon path and the second has nullopt, covering the optional both
    // ways.
    draft.customServices = {
        { QUuid(QStringLiteral("{55555555-5555-4555-8555-555555555555}")), QStringLiteral("Трекер"),
            QStringLiteral("https://tracker.example.com"), QStringLiteral("/icons/onboarding-tracker.png") },
        { QUuid(QStringLiteral("{66666666-6666-4666-8666-666666666666}")), QStringLiteral("Вики"),
            QStringLiteral("https://wiki.example.com/start"), std::nullopt },
    };
    draft.includeStarterTabs = true;
    // The two line breaks leave an empty line between the words.
    draft.customContextText = QStringLiteral("Альфа\n\nБета");
    draft.windowDrafts = { window };
    draft.selectedBrowser = BrowserKind::brave;
    draft.strategy = SwitchingStrategy::mixed;
    draft.sleepAfterMinutes = 30;
    draft.confirmDistractions = true;
    draft.keepGlobalTabs = false;
    draft.previewModes = { mode };
    // Ties the mode to the window by the text 1001, which must match the identifier given in the
    // snapshot above.
    draft.previewAssignments = { { mode.id, QStringLiteral("1001") } };
    draft.previewAutomations = { rule };
    return draft;
}

} // namespace QuorvelTest
