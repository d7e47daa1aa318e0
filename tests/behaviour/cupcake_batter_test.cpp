// The cupcake's batter step: first the shipped scene played through as a child would, then on a
// small kitchen what only the batter does: the packs stay where they are let go, the butter takes
// the milk's class, the bowl's looks go to the oven. The step it shares with the slice is in
// mixing_step_test.cpp.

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

// Plays the cupcake's batter step with pointer moves and named operations, then checks the
// objects, sprites, tweens, sounds and the shared GameManager. A bar or pack answers a drag once
// its drag component is on it: in the shipped scene one drop leads on to the next, while on the
// small kitchen the tests arm packs themselves with call_op. Timing checks note the engine's clock
// at a chosen moment and run to offsets from it. GameManager holds the chosen bowl looks and the
// level, so results are read there as well as from the scene.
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
        // The poll stops on the frame the next pack gains its Dragebowl1, or after 720 frames, so
        // a broken chain fails instead of hanging. A null next skips the wait, and the caller must
        // then let the pour run out itself.
        for (int i = 0; next && i < 12 * 60 && !obj(next).get<Dragebowl1>(); ++i) t.frames(1);
        if (next) {
            // A fatal assertion in a helper returns from the helper, not from the test, so after a
            // failure here the later pours still run and may fail too.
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
        // The authored flag and the id must hold on the same tween, so a tween that merely shares
        // the id does not satisfy the check.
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

    // The order matters: baking_bar has its cakeDrag on loading, and the bars after it must have
    // theirs by the time their turn comes. Pouring follows a different order: butter comes after
    // food, and spon is poured where suger_rect is the pack shown here.
    const char* bars[][2] = {{"baking_bar", "baking_rect"}, {"flour_bar", "flour_rect"},
                             {"egg_bar", "egg_rect"},       {"butter_bar", "butter_rect"},
                             {"food_bar", "food_rect"},     {"suger_bar", "suger_rect"},
                             {"milk_bar", "milk_rect"}};
    for (auto& [bar, pack] : bars) {
        SCOPED_TRACE(bar);
        ASSERT_NE(obj(bar).get<cakeDrag>(), nullptr);
        drag_to(bar, obj(pack).position(), 10);
        // A good drop shows twice: the bar's object no longer exists, and its pack goes from faint
        // to fully opaque.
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
    // The last pour arms nothing to poll for, so a fixed wait takes over. On the small kitchen the
    // button arrives between 5.9 and 6.3 seconds after the milk goes in, which 6.5 covers.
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
    // The pointer is still down here; it is let go after the log line has appeared. The loop gives
    // up after 360 frames, and the check below it tells a finished mix from a timeout.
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
};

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
        // A fresh kitchen for each pack keeps one pour's tweens and clock out of the next case.
        Hands h;
        h.load(kFixture);
        h.t.e.call_op("cupcake", c.arm, "");
        h.press(c.pack);
        h.carry({0, 0, 0});
        // The clock is read with the pack over the bowl and the pointer still down, so the pour
        // has to start from being carried there, not from a let-go.
        const double at = h.t.e.time();
        h.run_until(at, c.tipped_at);
        EXPECT_NEAR(h.obj(c.pack).rotation().z, 110, 0.5);
        // A negative upright_at selects the milk's case: run to 8 seconds and still expect 110
        // degrees, where the flour at 5.05 and the food at 3.2 must be back at 0.
        h.run_until(at, c.upright_at > 0 ? c.upright_at : 8);
        EXPECT_NEAR(h.obj(c.pack).rotation().z, c.upright_at > 0 ? 0 : 110, 0.5);
    }
}

TEST_F(Batter, APackLetGoOutsideTheBowlStaysThereAndCanBeTakenAgain) {
    t.e.call_op("cupcake", "flour_drage", "");
    drag_to("flour_rect", {-2, -2, 0}, 3);
    expect_near(obj("flour_rect").position(), {-2, -2, 0});
    auto* drag = obj("flour_rect").get<Dragebowl1>();
    // The component must survive the miss, or the second drag below would have nothing to answer
    // it.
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
    // Both counts are taken after the arming and one more frame, so whatever those started or
    // logged is left out and the later equalities speak for the drag alone.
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
    // The milk is armed first on purpose: the butter's drop strips its Dragebowl1 again, so the
    // same operation has to be called a second time before the milk can be poured.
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
    // The two times bracket the slide: the button has not moved at 5.9 seconds and is in place by
    // 6.3.
    run_until(at, 5.9);
    EXPECT_FLOAT_EQ(obj("blender_btn").position().x, 4.46f);
    run_until(at, 6.3);
    EXPECT_FLOAT_EQ(obj("blender_btn").position().x, 2.29f) << "the milk brings the blender in";
}

// ---- the blender and the dough -----------------------------------------------------------------

TEST_F(Batter, OnlyTheDoughsOwnLetGoHoldsTheDough) {
    // How many of the tweens on the object are paused, of how many.
    auto paused_on = [&](const char* name) {
        // The total is returned with the paused count because an object with no tweens would also
        // give 0 paused; expecting (0, 1) proves there is one and that it runs.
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
    // The dough gets its cakeDrag by hand, so the steps before it need not be played. Its let-go
    // must also pause simple_layer1, which the pointer never took.
    obj("Layer").add<cakeDrag>();
    drag_to("Layer", {-2, -1, 0});
    EXPECT_EQ(paused_on("Layer"), std::pair(1, 1));
    EXPECT_EQ(paused_on("simple_layer1"), std::pair(1, 1));
}

TEST_F(Batter, RollercompSendsTheRollingPinAway) {
    // Without this precondition the null check after rollercomp would also pass on a pin that had
    // no Drag to lose.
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
    // The stale looks go in after Hands is built and before the scene loads, so it is the scene's
    // start that has to clear them.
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

TEST_F(Batter, TheBowlSwapTellsTheOvenTheLooksOnShowAndTheLatestChoiceWins) {
    const std::string front = obj("bowl_front").sprite().name();
    t.e.call_op("cupcake", "bowl_cg", "bowl_b");
    // The checks at 0.65 and 0.75 seconds bracket the moment the new look is handed over.
    t.seconds(0.65);
    EXPECT_TRUE(game::GameManager::Instance().bk.empty()) << "not before the bowl comes back";
    t.seconds(0.1);
    EXPECT_EQ(game::GameManager::Instance().bk, "bowl_b");
    EXPECT_EQ(obj("bowl_front").sprite().name(), front) << "no front chosen: it stays";
    EXPECT_EQ(game::GameManager::Instance().fr, front);
    EXPECT_EQ(logged("bow_bar name " + front), 1);
    // Once a front is chosen, the next swap passes it on: fr goes from the kept front to front_b
    // while bk goes from bowl_b to block. One second is enough, as the first swap was done by
    // 0.75.
    t.e.call_op("cupcake", "bowl_bar", "front_b");
    t.e.call_op("cupcake", "bowl_cg", "block");
    t.seconds(1);
    EXPECT_EQ(game::GameManager::Instance().bk, "block");
    EXPECT_EQ(game::GameManager::Instance().fr, "front_b");
    t.seconds(1.5);
    expect_near(obj("finger").scale(), {1, 1, 1});
}

}  // namespace
