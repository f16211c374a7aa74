#pragma once

#include "model/Records.h"
#include "ui/screens/common/KeyedRows.h"
#include "ui/shell/FeaturePage.h"

#include <QVBoxLayout>

namespace Quorvel {

class AppStore;
class BrowserCard;
class ConnectorDiagnosticsCard;

// The connections screen: one card per supported browser (installed, version, selected, host
// and extension), then the connector diagnostics. Choosing and connecting go through the store.
class ConnectionsView : public FeaturePage {
    Q_OBJECT

public:
    explicit ConnectionsView(AppStore &store, QWidget *parent = nullptr);

    ConnectorDiagnosticsCard *diagnostics() const { return m_diagnostics; }
    const QList<BrowserCard *> &cards() const { return m_cards.widgets(); }

private:
    void redraw();

    AppStore &m_store;
    QVBoxLayout *m_cardList;
    // Keyed by browser: each card follows its entry in place, so keyboard focus stays on its
    // buttons when the connections are refreshed.
    KeyedRows<int, BrowserCard, QVBoxLayout> m_cards;
    ConnectorDiagnosticsCard *m_diagnostics;
};

} // namespace Quorvel
