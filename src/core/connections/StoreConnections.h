#pragma once

#include "ConnectorStatus.h"

#include "connectors/AutomationPermissionStatus.h"
#include "connectors/ChromeConnectorInstaller.h"
#include "model/Records.h"

#include <QList>
#include <QObject>
#include <QString>

#include "platform/OwnedTask.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

namespace Quorvel {

class BrowserRequests;
class NativeMessagingBridge;
class Preferences;
class StoreContext;

// The browsers as the store shows them: discovery merged with the bridge's state, the browser the
// user follows, the automation permission, the connector's self-test and its installation. Main
// thread only; discovery runs on worker threads, joined when this object goes.
class StoreConnections : public QObject {
    Q_OBJECT

public:
    // Which browsers are installed; the real discovery of this desktop when left empty. Runs on a
    // worker thread.
    using Discovery = std::function<QList<BrowserConnection>(BrowserKind selected)>;

    StoreConnections(StoreContext &store, NativeMessagingBridge &bridge, BrowserRequests &requests,
        Preferences &preferences, Discovery discover, ChromeConnectorInstaller installer, QObject *parent = nullptr);
    ~StoreConnections() override;

    const QList<BrowserConnection> &connections() const { return m_connections; }
    AutomationPermissionStatus automationPermissionStatus() const { return m_automationPermissionStatus; }
    const QString &connectorCheckStatus() const { return m_connectorCheckStatus; }
    bool isCheckingConnector() const { return m_checkingConnector; }
    ConnectorStatus connectorStatus() const;
    bool isRefreshing() const { return !m_discoveryWorkers.empty(); }
    // Whether any discovery has answered: until then nothing is known of the browsers.
    bool hasDiscovered() const { return m_refreshShown != 0; }

    // The selected browser's entry with the bridge's flags as they are now.
    std::optional<BrowserConnection> selectedConnection() const;
    bool connectedExtensionMatchesSelectedBrowser() const;

    // Rediscovers the browsers off the main thread and publishes them merged with the bridge's
    // state. Later refreshes win over earlier ones still running.
    void refresh();
    void selectDetectedBrowser(BrowserKind kind);
    void selectBrowser(BrowserKind kind);
    void requestAutomationPermission();
    OwnedTask<> runConnectorSelfTest();
    // Writes the browser's host manifest, then publishes what the user does in the browser.
    void installConnector(BrowserKind kind);

    // What the last connect asks the user to do in the browser, until it is closed or another
    // browser is connected.
    const std::optional<ConnectorGuide> &connectorGuide() const { return m_guide; }
    // Whether a file manager on the session bus can show the guide's folder; false until it answered.
    bool canShowGuideFolder() const { return m_fileManagerAvailable; }
    // Shows the guide's folder in the file manager; never opens it any other way.
    void showGuideFolder();
    void closeConnectorGuide();

Q_SIGNALS:
    void connectionsChanged();
    void automationPermissionStatusChanged();
    void connectorCheckStatusChanged();
    void checkingConnectorChanged();
    // Any part of connectorStatus() may have changed.
    void connectorStatusChanged();
    // A discovery was applied (whether or not the list changed); first: the run's first answer.
    void refreshed(bool first);
    void connectorGuideChanged();

private:
    void applyDiscovery(quint64 number, QThread *worker, const QList<BrowserConnection> &discovered);
    void setConnections(QList<BrowserConnection> connections);
    void setAutomationPermissionStatus(AutomationPermissionStatus status);
    void setConnectorCheckStatus(const QString &text);
    void setCheckingConnector(bool value);
    void setGuide(std::optional<ConnectorGuide> guide, bool fileManagerAvailable);

    StoreContext &m_store;
    NativeMessagingBridge &m_bridge;
    BrowserRequests &m_requests;
    Preferences &m_preferences;
    Discovery m_discover;
    ChromeConnectorInstaller m_installer;

    QList<BrowserConnection> m_connections;
    AutomationPermissionStatus m_automationPermissionStatus = AutomationPermissionStatus::notDetermined;
    QString m_connectorCheckStatus;
    bool m_checkingConnector = false;
    std::optional<ConnectorGuide> m_guide;
    bool m_fileManagerAvailable = false;
    // Discovery threads still running.
    std::vector<std::unique_ptr<QThread>> m_discoveryWorkers;
    // Refreshes are numbered; a result older than the one already shown is dropped.
    quint64 m_refreshesStarted = 0;
    quint64 m_refreshShown = 0; // 0: no discovery has answered yet
};

} // namespace Quorvel
