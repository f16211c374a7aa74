#pragma once

#include <QObject>

#include <functional>

class QMenu;
class QSystemTrayIcon;

namespace Quorvel {

class AppStore;
class Preferences;

// The tray menu: the active mode and its summary, every mode, new session, capture, the palette,
// the main window, the pause toggle and quit. Plain actions only (the desktop's menu exporter drops
// widget actions); rebuilt before it shows and whenever the library or the pause flag changes.
class MenuBarContent : public QObject {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> openMainWindow; // shows, raises and activates it
        std::function<void()> quit;
    };

    MenuBarContent(AppStore &store, Preferences &preferences, Actions actions, QObject *parent = nullptr);
    ~MenuBarContent() override;

    QMenu *menu() const { return m_menu; }
    void rebuild();

    // "square.stack.3d.up.fill" on a dark tile, for the tray and the windows.
    static QIcon applicationIcon();
    // The tray's tooltip: "Quorvel — " and the active mode's name.
    QString tooltip() const;

Q_SIGNALS:
    void rebuilt();

private:
    AppStore &m_store;
    Preferences &m_preferences;
    Actions m_actions;
    QMenu *m_menu;
};

// The tray icon with that menu; a left click pops the menu too. Without a tray host (stock GNOME
// has none) the icon is never shown, and the application runs on without one.
class TrayController : public QObject {
    Q_OBJECT

public:
    TrayController(MenuBarContent &content, QObject *parent = nullptr);
    QSystemTrayIcon *icon() const { return m_icon; }
    // The icon is in the desktop's tray.
    bool isShown() const;

private:
    MenuBarContent &m_content;
    QSystemTrayIcon *m_icon = nullptr;
};

} // namespace Quorvel
