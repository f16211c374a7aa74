#pragma once

#include <QMenu>

class QAction;

namespace Quorvel {

class AppStore;
class UpdateService;

// The command menu "Quorvel" of the main window's menu bar. Its shortcuts (palette, undo, settings,
// quit) work in every window of the application that carries windowActions(), line edits included.
class CommandMenu : public QMenu {
    Q_OBJECT

public:
    static constexpr int modeItemLimit = 9;

    CommandMenu(AppStore &store, UpdateService &updates, QWidget *parent = nullptr);

    QAction *paletteAction() const { return m_palette; }
    QAction *undoAction() const { return m_undo; }
    QAction *settingsAction() const { return m_settings; }
    QAction *quitAction() const { return m_quit; }
    // What another window of the application adds to itself so that the shortcuts work there too.
    QList<QAction *> windowActions() const { return { m_palette, m_undo, m_settings, m_quit }; }
    QAction *updatesAction() const { return m_updates; }
    const QList<QAction *> &modeActions() const { return m_modeActions; }

signals:
    // Ctrl+, and the menu item: the application opens or raises the settings window.
    void settingsRequested();
    // Ctrl+Q and the menu item: the application quits, as the tray's "Выйти из Quorvel" does.
    void quitRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildModes();
    void followBootstrap();

    AppStore &m_store;
    QAction *m_palette;
    QAction *m_undo;
    QAction *m_settings;
    QAction *m_updates;
    QAction *m_modesSeparator;
    QAction *m_quitSeparator;
    QAction *m_quit;
    QList<QAction *> m_modeActions;
};

// Keeps the application-wide shortcuts from being eaten by the focused widget (a QLineEdit takes
// Ctrl+K as "delete to the end of the line" under xcb). Install on the application.
class ApplicationShortcutGuard : public QObject {
    Q_OBJECT

public:
    explicit ApplicationShortcutGuard(QObject *parent = nullptr);
    static bool isGuarded(const QKeySequence &sequence);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace Quorvel
