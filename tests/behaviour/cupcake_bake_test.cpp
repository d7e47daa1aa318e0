// The cupcake's baking step: the bowl's look handed over from the batter, the two drags, the
// four pours, the oven door, the timer knob and the baking, on a small kitchen and on the
// shipped scene.

#include <cmath>
#include <functional>
#include <string>

#include "recipes/cupcake/cake2.hpp"
#include "recipes/cupcake/ovendrage.hpp"
#include "slice_fixture.hpp"

namespace {

using slice_test::expect_near;
using slice_test::Hands;
using slice_test::kFrame;
using slice_test::Kitchen;

class Bake : public Kitchen {
protected:
    void SetUp() override { load("fixtures/cupcake_bake.json"); }

    /// Carries the bowl onto the mould; returns the time of the drop.
    double pour_bowl() {
        press("bowl");
        carry("mod");
        return t.e.time();
    }
    /// Opens the door and carries the mould into the oven; returns the time of the drop.
    double mould_in() {
        tap_button("dor");
        t.seconds(0.3);
        press("mod");
        carry("oven");
        const double at = t.e.time();
        let_go();
        return at;
    }
    void tap_button(const char* name) {
        press(name);
        let_go();
    }
    bool armed(const char* name) { return obj(name).get<game::ovendrage>() != nullptr; }
};

// ---- the look of the bowl -------------------------------------------------------------------

TEST(BakeStart, TheShippedSceneShowsTheChosenBowlOrTheFirstOneAndForgetsTheChoice) {
    struct Case {
        const char* fr;
        const char* bk;
        const char* front_shows;
        const char* bowl_shows;
    };
    for (const Case& c : {Case{"bowl_front_3", "bowl_3", "bowl_front_3", "bowl_3"},
                          Case{"", "", "bowl_front_1", "bowl_1"}}) {
        Hands h;
        game::GameManager::Instance().fr = c.fr;
        game::GameManager::Instance().bk = c.bk;
        h.load("cupcake1");
        EXPECT_EQ(h.logged(std::string("ValueF") + c.fr), 1) << c.fr;
        EXPECT_EQ(h.logged(std::string("ValueB") + c.bk), 1) << c.bk;
        EXPECT_EQ(h.obj("front").sprite().name(), c.front_shows);
        EXPECT_EQ(h.obj("bowl").sprite().name(), c.bowl_shows);
        EXPECT_TRUE(game::GameManager::Instance().fr.empty());
        EXPECT_TRUE(game::GameManager::Instance().bk.empty());
        EXPECT_TRUE(h.t.error_lines.empty()) << c.fr << ": " << h.t.error_lines.front();
    }
}

// ---- the drop rules -------------------------------------------------------------------------

TEST_F(Bake, TheBowlPoursOnlyWhenItsCentreIsStrictlyInsideTheMould) {
    // The mould is 2 x 1 at (0, -2): its bounds run from x -1 to 1 and y -2.5 to -1.5.
    struct Case {
        sk::Vec3 at;
        bool pours;
    };
    // A hair inside or outside each edge (exactly on one is the drop test's own case).
    for (const Case& c : {Case{{0.5f, -2.2f, 0}, true}, Case{{0.99f, -1.51f, 0}, true},
                          Case{{-0.99f, -2.49f, 0}, true}, Case{{1.01f, -2.0f, 0}, false},
                          Case{{0.0f, -1.49f, 0}, false}, Case{{-1.01f, -2.0f, 0}, false},
                          Case{{0.0f, -2.51f, 0}, false}, Case{{0.5f, -2.2f, 7}, true}}) {
        Hands h;
        h.load("fixtures/cupcake_bake.json");
        const sk::Vec3 home = h.obj("bowl").position();
        h.press(home);
        h.carry(c.at);
        h.let_go();
        EXPECT_EQ(h.obj("bowl").get<game::ovendrage>() == nullptr, c.pours)
            << c.at.x << ", " << c.at.y << ", " << c.at.z;
        if (c.pours) {
            expect_near(h.obj("bowl").position(), {c.at.x, c.at.y, home.z});  // stays where dropped
        } else {
            expect_near(h.obj("bowl").position(), home);  // back to where the press began
        }
        EXPECT_FALSE(h.obj("f1")) << "the hand goes at the first drag step";
    }
}

TEST_F(Bake, TheMouldIsCarriedOnlyAfterTheDoorAndGoesInWhenStrictlyInsideTheOven) {
    EXPECT_FALSE(armed("mod"));
    press("mod");
    carry("oven");
    let_go();
    expect_near(obj("mod").position(), {0, -2, 0});  // not carried: no class yet

    // The oven is 2 x 1.5 at (0, 3): x -1 ... 1, y 2.25 ... 3.75.
    struct Case {
        sk::Vec3 at;
        bool goes_in;
    };
    for (const Case& c : {Case{{0.2f, 3.0f, 0}, true}, Case{{1.01f, 3.0f, 0}, false},
                          Case{{0.0f, 2.24f, 0}, false}, Case{{0.0f, 3.74f, 0}, true}}) {
        Hands h;
        h.load("fixtures/cupcake_bake.json");
        h.press("dor");
        h.let_go();
        EXPECT_FALSE(h.obj("f3"));
        EXPECT_FALSE(h.obj("dor").button().enabled);
        h.t.seconds(0.2);
        ASSERT_NE(h.obj("mod").get<game::ovendrage>(), nullptr);
        EXPECT_TRUE(h.played("5"));
        h.press("mod");
        h.carry(c.at);
        const double at = h.t.e.time();
        h.let_go();
        EXPECT_EQ(h.obj("mod").get<game::ovendrage>() == nullptr, c.goes_in)
            << c.at.x << ", " << c.at.y;
        EXPECT_EQ(h.obj("btn").button().enabled, c.goes_in);
        EXPECT_EQ(h.played("4"), c.goes_in);
        EXPECT_EQ(h.obj("dor").sprite().order, c.goes_in ? 5 : 3);
        EXPECT_FALSE(h.obj("f4"));
        if (!c.goes_in) continue;
        // The hand on the knob shows 1 s after the drop; the door is shut 2 s after it.
        h.run_until(at, 1 - kFrame);
        EXPECT_EQ(h.obj("f2").scale().x, 0);
        h.run_until(at, 1);
        EXPECT_EQ(h.obj("f2").scale().x, 1);
        h.obj("dor").set_rotation({130, 0, 0});  // as the door tween leaves it
        h.run_until(at, 1.5);
        EXPECT_NEAR(h.obj("mod").rotation().x, 50, 1e-3);
        h.run_until(at, 2 - kFrame);
        EXPECT_NEAR(h.obj("dor").rotation().x, 130, 1e-3);
        h.run_until(at, 2);
        expect_near(h.obj("dor").rotation(), {0, 0, 0});
    }
}

TEST_F(Bake, AHandTheChildWasQuickerThanStaysAwayQuietly) {
    // Each hand is shown by a tween's completion, which may come after the child has acted.
    press("bowl");
    carry({3, 3, 0});
    let_go();
    tap_button("dor");
    t.seconds(0.3);
    press("mod");
    carry({-2, -3, 0});
    let_go();
    for (const char* op : {"fin", "ovnin", "moddr"}) t.e.call_op("cake2", op, "");
    t.frames(2);
    for (const char* hint : {"f1", "f3", "f4"}) EXPECT_FALSE(obj(hint)) << hint;
    EXPECT_TRUE(t.error_lines.empty()) << t.error_lines.front();
}

// ---- the pours ------------------------------------------------------------------------------

TEST_F(Bake, FourPoursFillTheCupsInTurnAndTheBowlLeavesAfterTheLast) {
    const double at = pour_bowl();
    EXPECT_FALSE(armed("bowl"));
    let_go();
    run_until(at, 1 - kFrame);
    EXPECT_EQ(logged("in rect l1"), 0);
    run_until(at, 1);
    EXPECT_EQ(logged("in rect l1"), 1);

    struct Pour {
        double starts;
        sk::Vec3 at;
        float left;
        const char* cup;
    };
    const Pour pours[] = {{1, {-0.325918f, -0.3171656f, 0}, 0.8f, "l1"},
                          {7, {1.229338f, -0.3565391f, 0}, 0.6f, "l2"},
                          {14, {1.229338f, -0.9295358f, 0}, 0.4f, "l4"},
                          {21, {-0.05496466f, -0.9690529f, 0}, 0.0f, "l3"}};
    for (const Pour& p : pours) {
        run_until(at, p.starts);
        EXPECT_NEAR(obj("bowl").rotation().z, 20, 1e-3) << p.cup << ": tipped at once";
        EXPECT_EQ(obj(p.cup).scale().x, 0) << p.cup;
        run_until(at, p.starts + 0.7);
        expect_near(obj("bowl").position(), p.at);
        run_until(at, p.starts + 3.5);
        EXPECT_NEAR(obj("mixing").scale().x, p.left, 1e-4) << p.cup;
        EXPECT_EQ(obj(p.cup).scale().x, 1) << p.cup;
        if (&p == &pours[3]) break;  // the bowl leaves before its last turn upright ends
        run_until(at, p.starts + 5);
        EXPECT_NEAR(obj("bowl").rotation().z, 0, 1e-3) << p.cup << ": upright again";
    }
    EXPECT_EQ(logged("in rect l1"), 1) << "only the first pour logs";

    // The last pour's wait is 4 s; the bowl leaves then, and the oven's tween plays.
    run_until(at, 25 - kFrame);
    EXPECT_FALSE(played("6"));
    run_until(at, 25);
    EXPECT_TRUE(played("6"));
    // The last turn upright ends 5 s after the last pour began: sparkles and a chime.
    run_until(at, 26 - kFrame);
    EXPECT_EQ(sparkles("sp1"), 0);
    run_until(at, 26);
    EXPECT_EQ(sparkles("sp1"), 1);
    EXPECT_EQ(sounds("t1"), 1);
    t.seconds(0.3);
    EXPECT_FLOAT_EQ(obj("bowl").position().x, 8);
}

// ---- the knob and the baking ----------------------------------------------------------------

TEST_F(Bake, TheKnobDoesNothingUntilTheMouldIsInAndIsOffAgainAfterThePours) {
    tap_button("btn");
    EXPECT_FALSE(obj("btn").button().enabled);
    EXPECT_EQ(obj("btn").rotation().z, 0);
    t.seconds(4);
    EXPECT_EQ(sparkles("part"), 0);

    // The knob enabled by the mould's drop, then the pours end: it is switched off again.
    mould_in();
    EXPECT_TRUE(obj("btn").button().enabled);
    pour_bowl();
    let_go();
    t.seconds(25.1);
    EXPECT_FALSE(obj("btn").button().enabled);
}

TEST_F(Bake, TheKnobTurnsTheLongWayRunsBackOverEightSecondsAndTheCakesBakeOnTheBeat) {
    mould_in();
    t.seconds(1);
    press("btn");
    let_go();
    const double at = t.e.time();  // the button acts when the finger lifts
    EXPECT_FALSE(obj("f2"));
    EXPECT_FALSE(obj("btn").button().enabled);

    // Through the full difference: down to -175, never the other way round.
    run_until(at, 0.25);
    EXPECT_LT(obj("btn").rotation().z, -1);
    EXPECT_GT(obj("btn").rotation().z, -175);
    run_until(at, 0.5);
    EXPECT_NEAR(obj("btn").rotation().z, -175, 1e-3);

    struct Beat {
        double at;
        std::function<bool(Hands&)> before, after;
        const char* what;
    };
    auto sparkled = [](Hands& h) { return h.sparkles("part") == 1; };
    auto ticks = [](int n) { return [n](Hands& h) { return h.sounds("cti") == n; }; };
    auto knob_turning = [](Hands& h) { return h.obj("btn").rotation().z > -175 + 1e-3; };
    auto glowing = [](Hands& h) { return h.logged("dor1 sp") == 1; };
    // The done shine and the knob back at 0 fall on one frame, 8 s after the knob started back.
    auto done = [](Hands& h) { return h.alpha("dor2") > 0.5f && h.obj("btn").rotation().z == 0; };
    auto neither = [](Hands& h) { return h.alpha("dor2") < 0.5f && h.obj("btn").rotation().z < 0; };
    auto bell = [](Hands& h) { return h.sounds("cm") == 1; };
    auto open = [](Hands& h) { return std::abs(h.obj("dor").rotation().x - 130) < 1e-3; };
    auto ninth = [](Hands& h) { return h.played("9"); };
    auto no = [](auto f) { return [f](Hands& h) { return !f(h); }; };
    const Beat beats[] = {
        {1, no(sparkled), sparkled, "the oven lights up"},
        {3 + kFrame, no(knob_turning), knob_turning, "the knob starts back"},
        {4, ticks(0), ticks(1), "first tick"},
        {7, ticks(1), ticks(2), "second tick"},
        {9, no(glowing), glowing, "the glass glows"},
        {11, neither, done, "done shine, knob back"},
        {13, no(bell), bell, "the bell"},
        {13.8, no(open), open, "the door opens 0.8 s after the bell"},
        {16, no(ninth), ninth, "the mould comes out"},
    };
    for (const Beat& b : beats) {
        run_until(at, b.at - kFrame);
        EXPECT_TRUE(b.before(*this)) << b.what << " too early";
        run_until(at, b.at);
        EXPECT_TRUE(b.after(*this)) << b.what << " not on its frame";
    }
    // Alpha plus 0.9, not held at 1; the cakes risen to full size and the batter gone.
    EXPECT_NEAR(alpha("dor1"), 1.2f, 1e-4);
    EXPECT_NEAR(alpha("dor2"), 0.9f, 1e-4);
    for (const char* part : {"dor", "dor1", "dor2"}) EXPECT_EQ(obj(part).sprite().order, 3) << part;
    for (const char* k : {"1", "2", "3", "4"}) {
        EXPECT_EQ(obj(std::string("j") + k).scale().x, 1) << k;
        EXPECT_EQ(obj(std::string("l") + k).scale().x, 0) << k;
    }
    run_until(at, 17.5);
    expect_near(obj("mod").position(), {-0.05f, -2.28f, 0});
    expect_near(obj("mod").rotation(), {0, 0, 0});
    run_until(at, 19.5);
    EXPECT_FLOAT_EQ(obj("oven").position().x, 7);
}

// ---- leaving --------------------------------------------------------------------------------

TEST_F(Bake, NextSparklesThenGoesToTheToppingsThroughTheLoadingSceneAndBackGoesToTheBatter) {
    t.e.call_op("cake2", "next", "");
    EXPECT_EQ(sparkles("sn"), 1);
    const double at = t.e.time();
    run_until(at, 1.5 - kFrame);
    EXPECT_EQ(game::GameManager::Instance().level, 0);
    run_until(at, 1.5);
    EXPECT_EQ(game::GameManager::Instance().level, 11);
    t.frames(1);
    EXPECT_TRUE(loaded("LoadingScreen 1"));

    Hands back;
    back.load("fixtures/cupcake_bake.json");
    back.t.back(true);
    back.t.frames(2);
    EXPECT_TRUE(back.load_asked("Watermelon Cup Cake"));
}

}  // namespace
