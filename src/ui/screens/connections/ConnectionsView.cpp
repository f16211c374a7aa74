#include "ui/screens/connections/ConnectionsView.h"

#include "connectors/AutomationPermissionStatus.h"
#include "core/AppStore.h"
#include "model/Enums.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/WrappingRowLayout.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/ScreenParts.h"
#include "ui/screens/connections/ConnectionTexts.h"
#include "ui/screens/connections/ConnectorDiagnosticsCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Quorvel {

ConnectionsView::ConnectionsView(AppStore &store, QWidget *parent)
    : FeaturePage(QStringLiteral("Подключения браузеров"),
          QStringLiteral("Quorvel автоматически следует за Firefox и браузерами Chromium."), parent)
    , m_store(store)
    , m_cards(new QVBoxLayout)
    , m_diagnostics(new ConnectorDiagnosticsCard(store))
{
    m_cards->setSpacing(16);
    m_cards->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addLayout(m_cards);
    contentLayout()->addWidget(m_diagnostics);
    for (const auto signal : { &AppStore::connectionsChanged, &AppStore::stateChanged,
             &AppStore::automationPermissionStatusChanged }) {
        connect(&m_store, signal, this, &ConnectionsView::redraw);
    }
    redraw();
}

void ConnectionsView::redraw()
{
    const QList<BrowserConnection> &connections = m_store.connections();
    const int permission = int(m_store.automationPermissionStatus());
    if (m_drawn && connections == m_drawnConnections && permission == m_drawnPermission)
        return;
    m_drawn = true;
    m_drawnConnections = connections;
    m_drawnPermission = permission;
    discardLayoutItems(m_cards);
    QList<QWidget *> order;
    for (const BrowserConnection &connection : connections) {
        if (!existsOnLinux(connection.kind))
            continue;
        QWidget *card = browserCard(connection);
        m_cards->addWidget(card);
        for (QuorvelButton *button : card->findChildren<QuorvelButton *>())
            order.append(button);
    }
    // The new cards' buttons come before the diagnostics card, as on the page.
    order.append(m_diagnostics->refreshButton());
    chainTabOrder(order);
}

QWidget *ConnectionsView::browserCard(const BrowserConnection &connection)
{
    auto *card = new SurfaceCard(24);
    card->setAccessibleName(displayName(connection.kind));
    // The statuses and buttons follow the name on its line, or below it where the window is narrow.
    auto *row = new WrappingRowLayout(18);
    card->contentLayout()->addLayout(row);
    auto *identity = new QWidget;
    auto *identityRow = new QHBoxLayout(identity);
    identityRow->setContentsMargins(0, 0, 0, 0);
    identityRow->setSpacing(18);
    identityRow->addWidget(new BrandIconView(connection.kind, 26, 48), 0, Qt::AlignVCenter);
    row->setLeadingWidget(identity);

    auto *names = new QVBoxLayout;
    names->setSpacing(5);
    auto *nameLine = new QHBoxLayout;
    nameLine->addWidget(new TokenLabel(
        displayName(connection.kind), QuorvelType::sans(22, QFont::Medium), TokenLabel::Colour::primary));
    if (connection.isSelected)
        nameLine->addWidget(new StatusPill(QStringLiteral("Выбран"), QStringLiteral("checkmark"), true), 0,
            Qt::AlignVCenter);
    nameLine->addStretch(1);
    names->addLayout(nameLine);
    const QString version = !connection.isInstalled
        ? ConnectionTexts::notInstalled()
        : QStringLiteral("Версия ") + connection.version.value_or(QStringLiteral("неизвестна"));
    auto *versionLine = new TokenLabel(version, QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary);
    versionLine->setWordWrap(true);
    names->addWidget(versionLine);
    identityRow->addLayout(names, 1);

    // Every browser listed here talks to the application through native messaging.
    auto *statusColumn = new QWidget;
    auto *status = new QVBoxLayout(statusColumn);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(7);
    status->addWidget(connection.nativeHostConnected
            ? new StatusPill(QStringLiteral("Нативный хост готов"), QStringLiteral("checkmark.circle"), true)
            : new StatusPill(
                QStringLiteral("Нативный хост не найден"), QStringLiteral("exclamationmark.circle"), false),
        0, Qt::AlignRight);
    status->addWidget(connection.extensionConnected
            ? new StatusPill(QStringLiteral("Расширение подключено"), QStringLiteral("puzzlepiece.extension"), true)
            : new StatusPill(QStringLiteral("Расширение не в сети"), QStringLiteral("puzzlepiece.extension"), false),
        0, Qt::AlignRight);
    row->addTrailingWidget(statusColumn);

    auto *use = new QuorvelButton(connection.isSelected ? QStringLiteral("Выбран") : QStringLiteral("Использовать"),
        connection.isSelected ? QuorvelButton::Kind::secondary : QuorvelButton::Kind::primary);
    use->setEnabled(connection.isInstalled && !connection.isSelected);
    use->setAccessibleDescription(displayName(connection.kind));
    const BrowserKind kind = connection.kind;
    connect(use, &QAbstractButton::clicked, this, [this, kind] { m_store.selectBrowser(kind); });
    row->addTrailingWidget(use);

    if (connection.isInstalled && !connection.extensionConnected) {
        auto *install = new QuorvelButton(QStringLiteral("Подключить…"), QuorvelButton::Kind::primary);
        install->setAccessibleDescription(displayName(kind));
        connect(install, &QAbstractButton::clicked, this, [this, kind] { m_store.installConnector(kind); });
        row->addTrailingWidget(install);
    }
    return card;
}

} // namespace Quorvel
