#pragma once

#include "model/Records.h"
#include "ui/shell/FeaturePage.h"

class QVBoxLayout;

namespace Quorvel {

class AppStore;
class ConnectorDiagnosticsCard;

// The connections screen: one card per supported browser (installed, version, selected, host
// and extension), then the connector diagnostics. Choosing and connecting go through the store.
class ConnectionsView : public FeaturePage {
    Q_OBJECT

public:
    explicit ConnectionsView(AppStore &store, QWidget *parent = nullptr);

    ConnectorDiagnosticsCard *diagnostics() const { return m_diagnostics; }

private:
    void redraw();
    QWidget *browserCard(const BrowserConnection &connection);

    AppStore &m_store;
    QVBoxLayout *m_cards;
    ConnectorDiagnosticsCard *m_diagnostics;
    // What the cards were last drawn from: they are rebuilt only when it changes, so keyboard
    // focus stays where it is across unrelated publications.
    QList<BrowserConnection> m_drawnConnections;
    int m_drawnPermission = -1;
    bool m_drawn = false;
};

} // namespace Quorvel
