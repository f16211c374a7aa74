#pragma once

#include "model/ModelCodec.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

// The browser requests of a switch, of the recovery of its transactions and of a tab's sleep, and
// their parameters.
// The parameter objects are built in functions of their own, outside the coroutines that send
// them: g++ 12 cannot keep an initializer list's array alive across a suspension point.
namespace Quorvel::ExtensionRequests {

inline const QString adoptFocusedWindow = QStringLiteral("browser.adoptFocusedWindow");
inline const QString applyPlan = QStringLiteral("browser.applyPlan");
inline const QString verify = QStringLiteral("browser.verify");
inline const QString commitTransaction = QStringLiteral("browser.commitTransaction");
inline const QString rollback = QStringLiteral("browser.rollback");
inline const QString configurePolicy = QStringLiteral("browser.configurePolicy");
inline const QString pendingTransactions = QStringLiteral("connector.pendingTransactions");
inline const QString setTabSleeping = QStringLiteral("browser.setTabSleeping");

// In verify's answer: true when the browser holds what the plan asked for.
inline const QLatin1StringView matchesKey("matches");

inline QJsonObject modeParameters(const QUuid &modeID)
{
    return QJsonObject { { QStringLiteral("modeID"), formatUuid(modeID) } };
}

// The tab's browser id after a sleep or a wake, when the browser gave it another.
inline std::optional<QString> renumberedTab(const QJsonObject &reply)
{
    const QJsonValue id = reply.value(QLatin1StringView("nativeID"));
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    return id.toString();
}

// The transaction's key in the "browser.applyPlan" reply and in the parameters that settle it.
inline constexpr QLatin1StringView transactionIDKey("transactionID");

inline QJsonObject transactionParameters(const QString &transactionID)
{
    return QJsonObject { { transactionIDKey, transactionID } };
}

} // namespace Quorvel::ExtensionRequests
