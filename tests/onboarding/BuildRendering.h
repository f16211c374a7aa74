#pragma once

#include "QStringPrinter.h"

#include "onboarding/OnboardingRecords.h"

#include <QStringList>

namespace QuorvelTest {

// A build result as short text lines, so a table row can say what a build must give:
// modes "name|symbol|shortcut|Title:role+pin,…" (with "|confirm" when the mode carries the
// distraction list), rules "title|detail|trigger|→mode position|approve or auto", assignments
// "mode position→window id".
struct RenderedBuild {
    QStringList modes;
    QStringList rules;
    QStringList assignments;
};

inline QString renderTabs(const QList<Quorvel::BrowserTab> &tabs)
{
    QStringList parts;
    for (const Quorvel::BrowserTab &tab : tabs)
        parts.append(
            tab.title + u':' + Quorvel::enumText(tab.role) + (tab.isPinned ? QStringLiteral("+pin") : QString()));
    return parts.join(u',');
}

inline RenderedBuild render(const Quorvel::OnboardingBuildResult &result)
{
    const auto position = [&](const std::optional<QUuid> &id) {
        for (qsizetype i = 0; i < result.modes.size(); ++i) {
            if (id && result.modes[i].id == *id)
                return QString::number(i);
        }
        return QStringLiteral("?");
    };
    RenderedBuild out;
    for (const Quorvel::WorkMode &mode : result.modes) {
        QString line = mode.name + u'|' + mode.symbol + u'|' + mode.shortcut + u'|' + renderTabs(mode.tabs);
        if (!mode.focusPolicy.confirmDomains.isEmpty())
            line += QStringLiteral("|confirm");
        out.modes.append(line);
    }
    for (const Quorvel::AutomationRule &rule : result.automations) {
        out.rules.append(rule.title + u'|' + rule.detail + u'|' + Quorvel::enumText(rule.trigger) + QStringLiteral("|→")
            + position(rule.targetModeID) + u'|'
            + (rule.requiresApproval ? QStringLiteral("approve") : QStringLiteral("auto")));
    }
    for (auto entry = result.assignments.constBegin(); entry != result.assignments.constEnd(); ++entry)
        out.assignments.append(position(entry.key()) + QStringLiteral("→") + entry.value());
    out.assignments.sort();
    return out;
}

} // namespace QuorvelTest
