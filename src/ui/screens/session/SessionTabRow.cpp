#include "ui/screens/session/SessionTabRow.h"

#include "core/AppStore.h"
#include "model/Enums.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/IconButton.h"
#include "ui/design/Pills.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/BrandIconCatalog.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"
#include "ui/screens/common/ScreenParts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// A dark disc with a pin at the icon's bottom-trailing corner.
class PinBadge : public QWidget {
public:
    explicit PinBadge(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(13, 13);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.backgroundInverse);
        painter.drawEllipse(QRectF(rect()));
        SymbolImages::paint(painter, QRectF(rect()), QStringLiteral("pin.fill"), 7, QFont::Bold, tokens.textInverse);
    }
};

// Text in a menu is shown as written: a lone "&" would otherwise mark a shortcut.
QString menuText(const QString &text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString memoryText(const std::optional<qint64> &megabytes)
{
    return megabytes ? QStringLiteral("~") + QString::number(*megabytes) + QStringLiteral(" МБ") : QStringLiteral("—");
}

} // namespace

RowMenuButton::RowMenuButton(Face face, const QString &accessibleName, QWidget *parent)
    : QToolButton(parent)
    , m_face(face)
{
    setPopupMode(QToolButton::InstantPopup);
    setAccessibleName(accessibleName);
    setToolTip(plainToolTip(accessibleName));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
}

QSize RowMenuButton::sizeHint() const
{
    if (m_face == Face::more)
        return QSize(30, 30);
    QSize size(0, 0);
    if (layout())
        size = layout()->sizeHint();
    return size.expandedTo(QSize(24, 24));
}

void RowMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    if (m_face == Face::more) {
        const QRectF box = QRectF(rect());
        painter.fillPath(ContinuousShape::roundedRect(box, 8), tokens.backgroundTertiary);
        SymbolImages::paint(painter, box, QStringLiteral("ellipsis"), 13, QFont::Medium, tokens.textPrimary);
    }
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), 8, this);
}

void RowMenuButton::keyPressEvent(QKeyEvent *event)
{
    // Return opens the menu as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        showMenu();
        return;
    }
    QToolButton::keyPressEvent(event);
}

SessionTabRow::SessionTabRow(const BrowserTab &tab, AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_tab(tab)
    , m_roleButton(new RowMenuButton(RowMenuButton::Face::content, QStringLiteral("Роль: ") + title(tab.role)))
    , m_moreButton(new RowMenuButton(RowMenuButton::Face::more, QStringLiteral("Ещё")))
    , m_sleep(new IconButton(tab.isSleeping ? QStringLiteral("sun.max") : QStringLiteral("moon.zzz"),
          tab.isSleeping ? QStringLiteral("Разбудить вкладку") : QStringLiteral("Усыпить вкладку")))
{
    setMinimumHeight(64);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(spacing);

    // Icon, with the pin badge over its bottom-trailing corner.
    auto *iconBox = new QWidget;
    iconBox->setFixedSize(32, 32);
    BrandIconView::Content content;
    content.serviceID = BrandIconCatalog::serviceID(tab);
    content.fallbackSystemName = QStringLiteral("globe");
    content.iconSize = 17;
    content.containerSize = 30;
    content.showsContainer = true;
    content.localIconPath = tab.customIconPath;
    auto *icon = new BrandIconView(content, iconBox);
    icon->setGeometry(0, 0, 30, 30);
    if (tab.isPinned) {
        m_pinBadge = new PinBadge(iconBox);
        m_pinBadge->move(32 - 13, 32 - 13);
    }
    row->addWidget(iconBox, 0, Qt::AlignVCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new ElidedLabel(tab.title, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary));
    titles->addWidget(new ElidedLabel(tab.url, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary));
    row->addLayout(titles, 1);

    // Role: the pill opens the menu of the five roles; the current one is listed like the others.
    auto *roleColumn = new QWidget;
    roleColumn->setFixedWidth(roleWidth);
    auto *roleLayout = new QHBoxLayout(roleColumn);
    roleLayout->setContentsMargins(0, 0, 0, 0);
    auto *pillHolder = new QHBoxLayout(m_roleButton);
    pillHolder->setContentsMargins(2, 2, 2, 2);
    auto *pill = new RolePill(tab.role);
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    pillHolder->addWidget(pill);
    auto *roles = new QMenu(m_roleButton);
    const QUuid tabID = tab.id;
    AppStore *target = &store;
    for (const TabRole role : allCases<TabRole>()) {
        QAction *action = roles->addAction(title(role));
        connect(action, &QAction::triggered, roles, [target, tabID, role] { target->updateRole(tabID, role); });
    }
    m_roleButton->setMenu(roles);
    roleLayout->addWidget(m_roleButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(roleColumn);

    auto *memory
        = new TokenLabel(memoryText(tab.estimatedMemoryMB), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary);
    memory->setFixedWidth(memoryWidth);
    row->addWidget(memory);

    auto *actionColumn = new QWidget;
    actionColumn->setFixedWidth(actionWidth);
    auto *actions = new QHBoxLayout(actionColumn);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(6);
    actions->addStretch(1);
    connect(m_sleep, &QAbstractButton::clicked, &store, [target, tabID] { target->toggleSleeping(tabID); });
    actions->addWidget(m_sleep);
    auto *open = new IconButton(QStringLiteral("arrow.up.right.square"), QStringLiteral("Открыть вкладку"));
    connect(open, &QAbstractButton::clicked, &store, [target, tab] { target->activateLiveChromeTab(tab); });
    actions->addWidget(open);

    auto *more = new QMenu(m_moreButton);
    QMenu *move = more->addMenu(QStringLiteral("Переместить в другой режим"));
    const QUuid activeID = store.activeMode().id;
    for (const WorkMode &mode : store.state().modes) {
        if (mode.isArchived || mode.id == activeID)
            continue;
        const QUuid modeID = mode.id;
        QAction *action = move->addAction(menuText(mode.name));
        connect(action, &QAction::triggered, more, [target, tab, modeID] { target->moveActiveTab(tab, modeID); });
    }
    QAction *exclude = more->addAction(QStringLiteral("Исключить из Quorvel"));
    connect(exclude, &QAction::triggered, more, [target, tab] { target->excludeActiveTab(tab); });
    more->addSeparator();
    QAction *close = more->addAction(QStringLiteral("Закрыть"));
    connect(close, &QAction::triggered, more, [target, tab] { target->closeLiveChromeTab(tab); });
    m_moreButton->setMenu(more);
    actions->addWidget(m_moreButton, 0, Qt::AlignVCenter);
    row->addWidget(actionColumn);

    setTabOrder(m_roleButton, m_sleep);
    setTabOrder(m_sleep, open);
    setTabOrder(open, m_moreButton);
}

QMenu *SessionTabRow::roleMenu() const
{
    return m_roleButton->menu();
}

QMenu *SessionTabRow::moreMenu() const
{
    return m_moreButton->menu();
}

} // namespace Quorvel
