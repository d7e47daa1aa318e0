// Objects that outlive their scene (the music, kept objects), the tap burst, the bob, the
// re-parenting while dragged out of a scroll view, the name logger and the link holder.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "behaviour/frame_menus_kit.hpp"
#include "menus/small_effects.hpp"

namespace frame_test {
namespace {

// One fixture serves all the tests below except the music one. Positions, scales and names in it
// are repeated as numbers and strings here, so moving an object there changes what these tests
// must expect.
constexpr const char* kEffects = "fixtures/frame_effects.json";

// Failures are reported at the lines of this helper, so `what` is what tells the calls apart. A
// tolerance of 0 is allowed and asks for exact equality.
void expect_near(sk::Vec3 got, sk::Vec3 want, float tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

TEST(BackgroundMusic, PlaysOnceHoweverOftenTheMenuComesBack) {
    Stage s;
    ASSERT_TRUE(s.load("MainMenu"));
    s.t.frames(1);
    const sk::Obj first = s.obj("BgMusic");
    for (int round = 0; round < 3; ++round) {
        s.t.e.load_scene("Scene1");
        s.t.frames(2);
        s.t.e.load_scene("MainMenu");
        s.t.frames(2);
    }
    // One load at the start and two in each of the three rounds make 7.
    EXPECT_EQ(s.new_scenes().size(), 7u);
    const auto sounds = s.events("sound");
    // Counts starts over the whole run, so a second copy that played briefly before being removed
    // would show up here even though the object count below is 1.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "BgMusic music.ogg"), 1);
    ASSERT_EQ(s.t.e.find_all("BgMusic").size(), 1u);
    EXPECT_EQ(s.t.e.find_all("BgMusic")[0], first) << "the first one is the one that stays";
    EXPECT_TRUE(first.audio().is_playing());
}

TEST(Survivors, KeptObjectsCrossALoadWithTheirChildrenAndOnlyOneSaysSo) {
    Stage s;
    ASSERT_TRUE(s.load(kEffects));
    s.t.frames(1);
    ASSERT_TRUE(s.load("fixtures/frame_blank.json"));
    s.t.frames(1);
    ASSERT_TRUE(s.obj("keeper"));
    // The kept object itself may not move at all; its child's world position is worked out through
    // the parent, hence the small tolerance there.
    expect_near(s.obj("keeper").position(), {-2, -3, 0}, 0, "keeper");
    ASSERT_TRUE(s.obj("keeper_child"));
    expect_near(s.obj("keeper_child").position(), {-1.5f, -3, 0}, 1e-6f, "its child");
    EXPECT_TRUE(s.obj("quiet"));
    EXPECT_FALSE(s.obj("plain"));
    // Both "keeper" and "quiet" survive, so a count of 1 means one of them is kept without writing
    // the line.
    EXPECT_EQ(s.count_logged("not destroy on load"), 1);
}

TEST(TapBurst, FollowsEveryTapAtDepthMinusFiveOnlyOnTheDownFrame) {
    Stage s;
    ASSERT_TRUE(s.load(kEffects));
    s.t.frames(1);
    sk::Obj burst = s.obj("Click_Particale");
    EXPECT_EQ(burst.particles().order, 20);
    auto* tapper = s.t.e.first_of<game::Click_Particle_Script>();

    s.t.pointer_down({-1.2f, -2.2f, 0});
    s.t.frames(1);
    expect_near(burst.local_position(), {-1.2f, -2.2f, -5}, 1e-4f, "at the tap");
    EXPECT_EQ(burst.particles().plays(), 1);
    // `mousex` and `mousey` hold the pointer in screen pixels, while `mouseposition` holds the
    // same point in world units, so the expected pixels come from the camera.
    const sk::Vec3 px = s.t.e.camera.world_to_screen({-1.2f, -2.2f, 0});
    EXPECT_NEAR(tapper->mousex, px.x, 1e-3);
    EXPECT_NEAR(tapper->mousey, px.y, 1e-3);
    EXPECT_NEAR(tapper->mouseposition.x, -1.2f, 1e-4);
    EXPECT_NEAR(tapper->mouseposition.y, -2.2f, 1e-4);

    s.t.pointer_move({0.5f, 0.5f, 0});  // held and moved: no more bursts
    s.t.frames(10);
    s.t.pointer_up();
    s.t.frames(1);
    EXPECT_EQ(burst.particles().plays(), 1);
    expect_near(burst.local_position(), {-1.2f, -2.2f, -5}, 1e-4f, "stays where it burst");

    // The knob lies at (1.5, -3), and the burst takes its x and y from there but keeps its own
    // depth of -5.
    s.tap("knob");  // on a button too; the button does its own work
    expect_near(burst.local_position(), {1.5f, -3, -5}, 1e-4f, "on the button");
    EXPECT_EQ(burst.particles().plays(), 2);
    // The logged text joins the fixed words and the object's name "namer" without a space.
    EXPECT_TRUE(s.t.logged("Name of scenenamer"));
    EXPECT_EQ(s.t.e.first_of<game::GetName>()->name, "namer");
}

TEST(Bob, MovesBackAndForthBetweenItsPlaceAndAPointALittleAboveAtDepthZero) {
    Stage s;
    ASSERT_TRUE(s.load(kEffects));
    sk::Obj hopper = s.obj("hopper");
    std::vector<sk::Vec3> path;
    // 150 frames are two and a half periods of 60, enough to reach both ends and to compare a full
    // period with the next.
    for (int i = 0; i < 150; ++i) {
        s.t.frames(1);
        path.push_back(hopper.position());
    }
    float lo_y = 99, hi_y = -99, lo_z = 99, hi_z = -99;
    for (const sk::Vec3& p : path) {
        EXPECT_FLOAT_EQ(p.x, 2.0f);
        // The ends are y 3, z 7 and y 3.1, z 0, so z falls by 70 for each unit of y: at y 3.05 it
        // is 3.5.
        EXPECT_NEAR(p.z, 7 - 70 * (p.y - 3), 1e-3) << "on the line between the two ends";
        lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
        lo_z = std::min(lo_z, p.z), hi_z = std::max(hi_z, p.z);
    }
    EXPECT_NEAR(lo_y, 3.0f, 1e-4);
    EXPECT_NEAR(hi_y, 3.1f, 1e-4);
    EXPECT_NEAR(lo_z, 0.0f, 1e-3);
    EXPECT_NEAR(hi_z, 7.0f, 1e-3);
    for (size_t i = 0; i + 60 < path.size(); ++i)
        expect_near(path[i], path[i + 60], 1e-3f,
                    "once a second, forever: frame " + std::to_string(i));
    // Frame 0 is at the lower end and frame 30 at the upper one, so going back from the latter
    // takes 0.1 off y and adds 7 to z.
    expect_near(path[0], path[30] + sk::Vec3{0, -0.1f, 7}, 1e-3f, "half a second from end to end");
}

TEST(ScrollDrag, HangsUnderTheScrollViewWhileDraggedAndBackUnderTheContentKeepingItsPlace) {
    Stage s;
    ASSERT_TRUE(s.load(kEffects));
    s.t.frames(1);
    sk::Obj item = s.obj("item");
    const sk::Vec3 at = item.position();
    expect_near(at, {1, 1.5f, 0}, 1e-5f, "authored under two scales");

    s.t.pointer_down(at);
    s.t.frames(1);
    // The press frame leaves the parent alone; the next frame with the finger still down moves the
    // item, even though the pointer has not moved.
    EXPECT_EQ(item.parent(), s.obj("content")) << "a press alone changes nothing";
    s.t.frames(1);
    EXPECT_EQ(item.parent(), s.obj("ScrollView"));
    expect_near(item.position(), at, 1e-5f, "same place under the scroll view");
    // The same world point is (1, 0.25, 0) under the scroll view and (1, 1, 0) under the content.
    // Changing the parent must therefore rewrite the local position, or the item would jump.
    expect_near(item.local_position(), {1, 0.25f, 0}, 1e-5f, "in the scroll view's units");
    s.t.pointer_up();
    s.t.frames(1);
    EXPECT_EQ(item.parent(), s.obj("content"));
    expect_near(item.position(), at, 1e-5f, "same place back under the content");
    expect_near(item.local_position(), {1, 1, 0}, 1e-5f, "in the content's units");
}

TEST(LinkHolder, FillsTheMakerAccountsLinksWhenItsSceneStarts) {
    Stage s;
    ASSERT_TRUE(s.load(kEffects));
    auto* links = s.t.e.first_of<game::Links_Fun>();
    ASSERT_NE(links, nullptr);
    // No frame has run since the load, so the links have to be filled during the load itself. Two
    // of the fields share one address.
    EXPECT_EQ(links->facebook, s.links().MakerPageUrl);
    EXPECT_EQ(links->more, s.links().MakerPageUrl);
    EXPECT_EQ(links->privacy, s.links().PrivacyPolicyUrl);
}

}  // namespace
}  // namespace frame_test
