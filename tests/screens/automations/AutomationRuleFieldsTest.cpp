/*
 * Checks how the rule editor's fields become a stored automation rule. Each case pairs a set of
 * fields with the complete rule expected from it, and one loop runs them through
 * makeAutomationRule. Together they fix which fields a trigger lets through, how the detail
 * sentence is put together, and which defaults apply to fields left alone.
 */
#include "ui/screens/automations/AutomationRuleFields.h"

#include <gtest/gtest.h>

using namespace Quorvel;

namespace {

TEST(AutomationRuleCreation, ComposesTheRuleFromTheChosenTriggerOnly)
{
    const QUuid target = QUuid::createUuid();
    // Copied by two cases, a domain rule and a time rule, so the same typed text is seen once used
    // and once ignored.
    AutomationRuleFields domainsFilled;
    domainsFilled.domain = QStringLiteral("GitHub.com");
    domainsFilled.urlPathContains = QStringLiteral("/Pull/");
    domainsFilled.sourceDomain = QStringLiteral("Mail.Example.org");

    // The expected rule carries no id until the loop gives it one.
    struct Case {
        const char *name;
        AutomationRuleFields fields;
        AutomationRule expected;
    };
    std::vector<Case> cases;
    {
        // An untouched editor: a domain rule with nothing after "Когда открыт ".
        AutomationRule rule;
        rule.title = QStringLiteral("Новое правило");
        rule.detail = QStringLiteral("Когда открыт ");
        rule.trigger = AutomationTrigger::domain;
        rule.enabled = true;
        rule.requiresApproval = true;
        rule.domain = QString();
        cases.push_back({ "untouched", {}, rule });
    }
    {
        AutomationRuleFields fields = domainsFilled;
        AutomationRule rule;
        rule.title = QStringLiteral("Новое правило");
        // The detail repeats the text as typed. In the rule itself both domains are lowered for
        // storage, while the path keeps its capitals: "/Pull/" stays "/Pull/".
        rule.detail = QStringLiteral("Когда открыт GitHub.com · путь содержит /Pull/ · источник Mail.Example.org");
        rule.trigger = AutomationTrigger::domain;
        rule.enabled = true;
        rule.requiresApproval = true;
        rule.domain = QStringLiteral("github.com");
        rule.urlPathContains = QStringLiteral("/Pull/");
        rule.sourceDomain = QStringLiteral("mail.example.org");
        cases.push_back({ "capitals kept in the detail, lowered in the domains", fields, rule });
    }
    {
        AutomationRuleFields fields;
        fields.domain = QStringLiteral("jira.example.com");
        fields.sourceDomain = QStringLiteral("slack.com");
        AutomationRule rule;
        rule.title = QStringLiteral("Новое правило");
        // With no path typed, its part goes together with its separator, leaving one " · " between
        // domain and source.
        rule.detail = QStringLiteral("Когда открыт jira.example.com · источник slack.com");
        rule.trigger = AutomationTrigger::domain;
        rule.enabled = true;
        rule.requiresApproval = true;
        rule.domain = QStringLiteral("jira.example.com");
        rule.sourceDomain = QStringLiteral("slack.com");
        cases.push_back({ "only the filled parts", fields, rule });
    }
    {
        // The domain fields were filled before the trigger changed: none of them goes in.
        AutomationRuleFields fields = domainsFilled;
        fields.trigger = AutomationTrigger::time;
        fields.targetModeID = target;
        AutomationRule rule;
        rule.title = QStringLiteral("Новое правило");
        rule.detail = QStringLiteral("В 19:00 по будням");
        rule.trigger = AutomationTrigger::time;
        rule.enabled = true;
        rule.requiresApproval = true;
        rule.targetModeID = target;
        // Neither hour nor minute was set in the fields, so 19 and 0 are the editor's defaults,
        // and the detail reads 19:00.
        rule.hour = 19;
        rule.minute = 0;
        cases.push_back({ "time defaults after domains were typed", fields, rule });
    }
    {
        AutomationRuleFields fields;
        fields.trigger = AutomationTrigger::time;
        fields.hour = 9;
        fields.minute = 5;
        fields.requiresApproval = false;
        AutomationRule rule;
        rule.title = QStringLiteral("Новое правило");
        // Hour 9 and minute 5 are each padded to two digits, giving 09:05 rather than 9:5.
        rule.detail = QStringLiteral("В 09:05 по будням");
        rule.trigger = AutomationTrigger::time;
        // Approval was switched off in the fields, so requiresApproval is left at the rule's own
        // default here, unlike in the other cases.
        rule.enabled = true;
        rule.hour = 9;
        rule.minute = 5;
        cases.push_back({ "two digits each", fields, rule });
    }
    {
        AutomationRuleFields fields;
        fields.trigger = AutomationTrigger::idle;
        fields.title = QStringLiteral("   ");
        AutomationRule rule;
        // Three spaces count as a name: they are neither trimmed nor replaced by "Новое правило".
        rule.title = QStringLiteral("   ");
        rule.detail = QStringLiteral("После 30 минут бездействия");
        rule.trigger = AutomationTrigger::idle;
        rule.enabled = true;
        rule.requiresApproval = true;
        rule.idleMinutes = 30;
        cases.push_back({ "idle defaults, a name of spaces kept", fields, rule });
    }

    for (Case &each : cases) {
        SCOPED_TRACE(each.name);
        const QUuid id = QUuid::createUuid();
        // The same id goes into the expected rule and the call, so the comparison of whole rules
        // below can hold.
        each.expected.id = id;
        const AutomationRule made = makeAutomationRule(each.fields, id);
        // Title and detail are compared on their own first, so a failure names the differing text.
        // The whole comparison then catches what they miss, such as a domain left over in a time
        // rule.
        EXPECT_EQ(made.title, each.expected.title);
        EXPECT_EQ(made.detail, each.expected.detail);
        EXPECT_EQ(made, each.expected);
    }
}

} // namespace
