// The cupcake's topping step: the paper cup, the cream and the sprinkles chosen from the bars,
// and the taps that scatter sprinkles on the cream, on a small kitchen and on the shipped scene.

#include <string>
#include <vector>

#include "recipes/cupcake/sprinkle_scrip.hpp"
#include "slice_fixture.hpp"

namespace {

using slice_test::expect_near;
using slice_test::Hands;
using slice_test::kFrame;
using slice_test::Kitchen;

// Checks the topping step from two sides: taps on the cream reach sprinkle_scrip, and named
// operations drive the cuptuping controller. The two meet in GameManager's Spr, where the
// controller leaves the chosen kind and a tap finds which template to copy under the cream. Tests
// on the small kitchen call operations directly in the order a case needs; the playthrough of the
// shipped scene presses its buttons and must follow the sequence of cup, cream, sprinkle button,
// kind and taps. A last test runs controllers in an empty scene to see missing pieces reported.
class Topping : public Kitchen {
protected:
    void SetUp() override { load("fixtures/cupcake_topping.json"); }
};

// Taking Hands by reference lets a Topping test pass itself and a plain test pass a local Hands,
// built anew for each case.
void tap(Hands& h, sk::Vec3 w) {
    h.press(w);
    h.let_go();
}

// This equals the number of sprinkles as long as nothing else is parented to the cream.
int sprinkles(Hands& h) {
    return h.obj("cream").child_count();
}

// ---- the sprinkle taps ----------------------------------------------------------------------

TEST(Sprinkles, ATapScattersOnlyStrictlyInsideTheCreamRectangle) {
    const game::TapRect& r = game::sprinkle_scrip::kCream;
    // The centre is (0.065, 0.21). Holding one coordinate there while the other nears an edge ties
    // a failure to that edge: at cy, x = 1.43 scatters and x = 1.45 does not.
    const float cx = (r.min_x + r.max_x) / 2, cy = (r.min_y + r.max_y) / 2;
    const float in = 0.01f;
    struct Tap {
        float x, y;
        bool scatters;
    };
    // By the pointer, a hair inside and outside each edge of -1.31 < x < 1.44, -0.67 < y < 1.09.
    for (const Tap& tp :
         {Tap{-1.31f + in, cy, true}, Tap{1.44f - in, cy, true}, Tap{cx, -0.67f + in, true},
          Tap{cx, 1.09f - in, true}, Tap{-1.31f - in, cy, false}, Tap{1.44f + in, cy, false},
          Tap{cx, -0.67f - in, false}, Tap{cx, 1.09f + in, false}}) {
        // A new kitchen for each tap lets the checks be absolute: i is 1, the cream holds 0 or 1
        // sprinkles, and f2 is there unless this very tap removed it.
        Hands h;
        h.load("fixtures/cupcake_topping.json");
        tap(h, {tp.x, tp.y, 0});
        SCOPED_TRACE(testing::Message() << tp.x << ", " << tp.y);
        auto* s = h.obj("tap_area").get<game::sprinkle_scrip>();
        EXPECT_EQ(s->i, 1) << "every tap counts";
        EXPECT_NEAR(s->offset.x, tp.x, 1e-4f);
        EXPECT_EQ(sprinkles(h), tp.scatters ? 1 : 0);
        EXPECT_EQ(h.sounds("cli"), tp.scatters ? 1 : 0);
        EXPECT_EQ(bool(h.obj("f2")), !tp.scatters) << "the hand goes with the first sprinkle";
    }
    // Exactly on an edge (the pointer cannot land on every float; the rectangle can be asked).
    for (sk::Vec3 p : {sk::Vec3{r.min_x, cy, 0}, sk::Vec3{r.max_x, cy, 0}, sk::Vec3{cx, r.min_y, 0},
                       sk::Vec3{cx, r.max_y, 0}})
        EXPECT_FALSE(r.contains(p)) << p.x << ", " << p.y;
    EXPECT_TRUE(r.contains({cx, cy, 0}));
}

TEST(Sprinkles, TweenOneOneTwoPlaysFromTheSecondTapOnWhateverTheFirstDid) {
    struct Case {
        std::vector<sk::Vec3> taps;
        bool plays;
    };
    const sk::Vec3 on{0.2f, 0.3f, 0}, off{2.0f, 1.5f, 0};
    // Two conditions must meet: the tap is the second or later, and it scatters. Off then on plays
    // the tween with a single sprinkle on the cream; on then off does not, because the second tap
    // misses.
    for (const Case& c : {Case{{on}, false}, Case{{off, on}, true}, Case{{on, on}, true},
                          Case{{off, off}, false}, Case{{on, off}, false}}) {
        Hands h;
        h.load("fixtures/cupcake_topping.json");
        for (sk::Vec3 p : c.taps) tap(h, p);
        EXPECT_EQ(h.played("112"), c.plays) << c.taps.size() << " taps, last x " << c.taps.back().x;
    }
}

TEST_F(Topping, ASprinkleIsACopyOfTheChosenKindAtTheTapUnderTheCream) {
    // With the parent stretched, a copy that simply took on the cream's transform would show up in
    // both its place and its size.
    obj("cream").set_scale({1.5f, 1.5f, 1});
    // The kinds are chosen out of order, so children listed in tap order cannot be mistaken for
    // children sorted by kind.
    for (int kind : {0, 2, 1}) {
        t.e.call_op("cuptuping", "Sprinkless", std::to_string(kind));
        tap(*this, {0.1f * kind, 0.4f, 0});
    }
    ASSERT_EQ(sprinkles(*this), 3);
    const char* names[] = {"kind_0", "kind_2", "kind_1"};
    for (int n = 0; n < 3; ++n) {
        const sk::Obj bit = obj("cream").child(n);
        EXPECT_EQ(bit.name(), names[n]);
        // The digit after the underscore gives back the tap's x: kind_2 yields 2, hence 0.2.
        const float x = 0.1f * std::stoi(std::string(names[n]).substr(5));
        expect_near(bit.position(), {x, 0.4f, 0});  // keeps the tapped place under the cream
        // A local scale of 1 / 1.5 under a parent at 1.5 multiplies out to 1, so the sprinkle
        // looks as large as it would outside the cream.
        expect_near(bit.scale(), {1 / 1.5f, 1 / 1.5f, 1});
    }
    expect_near(obj("kind_0").position(), {0, -4.5f, 0});  // the templates stay put
}

TEST(Sprinkles, AKindTheJarDoesNotHoldScattersNothingAndSaysSoOnce) {
    // The kitchen's kinds run from 0 to 2, so -1 and 3 are the nearest values outside the range
    // and 100 is far beyond it.
    for (int kind : {-1, 3, 100}) {
        Hands h;
        h.load("fixtures/cupcake_topping.json");
        // The kind is written straight into GameManager, past the controller's operation, so the
        // tap itself has to cope with it.
        game::GameManager::Instance().Spr = kind;
        tap(h, {0.2f, 0.3f, 0});
        tap(h, {0.3f, 0.3f, 0});
        SCOPED_TRACE(kind);
        EXPECT_EQ(sprinkles(h), 0);
        EXPECT_EQ(h.sounds("cli"), 0);
        // Two taps were made, so the count alone would allow tween 112; it stays unplayed because
        // neither tap scattered.
        EXPECT_FALSE(h.played("112"));
        EXPECT_TRUE(h.obj("f2")) << "the hand stays: nothing was scattered";
        // This check is fatal because the next one indexes the first entry.
        ASSERT_EQ(h.t.error_lines.size(), 2u) << "one line a tap";
        EXPECT_NE(h.t.error_lines[0].find("sprinkle kind " + std::to_string(kind)),
                  std::string::npos)
            << h.t.error_lines[0];
        EXPECT_EQ(h.obj("tap_area").get<game::sprinkle_scrip>()->i, 2);
    }
}

TEST(Sprinkles, WithoutAChoiceThisTimeTheKindChosenLastTimeIsUsed) {
    {
        Hands first;  // a fresh game: the first kind
        first.load("fixtures/cupcake_topping.json");
        tap(first, {0.2f, 0.3f, 0});
        EXPECT_EQ(first.obj("cream").child(0).name(), "kind_0");
        // The choice comes after this run's tap, so it can show only in the next run, through the
        // Spr that outlives this block.
        first.t.e.call_op("cuptuping", "Sprinkless", "2");
    }
    sk::test::TestEngine again;  // the same run of the game, the scene played again
    ASSERT_TRUE(again.load("fixtures/cupcake_topping.json"));
    again.pointer_down({0.2f, 0.3f, 0});
    again.frames(1);
    again.pointer_up();
    again.frames(1);
    ASSERT_EQ(again.obj("cream").child_count(), 1);
    EXPECT_EQ(again.obj("cream").child(0).name(), "kind_2");
}

// ---- the controller -------------------------------------------------------------------------

TEST_F(Topping, TheChoicesDressTheCupcakeAndPlayTheirTweens) {
    struct Step {
        const char* op;
        const char* arg;
        const char* tween;  // played by it, or null
        std::vector<std::pair<const char*, float>> scales;
        const char* shows_on;  // object whose sprite now has the argument's name
    };
    // The rows run in order on one kitchen and build on each other: nof has to undo the 1 that sf
    // gave f2. No tween id may appear in two rows, or its check for not having played yet would
    // fail.
    const Step steps[] = {
        {"cup_bar", "block", nullptr, {{"cup1", 1}, {"c2", 0}}, "cup1"},
        {"cup_cg", "block", "2", {{"cup", 1}, {"cake1", 1}, {"c1", 0}, {"cake", 0}}, "cup"},
        {"crembtn", "", "4", {}, nullptr},
        {"iccream_cg", "block", "8", {{"cream", 1}}, "cream"},
        {"top", "", "5", {}, nullptr},
        {"sprinkle_cg", "block", nullptr, {{"sp", 1}}, "sp"},
        {"sf", "", nullptr, {{"f2", 1}}, nullptr},
        {"nof", "", nullptr, {{"f2", 0}}, nullptr},
    };
    for (const Step& s : steps) {
        if (s.tween) {
            EXPECT_FALSE(played(s.tween)) << s.op << ": not before";
        }
        ASSERT_TRUE(t.e.call_op("cuptuping", s.op, s.arg)) << s.op;
        t.frames(1);  // the changes at once take effect in the frame's tween phase
        if (s.tween) {
            EXPECT_TRUE(played(s.tween)) << s.op;
        }
        for (auto [name, v] : s.scales) EXPECT_EQ(obj(name).scale().x, v) << s.op << " " << name;
        if (s.shows_on) {
            EXPECT_EQ(obj(s.shows_on).sprite().name(), s.arg) << s.op;
        }
    }
    // Calling front() on an empty list would be undefined, but the streamed message is evaluated
    // only when the check fails, and then the list has an entry.
    EXPECT_TRUE(t.error_lines.empty()) << t.error_lines.front();

    t.e.call_op("cuptuping", "Sprinkless", "1");
    EXPECT_EQ(game::GameManager::Instance().Spr, 1);
    // The wobble is measured against the scale of 1 that iccream_cg left: away from 1 after ten
    // frames, exactly 1 again half a second later.
    t.e.call_op("cuptuping", "creff", "");
    t.frames(10);
    EXPECT_NE(obj("cream").scale().x, 1) << "the cream wobbles";
    t.seconds(0.5);
    EXPECT_EQ(obj("cream").scale().x, 1) << "and settles";
}

TEST_F(Topping, TheCupBarSweepsOnceAfterHalfASecond) {
    t.e.call_op("cuptuping", "AutoScroll", "");
    const double at = t.e.time();
    // Stopping one frame short and then on the mark rules out an early start at 0.5 seconds and,
    // below, an early finish at 2.5.
    run_until(at, 0.5 - kFrame);
    EXPECT_EQ(logged("L"), 0);
    run_until(at, 0.5);
    EXPECT_EQ(logged("L"), 1);
    run_until(at, 2.5 - kFrame);
    EXPECT_LT(obj("P").scroll().horizontal(), 1);
    run_until(at, 2.5);
    EXPECT_EQ(obj("P").scroll().horizontal(), 1);
    EXPECT_EQ(obj("P").scroll().vertical(), 1);
}

TEST_F(Topping, EatGoesStraightToTheTableWithTheCupcakeAndBackPutsItAway) {
    // A known level goes in first, so the later check can show that eat5 leaves it alone.
    game::GameManager::Instance().level = 11;
    t.e.call_op("cuptuping", "eat5", "");
    EXPECT_EQ(sparkles("sn"), 1);
    const double at = t.e.time();
    run_until(at, 1.5 - kFrame);
    EXPECT_FALSE(load_asked("cupeat"));
    run_until(at, 1.5);
    t.frames(1);
    EXPECT_TRUE(load_asked("cupeat"));
    EXPECT_EQ(game::GameManager::Instance().level, 11);
    EXPECT_TRUE(obj("cup")) << "the cupcake comes along";

    // Going back needs its own kitchen, since the first one has already asked for the table with
    // its cupcake kept.
    Hands back;
    back.load("fixtures/cupcake_topping.json");
    back.t.back(true);
    back.t.frames(1);
    EXPECT_TRUE(back.load_asked("cupcake1"));
    EXPECT_FALSE(back.t.e.try_find("cup"));
}

// ---- the shipped scene ----------------------------------------------------------------------

TEST(ToppingScene, EachChoiceWaitsForTheOneBeforeAndTheTapsComeLast) {
    Hands h;
    h.load("cuptoping");
    h.t.seconds(1.5);
    const sk::Vec3 cream{0.2f, 0.3f, 0};
    tap(h, cream);
    // The handler is already on tap_area, yet i stays 0: the tap did not reach it at all, whereas
    // a mere miss of the rectangle would have counted.
    EXPECT_EQ(h.obj("tap_area").get<game::sprinkle_scrip>()->i, 0) << "no taps before the cream";
    EXPECT_GT(h.obj("crem_btn").position().x, 3.6f) << "the cream button waits off the screen";

    auto click = [&](const char* name) {
        // The position is read at the moment of the click because buttons move in from off the
        // screen; the wait after it gives the next one time to arrive.
        tap(h, h.obj(name).position());
        h.t.seconds(2.5);
    };
    click("cup_choice_2");
    EXPECT_EQ(h.obj("cup").sprite().name(), "cup_2");
    // One choice dresses two objects, cup and cup1, with different sprites.
    EXPECT_EQ(h.obj("cup1").sprite().name(), "cup_front_2");
    click("crem_btn");
    click("cream_choice_3");
    EXPECT_EQ(h.obj("cream").sprite().name(), "cream_3");
    tap(h, cream);
    EXPECT_EQ(h.obj("cream").child_count(), 0) << "the sprinkles wait for their button";
    click("top_btn");
    EXPECT_EQ(h.obj("f2").scale().x, 1);
    click("sprinkle_choice_2");
    // The buttons count from 1 and the kinds from 0, so sprinkle_choice_2 stores 1 and the copies
    // are named sprinkle_2.
    EXPECT_EQ(game::GameManager::Instance().Spr, 1);
    tap(h, cream);
    tap(h, {-0.5f, 0.6f, 0});
    ASSERT_EQ(h.obj("cream").child_count(), 2);
    EXPECT_EQ(h.obj("cream").child(0).name(), "sprinkle_2");
    h.t.seconds(1.5);
    EXPECT_LT(h.obj("eat_btn").position().x, -1.5f) << "the table button came in";
    EXPECT_TRUE(h.t.error_lines.empty()) << h.t.error_lines.front();
}

TEST(ToppingScene, ThePauseMenuLeavesNoCupcakeBehind) {
    struct Way {
        const char* op;
        const char* lands_in;
        size_t cupcakes;  // in the scene it lands in
    };
    for (const Way& w : {Way{"Restart_Fun", "cuptoping", 1}, Way{"Home_Fun", "MainMenu", 0},
                         Way{"Back_Fun", "cupcake1", 0}}) {
        Hands h;
        h.load("cuptoping");
        h.t.seconds(1.5);
        tap(h, h.obj("cup_choice_1").position());  // a cupcake on show
        h.t.seconds(0.5);
        ASSERT_TRUE(h.t.e.call_op("Paused_Menu", w.op, "")) << w.op;
        h.t.seconds(2);
        EXPECT_EQ(h.t.e.scene_name(), w.lands_in) << w.op;
        // Counting the cups, rather than finding one, exposes a leftover beside the reloaded
        // scene's own: Restart_Fun must end with 1, not 2.
        EXPECT_EQ(h.t.e.find_all("cup").size(), w.cupcakes) << w.op;
    }
}

}  // namespace

namespace {

// ---- a kitchen without its pieces -----------------------------------------------------------

TEST(CupcakeControllers, OnAKitchenWithoutTheirPiecesSayWhatIsMissingAndGoOn) {
    struct Call {
        const char* cls;
        const char* op;
        const char* arg;
        const char* missing;  // a piece the error lines name
    };
    const Call calls[] = {
        {"cake2", "fin", "", "f1"},
        {"cake2", "modfun", "", "f2"},
        {"cake2", "dorbtn", "", "dor"},
        {"cake2", "press", "", "btn"},
        {"cake2", "s1", "", "sp1"},
        {"cake2", "bowlmove", "", "bowl"},
        {"cuptuping", "cup_cg", "cup_1", "cup"},
        {"cuptuping", "iccream_cg", "cream_1", "cream"},
        {"cuptuping", "sprinkle_cg", "x", "sp"},
        {"cuptuping", "AutoScroll", "", "P"},
    };
    for (const Call& c : calls) {
        Hands h;
        h.load("fixtures/engine_empty.json");
        // The controller is added by class name to a bare object and given one frame before its
        // operation is called.
        h.t.e.create("controller").add(c.cls);
        h.t.frames(1);
        ASSERT_TRUE(h.t.e.call_op(c.cls, c.op, c.arg)) << c.op;
        // Some pieces may be touched only late in a sequence, so the error is looked for after the
        // long run, not straight after the call.
        h.t.seconds(30);  // every sequence it started runs to its end
        EXPECT_TRUE(h.t.errored(std::string("missing object ") + c.missing))
            << c.cls << "." << c.op;
    }
}

}  // namespace
