#include "ui/shell/MenuBarContent.h"

#include "ui/shell/MenuText.h"

#include "core/AppStore.h"
#include "core/edits/ModeEdits.h"
#include "core/library/LibraryState.h"
#include "core/switching/ModeSwitcher.h"
#include "model/RussianText.h"
#include "platform/Preferences.h"
#include "platform/TrayHost.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/QuorvelPalette.h"
#include "ui/design/assets/SymbolImages.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace Quorvel {

namespace {

QIcon symbolIcon(const QString &name, const QColor &colour)
{
    return QIcon(QPixmap::fromImage(SymbolImages::image(name, QFont::Normal, 16, colour, 2.0)));
}

} // namespace

MenuBarContent::MenuBarContent(AppStore &store, Preferences &preferences, Actions actions, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_preferences(preferences)
    , m_actions(std::move(actions))
    , m_menu(new QMenu)
{
    connect(m_menu, &QMenu::aboutToShow, this, &MenuBarContent::rebuild);
    // Queued: the change may come from one of this menu's own actions, which a rebuild deletes.
    connect(&m_store.libraryState(), &LibraryState::stateChanged, this, &MenuBarContent::rebuild, Qt::QueuedConnection);
    connect(&m_store.libraryState(), &LibraryState::bootstrappedChanged, this, &MenuBarContent::rebuild,
        Qt::QueuedConnection);
    connect(&m_store, &AppStore::libraryClosedChanged, this, &MenuBarContent::rebuild, Qt::QueuedConnection);
    connect(
        &m_preferences, &Preferences::valueChanged, this,
        [this](const QString &key) {
            if (key == PreferenceKeys::managementPaused.key() || key == PreferenceKeys::onboardingVersion.key())
                rebuild();
        },
        Qt::QueuedConnection);
    rebuild();
}

MenuBarContent::~MenuBarContent()
{
    delete m_menu;
}

QIcon MenuBarContent::applicationIcon()
{
    // The tile keeps the dark look in both appearances, as the tray's glyph does.
    const QuorvelPalette &tokens = QuorvelPalette::light();
    QIcon icon = QIcon::fromTheme(QStringLiteral("quorvel"));
    if (!icon.isNull())
        return icon;
    for (const int edge : { 16, 22, 24, 32, 48, 64, 128, 256 }) {
        QImage tile(edge, edge, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ContinuousShape::roundedRect(QRectF(0, 0, edge, edge), edge * 0.22), tokens.backgroundInverse);
        const qreal glyph = edge * 0.66;
        painter.drawImage(QRectF((edge - glyph) / 2, (edge - glyph) / 2, glyph, glyph),
            SymbolImages::image(
                QStringLiteral("square.stack.3d.up.fill"), QFont::Normal, glyph, tokens.textInverse, 1.0));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(tile));
    }
    return icon;
}

QString MenuBarContent::tooltip() const
{
    return QStringLiteral("Quorvel — ") + boundedText(m_store.activeMode().name, MenuText::itemLimit);
}

void MenuBarContent::rebuild()
{
    m_menu->clear();
    const PersistedState &library = m_store.state();
    const WorkMode &active = m_store.activeMode();
    const QColor ink = m_menu->palette().color(QPalette::WindowText);
    // Changing the library before it is read would save over it.
    const bool ready = m_store.libraryState().isBootstrapped();
    // The store refuses every switch until onboarding is finished.
    const bool switches = ready && m_preferences.value(PreferenceKeys::onboardingVersion) >= 2;

    // A library that could not be read shows nothing of the first-run one held in its place.
    const bool closed = m_store.libraryIsClosed();
    QAction *title = m_menu->addAction(MenuText::literal(closed ? m_store.closedLibraryText() : active.name));
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    if (!closed) {
        m_menu->addAction(RussianText::tabs(active.tabs.size()) + QStringLiteral(" · временных: ")
            + QString::number(library.inbox.size()));
    }
    m_menu->addSeparator();

    for (const WorkMode &mode : closed ? QList<WorkMode>() : library.modes) {
        if (mode.isArchived)
            continue;
        const bool isActive = mode.id == active.id;
        QAction *item = m_menu->addAction(
            symbolIcon(isActive ? QStringLiteral("checkmark") : mode.symbol, ink), MenuText::literal(mode.name));
        const QUuid id = mode.id;
        item->setEnabled(switches);
        connect(item, &QAction::triggered, this, [this, id] { m_store.switcher().switchTo(id); });
    }
    m_menu->addSeparator();

    QAction *newSession = m_menu->addAction(QStringLiteral("Новая временная сессия"));
    newSession->setEnabled(ready);
    connect(newSession, &QAction::triggered, this, [this] { m_store.modeEdits().add(); });
    QAction *capture = m_menu->addAction(QStringLiteral("Сохранить текущие вкладки"));
    capture->setEnabled(ready);
    connect(capture, &QAction::triggered, this, [this] { m_store.switcher().captureCurrentBrowserWindow(); });
    connect(m_menu->addAction(QStringLiteral("Палитра команд…")), &QAction::triggered, this, [this] {
        if (m_actions.openMainWindow)
            m_actions.openMainWindow();
        m_store.setCommandPalettePresented(true);
    });
    connect(m_menu->addAction(QStringLiteral("Открыть Quorvel")), &QAction::triggered, this, [this] {
        if (m_actions.openMainWindow)
            m_actions.openMainWindow();
    });
    m_menu->addSeparator();

    QAction *pause = m_menu->addAction(QStringLiteral("Приостановить управление"));
    pause->setCheckable(true);
    pause->setChecked(m_preferences.value(PreferenceKeys::managementPaused));
    connect(pause, &QAction::toggled, this,
        [this](bool on) { m_preferences.setValue(PreferenceKeys::managementPaused, on); });
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("Выйти из Quorvel")), &QAction::triggered, this, [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
    emit rebuilt();
}

TrayController::TrayController(MenuBarContent &content, TrayHost *host, QObject *parent)
    : QObject(parent)
    , m_content(content)
    , m_host(host)
{
    if (m_host)
        connect(m_host, &TrayHost::presenceChanged, this, &TrayController::follow);
    follow();
}

void TrayController::follow()
{
    // The toolkit looks for a StatusNotifier host once per process, the first time it is asked,
    // and keeps that answer: without a host it is asked only once one is there, so that a host
    // coming later still takes the icon. An X11 tray without such a host (the XEmbed tray) is the
    // toolkit's to find at any time; no Wayland session has one. Asking to show the icon with no
    // tray would only log a warning.
    const bool available = (!m_host || m_host->isPresent() || QGuiApplication::platformName() == u"xcb")
        && QSystemTrayIcon::isSystemTrayAvailable();
    if (available == isShown())
        return;
    if (available && !m_icon) {
        m_icon = new QSystemTrayIcon(MenuBarContent::applicationIcon(), this);
        m_icon->setContextMenu(m_content.menu());
        const auto retitle = [this] { m_icon->setToolTip(m_content.tooltip().toHtmlEscaped()); };
        connect(&m_content, &MenuBarContent::rebuilt, this, retitle);
        retitle();
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                m_content.menu()->popup(QCursor::pos());
        });
    }
    m_icon->setVisible(available);
    Q_EMIT shownChanged();
}

bool TrayController::isShown() const
{
    return m_icon && m_icon->isVisible();
}

} // namespace Quorvel
