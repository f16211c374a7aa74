/*
 * Flattens the configured part of a library into one text, so two libraries can be compared by
 * plain string equality. Modes and rules each become a piece of it in list order, so reordering
 * them changes the result too.
 */
#include "core/onboarding/OnboardingFingerprint.h"

#include "model/ModelCodec.h"
#include "model/URLNormalizationService.h"

#include <QStringList>

namespace Quorvel {

namespace {

QString modeLine(const WorkMode &mode)
{
    QStringList tabs;
    tabs.reserve(mode.tabs.size());
    for (const BrowserTab &tab : mode.tabs) {
        // Two spellings of an address that normalise alike do not count as a difference.
        tabs.append(
            formatUuid(tab.id) + u'|' + URLNormalizationService::normalized(tab.url) + u'|' + enumText(tab.role));
    }
    return formatUuid(mode.id) + u'|' + mode.name + u'|' + enumText(mode.strategy) + u'|' + tabs.join(u';');
}

QString ruleLine(const AutomationRule &rule)
{
    // No target leaves an empty field, so the later fields keep their places; a missing domain
    // reads like an empty one.
    const QString target = rule.targetModeID ? formatUuid(*rule.targetModeID) : QString();
    return formatUuid(rule.id) + u'|' + enumText(rule.trigger) + u'|' + target + u'|' + rule.domain.value_or(QString());
}

} // namespace

QString onboardingConfigurationFingerprint(const PersistedState &state)
{
    QStringList modes;
    modes.reserve(state.modes.size());
    for (const WorkMode &mode : state.modes)
        modes.append(modeLine(mode));

    QStringList rules;
    rules.reserve(state.automations.size());
    for (const AutomationRule &rule : state.automations)
        rules.append(ruleLine(rule));

    return QStringList { enumText(state.selectedBrowser), formatUuid(state.activeModeID), modes.join(u'\n'),
        rules.join(u'\n') }
        .join(u'\n');
}

} // namespace Quorvel
