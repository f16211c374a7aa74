/*
 * Keeps a column of browser cards in step with the connection store, with the diagnostics card
 * below it. Data flows one way: clicks on a card call the store, the store's change signals run
 * redraw, and redraw pushes the current entries and guide back into the cards. No card is altered
 * directly by a click handler.
 */
#include "ui/screens/connections/ConnectionsView.h"

#include "core/connections/StoreConnections.h"
#include "core/library/LibraryState.h"
#include "model/Enums.h"
#include "ui/screens/connections/BrowserCard.h"
#include "ui/screens/connections/ConnectorDiagnosticsCard.h"

namespace Quorvel {

// m_cards receives m_cardList while the members are being initialised, so the layout has to stay
// declared before it in the class.
ConnectionsView::ConnectionsView(LibraryState &library, StoreConnections &connections, QWidget *parent)
    : FeaturePage(QStringLiteral("Подключения браузеров"),
        QStringLiteral("Quorvel управляет вкладками Firefox и браузеров Chromium через своё расширение: подключите "
                       "его в браузере, которым пользуетесь."),
        parent)
    , m_library(library)
    , m_connections(connections)
    , m_cardList(new QVBoxLayout)
    , m_cards(m_cardList,
          [this] {
              // Connections are made here, where a card is created, and not in redraw, which would
              // add another handler on every refresh and repeat each action.
              auto *card = new BrowserCard;
              connect(card, &BrowserCard::useClicked, this,
                  [this](BrowserKind kind) { m_connections.selectBrowser(kind); });
              connect(card, &BrowserCard::connectClicked, this,
                  [this](BrowserKind kind) { m_connections.installConnector(kind); });
              connect(card, &BrowserCard::showGuideFolderClicked, this, [this] { m_connections.showGuideFolder(); });
              connect(card, &BrowserCard::closeGuideClicked, this, [this] { m_connections.closeConnectorGuide(); });
              return card;
          })
    , m_diagnostics(new ConnectorDiagnosticsCard(library, connections))
{
    m_cardList->setSpacing(16);
    m_cardList->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addLayout(m_cardList);
    contentLayout()->addWidget(m_diagnostics);
    connect(&connections, &StoreConnections::connectionsChanged, this, &ConnectionsView::redraw);
    connect(&connections, &StoreConnections::automationPermissionStatusChanged, this, &ConnectionsView::redraw);
    connect(&m_library, &LibraryState::stateChanged, this, &ConnectionsView::redraw);
    connect(&m_connections, &StoreConnections::connectorGuideChanged, this, &ConnectionsView::redraw);
    // The signals report later changes only, so the first cards are drawn by hand.
    redraw();
}

void ConnectionsView::redraw()
{
    const QList<BrowserConnection> &connections = m_connections.connections();
    // Browsers that have no Linux build get no card.
    QList<const BrowserConnection *> shown;
    QList<int> keys;
    for (const BrowserConnection &connection : connections) {
        if (!existsOnLinux(connection.kind))
            continue;
        // shown and keys grow together, so one index fits both. The pointers refer to entries of
        // the connections list and must not outlive this call.
        shown.append(&connection);
        keys.append(int(connection.kind));
    }
    // The guide stays under its browser's card until that browser's extension answers.
    const StoreConnections &browsers = m_connections;
    const std::optional<ConnectorGuide> &guide = browsers.connectorGuide();
    // Each card is matched to its browser by key, and the position passed in picks the entry from
    // shown, not from the unfiltered list.
    m_cards.sync(keys, [&](BrowserCard *card, qsizetype at) {
        const BrowserConnection &connection = *shown[at];
        card->present(connection);
        // At most the card of the guide's own browser gets the guide; the others receive null,
        // which also hides a guide they showed before.
        const bool guided = guide && guide->kind == connection.kind && !connection.extensionConnected;
        card->presentGuide(guided ? &*guide : nullptr, browsers.canShowGuideFolder());
    });
}

} // namespace Quorvel
