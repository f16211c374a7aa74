#pragma once

#include "model/Records.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace Quorvel {

// What the rule editor holds while the user fills it in, with the values a new editor starts
// from. Values typed for one trigger stay while the user tries another; only the chosen trigger's
// go into the rule.
struct AutomationRuleFields {
    QString title;
    AutomationTrigger trigger = AutomationTrigger::domain;
    std::optional<QUuid> targetModeID;
    QString domain;
    QString urlPathContains;
    QString sourceDomain;
    qint64 hour = 19;
    qint64 minute = 0;
    qint64 idleMinutes = 30;
    bool requiresApproval = true;
};

// The rule the editor creates from its fields: the title (or "Новое правило"), the detail composed
// from the fields exactly as typed, and only the chosen trigger's parameters, the domains lower-cased.
// Nothing is trimmed or checked. Switched on.
AutomationRule makeAutomationRule(const AutomationRuleFields &fields, const QUuid &id);

} // namespace Quorvel
