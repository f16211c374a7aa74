#pragma once

#include <QMenu>

class QAction;

namespace Quorvel {

class AppStore;
class UpdateService;

// The command menu "Quorvel" of the main window's menu bar. Its palette and undo shortcuts work in
// every window of the application, line edits included.
class CommandMenu : public QMenu {
    Q_OBJECT

public:
    static constexpr int modeItemLimit = 9;

    CommandMenu(AppStore &store, UpdateService &updates, QWidget *parent = nullptr);

    QAction *paletteAction() const { return m_palette; }
    QAction *undoAction() const { return m_undo; }
    QAction *updatesAction() const { return m_updates; }
    const QList<QAction *> &modeActions() const { return m_modeActions; }

private:
    void rebuildModes();
    void followBootstrap();

    AppStore &m_store;
    QAction *m_palette;
    QAction *m_undo;
    QAction *m_updates;
    QAction *m_modesSeparator;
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
