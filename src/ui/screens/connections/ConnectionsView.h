#pragma once

#include "model/Records.h"
#include "ui/screens/common/KeyedRows.h"
#include "ui/shell/FeaturePage.h"

#include <QVBoxLayout>

namespace Quorvel {

class BrowserCard;
class ConnectorDiagnosticsCard;
class LibraryState;
class StoreConnections;

// The connections screen: one card per supported browser (installed, version, selected, host
// and extension), then the connector diagnostics. Choosing and connecting go through the store.
class ConnectionsView : public FeaturePage {
    Q_OBJECT

public:
    ConnectionsView(LibraryState &library, StoreConnections &connections, QWidget *parent = nullptr);

    ConnectorDiagnosticsCard *diagnostics() const { return m_diagnostics; }
    const QList<BrowserCard *> &cards() const { return m_cards.widgets(); }

private:
    void redraw();

    LibraryState &m_library;
    StoreConnections &m_connections;
    QVBoxLayout *m_cardList;
    // Keyed by browser: each card follows its entry in place, so keyboard focus stays on its
    // buttons when the connections are refreshed.
    KeyedRows<int, BrowserCard, QVBoxLayout> m_cards;
    ConnectorDiagnosticsCard *m_diagnostics;
};

} // namespace Quorvel
