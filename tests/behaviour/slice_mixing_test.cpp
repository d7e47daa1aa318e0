// What only the slice's mixing step does, on its small kitchen: the butter brings the blender,
// the flour takes the egg's class, the food and the egg are armed without a pour, the front look
// waits for a choice. The step it shares with the cupcake is in mixing_step_test.cpp.

#include <string>
#include <vector>

#include "recipes/slice/dough_tools.hpp"
#include "recipes/slice/dragebowl.hpp"
#include "recipes/slice/scene_four.hpp"
#include "slice_fixture.hpp"

namespace {

using slice_test::expect_near;
using slice_test::Hands;
using slice_test::Kitchen;

class Mixing : public Kitchen {
protected:
    void SetUp() override { load("fixtures/slice_mixing.json"); }
    game::SceneFour& scene() { return *obj("controller").get<game::SceneFour>(); }
};

// ---- the packs ------------------------------------------------------------------------------

TEST_F(Mixing, TheSpoonGoesAndTheBlenderButtonComesSixSecondsAfterTheButter) {
    t.e.call_op("SceneFour", "suger_drage", "");
    t.e.call_op("SceneFour", "butter_drage", "");
    press("spon");
    carry({0, 0, 0});
    let_go();
    t.seconds(2.5);
    expect_near(obj("spon").scale(), {0, 0, 0});

    press("butter_rect");
    carry({0, 0, 0});
    const double at = t.e.time();
    let_go();
    run_until(at, 5.9);
    EXPECT_FLOAT_EQ(obj("blender_btn").position().x, 4.46f);
    run_until(at, 6.3);
    EXPECT_FLOAT_EQ(obj("blender_btn").position().x, 2.29f);
}

TEST_F(Mixing, ThePackPositionNotThePointerDecidesThePour) {
    struct Case {
        float grab_dx;  // where on the pack the finger takes it
        float pointer_x;
        bool pours;
    };
    // The bowl spans -1.2 .. 1.2; the pack sits at x = 3.
    const Case cases[] = {{0.3f, 1.35f, true}, {-0.3f, 1.0f, false}, {0, 1.19f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer_x);
        Hands h;
        h.load("fixtures/slice_mixing.json");
        h.t.e.call_op("SceneFour", "salt_drage", "");
        h.press(h.obj("salt_rect").position() + sk::Vec3{c.grab_dx, 0, 0});
        h.carry({c.pointer_x, 0, 0});
        EXPECT_EQ(h.obj("salt_rect").get<game::Dragebowl>() == nullptr, c.pours);
        h.let_go();
        if (!c.pours) {
            expect_near(h.obj("salt_rect").position(), {3, -1, 0});
        }
    }
}

TEST_F(Mixing, PouringTheFlourDisarmsTheEggUntilTheEggIsArmed) {
    obj("egg0").set_scale({1, 1, 1});  // visible, so it can be taken
    t.e.call_op("SceneFour", "egg_drage", "");
    t.e.call_op("SceneFour", "flour_drage", "");
    t.frames(1);
    ASSERT_NE(obj("egg0").get<game::Dragebowl>(), nullptr);
    press("flour_rect");
    carry({0, 0, 0});
    let_go();
    EXPECT_EQ(obj("egg0").get<game::Dragebowl>(), nullptr);
    t.e.call_op("SceneFour", "egg_drage", "");
    auto* fresh = obj("egg0").get<game::Dragebowl>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->i, 0);
}

// ---- the controller -------------------------------------------------------------------------

TEST_F(Mixing, StartSweepsTheBowlBarAfterHalfASecond) {
    sk::ScrollView& bar = obj("P").scroll();
    const float v0 = bar.vertical();
    t.seconds(0.45);
    EXPECT_EQ(logged("L"), 0);
    EXPECT_EQ(bar.horizontal(), 0);
    EXPECT_EQ(bar.vertical(), v0);
    t.seconds(0.1);
    EXPECT_EQ(logged("L"), 1);
    EXPECT_GT(bar.horizontal(), 0);
    EXPECT_LT(bar.horizontal(), 0.1f);
    EXPECT_EQ(bar.vertical(), bar.horizontal());
    t.seconds(2.1);
    EXPECT_EQ(bar.horizontal(), 1);
    EXPECT_EQ(bar.vertical(), 1);
}

TEST_F(Mixing, ABowlSwapAfterTheFirstBarTookTheHintAwayAsksNothingOfIt) {
    // The first bar taken before any bowl took the hint away; the swaps do not look for it, and
    // a second bowl tapped while the first swaps in wins with its own front.
    press("baking_bar");
    carry({-2, -2, 0});
    let_go();
    ASSERT_FALSE(obj("finger1"));
    t.e.call_op("SceneFour", "bowl_bar", "front_b");
    t.e.call_op("SceneFour", "bowl_cg", "bowl_b");
    t.seconds(0.3);
    t.e.call_op("SceneFour", "bowl_bar", "block");
    t.e.call_op("SceneFour", "bowl_cg", "block");
    t.seconds(3);
    EXPECT_EQ(obj("bowl").sprite().name(), "block");
    EXPECT_EQ(obj("bowl_front").sprite().name(), "block");
    EXPECT_TRUE(t.error_lines.empty()) << t.error_lines.front();
}

TEST_F(Mixing, ABowlSwapBeforeAnyFrontChoiceLeavesTheFrontAsItIs) {
    const std::string front = obj("bowl_front").sprite().name();
    t.e.call_op("SceneFour", "bowl_cg", "bowl_b");
    t.seconds(2);
    EXPECT_EQ(obj("bowl").sprite().name(), "bowl_b");
    EXPECT_EQ(obj("bowl_front").sprite().name(), front);
    expect_near(obj("finger1").scale(), {1, 1, 1});
}

TEST_F(Mixing, TheFoodAndTheEggArmedOnlyFollowAndComeBack) {
    t.seconds(0.6);  // past the bowl bar's sweep and its log line
    obj("egg0").set_scale({1, 1, 1});
    t.e.call_op("SceneFour", "food_drage", "");
    t.e.call_op("SceneFour", "egg_drage", "");
    for (const char* name : {"food_rect", "egg0"}) {
        SCOPED_TRACE(name);
        const sk::Vec3 home = obj(name).position();
        const int logs = static_cast<int>(t.debug_lines.size());
        press(name);
        carry({0, 0, 0}, 3);  // in the bowl
        expect_near(obj(name).position(), {0, 0, 0});
        let_go();
        expect_near(obj(name).position(), home);
        EXPECT_NE(obj(name).get<game::Dragebowl>(), nullptr);
        EXPECT_EQ(static_cast<int>(t.debug_lines.size()), logs);
        EXPECT_EQ(sounds("fl"), 0);
    }
}

}  // namespace
