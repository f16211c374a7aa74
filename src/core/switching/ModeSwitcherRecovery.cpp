// Transactions a switch left open in the extension (the application quit, the connection
// dropped) are settled when the extension connects again: committed when the library shows their
// target active and the browser still matches the plan, rolled back otherwise.

#include "ModeSwitcher.h"

#include "SwitchPlan.h"

#include "core/ExtensionRequests.h"
#include "core/StoreContext.h"
#include "core/StoreErrors.h"
#include "core/StoreLog.h"

#include "connectors/NativeMessagingBridge.h"
#include "model/KnownTabMatcher.h"
#include "model/ModelCodec.h"
#include "model/RussianText.h"
#include "platform/Clock.h"

#include <QJsonArray>
#include <QPointer>
#include <QScopeGuard>

namespace Quorvel {

using namespace ExtensionRequests;

namespace {

const QLatin1StringView transactionsKey("transactions");

std::optional<QUuid> uuidField(const QJsonObject &entry, QLatin1StringView key)
{
    const QJsonValue value = entry.value(key);
    return value.isString() ? parseUuid(value.toString()) : std::nullopt;
}

} // namespace

OwnedTask<> ModeSwitcher::recoverInterruptedTransactions()
{
    return recoverTransactions(true);
}

void ModeSwitcher::settleTimedOutPlan()
{
    qCInfo(lcStore, "A plan timed out; settling what the browser still holds open");
    recoverTransactions(false);
    m_timedOutPlanRecheck = m_clock.singleShot(timedOutPlanRecheck, [this] {
        // A switch started meanwhile has a transaction the library does not know yet; the recovery
        // at the next connection settles what is left then.
        if (!m_switching && m_bridge.isExtensionConnected())
            recoverTransactions(false);
    });
}

OwnedTask<> ModeSwitcher::recoverTransactions(bool announce)
{
    if (m_recovering)
        co_return;
    m_recovering = true;
    m_recoveryHold = m_requests.hold();
    // Also runs when the frame goes because the switcher was destroyed during a wait: there is no
    // switcher to reset then.
    QPointer<ModeSwitcher> self(this);
    const auto finished = qScopeGuard([self] {
        if (self) {
            self->m_recovering = false;
            self->m_recoveryHold.reset();
        }
    });

    qsizetype count = 0;
    QString failure;
    try {
        const QJsonObject reply = co_await m_requests.request(pendingTransactions);
        const QJsonValue list = reply.value(transactionsKey);
        if (!list.isArray())
            co_return;
        const QJsonArray entries = list.toArray();
        for (const QJsonValue &value : entries) {
            if (!value.isObject())
                co_return;
        }
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = value.toObject();
            const QJsonValue id = entry.value(QLatin1StringView("id"));
            const std::optional<QUuid> targetID = uuidField(entry, QLatin1StringView("targetModeID"));
            if (!id.isString() || !targetID)
                continue;
            const QString transactionID = id.toString();
            // The switch under way settles its own transaction.
            if (m_runningTransactionID == transactionID)
                continue;
            const std::optional<QUuid> sourceID = uuidField(entry, QLatin1StringView("sourceModeID"));
            bool commit = false;
            std::optional<WorkMode> target;
            if (*targetID == library().activeModeID) {
                if (const WorkMode *found = findMode(*targetID))
                    target = *found;
            }
            if (target) {
                const WorkMode *source = sourceID ? findMode(*sourceID) : nullptr;
                const QJsonObject plan = SwitchPlan::planParameters(*target, source ? *source : *target);
                try {
                    const QJsonObject verified = co_await m_requests.request(verify, plan);
                    commit = verified.value(matchesKey) == QJsonValue(true);
                } catch (...) {
                    commit = false;
                }
            }
            if (commit) {
                co_await m_requests.request(commitTransaction, transactionParameters(transactionID));
                try {
                    co_await configureBrowserPolicy(*target);
                } catch (...) {
                }
            } else {
                const QJsonObject rolledBack
                    = co_await m_requests.request(rollback, transactionParameters(transactionID));
                if (sourceID)
                    takeRolledBackIDs(*sourceID, rolledBack);
            }
            ++count;
        }
    } catch (...) {
        failure = describe(std::current_exception());
    }
    if (!failure.isEmpty()) {
        qCWarning(lcStore, "Browser transaction recovery failed: %s", qPrintable(failure));
        co_return;
    }
    if (count == 0)
        co_return;
    if (!announce) {
        qCInfo(lcStore, "Settled %lld browser transactions left open", qlonglong(count));
        co_return;
    }
    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.kind = HistoryEventKind::connectorError;
    event.title = QStringLiteral("Соединение с браузером восстановлено");
    event.detail
        = QStringLiteral("Quorvel безопасно завершил %1 после переподключения").arg(RussianText::operations(count));
    event.createdAt = m_clock.now();
    m_store.changeLibrary([&](PersistedState &library) { library.history.prepend(event); });
    m_store.saveLibraryUnattended();
    m_store.showToast(QStringLiteral("Незавершённые операции браузера восстановлены"));
}

void ModeSwitcher::takeRolledBackIDs(const QUuid &modeID, const QJsonObject &reply)
{
    const QJsonValue rows = reply.value(QLatin1StringView("windowSnapshot"));
    const WorkMode *found = findMode(modeID);
    if (!rows.isArray() || !found)
        return;
    // A redirected page is the tab at the address the switch asked for; the browser spells an
    // address its own way, which the matcher allows for.
    QList<BrowserTab> tabs = found->tabs;
    KnownTabMatcher matcher(found->tabs);
    bool changed = false;
    for (const QJsonValue &value : rows.toArray()) {
        const QJsonObject row = value.toObject();
        const QJsonValue id = row.value(QLatin1StringView("nativeID"));
        const QJsonValue requested = row.value(QLatin1StringView("requestedUrl"));
        const QJsonValue url
            = requested.isString() && !requested.toString().isEmpty() ? requested : row.value(QLatin1StringView("url"));
        if (!id.isString() || id.toString().isEmpty() || !url.isString())
            continue;
        const BrowserTab *stored = matcher.take(url.toString());
        if (!stored)
            continue;
        BrowserTab &tab = tabs[stored - found->tabs.constData()];
        m_reportedTabIDs[modeID].insert(id.toString());
        if (tab.browserNativeID != id.toString()) {
            tab.browserNativeID = id.toString();
            changed = true;
        }
    }
    if (!changed)
        return;
    m_store.changeLibrary([&](PersistedState &library) {
        if (WorkMode *mode = findMode(library, modeID))
            mode->tabs = tabs;
    });
    m_store.saveLibraryUnattended();
}

void ModeSwitcher::onReplyAfterTimeout(const QString &method, const QJsonObject &result)
{
    if (method != applyPlan)
        return;
    if (const QJsonValue id = result.value(transactionIDKey); id.isString())
        rollBackLateTransaction(id.toString());
}

OwnedTask<> ModeSwitcher::rollBackLateTransaction(QString transactionID)
{
    qCInfo(lcStore, "Rolling back a plan the browser applied after its switch had timed out");
    const std::optional<QUuid> source = m_timedOutPlanSource;
    // Ends with the switcher, should it go during the wait.
    try {
        const QJsonObject rolledBack = co_await m_requests.request(rollback, transactionParameters(transactionID));
        if (source)
            takeRolledBackIDs(*source, rolledBack);
    } catch (...) {
        // The extension keeps the transaction open; the recovery at its next connection settles it.
        qCWarning(lcStore, "Browser rollback failed: %s", qPrintable(describe(std::current_exception())));
    }
}

} // namespace Quorvel
