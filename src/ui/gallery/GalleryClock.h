#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

#include <chrono>

namespace Quorvel::GalleryKit {

// The clock of every Qt animation of the thread while it lives: time stands still until its owner
// moves it, so a movement can be looked at exactly at its start, half-way and at its end. Galleries
// make one around the movements they render; tests make one around the movements they check.
// QtCore only, so that any program can hold one. One at a time: Qt takes a single driver, and a
// second one made while the first lives is refused (with a warning) and moves nothing.
class GalleryClock final : public QAnimationDriver {
public:
    GalleryClock() { install(); }
    ~GalleryClock() override { uninstall(); }

    qint64 elapsed() const override { return m_elapsed; }

    // Lets the animations started since the last call begin (Qt starts them from the event loop),
    // moves time on by step and draws the frame of that moment.
    void advance(std::chrono::milliseconds step)
    {
        settle();
        m_elapsed += step.count();
        QAnimationDriver::advance();
        settle();
    }

    // Starts what was started and removes what was finished, without moving time.
    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

protected:
    void start() override
    {
        // Qt reads the time since the driver started.
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};

} // namespace Quorvel::GalleryKit
