// The slice's mixing step on a small kitchen: the bars that reveal the packs, the packs poured
// into the bowl, the blender held in the bowl, and the scene controller's sequences.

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

struct Pour {
    const char* pack;
    const char* arm;   // SceneFour's arming op; none: armed as the last bar does it
    const char* hint;  // played by the arming, paused by the pour
    std::vector<const char*> plays;
    const char* sound;
    const char* particles;
    std::vector<const char*> grows;  // scaled to (1, 1, 1) by the pour
    bool over_bowl;                  // set over the bowl, else left where it was dropped
    sk::Vec3 rest;
    bool tips;          // turned to 110 degrees while it pours, upright at the end
    double done_after;  // seconds from the drop to `f`; negative: no `f`
};

const Pour kPours[] = {
    {"baking_rect",
     nullptr,
     "1",
     {"2"},
     "fl",
     "baking_partical",
     {"baking_layer"},
     true,
     {0.27f, 1.01f, 0},
     true,
     4.9},
    {"flour_rect",
     "flour_drage",
     "3",
     {"4"},
     "fl",
     "flour_partical",
     {"flour_layer"},
     true,
     {0.27f, 1.01f, 0},
     true,
     5},
    {"egg_rect", "egg_drage", "7", {"5"}, nullptr, nullptr, {"egg0"}, false, {}, false, -1},
    {"spon",
     "suger_drage",
     "8",
     {"9", "110"},
     "fl",
     "spon_partical",
     {"spon1", "suger_layer"},
     true,
     {-0.13f, -0.01f, 0},
     false,
     3},
    {"salt_rect",
     "salt_drage",
     "10",
     {"11"},
     "fl",
     "salt_partical",
     {"salt_layer"},
     true,
     {0.78f, 0.68f, 0},
     true,
     3},
    {"butter_rect",
     "butter_drage",
     "12",
     {"13"},
     "bd",
     nullptr,
     {"butter_layer", "butter_layer2", "butter_layer3"},
     true,
     {0.78f, 0.68f, 0},
     false,
     2.3},
};

TEST(SlicePourTest, EachPackPoursOnceWithItsOwnEffects) {
    for (const Pour& p : kPours) {
        SCOPED_TRACE(p.pack);
        Hands h;
        h.load("fixtures/slice_mixing.json");
        if (p.arm) {
            ASSERT_TRUE(h.t.e.call_op("SceneFour", p.arm, ""));
        } else {
            h.obj(p.pack).add<game::Dragebowl>();
            sk::tw::play(p.hint);
        }
        h.t.frames(1);
        ASSERT_TRUE(h.played(p.hint));
        ASSERT_NE(h.obj(p.pack).get<game::Dragebowl>(), nullptr);

        const sk::Vec3 drop{0.1f, -0.2f, 0};  // inside the bowl
        h.press(p.pack);
        h.carry(drop);
        const double at = h.t.e.time();
        EXPECT_EQ(h.obj(p.pack).get<game::Dragebowl>(), nullptr);
        EXPECT_TRUE(h.paused(p.hint));
        for (const char* id : p.plays) {
            EXPECT_TRUE(h.played(id)) << id;
        }
        if (p.sound) {
            EXPECT_EQ(h.sounds(p.sound), 1);
        }
        if (p.particles) {
            EXPECT_EQ(h.sparkles(p.particles), 1);
        }

        // The press has ended: the pack no longer follows, and letting go does not move it.
        h.carry({-2, 3, 0}, 5);
        h.let_go();
        if (p.tips) {
            h.run_until(at, 0.7);
            EXPECT_NEAR(h.obj(p.pack).rotation().z, 110, 0.5);
        }
        if (p.done_after > 0) {
            h.run_until(at, p.done_after - 0.1);
            EXPECT_EQ(h.sparkles("sp"), 0);
            h.run_until(at, p.done_after + 0.1);
            EXPECT_EQ(h.sparkles("sp"), 1);
            EXPECT_EQ(h.sounds("mg"), 1);
        }
        h.run_until(at, 7);
        for (const char* layer : p.grows) {
            expect_near(h.obj(layer).scale(), {1, 1, 1});
        }
        expect_near(h.obj(p.pack).position(), p.over_bowl ? p.rest : drop);
        EXPECT_NEAR(h.obj(p.pack).rotation().z, 0, 1e-3);
        if (p.done_after < 0) {
            EXPECT_EQ(h.sparkles("sp"), 0);
        }

        // Poured once: pressing it again does nothing.
        const sk::Vec3 was = h.obj(p.pack).position();
        h.drag_to(p.pack, {-2, -3, 0});
        expect_near(h.obj(p.pack).position(), was);
    }
}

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

// ---- the bars -------------------------------------------------------------------------------

TEST_F(Mixing, TheBarsRevealTheirPacksOneAfterAnother) {
    struct Bar {
        const char* bar;
        const char* pack;
        const char* log;
        const char* next;
    };
    const Bar chain[] = {
        {"baking_bar", "baking_rect", "rect find", "flour_bar"},
        {"flour_bar", "flour_rect", "flour_rect", "egg_bar"},
        {"egg_bar", "egg_rect", "egg_rect", "butter_bar"},
        {"butter_bar", "butter_rect", "butter_rect", "salt_bar"},
        {"salt_bar", "salt_rect", "salt_rect", "suger_bar"},
        {"suger_bar", "suger_rect", "suger_rect", nullptr},
    };
    // The first pack already carries a Dragebowl that has been pressed once; the last bar
    // gives it a fresh one.
    obj("baking_rect").add<game::Dragebowl>();
    drag_to("baking_rect", {3, 4, 0});
    ASSERT_EQ(obj("baking_rect").get<game::Dragebowl>()->i, 1);

    for (const Bar& b : chain) {
        SCOPED_TRACE(b.bar);
        ASSERT_NE(obj(b.bar).get<game::Drag>(), nullptr);
        if (b.next) {
            EXPECT_EQ(obj(b.next).get<game::Drag>(), nullptr);
        }
        EXPECT_FLOAT_EQ(alpha(b.pack), 0.4f);
        drag_to(b.bar, obj(b.pack).position());
        EXPECT_EQ(logged(b.log), 1);
        EXPECT_FLOAT_EQ(alpha(b.pack), 1);
        EXPECT_FALSE(obj(b.bar));
        if (b.next) {
            EXPECT_NE(obj(b.next).get<game::Drag>(), nullptr);
        }
        if (std::string(b.bar) == "egg_bar") {
            t.seconds(0.3);  // the egg brings the last three bars up
            for (const char* up : {"butter_bar", "suger_bar", "salt_bar"})
                EXPECT_FLOAT_EQ(obj(up).position().y, -3.9f) << up;
        }
    }
    t.frames(1);
    EXPECT_TRUE(played("1"));
    expect_near(obj("spon").scale(), {1, 1, 0});
    EXPECT_FALSE(obj("bar").sprite().enabled);
    auto* armed = obj("baking_rect").get<game::Dragebowl>();
    ASSERT_NE(armed, nullptr);
    EXPECT_EQ(armed->i, 0);
}

TEST_F(Mixing, TheFirstBarTakesTheHintAwayAndGrowsWhileHeld) {
    press("baking_bar");
    carry({-2, -2, 0});  // nowhere near its pack
    EXPECT_FALSE(obj("finger1"));
    t.seconds(0.2);
    EXPECT_GT(obj("baking_bar").scale().x, 1.4f);
    let_go();
    expect_near(obj("baking_bar").position(), {-2.5f, -4, 0});
    t.seconds(0.2);
    expect_near(obj("baking_bar").scale(), {1.5f, 1.5f, 0});  // keeps its grown size
}

TEST_F(Mixing, ABarOnAnotherBarsPackDoesNothing) {
    obj("flour_bar").add<game::Drag>();
    drag_to("flour_bar", obj("egg_rect").position(), 3);
    EXPECT_TRUE(obj("flour_bar"));
    EXPECT_FLOAT_EQ(alpha("egg_rect"), 0.4f);
    EXPECT_EQ(logged("egg_rect"), 0);
    EXPECT_EQ(obj("egg_bar").get<game::Drag>(), nullptr);
}

// ---- the blender ----------------------------------------------------------------------------

TEST_F(Mixing, TheBlenderSlidesOnlyAlongTheRimWhateverThePointerDoes) {
    obj("blender").add<game::Drag>();
    press("blender");
    struct Case {
        sk::Vec3 pointer, at;
    };
    const Case cases[] = {
        {{3, 2, 0}, {-0.1f, -1, 0}},
        {{-5, -4, 0}, {-1, -1, 0}},
        {{-0.5f, 4, 0}, {-0.5f, -1, 0}},
    };
    for (const Case& c : cases) {
        carry(c.pointer);
        expect_near(obj("blender").position(), c.at);
    }
    EXPECT_EQ(sounds("blll"), 1) << "the clamped place is in the bowl, wherever the pointer is";
    let_go();
    expect_near(obj("blender").position(), {2.5f, -1, 0});
}

TEST_F(Mixing, TheMixingRunsOnlyWhileTheBlenderIsHeldInTheBowl) {
    for (const char* layer : {"baking_layer", "salt_layer"}) obj(layer).set_scale({1, 1, 1});
    obj("blender").add<game::Drag>();
    const sk::Obj mixing = obj("mixing");
    press("blender");
    carry({0, 0, 0});
    EXPECT_TRUE(obj("blender_bar").animator().is_playing());
    t.seconds(0.45);
    const std::string stopped_at = mixing.sprite().name();
    EXPECT_NE(stopped_at, "1");
    EXPECT_NEAR(obj("blender").rotation().z, 30, 0.01);
    let_go();

    EXPECT_FALSE(obj("blender_bar").animator().is_playing());
    EXPECT_FALSE(mixing.animator().is_playing());
    EXPECT_TRUE(obj("blll").audio().paused());
    t.seconds(1);
    EXPECT_NEAR(obj("blender").rotation().z, 0, 1e-3);
    expect_near(mixing.scale(), {1, 1, 1});  // shown 0.9 s after it was first held in
    const std::string after_rest = mixing.sprite().name();
    t.seconds(1);
    EXPECT_EQ(mixing.sprite().name(), after_rest) << "paused while the blender is out";
    expect_near(obj("baking_layer").scale(), {0, 0, 0});
    expect_near(obj("salt_layer").scale(), {0, 0, 0});

    press("blender");
    carry({0, 0, 0});
    t.frames(1);
    EXPECT_TRUE(mixing.animator().is_playing());
    EXPECT_NE(mixing.sprite().name(), "1") << "resumed, not started again";
    EXPECT_EQ(logged("your animation end"), 0);

    t.seconds(1);  // the clip reaches its last picture, "10"
    EXPECT_GE(logged("your animation end"), 1);
    EXPECT_FALSE(mixing.has(sk::Component::Animator));
    EXPECT_TRUE(played("112"));
    EXPECT_TRUE(obj("blll").audio().paused());
    const int sparkles_then = sparkles("sp");
    EXPECT_GE(sparkles_then, 1);
    EXPECT_EQ(sounds("mg"), sparkles_then);
    t.frames(2);
    EXPECT_EQ(sparkles("sp"), sparkles_then + 2) << "it completes again on every frame held";
    let_go();  // the clip's component is gone: the let-go skips its pause
    EXPECT_EQ(logged("your animation end"), sparkles_then + 2);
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

TEST_F(Mixing, TheBowlSwapBringsTheChosenLookThePacksTheBarsAndTheHint) {
    t.e.call_op("SceneFour", "bowl_bar", "front_b");
    EXPECT_EQ(logged("bow_bar name front_b"), 1);
    EXPECT_EQ(scene().bow, "front_b");
    t.e.call_op("SceneFour", "bowl_cg", "bowl_b");
    EXPECT_EQ(scene().s, "bowl_b");
    t.seconds(0.6);
    EXPECT_FLOAT_EQ(obj("bowl").position().x, 7.91f);
    EXPECT_NE(obj("bowl").sprite().name(), "bowl_b");
    t.seconds(0.2);
    EXPECT_EQ(obj("bowl").sprite().name(), "bowl_b");
    EXPECT_EQ(obj("bowl_front").sprite().name(), "front_b");
    EXPECT_TRUE(obj("bowl_bar"));
    t.seconds(0.25);
    EXPECT_FALSE(obj("bowl_bar")) << "the choice bar is put away";
    EXPECT_FALSE(played("finger1"));
    t.seconds(0.8);
    expect_near(obj("finger1").scale(), {1, 1, 1});
    EXPECT_TRUE(played("finger1"));
    t.seconds(2);
    EXPECT_FLOAT_EQ(obj("bowl").position().x, -0.18f);
    struct Place {
        const char* pack;
        sk::Vec3 at;
    };
    const Place places[] = {
        {"baking_rect", {1.94f, -0.68f, 1}}, {"flour_rect", {1.57f, -2.73f, 1}},
        {"egg_rect", {2.4f, -1.82f, 1}},     {"butter_rect", {-2.14f, -3.01f, 1}},
        {"suger_rect", {-2.4f, -1.2f, 1}},   {"salt_rect", {-2.47f, -1.95f, 1}},
    };
    for (const Place& p : places) {
        expect_near(obj(p.pack).position(), p.at);
    }
    for (const char* bar : {"baking_bar", "egg_bar", "flour_bar"})
        EXPECT_FLOAT_EQ(obj(bar).position().y, -3.9f) << bar;
}

TEST_F(Mixing, OneBowlARecipeAndNoHintAskedForOnceTheBarsAreStarted) {
    // A second bowl tapped while the first swap runs changes nothing; the first bar taken
    // before any bowl took the hint away, and the swap does not look for it.
    press("baking_bar");
    carry({-2, -2, 0});
    let_go();
    ASSERT_FALSE(obj("finger1"));
    t.e.call_op("SceneFour", "bowl_bar", "front_b");
    t.e.call_op("SceneFour", "bowl_cg", "bowl_b");
    t.seconds(0.3);
    t.e.call_op("SceneFour", "bowl_bar", "front_c");
    t.e.call_op("SceneFour", "bowl_cg", "bowl_c");
    t.seconds(3);
    EXPECT_EQ(obj("bowl").sprite().name(), "bowl_b");
    EXPECT_EQ(obj("bowl_front").sprite().name(), "front_b");
    EXPECT_EQ(logged("bow_bar name front_c"), 0);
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

TEST_F(Mixing, TheBlenderButtonOpensTheBlenderChoice) {
    obj("blender_btn").set_position({2.29f, -2, 0});
    t.e.call_op("SceneFour", "blender_btn", "");
    t.frames(1);
    EXPECT_FLOAT_EQ(obj("bowl").position().x, -1.02f) << "at once";
    t.seconds(0.2);
    EXPECT_FLOAT_EQ(obj("bar2").position().y, -3.970548f);
    EXPECT_FLOAT_EQ(obj("blenderbar").position().y, -4.1f);
    t.seconds(0.7);
    EXPECT_FLOAT_EQ(obj("blender_btn").position().x, 2.29f);
    t.seconds(0.4);
    EXPECT_FLOAT_EQ(obj("blender_btn").position().x, 4.46f);
    t.seconds(2);
    EXPECT_EQ(obj("P2").scroll().horizontal(), 1);
    EXPECT_EQ(obj("P2").scroll().vertical(), 1);
}

TEST_F(Mixing, TheBlenderSwapReArmsTheBlenderAfreshAndBringsItBackInTheChosenLook) {
    auto* old = obj("blender").add<game::Drag>();
    drag_to("blender", {4, 4, 0});
    ASSERT_EQ(old->i, 1);
    t.e.call_op("SceneFour", "blender_cg", "blender_b");
    EXPECT_EQ(scene().bl, "blender_b");
    t.seconds(0.45);
    EXPECT_EQ(obj("blender").get<game::Drag>(), old);
    t.seconds(0.1);
    EXPECT_FLOAT_EQ(obj("blender").position().x, 5.43f);
    auto* fresh = obj("blender").get<game::Drag>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->i, 0);
    EXPECT_FALSE(played("15"));
    t.seconds(0.2);
    EXPECT_TRUE(played("15"));
    EXPECT_EQ(obj("blender").sprite().name(), "blender_b");
    t.seconds(0.9);
    EXPECT_FLOAT_EQ(obj("blender").position().x, 1.69f);
    EXPECT_FLOAT_EQ(obj("bar2").position().y, -5.8f);
    EXPECT_FLOAT_EQ(obj("blenderbar").position().y, -5.8f);
}

TEST_F(Mixing, TheEggCracksAndItsLayerGrowsAfterTwoSeconds) {
    t.e.call_op("SceneFour", "eg", "");
    t.frames(1);
    EXPECT_TRUE(obj("egg0").animator().is_playing());
    EXPECT_EQ(obj("egg0").animator().clip(), "crack");
    EXPECT_TRUE(played("6"));
    t.seconds(1.9);
    expect_near(obj("egg_layer").scale(), {0, 0, 0});
    t.seconds(2.2);
    expect_near(obj("egg_layer").scale(), {1, 1, 1});
}

TEST_F(Mixing, EachArmingPlaysItsHintAndMakesItsPacksDraggable) {
    struct Arm {
        const char* op;
        const char* hint;
        std::vector<const char*> packs;
    };
    const Arm arms[] = {
        {"flour_drage", "3", {"flour_rect"}},     {"food_drage", nullptr, {"food_rect"}},
        {"egg_drage", "7", {"egg_rect", "egg0"}}, {"suger_drage", "8", {"spon"}},
        {"salt_drage", "10", {"salt_rect"}},      {"butter_drage", "12", {"butter_rect"}},
    };
    for (const Arm& a : arms) {
        SCOPED_TRACE(a.op);
        Hands h;
        h.load("fixtures/slice_mixing.json");
        h.t.frames(1);
        const int before = h.started_authored();
        ASSERT_TRUE(h.t.e.call_op("SceneFour", a.op, ""));
        h.t.frames(1);
        EXPECT_EQ(h.started_authored(), before + (a.hint ? 1 : 0));
        if (a.hint) {
            EXPECT_TRUE(h.played(a.hint));
        }
        for (const char* p : a.packs) {
            EXPECT_NE(h.obj(p).get<game::Dragebowl>(), nullptr) << p;
        }
    }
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

TEST_F(Mixing, NextSparklesThenGoesOnWithLevelThirteen) {
    t.e.call_op("SceneFour", "next", "");
    t.frames(1);
    EXPECT_EQ(sparkles("sn"), 1);
    t.seconds(1.4);
    EXPECT_FALSE(load_asked("LoadingScreen 1"));
    t.seconds(0.2);
    EXPECT_EQ(game::GameManager::Instance().level, 13);
    EXPECT_TRUE(loaded("LoadingScreen 1"));
}

TEST_F(Mixing, BackGoesToTheRecipeChoiceAlsoDuringASequence) {
    t.e.call_op("SceneFour", "bowl_cg", "bowl_b");
    t.seconds(0.3);
    t.back(true);
    t.frames(1);
    EXPECT_TRUE(loaded("Scene1"));
}

}  // namespace
