// The watermelon slice played through the shipped scenes by the demo script, as a child would:
// from the splash to the last bite, with the pointer only.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/play_through.hpp"
#include "support/recipe_plays.hpp"

namespace {

using SlicePlayThrough = sk::test::PlayThrough;

TEST_F(SlicePlayThrough, FromTheSplashToTheLastBite) {
    runner->run(sk::test::demo_without_quit("slice"));

    const sk::test::RecipePlay& play = sk::test::slice_play();
    EXPECT_EQ(scenes(), play.chain);
    EXPECT_EQ(levels, play.levels);
    for (auto& e : events) EXPECT_NE(e.kind, "error") << "in " << e.scene << ": " << e.text;
    // Each step's work shows in the log of its own scene.
    expect_landmarks(play);

    // The decorated slice came along: every colour built up, every seed showing, three bites.
    sk::Obj bred = te.obj("bred");
    ASSERT_TRUE(bred);
    for (const char* colour : {"r", "w", "g"})
        EXPECT_GT(te.obj(colour).sprite().alpha(), 0.98f) << colour;
    for (int k = 1; k <= 10; ++k) {
        std::string seed = "b";
        seed += std::to_string(k);  // not "b" + ...: g++ 12 warns falsely of an overlap there
        EXPECT_EQ(te.obj(seed).sprite().alpha(), 1.0f) << seed;
    }
    EXPECT_EQ(te.obj("Container").child_count(), 3);

    // Replay keeps the slice and clears the bites; home puts the slice away.
    runner->run(sk::app::parse_script("click replay_btn\nwait 1\n"));
    EXPECT_EQ(te.e.scene_name(), "LastScene");
    ASSERT_TRUE(te.obj("bred"));
    EXPECT_EQ(te.obj("Container").child_count(), 0);
    runner->run(sk::app::parse_script("click home_btn\nwait 1\n"));
    EXPECT_EQ(te.e.scene_name(), "MainMenu");
    EXPECT_FALSE(te.obj("bred"));
}

// The sorting orders of the sprites that do, or do not, survive scene loads.
std::vector<int> orders(const std::vector<sk::ObjectData*>& objects, bool surviving) {
    std::vector<int> out;
    for (auto* d : objects)
        if (d->sprite && d->survives == surviving) out.push_back(d->sprite->order);
    return out;
}

TEST(SliceLayers, TheLoadingArtCoversTheSliceAndTheBitesLieOnIt) {
    game::GameManager::reset_for_tests();
    sk::test::TestEngine te;
    ASSERT_TRUE(te.load("slice"));
    te.obj("bred").survive();  // as the slice's two exits do

    // On the way to the end scene the slice stays in the world under the loading scene's art.
    ASSERT_TRUE(te.load("LoadingScreen 1"));
    const std::vector<int> treat = orders(te.e.objects(), true);
    const std::vector<int> loading = orders(te.e.objects(), false);
    ASSERT_FALSE(treat.empty());
    ASSERT_FALSE(loading.empty());
    EXPECT_GT(*std::min_element(loading.begin(), loading.end()),
              *std::max_element(treat.begin(), treat.end()));

    // In the end scene a bite lies on the slice, its seeds and colours, and under the hand and
    // the buttons.
    ASSERT_TRUE(te.load("LastScene"));
    ASSERT_TRUE(te.obj("bred"));
    te.pointer_down({0.2f, -1.9f, 0});
    te.frames(2);
    te.pointer_up();
    te.frames(2);
    sk::Obj bites = te.obj("Container");
    ASSERT_EQ(bites.child_count(), 1);
    const int bite = bites.child(0).sprite().order;
    EXPECT_GT(bite, *std::max_element(treat.begin(), treat.end()));
    for (const char* over : {"eat_hint_hand", "home_btn", "replay_btn", "rate_btn"})
        EXPECT_LT(bite, te.obj(over).sprite().order) << over;
}

}  // namespace
