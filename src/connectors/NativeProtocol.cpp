/*
 * Turns the JSON that arrives over the native hop into checked values and builds the requests that
 * go the other way. parseObject stands in front of both readers of raw bytes, checkHostHello and
 * parseReply, which report bad input through a verdict or kind. checkExtensionHello gets an object
 * that is already parsed and throws instead. Both hello checks test the protocol number first and
 * then the version, through the same versionIsAtLeast. No state is kept between calls.
 */
#include "connectors/NativeProtocol.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QList>
#include <QStringList>

#include <limits>

namespace Quorvel::NativeProtocol {

namespace {

// Broken JSON and valid JSON that is not an object, such as an array, both come back as nullopt,
// so callers have one failure to handle.
std::optional<QJsonObject> parseObject(QByteArrayView payload)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// An optional sign and decimal digits, nothing else, in the range of a 64-bit integer; any other
// piece counts as 0, as the comparison asks.
qint64 versionPiece(QStringView piece)
{
    // Index of the first digit. A sign moves it to 1, so an empty piece and a lone "-" both end up
    // with it equal to the size and count as 0.
    qsizetype at = 0;
    bool negative = false;
    if (!piece.isEmpty() && (piece.front() == u'+' || piece.front() == u'-')) {
        negative = piece.front() == u'-';
        at = 1;
    }
    if (at == piece.size())
        return 0;
    qint64 value = 0;
    for (; at < piece.size(); ++at) {
        const QChar c = piece[at];
        if (c < u'0' || c > u'9')
            return 0;
        const int digit = c.unicode() - u'0';
        // Tested before the multiplication, because signed overflow is undefined. For digit 7 the
        // limit is 922337203685477580, which lets 9223372036854775807 through; for digit 8 it is
        // 922337203685477579, so the next number up counts as 0.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

QList<qint64> versionPieces(const QString &text)
{
    QList<qint64> pieces;
    for (const QStringView piece : QStringView(text).split(u'.', Qt::SkipEmptyParts))
        pieces.append(versionPiece(piece));
    return pieces;
}

bool isProtocolVersion(const QJsonValue &value)
{
    // Compared as a number: 2 and 2.0 match, while the text "2" and a missing field already fail
    // on isDouble.
    return value.isDouble() && value.toDouble() == protocolVersion;
}

} // namespace

QString minimumHostVersion()
{
    return QString::fromLatin1(NativeVersions::minimumHostVersion);
}

QString minimumExtensionVersion()
{
    return QString::fromLatin1(NativeVersions::minimumExtensionVersion);
}

std::chrono::milliseconds timeoutFor(const QString &method)
{
    using namespace std::chrono_literals;
    if (method == QLatin1String(Method::applyPlan) || method == QLatin1String(Method::rollback))
        return 30s;
    return 10s;
}

bool versionIsAtLeast(const std::optional<QString> &value, const QString &minimum)
{
    if (!value)
        return false;
    const QList<qint64> left = versionPieces(*value);
    const QList<qint64> right = versionPieces(minimum);
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 a = i < left.size() ? left[i] : 0;
        const qint64 b = i < right.size() ? right[i] : 0;
        if (a != b)
            return a > b;
    }
    return true;
}

QString HostHelloCheck::issue() const
{
    switch (verdict) {
    case Verdict::incompatibleProtocol:
        return QStringLiteral("Native Host использует несовместимый протокол.");
    case Verdict::outdatedHost:
        return QStringLiteral("Обновите Native Host Quorvel.");
    case Verdict::ignored:
    case Verdict::wrongToken:
    case Verdict::accepted:
        break;
    }
    return {};
}

// The token is tested before the protocol and the version, so a sender without it gets wrongToken,
// which has no issue text, whatever else its hello says.
HostHelloCheck checkHostHello(QByteArrayView payload, const QString &token)
{
    HostHelloCheck check;
    const std::optional<QJsonObject> hello = parseObject(payload);
    if (!hello)
        return check;
    const QJsonValue auth = hello->value(QLatin1String("bridgeAuth"));
    // An empty token refuses every hello; without that test an empty bridgeAuth would equal it.
    if (!auth.isString() || auth.toString() != token || token.isEmpty()) {
        check.verdict = HostHelloCheck::Verdict::wrongToken;
        return check;
    }
    if (!isProtocolVersion(hello->value(QLatin1String("protocolVersion")))) {
        check.verdict = HostHelloCheck::Verdict::incompatibleProtocol;
        return check;
    }
    const QJsonValue version = hello->value(QLatin1String("hostVersion"));
    std::optional<QString> hostVersion;
    if (version.isString())
        hostVersion = version.toString();
    if (!versionIsAtLeast(hostVersion, minimumHostVersion())) {
        check.verdict = HostHelloCheck::Verdict::outdatedHost;
        return check;
    }
    check.verdict = HostHelloCheck::Verdict::accepted;
    // Holds a value here, because versionIsAtLeast answers false for a missing version.
    check.hostVersion = *hostVersion;
    return check;
}

ExtensionHello checkExtensionHello(const QJsonObject &result)
{
    if (!isProtocolVersion(result.value(QLatin1String("protocolVersion"))))
        throw NativeBridgeError::incompatible(QStringLiteral("Расширение использует несовместимый протокол."));
    const QJsonValue version = result.value(QLatin1String("extensionVersion"));
    std::optional<QString> extensionVersion;
    if (version.isString())
        extensionVersion = version.toString();
    if (!versionIsAtLeast(extensionVersion, minimumExtensionVersion())) {
        throw NativeBridgeError::incompatible(QStringLiteral("Обновите расширение Quorvel до версии ")
            + minimumExtensionVersion() + QStringLiteral(" или новее."));
    }
    ExtensionHello hello;
    hello.extensionVersion = *extensionVersion;
    // The browser fields are optional: one that is missing or not text stays unset and does not
    // fail the handshake.
    const QJsonValue browser = result.value(QLatin1String("browser"));
    if (browser.isString())
        hello.browser = browser.toString();
    const QJsonValue kind = result.value(QLatin1String("browserKind"));
    if (kind.isString())
        hello.browserKind = enumFromText<BrowserKind>(kind.toString());
    return hello;
}

Reply parseReply(QByteArrayView payload)
{
    Reply reply;
    const std::optional<QJsonObject> object = parseObject(payload);
    if (!object)
        return reply;
    const QJsonValue id = object->value(QLatin1String("id"));
    if (!id.isString())
        return reply;
    // Filled in before the body is judged, so an invalid reply still names the request it answers.
    reply.id = id.toString();
    const QJsonValue error = object->value(QLatin1String("error"));
    const QJsonValue result = object->value(QLatin1String("result"));
    // An error object wins when a result is present too. An "error" of null is not an object and
    // lets the result through.
    if (error.isObject()) {
        const QJsonObject fields = error.toObject();
        const QJsonValue code = fields.value(QLatin1String("code"));
        const QJsonValue message = fields.value(QLatin1String("message"));
        const QJsonValue recoverable = fields.value(QLatin1String("recoverable"));
        reply.kind = Reply::Kind::error;
        // An empty error object becomes CONNECTOR_FAILURE with the general text, and counts as
        // recoverable only if the field is a literal true.
        reply.error = NativeBridgeError::remote(code.isString() ? code.toString() : QStringLiteral("CONNECTOR_FAILURE"),
            message.isString() ? message.toString() : QStringLiteral("Ошибка коннектора"),
            recoverable.isBool() && recoverable.toBool());
    } else if (result.isObject()) {
        reply.kind = Reply::Kind::result;
        reply.result = result.toObject();
    } else {
        reply.kind = Reply::Kind::invalid;
    }
    return reply;
}

QByteArray requestEnvelope(const QString &id, const QString &method, const QJsonObject &params)
{
    QJsonObject envelope;
    envelope.insert(QLatin1String("id"), id);
    envelope.insert(QLatin1String("protocol"), protocolVersion);
    envelope.insert(QLatin1String("method"), method);
    envelope.insert(QLatin1String("params"), params);
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

} // namespace Quorvel::NativeProtocol
