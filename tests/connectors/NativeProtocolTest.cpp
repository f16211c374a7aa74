/*
 * Checks the message rules of native messaging with literal JSON: version comparison, the hello
 * checks for host and extension, reply classification, time-outs, the request envelope and the
 * error texts. Payloads go straight into NativeProtocol functions, so no socket or event loop
 * takes part. Refusals arrive in different ways: a host hello yields a verdict, an extension hello
 * throws, and a reply carries a kind. Larger tests walk a table of cases, and the texts shown to
 * users are compared literally, so rewording one breaks its case here.
 */
#include "connectors/NativeProtocol.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace Quorvel;
using namespace std::chrono_literals;

namespace {

// Text that is not a JSON object gives an empty object instead of a failure, because object() on a
// null document is empty. A typo in a literal therefore surfaces as missing fields in the case
// that uses it.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

TEST(NativeProtocol, VersionComparison)
{
    // A missing version and an empty one are different inputs: nullopt fails even against "0.0.0",
    // while an empty text passes against an empty minimum.
    struct Case {
        std::optional<QString> value;
        const char *minimum;
        bool atLeast;
    };
    // Pieces are compared as numbers from the left, and a missing piece counts as 0. So "0.3"
    // equals "0.3.0", and "1" wins on its first piece. "0.x.9" reads as 0, 0, 9 and loses at the
    // second piece, where 0 is below 3, so the 9 has no say. "0..3" collapses to 0, 3 and passes.
    const Case cases[] = {
        { QStringLiteral("0.3.0"), "0.3.0", true },
        { QStringLiteral("0.3"), "0.3.0", true },
        { QStringLiteral("1"), "0.3.0", true },
        { QStringLiteral("0.2.9"), "0.3.0", false },
        { QStringLiteral("0.10.0"), "0.3.0", true }, // numbers, not texts
        { QStringLiteral("0..3"), "0.3.0", true }, // empty pieces are dropped
        { QStringLiteral("0.3.0-beta"), "0.3.0", true }, // "0-beta" is not a number and counts as 0
        { QStringLiteral("0.3.x.1"), "0.3.0", true },
        { QStringLiteral("0.x.9"), "0.3.0", false },
        { QStringLiteral("+0.+4"), "0.3.0", true },
        { QStringLiteral("0.-4"), "0.3.0", false },
        { QStringLiteral("99999999999999999999"), "0.3.0", false }, // beyond an integer: counts as 0
        { QStringLiteral(""), "0.3.0", false },
        { QStringLiteral(""), "", true },
        { std::nullopt, "0.0.0", false },
    };
    for (const Case &c : cases) {
        // The placeholder keeps the missing version apart from the empty one, which would print as
        // nothing in a failure.
        SCOPED_TRACE(c.value.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(NativeProtocol::versionIsAtLeast(c.value, QString::fromLatin1(c.minimum)), c.atLeast);
    }
}

TEST(NativeProtocol, HostHelloChecksInOrder)
{
    using Verdict = NativeProtocol::HostHelloCheck::Verdict;
    // Payloads whose bridgeAuth is this exact string get past the token check; a missing,
    // different or numeric one ends in wrongToken.
    const QString token = QStringLiteral("T");
    struct Case {
        const char *payload;
        Verdict verdict;
        const char *issue;
    };
    // Input that is not a JSON object is ignored, whereas an object without a token is already a
    // wrong token. Types count too: protocol "2" as text is refused, but 2.0 passes because JSON
    // has a single number type. A host version that is missing or not a string is handled like one
    // that is too old.
    const Case cases[] = {
        { "", Verdict::ignored, "" },
        { "not json", Verdict::ignored, "" },
        { "[1,2]", Verdict::ignored, "" },
        { R"({"protocolVersion":2,"hostVersion":"0.3.0"})", Verdict::wrongToken, "" },
        { R"({"bridgeAuth":"X","protocolVersion":2,"hostVersion":"0.3.0"})", Verdict::wrongToken, "" },
        { R"({"bridgeAuth":7,"protocolVersion":2,"hostVersion":"0.3.0"})", Verdict::wrongToken, "" },
        // The token is checked before anything else, so a stranger learns nothing.
        { R"({"bridgeAuth":"X","protocolVersion":3})", Verdict::wrongToken, "" },
        { R"({"bridgeAuth":"T","protocolVersion":3,"hostVersion":"0.3.0"})", Verdict::incompatibleProtocol,
            "Native Host использует несовместимый протокол." },
        { R"({"bridgeAuth":"T","protocolVersion":"2","hostVersion":"0.3.0"})", Verdict::incompatibleProtocol,
            "Native Host использует несовместимый протокол." },
        { R"({"bridgeAuth":"T","protocolVersion":2})", Verdict::outdatedHost, "Обновите Native Host Quorvel." },
        { R"({"bridgeAuth":"T","protocolVersion":2,"hostVersion":"0.2.9"})", Verdict::outdatedHost,
            "Обновите Native Host Quorvel." },
        { R"({"bridgeAuth":"T","protocolVersion":2,"hostVersion":3})", Verdict::outdatedHost,
            "Обновите Native Host Quorvel." },
        { R"({"bridgeAuth":"T","protocolVersion":2,"hostVersion":"0.3"})", Verdict::accepted, "" },
        { R"({"bridgeAuth":"T","protocolVersion":2.0,"hostVersion":"1"})", Verdict::accepted, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payload);
        const auto check = NativeProtocol::checkHostHello(QByteArrayView(c.payload), token);
        EXPECT_EQ(check.verdict, c.verdict);
        // Just the two verdicts a user can act on, incompatible protocol and outdated host, come
        // with a text. For ignored, wrongToken and accepted the issue must be empty.
        EXPECT_EQ(check.issue(), QString::fromUtf8(c.issue));
    }
    // The version is kept as the host sent it: "0.3" passes as equal to 0.3.0 but is not rewritten
    // to that form.
    EXPECT_EQ(NativeProtocol::checkHostHello(R"({"bridgeAuth":"T","protocolVersion":2,"hostVersion":"0.3"})", token)
                  .hostVersion,
        QStringLiteral("0.3"));
}

TEST(NativeProtocol, ExtensionHelloChecks)
{
    const auto hello = NativeProtocol::checkExtensionHello(
        object(R"({"protocolVersion":2,"extensionVersion":"0.4.1","browser":"Chrome 131","browserKind":"brave"})"));
    EXPECT_EQ(hello.extensionVersion, QStringLiteral("0.4.1"));
    EXPECT_EQ(hello.browser, QStringLiteral("Chrome 131"));
    EXPECT_EQ(hello.browserKind, BrowserKind::brave);

    // The browser fields are optional and do not cause a refusal: a number as the name and an
    // unmatched kind both become nullopt, while the hello itself is still accepted.
    const auto bare = NativeProtocol::checkExtensionHello(
        object(R"({"protocolVersion":2,"extensionVersion":"0.3","browser":5,"browserKind":"Chrome"})"));
    EXPECT_EQ(bare.browser, std::nullopt);
    EXPECT_EQ(bare.browserKind, std::nullopt);

    // Here result holds the hello that is passed in, and description the text of the expected
    // exception.
    struct Refusal {
        const char *result;
        const char *description;
    };
    // A missing protocol version is refused like a wrong one, and a missing extension version like
    // an old one. "0.2.99" is too old because 2 against 3 decides before the 99 is reached.
    const Refusal refusals[] = {
        { R"({"extensionVersion":"0.3.0"})", "Расширение использует несовместимый протокол." },
        { R"({"protocolVersion":1,"extensionVersion":"0.3.0"})", "Расширение использует несовместимый протокол." },
        { R"({"protocolVersion":2,"extensionVersion":"0.2.99"})",
            "Обновите расширение Quorvel до версии 0.3.0 или новее." },
        { R"({"protocolVersion":2})", "Обновите расширение Quorvel до версии 0.3.0 или новее." },
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.result);
        try {
            NativeProtocol::checkExtensionHello(object(r.result));
            // Reached when the check does not throw. The failure is recorded and the loop goes on,
            // so the remaining refusals are still tested.
            ADD_FAILURE() << "accepted";
        } catch (const NativeBridgeError &error) {
            // Both refusals share this kind, so the description is what tells a protocol mismatch
            // from an old extension.
            EXPECT_EQ(error.kind(), NativeBridgeError::Kind::incompatible);
            EXPECT_EQ(error.description(), QString::fromUtf8(r.description));
        }
    }
}

TEST(NativeProtocol, ReplyShapes)
{
    using Kind = NativeProtocol::Reply::Kind;
    // The code, message and recoverable columns are compared for error rows alone; in the other
    // rows they are fillers.
    struct Case {
        const char *payload;
        Kind kind;
        const char *code;
        const char *message;
        bool recoverable;
    };
    // Without a string id a reply cannot be matched to a request, so it is ignored. With an id but
    // neither an error object nor a result object it is invalid, and still carries the id. Inside
    // an error each field falls back separately: a numeric message next to the code "TAB_GONE"
    // gives the default text but keeps the code, and "yes" does not count as true for recoverable.
    const Case cases[] = {
        { "", Kind::ignored, "", "", false },
        { R"(["id"])", Kind::ignored, "", "", false },
        { R"({"result":{}})", Kind::ignored, "", "", false },
        { R"({"id":5,"result":{}})", Kind::ignored, "", "", false },
        { R"({"id":"A","result":{"ok":true}})", Kind::result, "", "", false },
        { R"({"id":"A","error":{"message":"Вкладка не найдена"}})", Kind::error, "CONNECTOR_FAILURE",
            "Вкладка не найдена", false },
        { R"({"id":"A","error":{}})", Kind::error, "CONNECTOR_FAILURE", "Ошибка коннектора", false },
        { R"({"id":"A","error":{"code":"TAB_GONE","message":1,"recoverable":true}})", Kind::error, "TAB_GONE",
            "Ошибка коннектора", true },
        { R"({"id":"A","error":{"code":7,"recoverable":"yes"}})", Kind::error, "CONNECTOR_FAILURE", "Ошибка коннектора",
            false },
        // The error object wins over a result next to it.
        { R"({"id":"A","result":{},"error":{"code":"X","message":"m"}})", Kind::error, "X", "m", false },
        // An error that is not an object is not an error.
        { R"({"id":"A","error":"boom","result":{}})", Kind::result, "", "", false },
        { R"({"id":"A","result":[1]})", Kind::invalid, "", "", false },
        { R"({"id":"A","error":"boom"})", Kind::invalid, "", "", false },
        { R"({"id":"A"})", Kind::invalid, "", "", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payload);
        const auto reply = NativeProtocol::parseReply(QByteArrayView(c.payload));
        // The checks below depend on the kind, so a mismatch ends the whole test here, including
        // the rows that follow.
        ASSERT_EQ(reply.kind, c.kind);
        if (c.kind != Kind::ignored) {
            EXPECT_EQ(reply.id, QStringLiteral("A"));
        }
        if (c.kind == Kind::error) {
            // Guards the dereferences below, which would be undefined on an empty error.
            ASSERT_TRUE(reply.error);
            EXPECT_EQ(reply.error->kind(), NativeBridgeError::Kind::remote);
            EXPECT_EQ(reply.error->code(), QString::fromUtf8(c.code));
            EXPECT_EQ(reply.error->description(), QString::fromUtf8(c.message));
            EXPECT_EQ(reply.error->recoverable(), c.recoverable);
        }
    }
    // The table compares kinds and errors but not the result body, so that is checked here.
    EXPECT_EQ(NativeProtocol::parseReply(R"({"id":"A","result":{"ok":true}})").result, object(R"({"ok":true})"));
}

TEST(NativeProtocol, TimeOutsByExactMethodName)
{
    // The lookup is exact: a capital letter or a trailing space turns 30 seconds into the 10 that
    // unknown methods get.
    const std::pair<const char *, std::chrono::milliseconds> cases[] = {
        { "browser.applyPlan", 30s },
        { "browser.rollback", 30s },
        { "browser.commitTransaction", 10s },
        { "connector.hello", 10s },
        { "browser.verify", 10s },
        { "Browser.applyPlan", 10s },
        { "browser.applyPlan ", 10s },
        { "something.else", 10s },
    };
    for (const auto &[method, timeout] : cases) {
        EXPECT_EQ(NativeProtocol::timeoutFor(QString::fromLatin1(method)), timeout) << method;
    }
}

TEST(NativeProtocol, RequestEnvelope)
{
    const QByteArray envelope = NativeProtocol::requestEnvelope(
        QStringLiteral("ID"), QStringLiteral("browser.closeTab"), object(R"({"nativeID":"17"})"));
    const QJsonObject parsed = QJsonDocument::fromJson(envelope).object();
    // Comparing parsed objects leaves the key order free. The id, method and params come from the
    // caller, while the protocol number is added by the envelope.
    EXPECT_EQ(parsed, object(R"({"id":"ID","protocol":2,"method":"browser.closeTab","params":{"nativeID":"17"}})"));
    // Checked on the raw bytes, because parsing would hide line breaks between the fields.
    EXPECT_FALSE(envelope.contains('\n'));
}

TEST(NativeBridgeError, Descriptions)
{
    // The first three errors have fixed texts; incompatible and remote hand back the text they
    // were given. For remote, neither the code "C" nor the recoverable flag shows up in the
    // description.
    EXPECT_EQ(NativeBridgeError::unavailable().description(), QStringLiteral("Мост Native Messaging не подключён."));
    EXPECT_EQ(
        NativeBridgeError::invalidResponse().description(), QStringLiteral("Коннектор вернул некорректный ответ."));
    EXPECT_EQ(NativeBridgeError::timeout().description(), QStringLiteral("Браузерный коннектор не ответил вовремя."));
    EXPECT_EQ(NativeBridgeError::incompatible(QStringLiteral("текст")).description(), QStringLiteral("текст"));
    EXPECT_EQ(NativeBridgeError::remote(QStringLiteral("C"), QStringLiteral("сообщение"), true).description(),
        QStringLiteral("сообщение"));
}
