#include "StoreConnections.h"

#include "BrowserConnections.h"
#include "BrowserRequests.h"

#include "connectors/AutomationPermissionService.h"
#include "connectors/BrowserDiscoveryService.h"
#include "connectors/NativeBridgeError.h"
#include "connectors/NativeMessagingBridge.h"
#include "core/StoreContext.h"
#include "core/StoreErrors.h"
#include "platform/FileManager.h"
#include "platform/Preferences.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace Quorvel {

namespace {

AutomationPermissionStatus permissionFor(BrowserKind browser, bool prompt)
{
    if (browser == BrowserKind::firefox)
        return AutomationPermissionStatus::notRequired;
    return AutomationPermissionService::determine(browser, prompt);
}

// The version probe behind discovery remembers answers for all callers, so refreshes take turns.
QList<BrowserConnection> discoverInstalledBrowsers(BrowserKind selected)
{
    static QMutex turn;
    const QMutexLocker locker(&turn);
    return BrowserDiscoveryService().discover(selected);
}

} // namespace

StoreConnections::StoreConnections(StoreContext &store, NativeMessagingBridge &bridge, BrowserRequests &requests,
    Preferences &preferences, Discovery discover, ChromeConnectorInstaller installer, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_bridge(bridge)
    , m_requests(requests)
    , m_preferences(preferences)
    , m_discover(discover ? std::move(discover) : discoverInstalledBrowsers)
    , m_installer(std::move(installer))
{
    connect(&m_bridge, &NativeMessagingBridge::browserKindChanged, this, &StoreConnections::refresh);
    connect(&m_bridge, &NativeMessagingBridge::hostConnectedChanged, this, &StoreConnections::connectorStatusChanged);
    connect(
        &m_bridge, &NativeMessagingBridge::extensionConnectedChanged, this, &StoreConnections::connectorStatusChanged);
    for (const auto signal :
        { &NativeMessagingBridge::hostVersionChanged, &NativeMessagingBridge::extensionVersionChanged,
            &NativeMessagingBridge::compatibilityIssueChanged, &NativeMessagingBridge::browserKindChanged }) {
        connect(&m_bridge, signal, this, &StoreConnections::connectorStatusChanged);
    }
}

StoreConnections::~StoreConnections()
{
    // A discovery still running holds no reference to anything but this object's address for its
    // queued answer, which Qt drops once we are gone; it must end before its thread object does.
    for (const std::unique_ptr<QThread> &worker : m_discoveryWorkers)
        worker->wait();
}

ConnectorStatus StoreConnections::connectorStatus() const
{
    return { m_bridge.isHostConnected(), m_bridge.isExtensionConnected(), m_bridge.hostVersion(),
        m_bridge.extensionVersion(), m_bridge.compatibilityIssue(), m_bridge.browserKind() };
}

std::optional<BrowserConnection> StoreConnections::selectedConnection() const
{
    // The library's choice decides, also while the discovery started for a new choice (a
    // selection, an undo, an import) has not answered yet: whether a browser is installed does not
    // depend on which one is selected, and the bridge's flags are applied to that entry afresh.
    const BrowserKind selected = m_store.library().selectedBrowser;
    for (const BrowserConnection &connection : m_connections) {
        if (connection.kind == selected)
            return BrowserConnections::merge({ connection }, selected, BrowserConnections::viewOf(m_bridge)).front();
    }
    return std::nullopt;
}

bool StoreConnections::connectedExtensionMatchesSelectedBrowser() const
{
    return BrowserConnections::extensionMatches(
        m_store.library().selectedBrowser, BrowserConnections::viewOf(m_bridge));
}

void StoreConnections::refresh()
{
    const BrowserKind selected = m_store.library().selectedBrowser;
    setAutomationPermissionStatus(permissionFor(selected, false));
    const quint64 number = ++m_refreshesStarted;
    // Version queries start browser programs and may take a second and more: never on this
    // thread. The answer comes back as a queued call, which Qt drops if this object is gone.
    QThread *worker = QThread::create([this, number, discover = m_discover, selected] {
        QList<BrowserConnection> discovered = discover(selected);
        QThread *self = QThread::currentThread();
        QMetaObject::invokeMethod(
            this, [this, number, self, discovered] { applyDiscovery(number, self, discovered); }, Qt::QueuedConnection);
    });
    m_discoveryWorkers.emplace_back(worker);
    worker->start();
}

void StoreConnections::applyDiscovery(quint64 number, QThread *worker, const QList<BrowserConnection> &discovered)
{
    const auto it = std::find_if(m_discoveryWorkers.begin(), m_discoveryWorkers.end(),
        [worker](const std::unique_ptr<QThread> &running) { return running.get() == worker; });
    if (it != m_discoveryWorkers.end()) {
        (*it)->wait();
        m_discoveryWorkers.erase(it);
    }
    if (number < m_refreshShown)
        return;
    const bool first = m_refreshShown == 0;
    m_refreshShown = number;
    setConnections(
        BrowserConnections::merge(discovered, m_store.library().selectedBrowser, BrowserConnections::viewOf(m_bridge)));
    emit refreshed(first);
}

void StoreConnections::selectDetectedBrowser(BrowserKind kind)
{
    if (m_preferences.stored(PreferenceKeys::autoDetectBrowser).toOptional() == false)
        return;
    if (kind == m_store.library().selectedBrowser)
        return;
    m_store.changeLibrary([kind](PersistedState &library) { library.selectedBrowser = kind; });
    refresh();
    m_store.saveLibraryUnattended();
}

void StoreConnections::selectBrowser(BrowserKind kind)
{
    m_store.takeUndoPoint();
    m_store.changeLibrary([kind](PersistedState &library) { library.selectedBrowser = kind; });
    // Discovery answers from another thread; until it does, the entries already known move their
    // selection to the chosen browser and take the bridge's flags afresh.
    QList<BrowserConnection> marked = m_connections;
    for (BrowserConnection &connection : marked)
        connection.extensionConnected = false;
    setConnections(BrowserConnections::merge(std::move(marked), kind, BrowserConnections::viewOf(m_bridge)));
    refresh();
    m_store.saveLibrary();
}

void StoreConnections::requestAutomationPermission()
{
    const AutomationPermissionStatus status = permissionFor(m_store.library().selectedBrowser, true);
    setAutomationPermissionStatus(status);
    m_store.showToast(status == AutomationPermissionStatus::granted
            ? QStringLiteral("Разрешение на управление браузером получено")
            : QStringLiteral("Управление браузером без расширения в Linux недоступно: подключите расширение Quorvel"));
}

OwnedTask<> StoreConnections::runConnectorSelfTest()
{
    if (!m_bridge.isExtensionConnected()) {
        setConnectorCheckStatus(QStringLiteral("Сначала подключите расширение выбранного браузера"));
        co_return;
    }
    if (m_checkingConnector)
        co_return;
    m_store.clearError(StoreErrorKind::connectorCheck);
    setCheckingConnector(true);
    setConnectorCheckStatus(QStringLiteral("Проверяем создание, порядок и усыпление вкладок…"));

    std::optional<QJsonObject> result;
    QString failure;
    try {
        result = co_await m_requests.request(QStringLiteral("connector.selfTest"));
    } catch (...) {
        failure = describe(std::current_exception());
    }
    if (result && result->value(QLatin1StringView("passed")) != QJsonValue(true))
        failure = NativeBridgeError::invalidResponse().description();
    if (failure.isEmpty()) {
        const QJsonValue stages = result->value(QLatin1StringView("stages"));
        const qsizetype count = stages.isArray() ? stages.toArray().size() : 0;
        setConnectorCheckStatus(QStringLiteral("Проверка пройдена · %1 этапа").arg(count));
    } else {
        setConnectorCheckStatus(QStringLiteral("Ошибка: ") + failure);
        m_store.setError(failure, StoreErrorKind::connectorCheck);
    }
    setCheckingConnector(false);
}

void StoreConnections::installConnector(BrowserKind kind)
{
    m_store.clearError(StoreErrorKind::connectorInstall);
    try {
        m_installer.installNativeHost(kind);
    } catch (...) {
        m_store.showError(describe(std::current_exception()), StoreErrorKind::connectorInstall);
        return;
    }
    // The manifest is in place from here on, so the host may show as connected now.
    refresh();
    ConnectorGuide guide;
    try {
        guide = m_installer.extensionGuide(kind);
    } catch (...) {
        m_store.showError(describe(std::current_exception()), StoreErrorKind::connectorInstall);
        return;
    }
    const bool hasFolder = !guide.folder.isEmpty();
    setGuide(std::move(guide), false);
    if (hasFolder) {
        FileManager::checkAvailable(this, [this, kind](bool available) {
            if (m_guide && m_guide->kind == kind && available)
                setGuide(m_guide, true);
        });
    }
    m_store.showToast(QStringLiteral("Нативный хост для %1 готов. Что сделать в браузере, показано на экране "
                                     "«Подключения браузеров».")
                          .arg(displayName(kind)));
}

void StoreConnections::showGuideFolder()
{
    if (!m_guide || m_guide->folder.isEmpty() || !m_fileManagerAvailable)
        return;
    // Handing a folder to the desktop's opener may start a web browser, which the toolbar would
    // then follow: without a file manager the path on the screen is the way.
    FileManager::showItem(m_guide->folder, this, [this] {
        setGuide(m_guide, false);
        m_store.showToast(QStringLiteral("Файловый менеджер не ответил: скопируйте путь к папке с экрана."));
    });
}

void StoreConnections::closeConnectorGuide()
{
    setGuide(std::nullopt, false);
}

void StoreConnections::setGuide(std::optional<ConnectorGuide> guide, bool fileManagerAvailable)
{
    if (m_guide == guide && m_fileManagerAvailable == fileManagerAvailable)
        return;
    m_guide = std::move(guide);
    m_fileManagerAvailable = m_guide && fileManagerAvailable;
    emit connectorGuideChanged();
}

void StoreConnections::setConnections(QList<BrowserConnection> connections)
{
    if (m_connections == connections)
        return;
    m_connections = std::move(connections);
    // The guide has done its work once its browser's extension answered; a later disconnect does
    // not bring it back.
    const bool guidedConnected = m_guide
        && std::any_of(m_connections.cbegin(), m_connections.cend(), [this](const BrowserConnection &connection) {
               return connection.kind == m_guide->kind && connection.extensionConnected;
           });
    if (guidedConnected)
        setGuide(std::nullopt, false);
    emit connectionsChanged();
}

void StoreConnections::setAutomationPermissionStatus(AutomationPermissionStatus status)
{
    if (m_automationPermissionStatus == status)
        return;
    m_automationPermissionStatus = status;
    emit automationPermissionStatusChanged();
}

void StoreConnections::setConnectorCheckStatus(const QString &text)
{
    if (m_connectorCheckStatus == text)
        return;
    m_connectorCheckStatus = text;
    emit connectorCheckStatusChanged();
}

void StoreConnections::setCheckingConnector(bool value)
{
    if (m_checkingConnector == value)
        return;
    m_checkingConnector = value;
    emit checkingConnectorChanged();
}

} // namespace Quorvel
