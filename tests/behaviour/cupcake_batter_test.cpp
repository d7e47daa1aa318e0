// The cupcake's batter step: first the shipped scene played through as a child would, then on a
// small kitchen the bars that reveal the packs, the packs poured into the bowl, the blender held
// in the bowl, and the scene controller's sequences.

#include "recipes/cupcake/cupcake_batter.hpp"

#include <string>
#include <utility>
#include <vector>

#include "recipes/cupcake/cake_drag.hpp"
#include "recipes/cupcake/dragebowl1.hpp"
#include "recipes/slice/dough_tools.hpp"
#include "slice_fixture.hpp"

namespace {

using game::cakeDrag;
using game::Dragebowl1;
using slice_test::expect_near;
using slice_test::Hands;
using slice_test::Kitchen;

constexpr const char* kFixture = "fixtures/cupcake_batter.json";

// ---- the shipped scene ------------------------------------------------------------------------

class Shipped : public Kitchen {
protected:
    void SetUp() override { load("watermelon_cup_cake.json"); }
    /// A tap on a button, as a finger does it.
    void tap(std::string_view name) {
        press(name);
        let_go();
    }
    /// Carries a pack into the bowl and waits for the scene to arm the next one.
    void pour(std::string_view pack, const char* next) {
        drag_to(pack, obj("bowl").position() + sk::Vec3{0, 0.2f, 0}, 10);
        for (int i = 0; next && i < 12 * 60 && !obj(next).get<Dragebowl1>(); ++i) t.frames(1);
        if (next) {
            ASSERT_NE(obj(next).get<Dragebowl1>(), nullptr)
                << next << " never armed after " << pack;
        }
    }
};

TEST_F(Shipped, EveryPieceItsClassesUseIsThere) {
    // Sprites the choice buttons name, the swirl's last picture and the egg's clip.
    for (const char* look : {"bowl_1", "bowl_2", "bowl_3"})
        EXPECT_TRUE(obj("bowl").sprite().index_of(look) >= 0) << look;
    for (const char* look : {"bowl_front_1", "bowl_front_2", "bowl_front_3"})
        EXPECT_TRUE(obj("bowl_front").sprite().index_of(look) >= 0) << look;
    for (const char* look : {"blender_1", "blender_2", "blender_3"})
        EXPECT_TRUE(obj("blender1").sprite().index_of(look) >= 0) << look;
    EXPECT_GE(obj("mixing1").sprite().index_of("mix"), 0);
    EXPECT_FALSE(obj("egg0").animator().default_clip.empty());
    EXPECT_NE(obj("baking_bar").get<cakeDrag>(), nullptr) << "the chain starts from the scene";
    // Every tween id the code plays or pauses is authored.
    for (const char* id : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
                           "14", "15", "16", "112", "finger"}) {
        bool found = false;
        for (const sk::Tween& tw : t.e.tweens.all()) found |= tw.authored && tw.id == id;
        EXPECT_TRUE(found) << "tween id " << id;
    }
    // The packs are faint until their bar reaches them.
    for (const char* pack : {"baking_rect", "flour_rect", "egg_rect", "food_rect", "milk_rect",
                             "butter_rect", "suger_rect"})
        EXPECT_LT(alpha(pack), 1) << pack;
}

TEST_F(Shipped, AChildCanPlayTheStepThroughToTheOven) {
    t.seconds(3);
    tap("bowl_choice_2");
    t.seconds(3.5);
    EXPECT_EQ(game::GameManager::Instance().bk, "bowl_2");
    EXPECT_EQ(game::GameManager::Instance().fr, "bowl_front_2");

    const char* bars[][2] = {{"baking_bar", "baking_rect"}, {"flour_bar", "flour_rect"},
                             {"egg_bar", "egg_rect"},       {"butter_bar", "butter_rect"},
                             {"food_bar", "food_rect"},     {"suger_bar", "suger_rect"},
                             {"milk_bar", "milk_rect"}};
    for (auto& [bar, pack] : bars) {
        SCOPED_TRACE(bar);
        ASSERT_NE(obj(bar).get<cakeDrag>(), nullptr);
        drag_to(bar, obj(pack).position(), 10);
        EXPECT_FALSE(obj(bar));
        EXPECT_FLOAT_EQ(alpha(pack), 1);
    }
    t.frames(1);
    // The pours in the order the scene arms them; the milk only after the butter.
    pour("baking_rect", "flour_rect");
    pour("flour_rect", "egg_rect");
    pour("egg_rect", "food_rect");
    pour("food_rect", "spon");
    pour("spon", "butter_rect");
    pour("butter_rect", "milk_rect");
    pour("milk_rect", nullptr);
    t.seconds(6.5);
    EXPECT_NEAR(obj("blender_btn").position().x, 2.29f, 1e-3);

    tap("blender_btn");
    t.seconds(2.5);
    tap("blender_choice_3");
    t.seconds(2.5);
    EXPECT_EQ(obj("blender1").sprite().name(), "blender_3");
    press(obj("blender1").position() +
          sk::Vec3{0, 2.6f, 0});  // the mixer's body, above the beaters
    carry({-0.5f, 1.5f, 0}, 1);
    for (int i = 0; i < 6 * 60 && logged("your animation end") == 0; ++i) t.frames(1);
    EXPECT_GE(logged("your animation end"), 1);
    let_go();
    t.seconds(3);
    EXPECT_EQ(game::GameManager::Instance().level, 10);
    EXPECT_TRUE(load_asked("LoadingScreen 1"));
}

// ---- the packs --------------------------------------------------------------------------------

class Batter : public Kitchen {
protected:
    void SetUp() override { load(kFixture); }
    game::cupcake& scene() { return *obj("controller").get<game::cupcake>(); }
};

struct Pour {
    const char* pack;
    const char* arm;   // cupcake's arming op; none: armed as the last bar does it
    const char* hint;  // played by the arming, paused by the pour
    std::vector<const char*> plays;
    const char* sound;
    int sound_plays;
    const char* particles;
    std::vector<const char*> grows;  // scaled to (1, 1, 1) by the pour
    bool over_bowl;                  // set over the bowl, else left where it was dropped
    sk::Vec3 rest;
    float tilt_end;     // its turn at the end: 110 for the milk, which stays tipped
    double done_after;  // seconds from the drop to `s`; negative: no `s`
};

const Pour kPours[] = {
    {"baking_rect",
     nullptr,
     "1",
     {"2"},
     "fls",
     1,
     "baking_partical",
     {"baking_layer"},
     true,
     {0.01f, 1.01f, 0},
     0,
     4.9},
    {"flour_rect",
     "flour_drage",
     "3",
     {"4"},
     "fls",
     1,
     "flour_partical",
     {"flour_layer"},
     true,
     {-0.3f, 1.01f, 0},
     0,
     5},
    {"egg_rect", "egg_drage", "7", {"5"}, nullptr, 0, nullptr, {"egg0"}, false, {}, 0, -1},
    {"food_rect",
     "food_drage",
     "8",
     {"9"},
     "dls",
     1,
     "food_partical",
     {"food_layer"},
     true,
     {0.78f, 0.68f, 0},
     0,
     3},
    {"spon",
     "suger_drage",
     "12",
     {"13", "16"},
     "fls",
     1,
     "spon_partical",
     {"spon1", "suger_layer"},
     true,
     {-0.13f, -0.01f, 0},
     0,
     3},
    {"butter_rect",
     "butter_drage",
     "14",
     {"15"},
     "dls",
     3,
     nullptr,
     {"butter_layer", "butter_layer2", "butter_layer3"},
     true,
     {0.78f, 0.68f, 0},
     0,
     2.3},
    {"milk_rect",
     "milk_drage",
     "10",
     {"11"},
     "mls",
     1,
     "milk_partical",
     {"milk_layer"},
     true,
     {0.78f, 0.68f, 0},
     110,
     2.3},
};

TEST(CupcakePourTest, EachPackPoursOnceWithItsOwnEffects) {
    for (const Pour& p : kPours) {
        SCOPED_TRACE(p.pack);
        Hands h;
        h.load(kFixture);
        if (p.arm) {
            ASSERT_TRUE(h.t.e.call_op("cupcake", p.arm, ""));
        } else {
            h.obj(p.pack).add<Dragebowl1>();
            sk::tw::play(p.hint);
        }
        if (std::string(p.pack) == "spon") h.obj("spon").set_scale({1, 1, 0});  // as the sugar bar
        h.t.frames(1);
        ASSERT_TRUE(h.played(p.hint));

        const sk::Vec3 drop{0.1f, -0.2f, 0};  // inside the bowl
        h.press(p.pack);
        EXPECT_EQ(h.sounds("cs"), 1) << "the pick-up sound";
        h.carry(drop);
        const double at = h.t.e.time();
        EXPECT_EQ(h.obj(p.pack).get<Dragebowl1>(), nullptr);
        EXPECT_TRUE(h.paused(p.hint));
        for (const char* id : p.plays) {
            EXPECT_TRUE(h.played(id)) << id;
        }
        if (p.sound) {
            EXPECT_EQ(h.sounds(p.sound), p.sound_plays);
        }
        if (p.particles) {
            EXPECT_EQ(h.sparkles(p.particles), 1);
        }

        // The press has ended: the pack no longer follows the finger.
        h.carry({-2, 3, 0}, 5);
        h.let_go();
        if (p.done_after > 0) {
            h.run_until(at, p.done_after - 0.1);
            EXPECT_EQ(h.sparkles("sp"), 0);
            h.run_until(at, p.done_after + 0.1);
            EXPECT_EQ(h.sparkles("sp"), 1);
            EXPECT_EQ(h.sounds("t"), 1);
        }
        h.run_until(at, 7);
        for (const char* layer : p.grows) {
            expect_near(h.obj(layer).scale(), {1, 1, 1});
        }
        expect_near(h.obj(p.pack).position(), p.over_bowl ? p.rest : drop);
        EXPECT_NEAR(h.obj(p.pack).rotation().z, p.tilt_end, 1e-3);
        if (p.done_after < 0) {
            EXPECT_EQ(h.sparkles("sp"), 0);
        }

        // Poured once: dragging it again does nothing.
        const sk::Vec3 was = h.obj(p.pack).position();
        h.drag_to(p.pack, {-2, -3, 0});
        expect_near(h.obj(p.pack).position(), was);
    }
}

TEST_F(Batter, TheTippedPacksTurnAndComeUprightOnTheirOwnBeat) {
    struct Case {
        const char* arm;
        const char* pack;
        double tipped_at, upright_at;  // seconds after the drop; upright < 0: never
    };
    const Case cases[] = {{"flour_drage", "flour_rect", 0.7, 5.05},
                          {"food_drage", "food_rect", 0.2, 3.2},
                          {"milk_drage", "milk_rect", 0.2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        Hands h;
        h.load(kFixture);
        h.t.e.call_op("cupcake", c.arm, "");
        h.press(c.pack);
        h.carry({0, 0, 0});
        const double at = h.t.e.time();
        h.run_until(at, c.tipped_at);
        EXPECT_NEAR(h.obj(c.pack).rotation().z, 110, 0.5);
        h.run_until(at, c.upright_at > 0 ? c.upright_at : 8);
        EXPECT_NEAR(h.obj(c.pack).rotation().z, c.upright_at > 0 ? 0 : 110, 0.5);
    }
}

TEST_F(Batter, APackLetGoOutsideTheBowlStaysThereAndCanBeTakenAgain) {
    t.e.call_op("cupcake", "flour_drage", "");
    drag_to("flour_rect", {-2, -2, 0}, 3);
    expect_near(obj("flour_rect").position(), {-2, -2, 0});
    auto* drag = obj("flour_rect").get<Dragebowl1>();
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->i, 1);
    EXPECT_EQ(sounds("fls"), 0);
    drag_to("flour_rect", {0, 0.5f, 0});
    EXPECT_EQ(sounds("fls"), 1) << "poured from where it was left";
}

TEST_F(Batter, TheEggOverTheBowlMovesWithoutAnyEffect) {
    t.e.call_op("cupcake", "egg_drage", "");
    obj("egg0").set_scale({1, 1, 1});
    t.frames(1);
    const int tweens = started_authored();
    const int logs = static_cast<int>(t.debug_lines.size());
    drag_to("egg0", {0, 0, 0}, 3);
    expect_near(obj("egg0").position(), {0, 0, 0});
    EXPECT_NE(obj("egg0").get<Dragebowl1>(), nullptr);
    EXPECT_EQ(static_cast<int>(t.debug_lines.size()), logs);
    EXPECT_EQ(started_authored(), tweens);
    EXPECT_EQ(sounds("cs"), 1);
}

TEST_F(Batter, TheButterTakesTheMilkWithItSoTheMilkIsArmedAfterTheButter) {
    t.e.call_op("cupcake", "milk_drage", "");
    t.e.call_op("cupcake", "butter_drage", "");
    drag_to("butter_rect", {0, 0, 0});
    EXPECT_EQ(obj("milk_rect").get<Dragebowl1>(), nullptr) << "armed too early, it is lost";
    t.e.call_op("cupcake", "milk_drage", "");
    press("milk_rect");
    carry({0, 0, 0});
    const double at = t.e.time();
    EXPECT_EQ(sounds("mls"), 1);
    let_go();
    run_until(at, 5.9);
    EXPECT_FLOAT_EQ(obj("blender_btn").position().x, 4.46f);
    run_until(at, 6.3);
    EXPECT_FLOAT_EQ(obj("blender_btn").position().x, 2.29f) << "the milk brings the blender in";
}

// ---- the bars ---------------------------------------------------------------------------------

TEST_F(Batter, TheBarsRevealTheirPacksOneAfterAnother) {
    struct Bar {
        const char* bar;
        const char* pack;
        const char* log;
        const char* next;
        std::vector<const char*> rise;
    };
    const Bar chain[] = {
        {"baking_bar", "baking_rect", "rect find", "flour_bar", {}},
        {"flour_bar", "flour_rect", "flour_rect", "egg_bar", {}},
        {"egg_bar", "egg_rect", "egg_rect", "butter_bar", {"butter_bar", "suger_bar", "food_bar"}},
        {"butter_bar", "butter_rect", "butter_rect", "food_bar", {}},
        {"food_bar", "food_rect", "food_rect", "suger_bar", {}},
        {"suger_bar", "suger_rect", "suger_rect", "milk_bar", {"milk_bar"}},
        {"milk_bar", "milk_rect", "milk_rect", nullptr, {}},
    };
    // The first pack already carries a Dragebowl1 that has been pressed once; the last bar
    // gives it a fresh one.
    obj("baking_rect").add<Dragebowl1>();
    drag_to("baking_rect", {3, 4, 0});
    ASSERT_EQ(obj("baking_rect").get<Dragebowl1>()->i, 1);

    for (const Bar& b : chain) {
        SCOPED_TRACE(b.bar);
        ASSERT_NE(obj(b.bar).get<cakeDrag>(), nullptr);
        if (b.next) {
            EXPECT_EQ(obj(b.next).get<cakeDrag>(), nullptr);
        }
        EXPECT_FLOAT_EQ(alpha(b.pack), 0.4f);
        const bool spoon = std::string(b.bar) == "suger_bar";
        if (spoon) {
            expect_near(obj("spon").scale(), {0, 0, 0});
        }
        drag_to(b.bar, obj(b.pack).position());
        EXPECT_EQ(logged(b.log), 1);
        EXPECT_FLOAT_EQ(alpha(b.pack), 1);
        EXPECT_FALSE(obj(b.bar));
        if (b.next) {
            EXPECT_NE(obj(b.next).get<cakeDrag>(), nullptr);
        }
        if (spoon) {
            t.frames(1);
            expect_near(obj("spon").scale(), {1, 1, 0});
        }
        t.seconds(0.3);
        for (const char* up : b.rise) EXPECT_FLOAT_EQ(obj(up).position().y, -3.9f) << up;
        EXPECT_EQ(obj("bar").sprite().enabled, b.next != nullptr) << "the shelf goes with the last";
    }
    EXPECT_TRUE(played("1"));
    auto* armed = obj("baking_rect").get<Dragebowl1>();
    ASSERT_NE(armed, nullptr);
    EXPECT_EQ(armed->i, 0);
}

TEST_F(Batter, TheFirstBarTakesTheHintAwayAndGrowsWhileHeld) {
    press("baking_bar");
    EXPECT_EQ(sounds("cs"), 1);
    carry({-2, -2, 0});  // nowhere near its pack
    EXPECT_FALSE(obj("finger"));
    t.seconds(0.2);
    EXPECT_GT(obj("baking_bar").scale().x, 1.4f);
    let_go();
    expect_near(obj("baking_bar").position(), {-3, -4, 0});
    t.seconds(0.2);
    expect_near(obj("baking_bar").scale(), {1.5f, 1.5f, 0});  // keeps its grown size
}

TEST_F(Batter, ABarOnAnotherBarsPackDoesNothing) {
    obj("milk_bar").add<cakeDrag>();
    drag_to("milk_bar", obj("food_rect").position(), 3);
    EXPECT_TRUE(obj("milk_bar"));
    EXPECT_FLOAT_EQ(alpha("food_rect"), 0.4f);
    EXPECT_EQ(logged("food_rect"), 0);
    EXPECT_TRUE(obj("bar").sprite().enabled);
}

// ---- the blender ------------------------------------------------------------------------------

TEST_F(Batter, TheBlenderSlidesOnlyAlongTheRimWhateverThePointerDoes) {
    obj("blender1").add<cakeDrag>();
    press("blender1");
    struct Case {
        sk::Vec3 pointer, at;
    };
    const Case cases[] = {
        {{3, 2, 0}, {0, -1.1f, 0}},
        {{-5, -4, 0}, {-1, -1.1f, 0}},
        {{-0.5f, 4, 0}, {-0.5f, -1.1f, 0}},
    };
    for (const Case& c : cases) {
        carry(c.pointer);
        expect_near(obj("blender1").position(), c.at);
    }
    EXPECT_EQ(sounds("bls"), 1) << "the clamped place is in the bowl, wherever the pointer is";
    let_go();
    expect_near(obj("blender1").position(), {2.5f, -1.1f, 0});
}

TEST_F(Batter, TheMixingRunsOnlyWhileTheBlenderIsHeldInTheBowl) {
    for (const char* layer : {"baking_layer", "milk_layer", "food_layer"})
        obj(layer).set_scale({1, 1, 1});
    obj("blender1").add<cakeDrag>();
    const sk::Obj mixing = obj("mixing1");
    press("blender1");
    carry({0, 0, 0});
    EXPECT_TRUE(obj("blender_bar").animator().is_playing());
    t.seconds(0.3);
    EXPECT_EQ(mixing.sprite().name(), "2");
    EXPECT_NEAR(obj("blender1").rotation().z, 30, 0.1);  // eased in, again every frame
    let_go();

    EXPECT_FALSE(obj("blender_bar").animator().is_playing());
    EXPECT_FALSE(mixing.animator().is_playing());
    EXPECT_FALSE(obj("bls").audio().is_playing());
    EXPECT_FALSE(obj("bls").audio().paused()) << "stopped, not paused";
    t.seconds(1.2);
    EXPECT_NEAR(obj("blender1").rotation().z, 0, 1e-3);
    expect_near(mixing.scale(), {1, 1, 1});  // shown 0.9 s after it was first held in
    EXPECT_EQ(mixing.sprite().name(), "2") << "paused while the blender is out";
    expect_near(obj("baking_layer").scale(), {0, 0, 0});

    press("blender1");
    carry({0, 0, 0});
    t.frames(1);
    EXPECT_TRUE(mixing.animator().is_playing());
    EXPECT_EQ(sounds("bls"), 2);
    EXPECT_EQ(logged("your animation end"), 0);

    t.seconds(0.5);  // "3", then the last picture, "mix"
    EXPECT_GE(logged("your animation end"), 1);
    EXPECT_FALSE(mixing.has(sk::Component::Animator));
    EXPECT_TRUE(played("112"));
    EXPECT_FALSE(obj("bls").audio().is_playing());
    const int sparkles_then = sparkles("sp");
    EXPECT_GE(sparkles_then, 1);
    EXPECT_EQ(sounds("t"), sparkles_then);
    t.frames(2);
    EXPECT_EQ(sparkles("sp"), sparkles_then + 2) << "it completes again on every frame held";
    let_go();  // the clip's component is gone: the let-go skips its pause
    EXPECT_EQ(logged("your animation end"), sparkles_then + 2);
    t.seconds(2.1);
    for (const char* layer : {"milk_layer", "food_layer"})
        expect_near(obj(layer).scale(), {0, 0, 0});
}

TEST_F(Batter, OnlyTheDoughsOwnLetGoHoldsTheDough) {
    // How many of the tweens on the object are paused, of how many.
    auto paused_on = [&](const char* name) {
        int n = 0, of = 0;
        for (const sk::Tween& tw : t.e.tweens.all()) {
            if (tw.target != obj(name).id()) continue;
            ++of;
            n += tw.paused;
        }
        return std::pair{n, of};
    };
    // A bar let go leaves the dough's tweens running; the dough itself let go stops them.
    drag_to("baking_bar", {-2, -2, 0});
    EXPECT_EQ(paused_on("Layer"), std::pair(0, 1));
    obj("Layer").add<cakeDrag>();
    drag_to("Layer", {-2, -1, 0});
    EXPECT_EQ(paused_on("Layer"), std::pair(1, 1));
    EXPECT_EQ(paused_on("simple_layer1"), std::pair(1, 1));
}

TEST_F(Batter, RollercompSendsTheRollingPinAway) {
    ASSERT_NE(obj("R").get<game::Drag>(), nullptr);
    obj("blender1").add<cakeDrag>()->rollercomp();
    EXPECT_EQ(obj("R").get<game::Drag>(), nullptr);
    EXPECT_TRUE(played("15"));
    t.seconds(0.6);
    EXPECT_FLOAT_EQ(obj("R").position().x, 8);
}

// ---- the controller ---------------------------------------------------------------------------

TEST(CupcakeStartTest, TheOvenIsToldNoBowlUntilOneIsChosen) {
    Hands h;
    game::GameManager::Instance().bk = "bowl_3";
    game::GameManager::Instance().fr = "bowl_front_3";
    h.load(kFixture);
    h.t.frames(1);
    EXPECT_TRUE(game::GameManager::Instance().bk.empty());
    EXPECT_TRUE(game::GameManager::Instance().fr.empty());
    h.t.seconds(2.6);
    EXPECT_EQ(h.obj("P").scroll().horizontal(), 1) << "the bowl bar swept";
    h.t.back(true);
    h.t.frames(1);
    EXPECT_TRUE(h.loaded("Scene1"));
    EXPECT_TRUE(game::GameManager::Instance().bk.empty());
}

TEST_F(Batter, TheBowlSwapBringsTheChosenLooksThePacksTheBarsAndTheHint) {
    t.e.call_op("cupcake", "bowl_bar", "front_b");
    EXPECT_EQ(scene().bow, "front_b");
    EXPECT_EQ(logged("bow_bar name front_b"), 0) << "logged with the swap, not with the choice";
    t.e.call_op("cupcake", "bowl_cg", "bowl_b");
    EXPECT_EQ(scene().s, "bowl_b");
    t.seconds(0.6);
    EXPECT_FLOAT_EQ(obj("bowl").position().x, 7.91f);
    EXPECT_NE(obj("bowl").sprite().name(), "bowl_b");
    t.seconds(0.2);
    EXPECT_EQ(obj("bowl").sprite().name(), "bowl_b");
    EXPECT_EQ(obj("bowl_front").sprite().name(), "front_b");
    EXPECT_EQ(game::GameManager::Instance().bk, "bowl_b");
    EXPECT_EQ(game::GameManager::Instance().fr, "front_b");
    EXPECT_EQ(logged("bow_bar name bowl_b"), 1);
    EXPECT_EQ(logged("bow_bar name front_b"), 1);
    EXPECT_TRUE(obj("bowl_bar"));
    t.seconds(0.25);
    EXPECT_FALSE(obj("bowl_bar")) << "the choice bar is put away";
    EXPECT_FALSE(played("finger"));
    t.seconds(0.8);
    expect_near(obj("finger").scale(), {1, 1, 1});
    EXPECT_TRUE(played("finger"));
    t.seconds(2);
    EXPECT_FLOAT_EQ(obj("bowl").position().x, -0.29f);
    struct Place {
        const char* pack;
        sk::Vec3 at;
    };
    const Place places[] = {
        {"baking_rect", {1.94f, -0.68f, 1}}, {"flour_rect", {1.57f, -2.73f, 1}},
        {"food_rect", {2.53f, -2.65f, 1}},   {"egg_rect", {2.57f, -1.82f, 1}},
        {"milk_rect", {-2.55f, -0.66f, 1}},  {"butter_rect", {-2.14f, -3.01f, 1}},
        {"suger_rect", {-2.56f, -1.88f, 1}},
    };
    for (const Place& p : places) {
        expect_near(obj(p.pack).position(), p.at);
    }
    for (const char* bar : {"baking_bar", "egg_bar", "flour_bar"})
        EXPECT_FLOAT_EQ(obj(bar).position().y, -3.9f) << bar;
}

TEST_F(Batter, TheLatestBowlChoiceIsTheOneTheOvenGets) {
    const std::string front = obj("bowl_front").sprite().name();
    t.e.call_op("cupcake", "bowl_cg", "bowl_b");
    t.seconds(1);
    EXPECT_EQ(obj("bowl_front").sprite().name(), front) << "no front chosen: it stays";
    EXPECT_EQ(game::GameManager::Instance().fr, front);
    t.e.call_op("cupcake", "bowl_bar", "front_b");
    t.e.call_op("cupcake", "bowl_cg", "block");
    t.seconds(1);
    EXPECT_EQ(game::GameManager::Instance().bk, "block");
    EXPECT_EQ(game::GameManager::Instance().fr, "front_b");
}

TEST_F(Batter, TheBlenderButtonOpensTheBlenderChoice) {
    obj("blender_btn").set_position({2.29f, -2, 0});
    t.e.call_op("cupcake", "blender_btn", "");
    t.frames(1);
    EXPECT_FLOAT_EQ(obj("bowl").position().x, -0.96f) << "at once";
    t.seconds(0.2);
    EXPECT_FLOAT_EQ(obj("bar2").position().y, -3.970548f);
    EXPECT_FLOAT_EQ(obj("blenderbar").position().y, -4.1f);
    t.seconds(0.7);
    EXPECT_FLOAT_EQ(obj("blender_btn").position().x, 2.29f);
    t.seconds(0.4);
    EXPECT_FLOAT_EQ(obj("blender_btn").position().x, 4.46f);
    t.seconds(2);
    EXPECT_EQ(obj("P1").scroll().horizontal(), 1);
    EXPECT_EQ(obj("P1").scroll().vertical(), 1);
}

TEST_F(Batter, TheBlenderSwapReArmsTheBlenderAfreshAndBringsItBackInTheChosenLook) {
    auto* old = obj("blender1").add<cakeDrag>();
    drag_to("blender1", {4, 4, 0});
    ASSERT_EQ(old->i, 1);
    t.e.call_op("cupcake", "blender_cg", "blender_b");
    EXPECT_EQ(scene().bl, "blender_b");
    t.seconds(0.45);
    EXPECT_EQ(obj("blender1").get<cakeDrag>(), old);
    t.seconds(0.1);
    EXPECT_FLOAT_EQ(obj("blender1").position().x, 5.43f);
    auto* fresh = obj("blender1").get<cakeDrag>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->i, 0);
    EXPECT_FALSE(played("15"));
    t.seconds(0.2);
    EXPECT_TRUE(played("15"));
    EXPECT_EQ(obj("blender1").sprite().name(), "blender_b");
    t.seconds(0.9);
    EXPECT_FLOAT_EQ(obj("blender1").position().x, 1.69f);
    EXPECT_FLOAT_EQ(obj("bar2").position().y, -5.8f);
    EXPECT_FLOAT_EQ(obj("blenderbar").position().y, -5.8f);
}

TEST_F(Batter, TheEggCracksWithItsDefaultClipAndItsLayerGrowsAfterTwoSeconds) {
    t.e.call_op("cupcake", "eg", "");
    t.frames(1);
    EXPECT_TRUE(obj("egg0").animator().is_playing());
    EXPECT_EQ(obj("egg0").animator().clip(), "crack");
    EXPECT_TRUE(played("6"));
    t.seconds(1.9);
    expect_near(obj("egg_layer").scale(), {0, 0, 0});
    t.seconds(2.2);
    expect_near(obj("egg_layer").scale(), {1, 1, 1});
}

TEST_F(Batter, EachArmingPlaysItsHintAndMakesItsPacksDraggable) {
    struct Arm {
        const char* op;
        const char* hint;
        std::vector<const char*> packs;
    };
    const Arm arms[] = {
        {"flour_drage", "3", {"flour_rect"}},     {"food_drage", "8", {"food_rect"}},
        {"egg_drage", "7", {"egg_rect", "egg0"}}, {"suger_drage", "12", {"spon"}},
        {"butter_drage", "14", {"butter_rect"}},  {"milk_drage", "10", {"milk_rect"}},
    };
    for (const Arm& a : arms) {
        SCOPED_TRACE(a.op);
        Hands h;
        h.load(kFixture);
        h.t.frames(1);
        const int before = h.started_authored();
        ASSERT_TRUE(h.t.e.call_op("cupcake", a.op, ""));
        h.t.frames(1);
        EXPECT_EQ(h.started_authored(), before + 1);
        EXPECT_TRUE(h.played(a.hint));
        for (const char* p : a.packs) {
            EXPECT_NE(h.obj(p).get<Dragebowl1>(), nullptr) << p;
        }
    }
}

TEST_F(Batter, NextSparklesThenGoesOnWithLevelTen) {
    t.e.call_op("cupcake", "next", "");
    t.frames(1);
    EXPECT_EQ(sparkles("sn"), 1);
    t.seconds(1.4);
    EXPECT_FALSE(load_asked("LoadingScreen 1"));
    t.seconds(0.2);
    EXPECT_EQ(game::GameManager::Instance().level, 10);
    EXPECT_TRUE(loaded("LoadingScreen 1"));
}

TEST_F(Batter, BackGoesToTheRecipeChoiceAlsoDuringASequence) {
    t.e.call_op("cupcake", "bowl_cg", "bowl_b");
    t.seconds(0.3);
    t.back(true);
    t.frames(1);
    EXPECT_TRUE(loaded("Scene1"));
}

}  // namespace
