#pragma once

#include "PictureDistance.h"
#include "ui/design/HeldClock.h"

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <functional>

namespace QuorvelTest {

// What a movement that has just begun looks like as it starts, at 0.1 s, at 0.2 s and once settled,
// seen through seen (a picture of the place where it plays).
struct MovementFrames {
    QImage start;
    QImage middle;
    QImage at200;
    QImage end;
};

inline MovementFrames framesOf(Quorvel::HeldClock &clock, const std::function<QImage()> &seen)
{
    using namespace std::chrono_literals;
    MovementFrames frames;
    clock.advance(0ms);
    frames.start = seen();
    clock.advance(100ms);
    frames.middle = seen();
    clock.advance(100ms);
    frames.at200 = seen();
    clock.advance(2000ms);
    frames.end = seen();
    return frames;
}

// A change that runs on a spring still moving at 0.2 s or, under reduced motion, on a fade over by
// then: it starts from the picture before, is between the two looks at 0.1 s and ends changed.
inline void expectSpringOrFade(const QImage &before, const MovementFrames &frames, bool reduced)
{
    EXPECT_LT(pictureDistance(frames.start, before), 0.5) << "as it was, as it starts";
    EXPECT_GT(pictureDistance(frames.end, before), 0.5) << "changed in the end";
    EXPECT_GT(pictureDistance(frames.middle, before), 0.1) << "on its way";
    EXPECT_GT(pictureDistance(frames.middle, frames.end), 0.1) << "not there yet";
    if (reduced)
        EXPECT_LT(pictureDistance(frames.at200, frames.end), 0.05) << "the fade is over at 0.2 s";
    else
        EXPECT_GT(pictureDistance(frames.at200, frames.end), 0.02) << "the spring still moves at 0.2 s";
}

} // namespace QuorvelTest
