#pragma once

#include "connectors/NativeBridgeError.h"
#include "connectors/NativeVersions.h"
#include "model/Enums.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

// What the application and the connector extension say to each other, and how the application
// checks what it hears: the host's hello, the "connector.hello" handshake, request and reply
// envelopes, and the method time-outs.
namespace Quorvel::NativeProtocol {

inline constexpr int protocolVersion = NativeVersions::protocolVersion;

// The largest first frame a connection may send. A hello is about 150 bytes; anything far larger
// comes from a stranger and is refused by its length alone, before a byte of it is read.
inline constexpr std::uint32_t maximumHelloLength = 4096;

QString minimumHostVersion();
QString minimumExtensionVersion();

namespace Method {
inline constexpr char hello[] = "connector.hello";
inline constexpr char pendingTransactions[] = "connector.pendingTransactions";
inline constexpr char selfTest[] = "connector.selfTest";
inline constexpr char applyPlan[] = "browser.applyPlan";
inline constexpr char verify[] = "browser.verify";
inline constexpr char commitTransaction[] = "browser.commitTransaction";
inline constexpr char rollback[] = "browser.rollback";
inline constexpr char adoptFocusedWindow[] = "browser.adoptFocusedWindow";
inline constexpr char configurePolicy[] = "browser.configurePolicy";
inline constexpr char snapshot[] = "browser.snapshot";
inline constexpr char setTabSleeping[] = "browser.setTabSleeping";
inline constexpr char activateTab[] = "browser.activateTab";
inline constexpr char closeTab[] = "browser.closeTab";
} // namespace Method

// 30 seconds for the two methods that move whole windows of tabs, 10 for every other name
// (unknown names included). Names are compared as exact texts.
std::chrono::milliseconds timeoutFor(const QString &method);

// Dotted decimal comparison: empty pieces are skipped, a piece that is not an integer counts as 0,
// missing positions count as 0, so "0.3" equals "0.3.0". A missing value is never enough.
bool versionIsAtLeast(const std::optional<QString> &value, const QString &minimum);

struct HostHelloCheck {
    enum class Verdict {
        ignored, // not a JSON object: closed without a word
        wrongToken, // closed without a word
        incompatibleProtocol, // closed; the issue text is shown
        outdatedHost, // closed; the issue text is shown
        accepted,
    };
    Verdict verdict = Verdict::ignored;
    QString hostVersion; // when accepted
    // The compatibility issue to show for the verdict; empty for the others.
    QString issue() const;
};

HostHelloCheck checkHostHello(QByteArrayView payload, const QString &token);

struct ExtensionHello {
    QString extensionVersion;
    std::optional<QString> browser;
    std::optional<BrowserKind> browserKind;
};

// Checks the result of "connector.hello"; throws NativeBridgeError::incompatible when the extension
// speaks another protocol or is too old.
ExtensionHello checkExtensionHello(const QJsonObject &result);

struct Reply {
    enum class Kind {
        ignored, // not an object, or no text id: dropped
        result,
        error,
        invalid, // an id but neither an error object nor a result object
    };
    Kind kind = Kind::ignored;
    QString id;
    QJsonObject result;
    // For Kind::error: the remote error with each missing field defaulted on its own.
    std::optional<NativeBridgeError> error;
};

Reply parseReply(QByteArrayView payload);

// {"id", "method", "params", "protocol": 2} as compact JSON.
QByteArray requestEnvelope(const QString &id, const QString &method, const QJsonObject &params);

} // namespace Quorvel::NativeProtocol
