#include "ui/screens/connections/BrowserCard.h"

#include "model/Enums.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/ElidedLabel.h"
#include "ui/screens/connections/ConnectionTexts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

QString safariPillTitle(bool selected, AutomationPermissionStatus status)
{
    if (!selected)
        return QStringLiteral("Apple Events · после разрешения");
    return ConnectionTexts::permission(status);
}

} // namespace

BrowserCard::BrowserCard(QWidget *parent)
    : SurfaceCard(24, parent)
    , m_row(new QHBoxLayout)
    , m_name(new TokenLabel(QString(), QuorvelType::sans(22, QFont::Medium), TokenLabel::Colour::primary))
    , m_selected(new StatusPill(QStringLiteral("Выбран"), QStringLiteral("checkmark"), true))
    , m_version(new ElidedLabel(QString(), QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary))
    , m_hostPill(new StatusPill(QString(), QString(), false))
    , m_extensionPill(new StatusPill(QString(), QStringLiteral("puzzlepiece.extension"), false))
    , m_use(new QuorvelButton(QString(), QuorvelButton::Kind::primary))
    , m_install(new QuorvelButton(QStringLiteral("Подключить…"), QuorvelButton::Kind::primary))
{
    m_row->setSpacing(18);
    contentLayout()->addLayout(m_row);

    auto *names = new QVBoxLayout;
    names->setSpacing(5);
    auto *nameLine = new QHBoxLayout;
    nameLine->addWidget(m_name);
    nameLine->addWidget(m_selected, 0, Qt::AlignVCenter);
    nameLine->addStretch(1);
    names->addLayout(nameLine);
    names->addWidget(m_version);
    m_row->addLayout(names, 1);

    auto *status = new QVBoxLayout;
    status->setSpacing(7);
    status->addWidget(m_hostPill, 0, Qt::AlignRight);
    status->addWidget(m_extensionPill, 0, Qt::AlignRight);
    m_row->addLayout(status);

    m_row->addWidget(m_use, 0, Qt::AlignVCenter);
    m_row->addWidget(m_install, 0, Qt::AlignVCenter);
    connect(m_use, &QAbstractButton::clicked, this, [this] { emit useClicked(m_connection.kind); });
    connect(m_install, &QAbstractButton::clicked, this, [this] { emit connectClicked(m_connection.kind); });
}

void BrowserCard::present(const BrowserConnection &connection, AutomationPermissionStatus permission)
{
    const BrowserKind kind = connection.kind;
    if (!m_presented || kind != m_connection.kind) {
        // The logo keeps its browser for life: another browser takes a new one.
        auto *icon = new BrandIconView(kind, 26, 48);
        if (m_icon) {
            delete m_row->replaceWidget(m_icon, icon);
            delete m_icon;
        } else {
            m_row->insertWidget(0, icon, 0, Qt::AlignVCenter);
        }
        m_icon = icon;
        m_name->setText(displayName(kind));
        setAccessibleName(displayName(kind));
        m_use->setAccessibleDescription(displayName(kind));
        m_install->setAccessibleDescription(displayName(kind));
    }
    m_connection = connection;
    m_presented = true;

    m_selected->setVisible(connection.isSelected);
    m_version->setFullText(!connection.isInstalled
            ? ConnectionTexts::notInstalled()
            : QStringLiteral("Версия ") + connection.version.value_or(QStringLiteral("неизвестна")));

    if (kind == BrowserKind::safari) {
        const bool granted = isGranted(permission);
        m_hostPill->setTitle(safariPillTitle(connection.isSelected, permission));
        m_hostPill->setSystemImage(granted ? QStringLiteral("checkmark.circle") : QStringLiteral("lock.circle"));
        m_hostPill->setPositive(connection.isSelected && granted);
    } else {
        const bool host = connection.nativeHostConnected;
        m_hostPill->setTitle(host ? QStringLiteral("Нативный хост готов") : QStringLiteral("Нативный хост не найден"));
        m_hostPill->setSystemImage(
            host ? QStringLiteral("checkmark.circle") : QStringLiteral("exclamationmark.circle"));
        m_hostPill->setPositive(host);
        const bool extension = connection.extensionConnected;
        m_extensionPill->setTitle(
            extension ? QStringLiteral("Расширение подключено") : QStringLiteral("Расширение не в сети"));
        m_extensionPill->setPositive(extension);
    }
    m_extensionPill->setVisible(kind != BrowserKind::safari);

    m_use->setText(connection.isSelected ? QStringLiteral("Выбран") : QStringLiteral("Использовать"));
    m_use->setKind(connection.isSelected ? QuorvelButton::Kind::secondary : QuorvelButton::Kind::primary);
    // A button that had the keyboard and is switched off hands it on to the next control itself.
    m_use->setEnabled(connection.isInstalled && !connection.isSelected);
    m_install->setVisible(kind != BrowserKind::safari && connection.isInstalled && !connection.extensionConnected);
}

} // namespace Quorvel
