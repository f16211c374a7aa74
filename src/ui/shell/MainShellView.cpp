#include "ui/shell/MainShellView.h"

#include "ui/shell/ClosedLibraryView.h"
#include "ui/shell/CommandPaletteView.h"
#include "ui/shell/FeaturePage.h"
#include "ui/shell/LoadingShellView.h"
#include "ui/shell/ShellMetrics.h"
#include "ui/shell/ShellNotices.h"
#include "ui/shell/SidebarView.h"

#include "core/AppStore.h"
#include "core/library/LibraryState.h"
#include "core/onboarding/OnboardingCompletion.h"
#include "platform/Preferences.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// The shell's transitions: springs as response and damping fraction, or ease-out curves.
constexpr Movement pageEntrance { {}, 1, { 0.24, 1.0 } };
constexpr Movement paletteEntrance { {}, 0.98, Timing::easeOut(0.16) };
constexpr Movement onboardingEntrance { {}, 1.012, Timing::easeOut(0.32) };
constexpr Movement toastEntrance { {}, 1, { 0.32, 0.82 } };
constexpr Movement cardEntrance { {}, 1, { 0.38, 0.86 } };
constexpr Movement bannerEntrance { {}, 1, { 0.36, 0.86 } };

Movement from(Movement movement, QPointF offset)
{
    movement.offset = offset;
    return movement;
}

// Shows or hides a notice along its movement; nothing moves when it already is where it should be.
void present(QWidget *notice, bool shown, const Movement &movement)
{
    if (shown == notice->isVisible()) {
        // Nothing to see move; a notice never shown yet is hidden for good measure, or it would
        // appear with the window.
        notice->setVisible(shown);
        return;
    }
    // A notice often comes with a change that moves what lies beneath it (a row leaving a table):
    // the page shows through as it moves.
    if (shown)
        Transition::show(notice, movement, Transition::Backdrop::live);
    else
        Transition::hide(notice, movement, Transition::Backdrop::live);
}

// The store and the preferences outlive the shell's pages. Owned by the store, its first argument:
// it ends where it waits when the store goes away meanwhile.
OwnedTask<> keepLibraryAndFinish(AppStore &store, Preferences &preferences)
{
    const bool kept = co_await store.onboarding().completeKeepingLibrary();
    if (kept)
        preferences.setValue(PreferenceKeys::onboardingVersion, qint64(2));
}

} // namespace

// Stands in for the onboarding wizard where none is given: its one button does what the wizard's
// completion does.
QWidget *MainShellView::placeholderOnboarding(AppStore &store, Preferences &preferences)
{
    auto *page = new FeaturePage(QStringLiteral("Настройка Quorvel"), QString());
    auto *finish = new QuorvelButton(QStringLiteral("Завершить настройку"), QuorvelButton::Kind::primary);
    page->contentLayout()->addWidget(finish, 0, Qt::AlignLeft);
    QObject::connect(
        finish, &QAbstractButton::clicked, page, [&store, &preferences] { keepLibraryAndFinish(store, preferences); });
    return page;
}

MainShellView::MainShellView(AppStore &store, Preferences &preferences, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_preferences(preferences)
    , m_pageFactory(placeholderPages())
    , m_loading(new LoadingShellView(this))
    , m_closed(new ClosedLibraryView(store, this))
    , m_working(new QWidget(this))
    , m_sidebar(new SidebarView(store.libraryState(), store, m_working))
    , m_pageArea(new QWidget(m_working))
    , m_toast(new ToastView(this))
    , m_toastTimers(new ToastTimers(store, clock, this))
    , m_card(new AutomationCard(store, this))
    , m_offer(new AddressOfferCard(store, this))
    , m_banner(new ErrorBanner(store, this))
{
    auto *row = new QHBoxLayout(m_working);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addSpacing(1); // the divider, painted by the shell
    row->addWidget(m_pageArea, 1);
    auto *pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    connect(m_sidebar, &SidebarView::destinationChosen, this, &MainShellView::select);
    connect(m_sidebar, &SidebarView::settingsRequested, this, &MainShellView::settingsRequested);
    connect(&m_store.libraryState(), &LibraryState::bootstrappedChanged, this, &MainShellView::updateState);
    connect(&m_store, &AppStore::libraryClosedChanged, this, &MainShellView::updateState);
    connect(&m_store, &AppStore::saveHeldChanged, this, &MainShellView::followNotices);
    connect(&m_preferences, &Preferences::valueChanged, this, [this](const QString &key) {
        if (key == PreferenceKeys::onboardingVersion.key())
            updateState();
    });
    connect(&m_store, &AppStore::commandPalettePresentedChanged, this, &MainShellView::followPalette);
    connect(&m_store, &AppStore::toastChanged, this, &MainShellView::followNotices);
    connect(&m_store, &AppStore::lastErrorChanged, this, &MainShellView::followNotices);
    connect(&m_store, &AppStore::pendingAutomationChanged, this, &MainShellView::followNotices);
    connect(&m_store, &AppStore::addressOfferChanged, this, &MainShellView::followNotices);

    m_shown = selection();
    updateState();
    followNotices();
}

MainShellView::~MainShellView() = default;

MainShellView::PageFactory MainShellView::placeholderPages()
{
    return [](AppDestination destination) -> QWidget * {
        return new FeaturePage(title(destination), QString());
    };
}

void MainShellView::setOnboardingFactory(OnboardingFactory factory)
{
    m_onboardingFactory = std::move(factory);
    if (m_onboarding) {
        delete m_onboarding;
        m_onboarding = nullptr;
        updateState();
    }
}

void MainShellView::setPageFactory(PageFactory factory)
{
    m_pageFactory = std::move(factory);
    delete m_page;
    m_page = nullptr;
    showPage(false);
}

AppDestination MainShellView::selection() const
{
    return destinationFromRawValue(m_preferences.value(PreferenceKeys::selectedDestination));
}

void MainShellView::select(AppDestination destination)
{
    if (destination != m_shown)
        ErrorBanner::moveOn(m_store);
    m_preferences.setValue(PreferenceKeys::selectedDestination, rawValue(destination));
    showPage(true);
}

QSize MainShellView::minimumSizeHint() const
{
    if (m_state == State::working)
        return QSize(ShellMetrics::minimumWidth, ShellMetrics::minimumHeight);
    // The wizard holds the window to its own least size, which it keeps within the screen.
    if (m_state == State::onboarding && m_onboarding)
        return m_onboarding->minimumSizeHint();
    return QSize(0, 0);
}

void MainShellView::updateState()
{
    State next = State::working;
    if (m_store.libraryIsClosed())
        next = State::closed;
    else if (!m_store.libraryState().isBootstrapped())
        next = State::loading;
    else if (m_preferences.value(PreferenceKeys::onboardingVersion) < 2)
        next = State::onboarding;

    if (next == State::onboarding && !m_onboarding) {
        m_onboarding = m_onboardingFactory ? m_onboardingFactory() : placeholderOnboarding(m_store, m_preferences);
        m_onboarding->hide();
        m_onboarding->setParent(this);
        m_onboarding->setAccessibleName(QStringLiteral("onboarding-profile-v2"));
        m_onboarding->setGeometry(rect());
        Transition::show(m_onboarding, onboardingEntrance);
    } else if (next != State::onboarding && m_onboarding) {
        Transition::hide(m_onboarding, onboardingEntrance);
        m_onboarding->deleteLater();
        m_onboarding = nullptr;
    }
    const bool changed = next != m_state;
    m_state = next;
    m_loading->setVisible(m_state == State::loading);
    m_closed->setVisible(m_state == State::closed);
    m_working->setVisible(m_state == State::working);
    if (m_state == State::working)
        showPage(false);
    followPalette();
    followNotices();
    setMinimumSize(minimumSizeHint());
    updateGeometry();
    layoutChildren();
    if (changed)
        emit stateChanged();
}

void MainShellView::showPage(bool animated)
{
    const AppDestination wanted = selection();
    m_sidebar->setSelection(wanted);
    // Choosing the destination already shown keeps its screen.
    if (m_page && wanted == m_shown)
        return;
    QPixmap before;
    if (m_page && animated && m_state == State::working && isVisible())
        before = m_page->grab();
    delete m_page;
    m_page = m_pageFactory(wanted);
    m_shown = wanted;
    m_pageArea->layout()->addWidget(m_page);
    m_page->show();
    if (!before.isNull())
        slideIn(before);
}

void MainShellView::slideIn(const QPixmap &before)
{
    // The new screen moves in from the trailing edge while fading in; the old one fades out.
    delete m_fade;
    m_pageArea->layout()->activate();
    const QRect area = m_pageArea->rect();
    QPixmap backdrop(area.size() * devicePixelRatioF());
    backdrop.setDevicePixelRatio(devicePixelRatioF());
    backdrop.fill(Theme::paletteFor(this).backgroundPrimary);
    const qreal trailing = layoutDirection() == Qt::RightToLeft ? -area.width() : area.width();
    m_fade = Transition::play(m_pageArea, area, backdrop,
        { { before, QPoint(), pageEntrance, Transition::Layer::Kind::leaving },
            { m_page->grab(), m_page->pos(), from(pageEntrance, QPointF(trailing, 0)),
                Transition::Layer::Kind::entering } },
        nullptr);
}

void MainShellView::followPalette()
{
    const bool wanted = m_store.isCommandPalettePresented() && m_state == State::working;
    if (wanted && !m_palette) {
        ErrorBanner::moveOn(m_store);
        // Each presentation starts fresh: empty query, first row, focus in the field.
        m_palette = new CommandPaletteView(m_store, m_keys, m_registration, this);
        m_palette->hide();
        m_palette->setGeometry(rect());
        Transition::show(m_palette, paletteEntrance);
        m_toast->raise();
        m_card->raise();
        m_banner->raise();
        m_palette->searchField()->setFocus(Qt::OtherFocusReason);
    } else if (!wanted && m_palette) {
        // The palette may be lowering its own flag from inside one of its handlers.
        Transition::hide(m_palette, paletteEntrance);
        m_palette->deleteLater();
        m_palette = nullptr;
        if (m_page)
            m_page->setFocus(Qt::OtherFocusReason);
    }
}

void MainShellView::followNotices()
{
    m_toast->setText(m_store.toast());
    m_card->refresh();
    m_offer->refresh();
    m_banner->refresh();
    layoutChildren();
    // Each notice comes and goes by its own edge: the message by the bottom, the proposal by the
    // top, the error by the trailing side.
    const QRect area = rect();
    const qreal trailing = m_banner->geometry().width() + 18;
    present(
        m_toast, m_banner->letsToastShow(), from(toastEntrance, QPointF(0, area.height() - m_toast->geometry().top())));
    present(m_card, m_store.pendingAutomation().has_value(),
        from(cardEntrance, QPointF(0, -m_card->geometry().bottom() - 1)));
    present(
        m_offer, m_store.addressOffer().has_value(), from(cardEntrance, QPointF(0, -m_offer->geometry().bottom() - 1)));
    present(m_banner, !m_store.lastError().isEmpty(),
        from(bannerEntrance, QPointF(layoutDirection() == Qt::RightToLeft ? -trailing : trailing, 0)));
}

void MainShellView::layoutChildren()
{
    const QRect area = rect();
    m_loading->setGeometry(area);
    m_closed->setGeometry(area);
    m_working->setGeometry(area);
    if (m_onboarding) {
        m_onboarding->setGeometry(area);
        m_onboarding->raise();
    }
    if (m_palette)
        m_palette->raise();
    if (m_palette)
        m_palette->setGeometry(area);

    const QSize toast = m_toast->sizeWithin(area.width() - 40);
    m_toast->setGeometry(
        (area.width() - toast.width()) / 2, area.height() - 20 - toast.height(), toast.width(), toast.height());

    const int cardWidth = qMin(620, area.width() - 36);
    const auto cardHeight = [cardWidth](QWidget *card) {
        return card->heightForWidth(cardWidth) > 0 ? card->heightForWidth(cardWidth) : card->sizeHint().height();
    };
    m_card->setGeometry((area.width() - cardWidth) / 2, 18, cardWidth, cardHeight(m_card));
    // The offer stands below a proposal shown at the same time.
    const int offerTop = m_store.pendingAutomation() ? m_card->geometry().bottom() + 1 + 10 : 18;
    m_offer->setGeometry((area.width() - cardWidth) / 2, offerTop, cardWidth, cardHeight(m_offer));

    const int bannerWidth = qMin(ErrorBanner::maximumWidth, area.width() - 36);
    const int bannerHeight
        = m_banner->hasHeightForWidth() ? m_banner->heightForWidth(bannerWidth) : m_banner->sizeHint().height();
    m_banner->setGeometry(area.width() - 18 - bannerWidth, 18, bannerWidth, bannerHeight);

    m_toast->raise();
    m_card->raise();
    m_offer->raise();
    m_banner->raise();
}

void MainShellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

bool MainShellView::event(QEvent *event)
{
    // The wizard's least size depends on the screen and the window's frame, known only once shown.
    if (event->type() == QEvent::LayoutRequest)
        setMinimumSize(minimumSizeHint());
    return QWidget::event(event);
}

void MainShellView::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.fillRect(rect(), tokens.backgroundPrimary);
    if (m_state == State::working)
        painter.fillRect(QRect(ShellMetrics::sidebarWidth, 0, 1, height()), tokens.borderPrimary);
}

} // namespace Quorvel
