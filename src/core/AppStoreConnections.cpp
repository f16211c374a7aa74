// The browsers: discovery merged with the bridge, the detected browser, the permission, the
// connector's self-test and its installation.

#include "AppStore.h"

#include "BrowserConnections.h"
#include "StoreErrors.h"
#include "StoreLog.h"

#include "connectors/AutomationPermissionService.h"
#include "connectors/NativeBridgeError.h"
#include "connectors/NativeMessagingBridge.h"
#include "platform/Preferences.h"

#include <QJsonArray>
#include <QPointer>
#include <QThread>

namespace Quorvel {

namespace {

// Firefox is answered here without asking the permission service. For the other browsers, `prompt`
// goes through to the service: background refreshes pass false, and an explicit request from the
// user passes true.
AutomationPermissionStatus permissionFor(BrowserKind browser, bool prompt)
{
    if (browser == BrowserKind::firefox)
        return AutomationPermissionStatus::notRequired;
    return AutomationPermissionService::determine(browser, prompt);
}

} // namespace

// Reads the permission at once and leaves discovery to a new worker, so callers return before the
// browser list has changed. The selected browser is copied when the worker is created, so a caller
// changing the selection must store it first.
void AppStore::refreshConnections()
{
    setAutomationPermissionStatus(permissionFor(m_state.selectedBrowser, false));
    const quint64 number = ++m_refreshesStarted;
    // Version queries start browser programs and may take a second and more: never on this
    // thread. The answer comes back as a queued call, which Qt drops if the store is gone.
    QThread *worker = QThread::create([this, number, discover = m_discoverBrowsers,
                                          selected = m_state.selectedBrowser] {
        QList<BrowserConnection> discovered = discover(selected);
        // Passed along only as an identity, so that applyDiscovery can find this worker's entry in
        // m_discoveryWorkers.
        QThread *self = QThread::currentThread();
        QMetaObject::invokeMethod(
            this, [this, number, self, discovered] { applyDiscovery(number, self, discovered); }, Qt::QueuedConnection);
    });
    m_discoveryWorkers.emplace_back(worker);
    worker->start();
}

void AppStore::applyDiscovery(quint64 number, QThread *worker, const QList<BrowserConnection> &discovered)
{
    const auto it = std::find_if(m_discoveryWorkers.begin(), m_discoveryWorkers.end(),
        [worker](const std::unique_ptr<QThread> &running) { return running.get() == worker; });
    // The worker queued this call from its own body and may still be finishing, so it is joined
    // before erase destroys it. This comes before the staleness check, so a dropped answer still
    // releases its thread.
    if (it != m_discoveryWorkers.end()) {
        (*it)->wait();
        m_discoveryWorkers.erase(it);
    }
    // Workers can finish out of order. If refresh 2 answers before refresh 1, m_refreshShown is 2
    // and the late answer fails 1 < 2, leaving the newer list in place.
    if (number < m_refreshShown)
        return;
    // Zero means no discovery has been applied yet. It has to be read before the next line
    // overwrites it; the waiting intent is then consumed only after the first merged list is set.
    const bool first = m_refreshShown == 0;
    m_refreshShown = number;
    setConnections(
        BrowserConnections::merge(discovered, m_state.selectedBrowser, BrowserConnections::viewOf(*m_bridge)));
    emit connectionsRefreshed();
    if (first)
        consumePendingIntent();
}

void AppStore::selectDetectedBrowser(BrowserKind kind)
{
    // Only a stored false stops detection. An empty optional does not equal false, so a preference
    // that was never stored lets it proceed.
    if (m_preferences.stored(PreferenceKeys::autoDetectBrowser).toOptional() == false)
        return;
    if (kind == m_state.selectedBrowser)
        return;
    m_state.selectedBrowser = kind;
    publishState();
    refreshConnections();
    persist();
}

// Unlike a detected browser, the user's own choice takes an undo point, and it must come before
// the selection changes.
void AppStore::selectBrowser(BrowserKind kind)
{
    checkpoint();
    m_state.selectedBrowser = kind;
    publishState();
    // Discovery answers from another thread; until it does, the entries already known move their
    // selection and the bridge's flags to the chosen browser.
    QList<BrowserConnection> marked = m_connections;
    // Cleared on every entry, so the browser chosen before does not keep showing a connection that
    // the merge should give to `kind`.
    for (BrowserConnection &connection : marked)
        connection.extensionConnected = false;
    setConnections(BrowserConnections::merge(std::move(marked), kind, BrowserConnections::viewOf(*m_bridge)));
    refreshConnections();
    persist();
}

void AppStore::requestAutomationPermission()
{
    const AutomationPermissionStatus status = permissionFor(m_state.selectedBrowser, true);
    setAutomationPermissionStatus(status);
    setToast(status == AutomationPermissionStatus::granted
            ? QStringLiteral("Разрешение на управление браузером получено")
            : QStringLiteral("Управление браузером без расширения в Linux недоступно: подключите расширение Quorvel"));
}

OwnedTask<> AppStore::runConnectorSelfTest()
{
    if (!m_bridge->isExtensionConnected()) {
        setConnectorCheckStatus(QStringLiteral("Сначала подключите расширение выбранного браузера"));
        co_return;
    }
    // The request below suspends this coroutine, so a second call can arrive while the first is
    // waiting; this flag turns it away.
    if (m_checkingConnector)
        co_return;
    clearLastError(ErrorKind::connectorCheck);
    setCheckingConnector(true);
    setConnectorCheckStatus(QStringLiteral("Проверяем создание, порядок и усыпление вкладок…"));

    std::optional<QJsonObject> result;
    QString failure;
    try {
        result = co_await m_bridge->request(QStringLiteral("connector.selfTest"));
    } catch (...) {
        failure = describe(std::current_exception());
    }
    // The comparison is strict: a missing `passed`, or one holding 1 or a string, counts as an
    // invalid response.
    if (result && result->value(QLatin1StringView("passed")) != QJsonValue(true))
        failure = NativeBridgeError::invalidResponse().description();
    if (failure.isEmpty()) {
        const QJsonValue stages = result->value(QLatin1StringView("stages"));
        // Three entries in `stages` give "Проверка пройдена · 3 этапа"; a missing or non-array
        // value counts as 0 and the check still passes.
        const qsizetype count = stages.isArray() ? stages.toArray().size() : 0;
        setConnectorCheckStatus(QStringLiteral("Проверка пройдена · %1 этапа").arg(count));
    } else {
        setConnectorCheckStatus(QStringLiteral("Ошибка: ") + failure);
        setLastError(failure, ErrorKind::connectorCheck);
    }
    setCheckingConnector(false);
}

// Runs in two steps that fail separately: if the native host cannot be installed, nothing is
// revealed or refreshed. The refresh examines the selected browser, which may differ from `kind`.
void AppStore::installConnector(BrowserKind kind)
{
    clearLastError(ErrorKind::connectorInstall);
    try {
        m_installer.installNativeHost(kind);
    } catch (...) {
        showError(describe(std::current_exception()), ErrorKind::connectorInstall);
        return;
    }
    try {
        m_installer.revealExtension(kind);
    } catch (...) {
        // The manifest is in place either way, so the host may show as connected now.
        showError(describe(std::current_exception()), ErrorKind::connectorInstall);
        refreshConnections();
        return;
    }
    refreshConnections();
    setToast(kind == BrowserKind::firefox
            ? QStringLiteral("В Firefox нажмите «Загрузить временное дополнение» и выберите manifest.json")
            : QStringLiteral("Включите режим разработчика и загрузите показанную папку расширения"));
}

} // namespace Quorvel
