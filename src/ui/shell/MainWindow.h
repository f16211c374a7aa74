#pragma once

#include <QMainWindow>

namespace Quorvel {

class AppStore;
class Clock;
class CommandMenu;
class MainShellView;
class MenuBarShade;
class Preferences;
class UpdateService;

// Shows a window of the application in front: restored when minimised, raised and activated.
void presentWindow(QWidget &window);

// Places a window that is about to open over the centre of owner (of the screen, where owner is
// hidden or minimised), shrunk where it must be and moved so that its frame stays within the
// screen's available area.
void placeOver(QWidget &window, const QWidget &owner);

// The main window: the shell with the command menu in its menu bar. Closing it only hides it; its
// place and size are kept in the preferences.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(
        AppStore &store, Preferences &preferences, UpdateService &updates, Clock &clock, QWidget *parent = nullptr);

    MainShellView *shell() const { return m_shell; }
    CommandMenu *commandMenu() const { return m_menu; }
    // Lies over the menu bar while the command palette is open, whose backdrop covers the rest of
    // the window: one shade over the whole window, and a click on it closes the palette.
    QWidget *menuBarShade() const;
    // Shows, raises and activates the window.
    void present();
    // Keeps the window's place for the next start.
    void rememberPlace();
    // Closing the window minimises it instead of hiding it: where the desktop shows no tray icon
    // and no notification could say how to get back, a hidden window would leave nothing on screen.
    // While a tray icon shows, closing hides the window all the same.
    void setMinimisesOnClose(bool on) { m_minimisesOnClose = on; }
    bool minimisesOnClose() const { return m_minimisesOnClose; }
    void setTrayShown(bool shown) { m_trayShown = shown; }

Q_SIGNALS:
    // The user closed the window; it is hidden and the application runs on.
    void closedToBackground();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restorePlace();
    void followPalette();

    Preferences &m_preferences;
    MainShellView *m_shell;
    CommandMenu *m_menu;
    MenuBarShade *m_shade;
    bool m_restored = false;
    bool m_minimisesOnClose = false;
    bool m_trayShown = false;
};

} // namespace Quorvel
