#include "ui/screens/connections/ConnectionsView.h"

#include "core/AppStore.h"
#include "model/Enums.h"
#include "ui/screens/connections/BrowserCard.h"
#include "ui/screens/connections/ConnectorDiagnosticsCard.h"

namespace Quorvel {

ConnectionsView::ConnectionsView(AppStore &store, QWidget *parent)
    : FeaturePage(QStringLiteral("Подключения браузеров"),
        QStringLiteral("Quorvel автоматически следует за Firefox и браузерами Chromium."), parent)
    , m_store(store)
    , m_cardList(new QVBoxLayout)
    , m_cards(m_cardList,
          [this] {
              auto *card = new BrowserCard;
              connect(card, &BrowserCard::useClicked, this, [this](BrowserKind kind) { m_store.selectBrowser(kind); });
              connect(card, &BrowserCard::connectClicked, this,
                  [this](BrowserKind kind) { m_store.installConnector(kind); });
              return card;
          })
    , m_diagnostics(new ConnectorDiagnosticsCard(store))
{
    m_cardList->setSpacing(16);
    m_cardList->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addLayout(m_cardList);
    contentLayout()->addWidget(m_diagnostics);
    for (const auto signal :
        { &AppStore::connectionsChanged, &AppStore::stateChanged, &AppStore::automationPermissionStatusChanged }) {
        connect(&m_store, signal, this, &ConnectionsView::redraw);
    }
    redraw();
}

void ConnectionsView::redraw()
{
    const QList<BrowserConnection> &connections = m_store.connections();
    // Browsers that have no Linux build get no card.
    QList<const BrowserConnection *> shown;
    QList<int> keys;
    for (const BrowserConnection &connection : connections) {
        if (!existsOnLinux(connection.kind))
            continue;
        shown.append(&connection);
        keys.append(int(connection.kind));
    }
    m_cards.sync(keys, [&](BrowserCard *card, qsizetype at) { card->present(*shown[at]); });
}

} // namespace Quorvel
