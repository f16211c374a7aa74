#pragma once

#include "ui/shell/Destinations.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace Quorvel {

class AppStore;
class AddressOfferCard;
class AutomationCard;
class Clock;
class CommandPaletteView;
class GlobalKeys;
class ModeShortcutRegistration;
class ClosedLibraryView;
class ErrorBanner;
class LoadingShellView;
class Preferences;
class SidebarView;
class ToastTimers;
class ToastView;

// The content of the main window: the loading skeleton until the store has bootstrapped (or, when
// the library could not be read, why it is closed, with "Повторить"), the onboarding page until
// onboarding is complete, then the sidebar beside the selected screen. Over these lie the command
// palette, the message, the automation card and the error banner, placed as child widgets on each
// resize.
class MainShellView : public QWidget {
    Q_OBJECT

public:
    enum class State { loading, closed, onboarding, working };
    // Builds the screen of a destination; later screens replace the placeholder pages here.
    using PageFactory = std::function<QWidget *(AppDestination)>;

    MainShellView(AppStore &store, Preferences &preferences, Clock &clock, QWidget *parent = nullptr);
    ~MainShellView() override;

    static PageFactory placeholderPages();
    void setPageFactory(PageFactory factory);
    // What the palette needs to name only the mode keys that work in this session.
    void setSessionKeys(const GlobalKeys *keys, const ModeShortcutRegistration *registration)
    {
        m_keys = keys;
        m_registration = registration;
    }
    // Builds the page shown until onboarding is complete.
    using OnboardingFactory = std::function<QWidget *()>;
    static QWidget *placeholderOnboarding(AppStore &store, Preferences &preferences);
    void setOnboardingFactory(OnboardingFactory factory);

    State state() const { return m_state; }
    AppDestination selection() const;
    void select(AppDestination destination);

    SidebarView *sidebar() const { return m_sidebar; }
    QWidget *currentPage() const { return m_page; }
    QWidget *onboardingPage() const { return m_onboarding; }
    LoadingShellView *loadingView() const { return m_loading; }
    ClosedLibraryView *closedView() const { return m_closed; }
    CommandPaletteView *commandPalette() const { return m_palette; }
    ToastView *toastView() const { return m_toast; }
    AutomationCard *automationCard() const { return m_card; }
    AddressOfferCard *addressOfferCard() const { return m_offer; }
    ErrorBanner *errorBanner() const { return m_banner; }

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void settingsRequested();
    void stateChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateState();
    void showPage(bool animated);
    void followPalette();
    void followNotices();
    void layoutChildren();
    void slideIn(const QPixmap &before);

    AppStore &m_store;
    Preferences &m_preferences;
    PageFactory m_pageFactory;
    OnboardingFactory m_onboardingFactory;
    State m_state = State::loading;

    LoadingShellView *m_loading;
    ClosedLibraryView *m_closed;
    QWidget *m_onboarding = nullptr;
    QWidget *m_working;
    SidebarView *m_sidebar;
    QWidget *m_pageArea;
    QWidget *m_page = nullptr;
    AppDestination m_shown = AppDestination::home;
    QPointer<QWidget> m_fade;
    CommandPaletteView *m_palette = nullptr;
    const GlobalKeys *m_keys = nullptr;
    const ModeShortcutRegistration *m_registration = nullptr;
    ToastView *m_toast;
    ToastTimers *m_toastTimers;
    AutomationCard *m_card;
    AddressOfferCard *m_offer;
    ErrorBanner *m_banner;
};

} // namespace Quorvel
