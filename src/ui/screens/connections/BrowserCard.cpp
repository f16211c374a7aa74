/*
 * Shows one browser connection as a card and turns its button clicks into signals that carry the
 * browser's kind. The constructor builds the fixed structure with empty texts, and present fills
 * it and may be called again with newer data. presentGuide controls the instructions below the row
 * separately, so a caller updates both. The card changes no connection itself; whoever listens to
 * its signals does that.
 */
#include "ui/screens/connections/BrowserCard.h"

#include "model/Enums.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/WrappingRowLayout.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/connections/ConnectionTexts.h"
#include "ui/screens/connections/ConnectorGuidePanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Quorvel {

BrowserCard::BrowserCard(QWidget *parent)
    : SurfaceCard(24, parent)
    , m_identityRow(new QHBoxLayout)
    , m_name(new TokenLabel(QString(), QuorvelType::sans(22, QFont::Medium), TokenLabel::Colour::primary))
    , m_selected(new StatusPill(QStringLiteral("Выбран"), QStringLiteral("checkmark"), true))
    , m_version(new TokenLabel(QString(), QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary))
    , m_hostPill(new StatusPill(QString(), QString(), false))
    , m_extensionPill(new StatusPill(QString(), QStringLiteral("puzzlepiece.extension"), false))
    , m_use(new QuorvelButton(QString(), QuorvelButton::Kind::primary))
    , m_install(new QuorvelButton(QStringLiteral("Подключить…"), QuorvelButton::Kind::primary))
    , m_guide(new ConnectorGuidePanel)
{
    // The statuses and buttons follow the name on its line, or below it where the window is narrow.
    auto *row = new WrappingRowLayout(18);
    contentLayout()->addLayout(row);
    auto *identity = new QWidget;
    // The identity row becomes the layout of a plain widget because the wrapping row takes a
    // widget as its leading part.
    identity->setLayout(m_identityRow);
    m_identityRow->setContentsMargins(0, 0, 0, 0);
    m_identityRow->setSpacing(18);
    row->setLeadingWidget(identity);

    auto *names = new QVBoxLayout;
    names->setSpacing(5);
    auto *nameLine = new QHBoxLayout;
    nameLine->addWidget(m_name);
    nameLine->addWidget(m_selected, 0, Qt::AlignVCenter);
    nameLine->addStretch(1);
    names->addLayout(nameLine);
    m_version->setWordWrap(true);
    names->addWidget(m_version);
    m_identityRow->addLayout(names, 1);

    // Every browser listed here talks to the application through native messaging.
    auto *statusColumn = new QWidget;
    auto *status = new QVBoxLayout(statusColumn);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(7);
    status->addWidget(m_hostPill, 0, Qt::AlignRight);
    status->addWidget(m_extensionPill, 0, Qt::AlignRight);
    row->addTrailingWidget(statusColumn);

    row->addTrailingWidget(m_use);
    row->addTrailingWidget(m_install);
    // The kind is read when the click happens, so the signal names the browser presented last,
    // even if the card was built before it had one.
    connect(m_use, &QAbstractButton::clicked, this, [this] { emit useClicked(m_connection.kind); });
    connect(m_install, &QAbstractButton::clicked, this, [this] { emit connectClicked(m_connection.kind); });

    contentLayout()->addWidget(m_guide);
    // The panel stays out of sight until presentGuide receives a guide.
    m_guide->hide();
    connect(m_guide, &ConnectorGuidePanel::showFolderClicked, this, &BrowserCard::showGuideFolderClicked);
    connect(m_guide, &ConnectorGuidePanel::closeClicked, this, &BrowserCard::closeGuideClicked);
}

void BrowserCard::presentGuide(const ConnectorGuide *guide, bool canShowFolder)
{
    // The panel is filled before it is shown. With a null guide its old content stays in place but
    // hidden, and canShowFolder has no effect.
    if (guide)
        m_guide->present(*guide, canShowFolder);
    m_guide->setVisible(guide != nullptr);
}

void BrowserCard::present(const BrowserConnection &connection)
{
    const BrowserKind kind = connection.kind;
    // Until the first call m_connection holds a default kind that could equal the real one, so
    // m_presented forces the logo and name to be set that time.
    if (!m_presented || kind != m_connection.kind) {
        // The logo keeps its browser for life: another browser takes a new one.
        auto *icon = new BrandIconView(kind, 26, 48);
        if (m_icon) {
            // replaceWidget returns the old layout item, which the caller must delete, and leaves
            // the old widget alive, so the widget is deleted separately on the next line.
            delete m_identityRow->replaceWidget(m_icon, icon);
            delete m_icon;
        } else {
            // The names were added in the constructor, so the first logo goes in at index 0 to
            // stand before them.
            m_identityRow->insertWidget(0, icon, 0, Qt::AlignVCenter);
        }
        m_icon = icon;
        m_name->setText(displayName(kind));
        setAccessibleName(displayName(kind));
        m_use->setAccessibleDescription(displayName(kind));
        m_install->setAccessibleDescription(displayName(kind));
    }
    // The copy is stored after the comparison above, which needs the previous kind, and it is what
    // the click handlers and kind() read from now on.
    m_connection = connection;
    m_presented = true;

    m_selected->setVisible(connection.isSelected);
    // An installed browser without a known version still gets a version line, with a word for
    // unknown in place of the number.
    m_version->setText(!connection.isInstalled
            ? ConnectionTexts::notInstalled()
            : QStringLiteral("Версия ") + connection.version.value_or(QStringLiteral("неизвестна")));

    const bool host = connection.nativeHostConnected;
    m_hostPill->setTitle(host ? QStringLiteral("Нативный хост готов") : QStringLiteral("Нативный хост не найден"));
    m_hostPill->setSystemImage(host ? QStringLiteral("checkmark.circle") : QStringLiteral("exclamationmark.circle"));
    m_hostPill->setPositive(host);
    const bool extension = connection.extensionConnected;
    m_extensionPill->setTitle(
        extension ? QStringLiteral("Расширение подключено") : QStringLiteral("Расширение не в сети"));
    m_extensionPill->setPositive(extension);

    m_use->setText(connection.isSelected ? QStringLiteral("Выбран") : QStringLiteral("Использовать"));
    // The selected browser's button turns into a quiet label: secondary style, the text for
    // selected, and disabled below.
    m_use->setKind(connection.isSelected ? QuorvelButton::Kind::secondary : QuorvelButton::Kind::primary);
    // A button that had the keyboard and is switched off hands it on to the next control itself.
    m_use->setEnabled(connection.isInstalled && !connection.isSelected);
    // Connecting is offered only for an installed browser whose extension is not connected, so the
    // button disappears once the extension answers. The native host's state plays no part here.
    m_install->setVisible(connection.isInstalled && !connection.extensionConnected);
}

} // namespace Quorvel
