/*
 * Shows one browser tab as a row of icon, titles, role pill, memory figure and actions, and passes
 * edits on to TabEdits and ModeSwitcher. Data comes in through setTab(), which keeps the tab and
 * replaces the pill or the sleep button's face only when role or sleep state differ. The sleep and
 * open buttons read the kept tab at the click, while both menus are refilled at each opening and
 * bind their items to the tab shown then. An action does not redraw the row; that takes another
 * setTab() call.
 */
#include "ui/screens/session/SessionTabRow.h"

#include "core/edits/TabEdits.h"
#include "core/library/LibraryState.h"
#include "core/switching/ModeSwitcher.h"
#include "model/Enums.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/IconButton.h"
#include "ui/design/Painting.h"
#include "ui/design/Pills.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"
#include "ui/screens/common/ScreenParts.h"
#include "ui/screens/common/TabIcon.h"
#include "ui/shell/MenuText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// The test is for presence, not for a nonzero value: 120 gives "~120 МБ", 0 gives "~0 МБ", and a
// missing figure gives the dash.
QString memoryText(const std::optional<qint64> &megabytes)
{
    return megabytes ? QStringLiteral("~") + QString::number(*megabytes) + QStringLiteral(" МБ") : QStringLiteral("—");
}

} // namespace

RowMenuButton::RowMenuButton(Face face, const QString &accessibleName, QWidget *parent)
    : QToolButton(parent)
    , m_face(face)
{
    // The menu opens on the press itself; the button has no click action of its own.
    setPopupMode(QToolButton::InstantPopup);
    setAccessibleName(accessibleName);
    setToolTip(plainToolTip(accessibleName));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
}

// The button has no text or icon for QToolButton to measure, so the content face takes its size
// from the layout inside it, with 24 by 24 as the floor. A layout of 80 by 20 gives 80 by 24, and
// no layout at all gives 24 by 24.
QSize RowMenuButton::sizeHint() const
{
    if (m_face == Face::more)
        return QSize(30, 30);
    QSize size(0, 0);
    if (layout())
        size = layout()->sizeHint();
    return size.expandedTo(QSize(24, 24));
}

// The base class is not called, so no native frame or menu arrow appears. The content face paints
// nothing but the focus ring, as its pill is a child widget that draws itself.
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
    if (m_focus->shows())
        paintFocusRing(painter, rect(), Outline::rounded(9), tokens.borderStrong);
}

void RowMenuButton::keyPressEvent(QKeyEvent *event)
{
    // Return opens the menu as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // showMenu() returns only after the menu has closed. The key is consumed here and does not
        // reach the base class.
        showMenu();
        return;
    }
    QToolButton::keyPressEvent(event);
}

// m_pillHolder is installed as the layout of m_roleButton, so the button has to be constructed
// before it. The pill itself is missing until the first setTab().
SessionTabRow::SessionTabRow(LibraryState &library, TabEdits &tabs, ModeSwitcher &switcher, QWidget *parent)
    : QWidget(parent)
    , m_library(library)
    , m_tabs(tabs)
    , m_switcher(switcher)
    , m_icon(new TabIcon(TabIcon::Badge::pinned, 32))
    , m_title(new ElidedLabel(QString(), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary))
    , m_url(new ElidedLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
    , m_roleButton(new RowMenuButton(RowMenuButton::Face::content, QString()))
    , m_pillHolder(new QHBoxLayout(m_roleButton))
    , m_memory(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
    , m_sleep(new IconButton(QStringLiteral("moon.zzz"), QStringLiteral("Усыпить вкладку")))
    , m_open(new IconButton(QStringLiteral("arrow.up.right.square"), QStringLiteral("Открыть вкладку")))
    , m_moreButton(new RowMenuButton(RowMenuButton::Face::more, QStringLiteral("Ещё")))
{
    setMinimumHeight(minimumRowHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(spacing);

    // Icon, with the pin badge over its bottom-trailing corner.
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_title);
    titles->addWidget(m_url);
    row->addLayout(titles, 1);

    // Role: the pill opens the menu of the five roles; the current one is listed like the others.
    auto *roleColumn = new QWidget;
    // The role, memory and action columns have fixed widths, so they line up from row to row
    // whatever each one holds; the titles take the remaining space.
    roleColumn->setFixedWidth(roleWidth);
    auto *roleLayout = new QHBoxLayout(roleColumn);
    roleLayout->setContentsMargins(0, 0, 0, 0);
    m_pillHolder->setContentsMargins(2, 2, 2, 2);
    auto *roles = new QMenu(m_roleButton);
    // The menu stays empty until it is about to show, and is then filled for the tab the row holds
    // at that moment.
    connect(roles, &QMenu::aboutToShow, this, &SessionTabRow::fillRoleMenu);
    m_roleButton->setMenu(roles);
    roleLayout->addWidget(m_roleButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(roleColumn);

    m_memory->setFixedWidth(memoryWidth);
    row->addWidget(m_memory);

    auto *actionColumn = new QWidget;
    actionColumn->setFixedWidth(actionWidth);
    auto *actions = new QHBoxLayout(actionColumn);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(6);
    actions->addStretch(1);
    // Each action takes the tab the row shows when it is used.
    connect(m_sleep, &QAbstractButton::clicked, this, [this] { m_tabs.toggleSleeping(m_tab.id); });
    actions->addWidget(m_sleep);
    connect(m_open, &QAbstractButton::clicked, this, [this] { m_switcher.activateLiveTab(m_tab); });
    actions->addWidget(m_open);
    auto *more = new QMenu(m_moreButton);
    connect(more, &QMenu::aboutToShow, this, &SessionTabRow::fillMoreMenu);
    m_moreButton->setMenu(more);
    actions->addWidget(m_moreButton, 0, Qt::AlignVCenter);
    row->addWidget(actionColumn);

    // The same order as the list returned by controls().
    setTabOrder(m_roleButton, m_sleep);
    setTabOrder(m_sleep, m_open);
    setTabOrder(m_open, m_moreButton);
}

void SessionTabRow::setTab(const BrowserTab &tab)
{
    // m_presented lets the first call through even if the tab equals the default one in m_tab.
    // After that, an equal tab costs nothing.
    if (m_presented && tab == m_tab)
        return;
    m_icon->setTab(tab);
    m_title->setFullText(tab.title);
    m_url->setFullText(tab.url);
    if (!m_pill || tab.role != m_tab.role) {
        // A pill keeps its role for life: a new one takes the old one's place.
        auto *pill = new RolePill(tab.role);
        // Presses on the pill must fall through to the button beneath it, which opens the menu.
        pill->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (m_pill) {
            // replaceWidget() hands back the old layout item, which the caller owns. Deleting that
            // item does not delete its widget, so the old pill is deleted separately.
            delete m_pillHolder->replaceWidget(m_pill, pill);
            delete m_pill;
        } else {
            m_pillHolder->addWidget(pill);
        }
        m_pill = pill;
        // A child added to a parent that is already visible starts out hidden, so the pill is
        // shown explicitly.
        m_pill->show();
        m_roleButton->setAccessibleName(QStringLiteral("Роль: ") + title(tab.role));
        m_roleButton->setToolTip(plainToolTip(m_roleButton->accessibleName()));
        // The button's size hint comes from the pill through the layout, so the surrounding layout
        // must be told that it changed.
        m_roleButton->updateGeometry();
    }
    m_memory->setText(memoryText(tab.estimatedMemoryMB));
    if (!m_presented || tab.isSleeping != m_tab.isSleeping) {
        // The label names what a click will do, not the present state: a sleeping tab offers
        // waking.
        const QString help = tab.isSleeping ? QStringLiteral("Разбудить вкладку") : QStringLiteral("Усыпить вкладку");
        m_sleep->setSystemName(tab.isSleeping ? QStringLiteral("sun.max") : QStringLiteral("moon.zzz"));
        m_sleep->setToolTip(help);
        m_sleep->setAccessibleName(help);
    }
    // Stored last, because the comparisons above need the previous tab.
    m_tab = tab;
    m_presented = true;
}

QMenu *SessionTabRow::roleMenu() const
{
    return m_roleButton->menu();
}

QMenu *SessionTabRow::moreMenu() const
{
    return m_moreButton->menu();
}

bool SessionTabRow::showsPinBadge() const
{
    return m_icon->showsBadge();
}

bool SessionTabRow::isMenuOpen() const
{
    return roleMenu()->isVisible() || moreMenu()->isVisible();
}

QList<QWidget *> SessionTabRow::controls() const
{
    return { m_roleButton, m_sleep, m_open, m_moreButton };
}

void SessionTabRow::fillRoleMenu()
{
    QMenu *roles = roleMenu();
    // Clearing also deletes the actions made at the last opening, and their connections go with
    // them.
    roles->clear();
    const QUuid tabID = m_tab.id;
    TabEdits *target = &m_tabs;
    for (const TabRole role : allCases<TabRole>()) {
        QAction *action = roles->addAction(title(role));
        // The id and the pointer are captured by value, so the choice applies to the tab the menu
        // was opened for, even if setTab() has since given the row another.
        connect(action, &QAction::triggered, roles, [target, tabID, role] { target->updateRole(tabID, role); });
    }
}

void SessionTabRow::fillMoreMenu()
{
    // Made at each opening, for the tab shown now: a publication while the menu is open does not
    // change what its items act on.
    QMenu *more = moreMenu();
    more->clear();
    const BrowserTab tab = m_tab;
    TabEdits *target = &m_tabs;
    ModeSwitcher *switcher = &m_switcher;
    QMenu *move = more->addMenu(QStringLiteral("Переместить в другой режим"));
    const QUuid activeID = m_library.activeMode().id;
    for (const WorkMode &mode : m_library.state().modes) {
        // Archived modes and the active one are not offered as targets. If no other mode exists,
        // the submenu is empty.
        if (mode.isArchived || mode.id == activeID)
            continue;
        // The loop variable refers into the library's state, so the action keeps a copy of the id.
        const QUuid modeID = mode.id;
        QAction *action = move->addAction(MenuText::literal(mode.name));
        connect(action, &QAction::triggered, more, [target, tab, modeID] { target->moveActiveTab(tab, modeID); });
    }
    QAction *exclude = more->addAction(QStringLiteral("Исключить из Quorvel"));
    connect(exclude, &QAction::triggered, more, [target, tab] { target->excludeActiveTab(tab); });
    more->addSeparator();
    QAction *close = more->addAction(QStringLiteral("Закрыть"));
    // This action and the two above carry their own copy of the whole tab, not a reference to the
    // row's.
    connect(close, &QAction::triggered, more, [switcher, tab] { switcher->closeLiveTab(tab); });
}

} // namespace Quorvel
