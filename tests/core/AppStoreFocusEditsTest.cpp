#include "ConnectedStore.h"
#include "EditsHarness.h"
#include "core/edits/FocusEdits.h"

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

const QString invalidText = QStringLiteral("Введите корректный домен");

// The next policy the extension receives, answered.
std::optional<QJsonObject> nextPolicy(ScriptedHost &host, int milliseconds = 10000)
{
    const std::optional<QJsonObject> request = host.nextRequest(milliseconds);
    if (!request)
        return std::nullopt;
    EXPECT_EQ(request->value("method"), policy);
    host.reply(request->value("id").toString(), {});
    return request->value("params").toObject();
}

} // namespace

TEST(AppStoreFocusEdits, TypedDomains)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    ScriptedHost &host = *connected.host;
    struct Row {
        const char *typed;
        const char *stored; // nothing: refused
    };
    const Row rows[] = {
        { "  HTTPS://Example.COM/path?q=1", "example.com" },
        { "localhost", "localhost" },
        { "http://sub.example.org", "sub.example.org" },
        { "//cdn.example.net/lib.js", "cdn.example.net" },
        { "a b", nullptr },
        { "_x", nullptr },
        { "//", nullptr },
        { "https://", nullptr },
        { "пример.рф", nullptr },
        { "example.com:8080", nullptr },
        { "user@example.com", nullptr },
        { "\n\t ", nullptr },
    };
    QStringList expected;
    int effective = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        store.focusEdits().addDomain(QString::fromUtf8(row.typed), FocusRuleKind::blocked);
        if (!row.stored) {
            EXPECT_EQ(store.toast(), invalidText);
            EXPECT_FALSE(host.nextRequest(100));
            continue;
        }
        ++effective;
        expected.append(QString::fromUtf8(row.stored));
        EXPECT_EQ(store.activeMode().focusPolicy.blockedDomains, expected);
        const std::optional<QJsonObject> sent = nextPolicy(host);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->value("blockedDomains").toArray().last().toString(), expected.last());
    }
    // Once more: an undo step and a save, and still one copy.
    store.focusEdits().addDomain(QStringLiteral("EXAMPLE.com"), FocusRuleKind::blocked);
    ASSERT_TRUE(nextPolicy(host));
    EXPECT_EQ(store.activeMode().focusPolicy.blockedDomains, expected);
    EXPECT_EQ(readStateFile().modes[0].focusPolicy.blockedDomains, expected);
    EXPECT_EQ(undoDepth(store), effective + 1);
}

// The lists are separate; each edit, even one that changes nothing, is an undo step, a save and a
// policy sent after the save, for the mode active when it is sent.
TEST(AppStoreFocusEdits, ListsAutoplayAndThePolicySent)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    ScriptedHost &host = *connected.host;
    const QString active = formatUuid(store.state().activeModeID);

    store.focusEdits().addDomain(QStringLiteral("video.example"), FocusRuleKind::allowed);
    ASSERT_TRUE(nextPolicy(host));
    store.focusEdits().addDomain(QStringLiteral("video.example"), FocusRuleKind::blocked);
    ASSERT_TRUE(nextPolicy(host));
    store.focusEdits().removeDomain(QStringLiteral("video.example"), FocusRuleKind::allowed);
    std::optional<QJsonObject> sent = nextPolicy(host);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->value("modeID"), active);
    EXPECT_EQ(sent->value("allowedDomains"), QJsonArray());
    EXPECT_EQ(sent->value("blockedDomains"), QJsonArray({ "video.example" }));

    // The argument is the stored text: no trimming, no lower-casing.
    store.focusEdits().removeDomain(QStringLiteral("VIDEO.example"), FocusRuleKind::blocked);
    ASSERT_TRUE(nextPolicy(host));
    EXPECT_EQ(store.activeMode().focusPolicy.blockedDomains, QStringList { "video.example" });

    store.focusEdits().setAutoplayDisabled(true);
    ASSERT_TRUE(nextPolicy(host));
    store.focusEdits().setAutoplayDisabled(true);
    sent = nextPolicy(host);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->value("disableAutoplay"), true);
    EXPECT_TRUE(readStateFile().modes[0].focusPolicy.disableAutoplay);
    EXPECT_EQ(undoDepth(store), 6);
}

// The policy goes out after the save, and carries the active mode as it is when it is sent: the
// first send already holds the second edit.
TEST(AppStoreFocusEdits, ThePolicyFollowsTheSave)
{
    ConnectedStore connected(extensionHello("chrome", chromeAgent));
    AppStore &store = *connected.store;
    store.focusEdits().addDomain(QStringLiteral("mail.example"), FocusRuleKind::confirm);
    EXPECT_EQ(readStateFile().modes[0].focusPolicy.confirmDomains, QStringList { "mail.example" });
    store.focusEdits().setAutoplayDisabled(true);
    for (int send = 0; send < 2; ++send) {
        const std::optional<QJsonObject> sent = nextPolicy(*connected.host);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->value("confirmDomains"), QJsonArray({ "mail.example" }));
        EXPECT_EQ(sent->value("disableAutoplay"), true);
    }
    EXPECT_TRUE(store.lastError().isEmpty());
}

// Without the extension the edit is saved and the failed send leaves no trace.
TEST(AppStoreFocusEdits, WithoutTheExtension)
{
    EditedStore edited(libraryOf({ makeMode("Работа") }));
    AppStore &store = *edited.store;
    store.focusEdits().addDomain(QStringLiteral("example.com"), FocusRuleKind::allowed);
    settle();
    EXPECT_TRUE(store.toast().isEmpty());
    EXPECT_TRUE(store.lastError().isEmpty());
    EXPECT_EQ(readStateFile().modes[0].focusPolicy.allowedDomains, QStringList { "example.com" });
}
