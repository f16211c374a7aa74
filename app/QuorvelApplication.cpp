#include "QuorvelApplication.h"

#include "ApplicationOptions.h"
#include "DesktopServices.h"

#include "connectors/BrowserWindowClass.h"
#include "connectors/NativeMessagingBridge.h"

#include "core/AppStore.h"
#include "core/connections/StoreConnections.h"
#include "core/library/LibraryExchange.h"
#include "core/library/LibraryState.h"
#include "core/services/UpdateService.h"
#include "onboarding/OnboardingDraftWorker.h"
#include "platform/ApplicationInstance.h"
#include "platform/Clock.h"
#include "platform/DesktopNotifications.h"
#include "platform/KeyringWatch.h"
#include "platform/PortalSystemAppearance.h"
#include "platform/Preferences.h"
#include "platform/WindowActivation.h"
#include "storage/EncryptedICloudSyncService.h"
#include "storage/StateRepository.h"
#include "ui/FileDialogPanelService.h"
#include "ui/QtTranslations.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"
#include "ui/onboarding/OnboardingPage.h"
#include "ui/screens/ScreenPages.h"
#include "ui/settings/SettingsWindowFactory.h"
#include "ui/shell/CommandMenu.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/MenuBarContent.h"
#include "ui/toolbar/FloatingToolbarController.h"
#include "ui/toolbar/QuorvelToolbarPanel.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QInputDialog>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <algorithm>

Q_LOGGING_CATEGORY(lcQuit, "quorvel.application")

namespace Quorvel {

namespace {

// How long the desktop's notification server is given to take the last word.
constexpr std::chrono::milliseconds notificationBound { 2000 };

QCoro::Task<> quitWhenHandedOver(
    OwnedTask<bool> notifying, std::shared_ptr<bool> handedOver, QPointer<QEventLoop> waiting)
{
    try {
        co_await notifying;
    } catch (const OwnerGoneError &) {
        // The notifier went first: nothing is left to wait for.
    }
    *handedOver = true;
    if (waiting)
        waiting->quit();
}

// Tells, once, how to get back to a window closed where no tray icon shows the way; where the
// notification cannot be handed over, that window minimises from now on instead of hiding, and
// goes back to the task switcher now.
QCoro::Task<> tellWayBack(OwnedTask<bool> notifying, QPointer<MainWindow> window)
{
    bool shown = false;
    try {
        shown = co_await notifying;
    } catch (const OwnerGoneError &) {
        co_return;
    }
    if (shown || !window)
        co_return;
    window->setMinimisesOnClose(true);
    // The answer can be in before the close that asked for it is over (the bus replies on its own
    // thread): whether the window is hidden is looked at once the close has ended.
    QMetaObject::invokeMethod(
        window,
        [window] {
            if (window->isHidden())
                window->showMinimized();
        },
        Qt::QueuedConnection);
}

} // namespace

QuorvelApplication::QuorvelApplication(ApplicationInstance &instance, AppStoreServices services, QObject *parent)
    : QObject(parent)
    , m_preferences(std::make_unique<Preferences>())
    , m_appearance(std::make_unique<PortalSystemAppearance>())
    , m_theme(std::make_unique<Theme>(*m_preferences, *m_appearance))
    , m_shortcutGuard(new ApplicationShortcutGuard(this))
{
    auto *application = qApp;
    application->setQuitOnLastWindowClosed(false);
    QtTranslations::install(*application);
    Transition::setEnabled(true);
    m_theme->applyTo(*application);
    application->installEventFilter(m_shortcutGuard);

    m_filePanels = std::make_unique<FileDialogPanelService>();
    services.preferences = m_preferences.get();
    services.filePanels = m_filePanels.get();
    m_desktop = std::make_unique<DesktopServices>();
    m_desktop->fill(services);
    m_windowSystem = services.windowSystem;
    m_notifications = services.notifications;
    if (!services.errorBannerInView) {
        services.errorBannerInView = [this] {
            return (m_mainWindow && m_mainWindow->isActiveWindow())
                || (m_settingsWindow && m_settingsWindow->isActiveWindow());
        };
    }
    m_store = std::make_unique<AppStore>(std::move(services));
    m_desktop->followModes(*m_store);
    // The library is read on a worker from here on (the keyring may wait for the user to unlock
    // it), while the windows are built and the loading view is drawn.
    m_store->bootstrapInBackground();
    // A keyring unlocked (or come up) tries again what its refusal held: a save or the library.
    connect(new KeyringWatch(this), &KeyringWatch::changed, m_store.get(), &AppStore::keyringChanged);
    m_updates = std::make_unique<UpdateService>();

    m_mainWindow = std::make_unique<MainWindow>(*m_store, *m_preferences, *m_updates, Clock::system());
    m_theme->attach(m_mainWindow.get());
    const ScreenContext context = screenContext();
    m_mainWindow->shell()->setPageFactory(screenPages(context));
    m_mainWindow->shell()->setSessionKeys(context.globalKeys, context.shortcutRegistration);
    m_mainWindow->shell()->setOnboardingFactory([context] { return makeOnboardingPage(context); });
    connect(m_mainWindow->shell(), &MainShellView::settingsRequested, this, &QuorvelApplication::presentSettings);

    connect(m_mainWindow->commandMenu(), &CommandMenu::settingsRequested, this, &QuorvelApplication::presentSettings);
    connect(m_mainWindow->commandMenu(), &CommandMenu::quitRequested, this, &QuorvelApplication::quit);

    m_menuBarContent = std::make_unique<MenuBarContent>(*m_store, *m_preferences,
        MenuBarContent::Actions {
            [this] { m_mainWindow->present(); },
            [this] { quit(); },
        });
    m_tray = std::make_unique<TrayController>(*m_menuBarContent, m_desktop->trayHost());
    m_mainWindow->setTrayShown(m_tray->isShown());
    connect(m_tray.get(), &TrayController::shownChanged, this, &QuorvelApplication::trayChanged);
    connect(m_mainWindow.get(), &MainWindow::closedToBackground, this, &QuorvelApplication::closedToBackground);

    connect(&instance, &ApplicationInstance::messageReceived, this, &QuorvelApplication::deliver);
    connect(application, &QCoreApplication::aboutToQuit, this, [this] { m_mainWindow->rememberPlace(); });
}

QuorvelApplication::~QuorvelApplication()
{
    // Windows and menus hold the store: they go first.
    m_toolbar.reset();
    m_tray.reset();
    m_menuBarContent.reset();
    delete m_settingsWindow;
    m_mainWindow.reset();
}

ScreenContext QuorvelApplication::screenContext()
{
    return ScreenContext { *m_store, *m_preferences, Clock::system(), *m_theme, *m_updates,
        [this] { m_mainWindow->present(); }, m_desktop->globalKeys(), m_desktop->idleTime(),
        m_desktop->shortcutRegistration() };
}

bool QuorvelApplication::trayShown() const
{
    return m_tray->isShown();
}

void QuorvelApplication::presentSettings()
{
    if (!m_settingsWindow) {
        // Kept above the main window it belongs to, as a preferences window is on every desktop.
        m_settingsWindow = makeSettingsWindow(*m_store, screenContext(), m_mainWindow.get());
        m_theme->attach(m_settingsWindow);
        // The command menu's shortcuts work from the settings window too.
        m_settingsWindow->addActions(m_mainWindow->commandMenu()->windowActions());
        placeOver(*m_settingsWindow, *m_mainWindow);
    }
    presentWindow(*m_settingsWindow);
}

void QuorvelApplication::quit()
{
    QCoreApplication::quit();
}

bool QuorvelApplication::finishBackgroundWork(std::chrono::milliseconds bound, const std::function<void()> &written)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + bound;
    const auto left = [deadline] {
        return std::max(std::chrono::milliseconds(0),
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
    };
    m_toolbar.reset();
    m_tray.reset();
    if (m_settingsWindow)
        m_settingsWindow->hide();
    m_mainWindow->hide();
    // The library's last save first: with the key at hand it takes a moment.
    const bool savesDone = m_store->finishPendingSaves(left());
    const bool draftsDone = OnboardingDraftWorker::finishPending(left());
    if (savesDone && (draftsDone || !OnboardingDraftWorker::hasUnwrittenChange())) {
        // A read still held up (the library's in the pool, the draft's) has changed nothing on disk.
        m_preferences->flush();
        written();
    }
    const bool poolDone = QThreadPool::globalInstance()->waitForDone(int(left().count()));
    if (savesDone && poolDone && draftsDone)
        return true;
    // A start-up read that never ended changed nothing: the file on disk is the library as it was.
    const bool changeLost = m_store->hasUnwrittenSave() || OnboardingDraftWorker::hasUnwrittenChange();
    if (!changeLost) {
        qCWarning(lcQuit, "Quitting while the keyring still holds up reading the library; nothing was changed");
        return false;
    }
    qCWarning(lcQuit, "Quitting with a change not written: the keyring did not answer within %lld ms",
        static_cast<long long>(bound.count()));
    if (!m_notifications)
        return false;
    QEventLoop loop;
    const auto handedOver = std::make_shared<bool>(false);
    QTimer::singleShot(notificationBound, &loop, &QEventLoop::quit);
    auto notified
        = quitWhenHandedOver(m_notifications->notify(QStringLiteral("unsavedAtQuit"), QStringLiteral("Quorvel"),
                                 QStringLiteral("Последнее изменение не сохранено: хранилище ключей не ответило.")),
            handedOver, &loop);
    if (!*handedOver)
        loop.exec();
    return false;
}

void QuorvelApplication::start()
{
    m_mainWindow->present();
    // The window shows the loading view until the library is read. The rest follows once the
    // store's start-up has ended, pending intent included, as it did when the start-up ran in
    // one piece.
    if (m_store->libraryState().isBootstrapped()) {
        QMetaObject::invokeMethod(this, &QuorvelApplication::bootstrapped, Qt::QueuedConnection);
        return;
    }
    connect(&m_store->libraryState(), &LibraryState::bootstrappedChanged, this, &QuorvelApplication::bootstrapped,
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void QuorvelApplication::bootstrapped()
{
    m_toolbar = std::make_unique<FloatingToolbarController>(FloatingToolbarController::Services { *m_store,
        *m_preferences, *m_windowSystem, Clock::system(), m_theme.get(), [this] { m_mainWindow->present(); }, {} });
    m_toolbar->startMonitoring();
    // Ctrl+Q quits from the toolbar as well, while its search has the keyboard.
    m_toolbar->panel()->addAction(m_mainWindow->commandMenu()->quitAction());
    const QList<QJsonObject> waiting = std::exchange(m_waiting, {});
    for (const QJsonObject &request : waiting)
        perform(request);
}

void QuorvelApplication::deliver(const QJsonObject &request)
{
    if (!m_toolbar) {
        m_waiting.append(request);
        return;
    }
    perform(request);
}

void QuorvelApplication::perform(const QJsonObject &request)
{
    // Whichever window this request brings forward does so with the later start's token.
    WindowActivation::useForNextActivation(request.value(QStringLiteral("activationToken")).toString());
    if (request.contains(QStringLiteral("url"))) {
        const QUrl url(request.value(QStringLiteral("url")).toString());
        m_store->handleDeepLink(url);
        if (url.scheme().toLower() == u"quorvel" && url.host().toLower() == u"continue")
            showWorkAfterContinue();
    }
    if (request.contains(QStringLiteral("open")))
        open(request.value(QStringLiteral("open")).toString());
    if (request.value(QStringLiteral("show")).toBool())
        m_mainWindow->present();
    // The intent left its request in the preferences file, which every read sees afresh. Any start
    // takes a waiting one up: an intent whose notice this instance was too busy to answer starts
    // the program, and that start's request is the next word from it.
    if (request.value(QStringLiteral("intent")).toBool())
        m_toolbar->preferencesChangedElsewhere();
    m_store->onIntentRequested();
}

// The widget's tap, typically while the browser is minimised or behind other windows: re-applying
// the mode alone shows nothing there. The selected browser's front-most window (restored when
// minimised) is brought up at once, for the switch to fill. Where the desktop shows no window of
// it (a Wayland session) but its extension is connected, the extension brings the mode's window
// forward as it re-applies the mode, and Quorvel's own window is left where it is. Otherwise
// Quorvel's window is shown, and a browser the switch starts opens in front of it.
void QuorvelApplication::showWorkAfterContinue()
{
    const BrowserKind browser = m_store->state().selectedBrowser;
    for (const ClientWindow &window : m_windowSystem->managedWindows()) {
        if (browserKindOfWindow(window.windowClass) == browser) {
            m_windowSystem->activate(window.id);
            return;
        }
    }
    if (m_store->bridge().isExtensionConnected()
        && m_store->browserConnections().connectedExtensionMatchesSelectedBrowser())
        return;
    m_mainWindow->present();
}

void QuorvelApplication::trayChanged()
{
    const bool shown = m_tray->isShown();
    m_mainWindow->setTrayShown(shown);
    // A window closed into a tray that has gone is on no screen: it is treated as one closed
    // without a tray.
    if (!shown && m_mainWindow->isHidden())
        closedToBackground();
}

void QuorvelApplication::closedToBackground()
{
    if (m_tray->isShown())
        return;
    // No notification can say how to get back (learnt at an earlier close).
    if (m_mainWindow->minimisesOnClose()) {
        m_mainWindow->showMinimized();
        return;
    }
    if (m_toldWayBack)
        return;
    m_toldWayBack = true;
    if (!m_notifications) {
        m_mainWindow->setMinimisesOnClose(true);
        m_mainWindow->showMinimized();
        return;
    }
    tellWayBack(m_notifications->notify(QStringLiteral("wayBack"), QStringLiteral("Quorvel продолжает работать"),
                    QStringLiteral("Значка Quorvel в области уведомлений нет. Чтобы вернуться к окну, снова "
                                   "запустите Quorvel из меню приложений.")),
        m_mainWindow.get());
}

void QuorvelApplication::open(const QString &path)
{
    // What comes of it shows in the main window: the question, and the store's message after.
    m_mainWindow->present();
    switch (openedFileKind(path)) {
    case OpenedFile::modeTemplate:
        m_store->exchange().importModeTemplate(path);
        return;
    case OpenedFile::backup:
        askForBackupPassphrase(path);
        return;
    case OpenedFile::other:
        // A start checks the name before it hands a file over; this came from elsewhere.
        qCWarning(lcQuit, "Not opening %s: neither a backup nor a mode template", qPrintable(path));
        return;
    }
}

void QuorvelApplication::askForBackupPassphrase(const QString &path)
{
    // The passphrase the settings window's field would take, asked for this one file. The library
    // is replaced whole once the backup opens, so the question says so before anything happens.
    auto *dialog = new QInputDialog(m_mainWindow.get());
    m_theme->attach(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Восстановление из резервной копии"));
    dialog->setLabelText(QStringLiteral("Пароль резервной копии «") + QFileInfo(path).fileName()
        + QStringLiteral("».\nБиблиотека Quorvel будет заменена содержимым копии; это можно отменить."));
    dialog->setTextEchoMode(QLineEdit::Password);
    dialog->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    dialog->setOkButtonText(QStringLiteral("Восстановить"));
    dialog->setCancelButtonText(QStringLiteral("Отмена"));
    connect(dialog, &QInputDialog::textValueSelected, m_store.get(),
        [store = m_store.get(), path](const QString &passphrase) { store->exchange().importBackup(path, passphrase); });
    dialog->open();
}

} // namespace Quorvel
