#pragma once

#include "QuorvelWidgetProvider.h"
#include "QuorvelWidgetView.h"

#include <QPoint>
#include <QTimer>
#include <QWidget>

class QMenu;

class QScreen;

namespace Quorvel {

class DesktopWidgetHints;
class ProcessLauncher;
class WidgetPlacement;

// The widget on the desktop: a frameless window below all others, on every desktop, out of the
// task bar. A tap opens the application; a press that moves drags the window; a right click
// offers the two sizes and removal.
class QuorvelWidgetWindow : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ProcessLauncher &launcher;
        QString programFolder; // where the application's program is looked for
        WidgetPlacement &placement;
        DesktopWidgetHints &hints;
        // False where the window system places the window itself (Wayland): the position it
        // reports then is not where the window is, and is never stored.
        bool keepsPlace = true;
    };

    explicit QuorvelWidgetWindow(Services services, QWidget *parent = nullptr);

    QuorvelWidgetView *view() const { return m_view; }
    // A timeline's entry, drawn redacted when it only stands in for a summary that was not read:
    // the placeholder's texts are not the user's and must not pass for them on the desktop.
    void showTimeline(const WidgetTimeline &timeline);
    void setFamily(WidgetFamily family);

    // Creates the native window, marks it as a desktop widget before it is ever mapped, puts it
    // where it was left (inside the screen) and shows it without taking the focus.
    void present();

    // The right-click menu, built afresh for the current size; the caller owns it.
    QMenu *createMenu();

    static QString title();

Q_SIGNALS:
    void removeRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The screen the frame mostly lies on, else the primary one.
    static QScreen *screenFor(const QRect &frame);
    void keepOnScreen();
    void watchScreens();

    Services m_services;
    QuorvelWidgetView *m_view;
    bool m_translucent;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_pressOrigin;
    QTimer m_savePosition;
};

} // namespace Quorvel
