#pragma once

#include <QObject>

#include <functional>

class QMenu;
class QSystemTrayIcon;

namespace Quorvel {

class AppStore;
class Preferences;
class TrayHost;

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

// The tray icon with that menu; a left click pops the menu too. The icon is in the tray while the
// desktop has a host for it (stock GNOME has none), following a host that comes or goes while the
// application runs; without one the application runs on without an icon. Without a TrayHost only
// the toolkit's look at start-up decides.
class TrayController : public QObject {
    Q_OBJECT

public:
    explicit TrayController(MenuBarContent &content, TrayHost *host = nullptr, QObject *parent = nullptr);
    // None until the icon is first shown.
    QSystemTrayIcon *icon() const { return m_icon; }
    // The icon is in the desktop's tray.
    bool isShown() const;

Q_SIGNALS:
    // isShown() changed.
    void shownChanged();

private:
    void follow();

    MenuBarContent &m_content;
    TrayHost *m_host;
    QSystemTrayIcon *m_icon = nullptr;
};

} // namespace Quorvel
