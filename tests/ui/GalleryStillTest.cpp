#include "ui/design/HeldClock.h"
#include "ui/gallery/GalleryKit.h"
#include "ui/gallery/GalleryWindow.h"
#include "ui/shell/MainShellView.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

using namespace Quorvel;
using namespace std::chrono_literals;

namespace {

// One frame of a display at 60 Hz.
constexpr std::chrono::milliseconds frame(16);

// A still picture of a screen is taken at whatever moment a gallery gets to it, which on a busy
// machine falls anywhere inside the movement that brought the screen there. Caught at its first
// frames under a held clock, the movement is plainly under way; a still then shows where it ends,
// and another one a frame later shows the same.
void expectStillsAtRest(const std::function<void(GalleryKit::GalleryWindow &)> &change)
{
    GalleryKit::GalleryWindow gallery;
    MainWindow &window = gallery.showOnboarded(QSize(1240, 820));
    GalleryKit::TransitionsOn transitions;
    HeldClock clock;
    GalleryKit::toRest();

    change(gallery);
    clock.advance(0ms);
    const QImage started = window.grab().toImage();
    clock.advance(3 * frame);
    ASSERT_NE(window.grab().toImage(), started) << "the change starts a movement";

    const QImage first = GalleryKit::still(&window);
    clock.advance(frame);
    EXPECT_EQ(GalleryKit::still(&window), first);
    clock.advance(10s);
    EXPECT_EQ(window.grab().toImage(), first) << "a still shows the screen as it stays";
}

} // namespace

TEST(GalleryStill, ThePageAfterAChangeIsAtRest)
{
    expectStillsAtRest(
        [](GalleryKit::GalleryWindow &gallery) { gallery.window().shell()->select(AppDestination::modes); });
}

TEST(GalleryStill, AMessageThatRoseIsAtRest)
{
    expectStillsAtRest([](GalleryKit::GalleryWindow &gallery) { gallery.store().undo(); });
}
