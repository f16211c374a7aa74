#pragma once

#include "ui/gallery/GalleryClock.h"

namespace QuorvelTest {

// The galleries' held clock: tests look at a movement through the very clock the galleries use to
// render it half-way.
using AnimationClock = Quorvel::GalleryKit::GalleryClock;

} // namespace QuorvelTest
