// The window's one pointer (mouse and fingers merged) and the window loop itself, run on the
// dummy video driver.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend_sdl/window.hpp"
#include "support/test_support.hpp"

namespace sk {
namespace {

struct Seen {
    bool held;
    float x;
    bool back;
};

Seen frame(PointerTracker& p) {
    Input in;
    p.before_frame(in);
    p.after_frame();
    return {in.raw_pressed, in.raw_pointer.x, in.raw_back};
}

TEST(PointerTracker, FirstFingerOwnsThePointerUntilItLifts) {
    PointerTracker p;
    p.down(7, {100, 100});
    p.down(8, {300, 300});  // a second finger
    p.move(8, {310, 310});
    p.down(PointerTracker::kMouse, {400, 400});
    EXPECT_TRUE(frame(p).held);
    EXPECT_EQ(frame(p).x, 100);
    p.up(8, {310, 310});
    EXPECT_TRUE(frame(p).held) << "the other finger lifting changes nothing";
    p.move(7, {150, 120});
    EXPECT_EQ(frame(p).x, 150);
    p.up(7, {160, 120});
    Seen s = frame(p);
    EXPECT_FALSE(s.held);
    EXPECT_EQ(s.x, 160);
    // Free again: the next finger takes it.
    p.down(9, {50, 50});
    EXPECT_TRUE(frame(p).held);
    EXPECT_EQ(frame(p).x, 50);
}

TEST(PointerTracker, QuickTapsSpanTwoFrames) {
    PointerTracker p;
    p.down(PointerTracker::kMouse, {10, 10});
    p.up(PointerTracker::kMouse, {10, 10});
    p.back(true);
    p.back(false);
    Seen first = frame(p), second = frame(p), third = frame(p);
    EXPECT_TRUE(first.held);
    EXPECT_TRUE(first.back);
    EXPECT_FALSE(second.held);
    EXPECT_FALSE(second.back);
    EXPECT_FALSE(third.held);

    // A press seen by a frame is released at once on its up.
    p.down(PointerTracker::kMouse, {10, 10});
    EXPECT_TRUE(frame(p).held);
    p.up(PointerTracker::kMouse, {10, 10});
    EXPECT_FALSE(frame(p).held);
}

TEST(PointerTracker, HoverMovesOnlyAFreePointer) {
    PointerTracker p;
    p.hover({20, 30});
    EXPECT_EQ(frame(p).x, 20);
    p.down(3, {40, 40});
    p.hover({90, 90});
    EXPECT_EQ(frame(p).x, 40);
}

TEST(Window, RunsFramesAndReturnsTheGamesExitCode) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    test::TestEngine t;
    WindowOptions o;
    o.width = 360;
    o.height = 640;
    o.max_frames = 3;
    EXPECT_EQ(run_window(t.e, o), 0);
    EXPECT_EQ(t.e.frame_count(), 3);
    EXPECT_EQ(t.e.camera.screen_w, 360) << "the camera sees the window's pixels";
    EXPECT_EQ(t.e.camera.screen_h, 640);

    t.e.quit(4);
    o.max_frames = 100;
    EXPECT_EQ(run_window(t.e, o), 4);
    EXPECT_EQ(t.e.frame_count(), 4) << "the loop ends on the frame the game quits";
}

}  // namespace
}  // namespace sk
