#include "ui/shell/MainWindow.h"

#include "ui/shell/CommandMenu.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MenuBarContent.h"
#include "ui/shell/ShellMetrics.h"

#include "platform/Preferences.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

namespace Quorvel {

namespace {

// The window's place, standing in for the desktop's own window restoration.
const QString geometryKey = QStringLiteral("mainWindowGeometry");

} // namespace

MainWindow::MainWindow(AppStore &store, Preferences &preferences, UpdateService &updates, Clock &clock, QWidget *parent)
    : QMainWindow(parent)
    , m_preferences(preferences)
    , m_shell(new MainShellView(store, preferences, clock))
    , m_menu(new CommandMenu(store, updates, this))
{
    setWindowTitle(QStringLiteral("Quorvel"));
    setWindowIcon(MenuBarContent::applicationIcon());
    setCentralWidget(m_shell);
    menuBar()->addMenu(m_menu);
    resize(ShellMetrics::defaultWidth, ShellMetrics::defaultHeight);
    restorePlace();
}

void presentWindow(QWidget &window)
{
    if (window.isMinimized())
        window.showNormal();
    else
        window.show();
    window.raise();
    window.activateWindow();
}

void placeOver(QWidget &window, const QWidget &owner)
{
    const bool ownerShown = owner.isVisible() && !owner.isMinimized();
    const QScreen *screen = ownerShown ? owner.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The window has no frame yet: the owner's, which the same window manager drew, stands for it.
    const QRect ownerFrame = owner.frameGeometry();
    const QMargins frame = ownerShown
        ? QMargins(owner.geometry().left() - ownerFrame.left(), owner.geometry().top() - ownerFrame.top(),
            ownerFrame.right() - owner.geometry().right(), ownerFrame.bottom() - owner.geometry().bottom())
        : QMargins();
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = window.size().boundedTo(room).expandedTo(window.minimumSize());
    QRect placed(QPoint(), size.grownBy(frame));
    placed.moveCenter(ownerShown ? ownerFrame.center() : available.center());
    // Kept on the screen; a window larger than the screen even at its smallest keeps its top left.
    placed.moveLeft(std::max(available.left(), std::min(placed.left(), available.right() + 1 - placed.width())));
    placed.moveTop(std::max(available.top(), std::min(placed.top(), available.bottom() + 1 - placed.height())));
    window.resize(size);
    window.move(placed.topLeft());
}

void MainWindow::present()
{
    presentWindow(*this);
}

void MainWindow::restorePlace()
{
    const std::optional<QString> saved = m_preferences.textValue(geometryKey);
    if (saved)
        restoreGeometry(QByteArray::fromBase64(saved->toLatin1()));
    m_restored = true;
}

void MainWindow::rememberPlace()
{
    if (m_restored && isVisible())
        m_preferences.setText(geometryKey, QString::fromLatin1(saveGeometry().toBase64()));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    rememberPlace();
    // The application lives on in the tray; the window comes back from there or a second start.
    event->accept();
}

} // namespace Quorvel
