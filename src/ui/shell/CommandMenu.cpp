#include "ui/shell/CommandMenu.h"

#include "ui/shell/MenuText.h"

#include "core/AppStore.h"
#include "core/library/LibraryState.h"
#include "core/services/UpdateService.h"
#include "core/switching/ModeSwitcher.h"
#include "platform/Preferences.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>

namespace Quorvel {

namespace {

QKeySequence paletteKeys()
{
    return QKeySequence(Qt::CTRL | Qt::Key_K);
}

QKeySequence undoKeys()
{
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z);
}

} // namespace

CommandMenu::CommandMenu(AppStore &store, UpdateService &updates, QWidget *parent)
    : QMenu(QStringLiteral("Quorvel"), parent)
    , m_store(store)
{
    m_palette = addAction(QStringLiteral("Палитра команд…"));
    m_palette->setShortcut(paletteKeys());
    m_palette->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_palette, &QAction::triggered, this, [this] { m_store.setCommandPalettePresented(true); });

    m_undo = addAction(QStringLiteral("Отменить последнее действие Quorvel"));
    m_undo->setShortcut(undoKeys());
    m_undo->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_undo, &QAction::triggered, this, [this] {
        if (m_store.libraryState().isBootstrapped())
            m_store.undo();
    });

    // The keys every Linux desktop program answers to.
    m_settings = addAction(QStringLiteral("Настройки…"));
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_settings->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_settings, &QAction::triggered, this, &CommandMenu::settingsRequested);

    addSeparator();
    m_updates = addAction(QStringLiteral("Проверить обновления…"));
    m_updates->setEnabled(updates.isConfigured());
    connect(m_updates, &QAction::triggered, &updates, &UpdateService::checkForUpdates);
    m_modesSeparator = addSeparator();
    m_quitSeparator = addSeparator();
    m_quit = addAction(QStringLiteral("Выйти из Quorvel"));
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_quit, &QAction::triggered, this, &CommandMenu::quitRequested);

    connect(&m_store.libraryState(), &LibraryState::stateChanged, this, &CommandMenu::rebuildModes);
    connect(&m_store.libraryState(), &LibraryState::bootstrappedChanged, this, &CommandMenu::followBootstrap);
    connect(&m_store.preferences(), &Preferences::valueChanged, this, [this](const QString &key) {
        if (key == PreferenceKeys::onboardingVersion.key())
            followBootstrap();
    });
    rebuildModes();
    followBootstrap();
}

void CommandMenu::rebuildModes()
{
    qDeleteAll(m_modeActions);
    m_modeActions.clear();
    for (const WorkMode &mode : m_store.state().modes) {
        if (m_modeActions.size() == modeItemLimit)
            break;
        if (mode.isArchived)
            continue;
        auto *item = new QAction(MenuText::literal(QStringLiteral("Переключиться на «")
                                     + boundedText(mode.name, MenuText::itemLimit - 20) + QStringLiteral("»")),
            this);
        insertAction(m_quitSeparator, item);
        const QUuid id = mode.id;
        connect(item, &QAction::triggered, this, [this, id] { m_store.switcher().switchTo(id); });
        m_modeActions.append(item);
    }
    m_modesSeparator->setVisible(!m_modeActions.isEmpty());
    followBootstrap();
}

void CommandMenu::followBootstrap()
{
    // Before the library is read, a change would be saved over it.
    const bool ready = m_store.libraryState().isBootstrapped();
    m_undo->setEnabled(ready);
    // Until onboarding is finished the store refuses every switch: a mode item would do nothing.
    const bool onboarded = m_store.preferences().value(PreferenceKeys::onboardingVersion) >= 2;
    for (QAction *item : std::as_const(m_modeActions))
        item->setEnabled(ready && onboarded);
    // Nor is there a palette over the wizard.
    m_palette->setEnabled(onboarded);
}

// Escape closes the menu and leaves the menu bar too. Left alone, the menu bar would keep the
// keyboard with no title marked and swallow every Tab, so that no ring showed anywhere; leaving it
// gives the keyboard back to the widget that had it before the menu opened.
void CommandMenu::keyPressEvent(QKeyEvent *event)
{
    const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    QMenu::keyPressEvent(event);
    if (!escape)
        return;
    if (auto *bar = qobject_cast<QMenuBar *>(QApplication::focusWidget())) {
        QKeyEvent leave(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &leave);
    }
}

ApplicationShortcutGuard::ApplicationShortcutGuard(QObject *parent)
    : QObject(parent)
{
}

bool ApplicationShortcutGuard::isGuarded(const QKeySequence &sequence)
{
    return sequence == paletteKeys() || sequence == undoKeys();
}

bool ApplicationShortcutGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isGuarded(QKeySequence(key->keyCombination()))) {
            // Left unaccepted, the key goes on to the shortcut map instead of the widget.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Quorvel
