#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>

#include <chrono>

namespace Quorvel {

// The clock of every Qt animation of the thread while it lives: time stands still until its owner
// moves it, so a movement can be looked at exactly at its start, half-way and at its end. Galleries
// hold one around the movements they render and settle it before each still picture; tests hold one
// around the movements they check. QtCore only, so that any program can hold one. One at a time: Qt
// takes a single driver, and a second one made while the first lives is refused (with a warning)
// and moves nothing; current() gives the one held.
//
// Moving the clock delivers the events posted meanwhile, as the event loop would between frames,
// and nothing more: an object handed to deleteLater() goes when Qt's event loop would delete it
// (once the loop it was asked in has returned or, asked outside every loop, once a loop runs),
// never because time moved. A test that needs it gone turns the event loop.
class HeldClock final : public QAnimationDriver {
public:
    HeldClock()
    {
        install();
        if (!s_current)
            s_current = this;
    }
    ~HeldClock() override
    {
        if (s_current == this)
            s_current = nullptr;
        uninstall();
    }
    HeldClock(const HeldClock &) = delete;
    HeldClock &operator=(const HeldClock &) = delete;

    // The clock held now on this process's animation thread, if any.
    static HeldClock *current() { return s_current; }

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

    // Starts what was started and ends what was finished, without moving time: the posted events
    // of a few rounds (a finished movement may post the start of the next).
    static void settle()
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents();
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
    static inline HeldClock *s_current = nullptr;
};

} // namespace Quorvel
