#include "ui/shell/MainWindow.h"

#include "ui/shell/CommandMenu.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MenuBarContent.h"
#include "ui/shell/ShellMetrics.h"

#include "platform/Preferences.h"

#include <QCloseEvent>
#include <QMenuBar>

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
