/*
 * Turns the editor's fields into a rule ready to be stored. makeAutomationRule() copies the common
 * values, has detail() compose the visible sentence, and then fills in the parameters of the
 * chosen trigger. Text and parameters come from the same fields but are built separately, so a new
 * trigger needs a case in both switches.
 */
#include "ui/screens/automations/AutomationRuleFields.h"

#include <QStringList>

namespace Quorvel {

namespace {

QString detail(const AutomationRuleFields &fields)
{
    switch (fields.trigger) {
    case AutomationTrigger::domain: {
        // Optional parts are added only when filled in: domain Example.com with path /docs gives
        // "Когда открыт Example.com · путь содержит /docs".
        QStringList parts { QStringLiteral("Когда открыт ") + fields.domain };
        if (!fields.urlPathContains.isEmpty())
            parts.append(QStringLiteral("путь содержит ") + fields.urlPathContains);
        if (!fields.sourceDomain.isEmpty())
            parts.append(QStringLiteral("источник ") + fields.sourceDomain);
        return parts.join(QStringLiteral(" · "));
    }
    case AutomationTrigger::time:
        // Digits never come from the locale: "В 09:05 по будням" reads the same everywhere.
        return QStringLiteral("В ")
            + QString::asprintf("%02lld:%02lld", qlonglong(fields.hour), qlonglong(fields.minute))
            + QStringLiteral(" по будням");
    case AutomationTrigger::idle:
        return QStringLiteral("После ") + QString::number(fields.idleMinutes) + QStringLiteral(" минут бездействия");
    case AutomationTrigger::meeting:
    case AutomationTrigger::externalLink:
    case AutomationTrigger::exitMode:
        break;
    }
    // Triggers without parameters here get an empty detail.
    return {};
}

} // namespace

AutomationRule makeAutomationRule(const AutomationRuleFields &fields, const QUuid &id)
{
    AutomationRule rule;
    rule.id = id;
    // Only a truly empty title is replaced; one made of spaces is kept.
    rule.title = fields.title.isEmpty() ? QStringLiteral("Новое правило") : fields.title;
    rule.detail = detail(fields);
    rule.trigger = fields.trigger;
    rule.enabled = true;
    rule.requiresApproval = fields.requiresApproval;
    rule.targetModeID = fields.targetModeID;
    switch (fields.trigger) {
    case AutomationTrigger::domain:
        // The detail above keeps the typed case, so Example.com is shown but example.com is
        // stored. The path keeps its case in both.
        rule.domain = fields.domain.toLower();
        // An empty field leaves the rule's member as AutomationRule creates it, instead of storing
        // an empty text.
        if (!fields.urlPathContains.isEmpty())
            rule.urlPathContains = fields.urlPathContains;
        if (!fields.sourceDomain.isEmpty())
            rule.sourceDomain = fields.sourceDomain.toLower();
        break;
    case AutomationTrigger::time:
        rule.hour = fields.hour;
        rule.minute = fields.minute;
        break;
    case AutomationTrigger::idle:
        rule.idleMinutes = fields.idleMinutes;
        break;
    case AutomationTrigger::meeting:
    case AutomationTrigger::externalLink:
    case AutomationTrigger::exitMode:
        break;
    }
    return rule;
}

} // namespace Quorvel
