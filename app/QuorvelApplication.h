#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "core/AppStore.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/StateRepository.h"
#include "ui/shell/ScreenContext.h"

#include <chrono>
#include <functional>
#include <memory>

namespace Quorvel {

class DesktopNotifications;
class DesktopServices;
class FloatingToolbarController;
class WindowSystem;
class FileDialogPanelService;
class MainWindow;
class MenuBarContent;
class PortalSystemAppearance;
class Preferences;
class ApplicationInstance;
class Theme;
class TrayController;
class UpdateService;
class ApplicationShortcutGuard;

// The running application: it owns the preferences, the store and the updater wrapper for the
// whole process, the main and settings windows, the tray and the toolbar over the browser window. Requests from later
// starts (a deep link, "show", an intent) arrive through the single-instance socket; none reaches the store before it
// has read the library, so those that come earlier wait and are delivered once, in order.
class QuorvelApplication : public QObject {
    Q_OBJECT

public:
    // services: what the store gets besides the preferences and the file panels (tests give a
    // scripted browser discovery and launcher); empty members take this desktop's real ones.
    explicit QuorvelApplication(
        ApplicationInstance &instance, AppStoreServices services = {}, QObject *parent = nullptr);
    ~QuorvelApplication() override;

    // Shows the main window, with the loading view until the library is read: its reading on a
    // worker thread begins as the object is made.
    void start();
    // One request, as a later start sends it.
    void deliver(const QJsonObject &request);

    AppStore &store() { return *m_store; }
    Preferences &preferences() { return *m_preferences; }
    MainWindow &mainWindow() { return *m_mainWindow; }
    MenuBarContent &trayContent() { return *m_menuBarContent; }
    // The tray icon is in the desktop's tray (never where no tray host runs).
    bool trayShown() const;
    // Opens the settings window, or raises the one already open.
    void presentSettings();
    QWidget *settingsWindow() const { return m_settingsWindow; }
    // Ends the application: Ctrl+Q in any of its windows, the command menu and the tray's item.
    void quit();
    // After the event loop has ended: puts the windows out of sight and waits at most `bound` for
    // the work still running on workers (the start-up read and save, the wizard's draft). False
    // when some of it is still held up, by the keyring most likely: the process is then to end
    // without waiting for it. A change that could not be written is first told on the desktop,
    // as no window is left to say it. `written` runs as soon as the last save of the library and
    // of the draft is on disk, with the preferences, before the rest is waited for; it does not
    // run when one of them is given up, the reason then in the log.
    bool finishBackgroundWork(std::chrono::milliseconds bound, const std::function<void()> &written);
    // The toolbar over the browser window, once the library has been read.
    FloatingToolbarController *toolbar() const { return m_toolbar.get(); }

private:
    ScreenContext screenContext();
    // The library is in: the toolbar starts and the requests that waited are carried out.
    void bootstrapped();
    void perform(const QJsonObject &request);
    // After "quorvel://continue": the browser's window in view, or Quorvel's.
    void showWorkAfterContinue();
    // A backup or mode template the user opened with Quorvel, imported as from the settings.
    void open(const QString &path);
    void askForBackupPassphrase(const QString &path);
    // The main window was closed: where no tray icon shows the way back, says it once.
    void closedToBackground();
    // A tray host came or went: closing follows it.
    void trayChanged();

    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<PortalSystemAppearance> m_appearance;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<FileDialogPanelService> m_filePanels;
    std::unique_ptr<DesktopServices> m_desktop;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<UpdateService> m_updates;
    std::unique_ptr<MainWindow> m_mainWindow;
    QPointer<QWidget> m_settingsWindow;
    std::unique_ptr<MenuBarContent> m_menuBarContent;
    std::unique_ptr<TrayController> m_tray;
    WindowSystem *m_windowSystem = nullptr;
    DesktopNotifications *m_notifications = nullptr;
    std::unique_ptr<FloatingToolbarController> m_toolbar;
    ApplicationShortcutGuard *m_shortcutGuard;
    QList<QJsonObject> m_waiting;
    bool m_toldWayBack = false;
};

} // namespace Quorvel
