/*
 * Hosts the view in a frameless window that stays below the others, and looks after its place,
 * size, mouse and menu. present applies the window hints, picks a position, follows screen changes
 * and only then shows the window. The mouse handlers share m_pressed and m_dragging to tell a tap,
 * which opens the deep link, from a drag. Moves end in moveEvent, which restarts the timer that
 * saves the position.
 */
#include "QuorvelWidgetWindow.h"

#include "WidgetDeepLink.h"
#include "WidgetPlacement.h"
#include "WidgetTheme.h"

#include "platform/DesktopWidgetHints.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace Quorvel {

namespace {
// Writing the position once the window has come to rest, not on every step of a drag.
constexpr int savePositionDelayMs = 500;
constexpr int defaultInset = 24;
} // namespace

QuorvelWidgetWindow::QuorvelWidgetWindow(Services services, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus)
    , m_services(services)
    , m_view(new QuorvelWidgetView(this))
    , m_translucent(services.hints.hasCompositor())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without a compositor a translucent window shows black corners: cut them off instead.
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(title());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setFamily(m_services.placement.family());
    setFixedSize(sizeOf(m_view->family()));

    m_savePosition.setSingleShot(true);
    // Each start from moveEvent begins the wait again: moves at 0, 200 and 400 ms give a single
    // write at about 900 ms.
    m_savePosition.setInterval(savePositionDelayMs);
    connect(&m_savePosition, &QTimer::timeout, this, [this] { m_services.placement.setPosition(pos()); });
}

QString QuorvelWidgetWindow::title()
{
    return QStringLiteral("Текущий режим Quorvel");
}

void QuorvelWidgetWindow::showTimeline(const WidgetTimeline &timeline)
{
    // An empty timeline leaves the current entry in place; constFirst needs at least one.
    if (timeline.entries.isEmpty())
        return;
    m_view->setEntry(timeline.entries.constFirst(),
        timeline.isPublished ? QuorvelWidgetView::Presentation::entry : QuorvelWidgetView::Presentation::redacted);
}

void QuorvelWidgetWindow::setFamily(WidgetFamily family)
{
    // Taken before the size changes, as the new place is worked out from the old frame, on the
    // screen that frame was on.
    const QRect before(pos(), size());
    m_view->setFamily(family);
    setFixedSize(sizeOf(family));
    m_services.placement.setFamily(family);
    if (const QScreen *screen = screenFor(before)) {
        const QRect after = WidgetPlacement::resized(before, size(), screen->availableGeometry());
        if (after.topLeft() != pos())
            move(after.topLeft());
    }
}

void QuorvelWidgetWindow::present()
{
    // winId creates the native window if there is none yet, so the hints are applied before it is
    // shown.
    m_services.hints.apply(winId(), title(), QStringLiteral("QuorvelWidget"));
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect area = primary ? primary->availableGeometry() : QRect(QPoint(0, 0), size());
    // QRect::right is the last column inside, hence the + 1: on an area 1920 wide from 0, a window
    // 160 wide starts at 1920 - 160 - 24 = 1736.
    const QPoint fallback(area.right() + 1 - width() - defaultInset, area.top() + defaultInset);
    move(m_services.placement.position().value_or(fallback));
    // A saved position may lie on a screen that has since gone or changed.
    keepOnScreen();
    watchScreens();
    show();
}

void QuorvelWidgetWindow::watchScreens()
{
    // UniqueConnection makes following the same screen again do nothing.
    const auto follow = [this](QScreen *screen) {
        connect(
            screen, &QScreen::availableGeometryChanged, this, &QuorvelWidgetWindow::keepOnScreen, Qt::UniqueConnection);
    };
    for (QScreen *screen : QGuiApplication::screens())
        follow(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, follow](QScreen *screen) {
        follow(screen);
        keepOnScreen();
    });
    // Qt moves windows off a removed screen only after this signal: look again once it has.
    connect(qApp, &QGuiApplication::screenRemoved, this, &QuorvelWidgetWindow::keepOnScreen, Qt::QueuedConnection);
}

QScreen *QuorvelWidgetWindow::screenFor(const QRect &frame)
{
    // screenAt gives null when the centre is on no screen. The primary screen can be null as well,
    // so callers check the result.
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    return screen ? screen : QGuiApplication::primaryScreen();
}

void QuorvelWidgetWindow::keepOnScreen()
{
    const QRect frame(pos(), size());
    const QScreen *screen = screenFor(frame);
    if (!screen)
        return;
    const QRect inside = WidgetPlacement::keptInside(frame, screen->availableGeometry());
    // A window already inside is not moved, so it does not set off another save.
    if (inside.topLeft() != frame.topLeft())
        move(inside.topLeft());
}

QMenu *QuorvelWidgetWindow::createMenu()
{
    auto *menu = new QMenu(this);
    // The group is exclusive by default, so one size is checked at a time. It belongs to the menu
    // and goes with it.
    auto *sizes = new QActionGroup(menu);
    const auto addSize = [&](const QString &text, WidgetFamily family) {
        QAction *action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(m_view->family() == family);
        sizes->addAction(action);
        connect(action, &QAction::triggered, this, [this, family] { setFamily(family); });
    };
    addSize(QStringLiteral("Маленький"), WidgetFamily::small);
    addSize(QStringLiteral("Средний"), WidgetFamily::medium);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Убрать с рабочего стола")), &QAction::triggered, this,
        &QuorvelWidgetWindow::removeRequested);
    return menu;
}

void QuorvelWidgetWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragging = false;
    // Global coordinates, because local ones would shift as the window moves under the pointer.
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressOrigin = pos();
}

void QuorvelWidgetWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint travel = event->globalPosition().toPoint() - m_pressGlobal;
    if (!m_dragging) {
        // With a drag distance of 10, a travel of (6, 3) adds up to 9 and still counts as a tap;
        // (6, 4) starts a drag.
        if (travel.manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        // The window manager moves the window from here and keeps the pointer; where it cannot,
        // the window follows the pointer itself.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            // The window manager has the pointer now: later moves must not move the window here
            // too, and a release must not count as a tap.
            m_pressed = false;
            return;
        }
    }
    // The whole travel is added to where the window was at the press, so a skipped event leaves no
    // error behind.
    move(m_pressOrigin + travel);
}

void QuorvelWidgetWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Worked out before the flags are reset; a release without a press seen here is no tap.
    const bool tap = m_pressed && !m_dragging;
    m_pressed = false;
    m_dragging = false;
    if (tap)
        WidgetDeepLink::open(m_services.launcher, m_services.programFolder);
}

void QuorvelWidgetWindow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void QuorvelWidgetWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (isVisible() && m_services.keepsPlace)
        m_savePosition.start();
}

void QuorvelWidgetWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A translucent window gets its round corners from the view's clip. Otherwise the mask depends
    // on the size and is built again on each resize.
    if (m_translucent)
        return;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), WidgetTheme::cornerRadius, WidgetTheme::cornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

} // namespace Quorvel
