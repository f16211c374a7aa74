#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>

namespace Quorvel::Bench {

// Runs the event loop until the widget has painted once after it is shown or asked to update.
inline void waitForPaint(QWidget &widget)
{
    struct Watcher : QObject {
        bool painted = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } watcher;
    widget.installEventFilter(&watcher);
    if (widget.isVisible())
        widget.update();
    else
        widget.show();
    while (!watcher.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    widget.removeEventFilter(&watcher);
}

} // namespace Quorvel::Bench
