#include "ui/shell/MainWindow.h"

#include "ui/shell/CommandMenu.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MenuBarContent.h"
#include "ui/shell/ShellMetrics.h"

#include "core/AppStore.h"
#include "platform/Preferences.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace Quorvel {

namespace {

// The window's place, standing in for the desktop's own window restoration.
const QString geometryKey = QStringLiteral("mainWindowGeometry");

// The palette's own fade, without its growth: the shade is a strip at the window's edge.
constexpr Movement shadeFade { {}, 1, Timing::easeOut(0.16) };

} // namespace

// The palette's backdrop over the menu bar, which lies outside the shell that holds the palette.
class MenuBarShade : public QWidget {
public:
    MenuBarShade(AppStore &store, QWidget *parent)
        : QWidget(parent)
        , m_store(store)
    {
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::paletteFor(this).overlay); }
    void mousePressEvent(QMouseEvent *) override { m_store.setCommandPalettePresented(false); }

private:
    AppStore &m_store;
};

MainWindow::MainWindow(AppStore &store, Preferences &preferences, UpdateService &updates, Clock &clock, QWidget *parent)
    : QMainWindow(parent)
    , m_preferences(preferences)
    , m_shell(new MainShellView(store, preferences, clock))
    , m_menu(new CommandMenu(store, updates, this))
    , m_shade(new MenuBarShade(store, this))
{
    setWindowTitle(QStringLiteral("Quorvel"));
    setWindowIcon(MenuBarContent::applicationIcon());
    setCentralWidget(m_shell);
    menuBar()->addMenu(m_menu);
    menuBar()->installEventFilter(this);
    // The shell has answered the flag by the time this runs (it connected first), so whether its
    // palette is up is known here.
    connect(&store, &AppStore::commandPalettePresentedChanged, this, &MainWindow::followPalette);
    connect(m_shell, &MainShellView::stateChanged, this, &MainWindow::followPalette);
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

QWidget *MainWindow::menuBarShade() const
{
    return m_shade;
}

void MainWindow::followPalette()
{
    const bool wanted = m_shell->commandPalette() != nullptr;
    if (wanted == m_shade->isVisible())
        return;
    if (wanted) {
        m_shade->setGeometry(menuBar()->geometry());
        m_shade->raise();
        Transition::show(m_shade, shadeFade);
    } else {
        Transition::hide(m_shade, shadeFade);
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == menuBar() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        m_shade->setGeometry(menuBar()->geometry());
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    rememberPlace();
    if (m_minimisesOnClose && !m_trayShown) {
        event->ignore();
        showMinimized();
        return;
    }
    // The application lives on in the tray; the window comes back from there or a second start.
    event->accept();
    Q_EMIT closedToBackground();
}

} // namespace Quorvel
