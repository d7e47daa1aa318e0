// The slice's later steps on a small kitchen: the rolling pin, the cutter, the colour pots and
// the seed brush; what the quiet DCcolor does differently; the two step controllers.

#include <cmath>
#include <functional>
#include <string>

#include "recipes/slice/dough_tools.hpp"
#include "recipes/slice/dragebowl.hpp"
#include "slice_fixture.hpp"

namespace {

using slice_test::expect_near;
using slice_test::Hands;
using slice_test::Kitchen;

/// Gives the object the class in place of any Drag it carries.
void arm(Hands& h, const char* name, const char* cls) {
    // The old Drag goes first, even when the class to test is Drag itself, so that exactly one
    // component answers the press and the counts a row returns are not mixed.
    h.obj(name).remove<game::Drag>();
    // ASSERT_NE only returns from this helper; the calling test runs on with an unarmed object, so
    // read its later failures with this one in mind.
    ASSERT_NE(h.obj(name).add(cls), nullptr);
}

// True only if at least one tween aims at either dough layer and each such tween is paused. With
// no dough tween at all the answer is false, so a kitchen where nothing was started cannot pass as
// paused.
bool dough_paused(Hands& h) {
    bool any = false;
    for (const sk::Tween& tw : h.t.e.tweens.all())
        if (tw.target == h.obj("Layer").id() || tw.target == h.obj("simple_layer1").id()) {
            if (!tw.paused) return false;
            any = true;
        }
    return any;
}

// Five seconds is far longer than the press and release frames that follow, so a tween that is not
// paused is still running when it is looked at. A scene with both layers must be loaded first,
// since they are looked up by name.
void start_dough_tweens() {
    sk::tw::scale(sk::find("Layer"), {0, 0, 0}, 5);
    sk::tw::scale(sk::find("simple_layer1"), {1, 1, 1}, 5);
}

// The brush tests visit the seeds in this order, so b10 is the one that completes the set and b1
// is the first to be shown.
const char* const kSeeds[] = {"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10"};

class Dough : public Kitchen {
protected:
    void SetUp() override { load("fixtures/slice_dough.json"); }
};

// ---- the rolling pin ------------------------------------------------------------------------

TEST_F(Dough, ThePinRollsTheDoughFlatAndRollsAwayFiveSecondsAfterItFirstPassed) {
    press("R");
    carry({0, 0, 0});
    // The time is read just after the first rolling frame, so the limits below count from the
    // pin's first pass and not from the press.
    const double at = t.e.time();
    EXPECT_EQ(sounds("rs"), 1);
    EXPECT_EQ(logged("rolling drage"), 1);
    EXPECT_EQ(logged("A"), 1);
    carry({0, 0, 0}, 10);
    EXPECT_EQ(sounds("rs"), 1) << "not started again while it plays";
    // One line from the first rolling frame and ten from these: the log grows each frame, while
    // the sound count stays at 1.
    EXPECT_EQ(logged("rolling drage"), 11);

    run_until(at, 1.05);
    expect_near(obj("Layer").scale(), {1, 1, 1});  // its shrinking waits 1.1 s
    EXPECT_GT(obj("simple_layer1").scale().x, 0.2f);
    // At 60 frames a second this stops on frame 297, just short of the 300 that make five seconds.
    // The next stop, 5.02 s, falls on frame 302, so the two checks close in on the completion from
    // both sides.
    run_until(at, 4.95);
    ASSERT_NE(obj("R").get<game::Drag>(), nullptr);
    EXPECT_FALSE(played("15"));
    EXPECT_LT(obj("Layer").scale().x, 0.5f);

    run_until(at, 5.02);
    EXPECT_EQ(obj("R").get<game::Drag>(), nullptr);
    EXPECT_TRUE(played("15"));
    // Growths started in the later frames of the press complete too: each rolls the pin away
    // again, and taking the class from a pin that no longer has it does nothing.
    t.frames(3);
    // Finished tweens are not counted, so at least three moves of the pin are pending or running
    // together here.
    EXPECT_GE(tweens_on("R", sk::TweenProp::MoveX), 3);
    let_go();
    t.seconds(0.6);
    EXPECT_GT(obj("R").position().x, 7) << "no way home: the press had ended";
    t.seconds(5.5);  // the last growth, started in the press's last frame, has completed
    EXPECT_FLOAT_EQ(obj("R").position().x, 8);
}

TEST_F(Dough, LettingThePinGoFreezesTheDoughAndTheNextRollNeedsFiveSecondsMore) {
    press("R");
    // 120 frames are 2 s of rolling, enough to change both layers but well short of the 5 s that
    // would take the pin away.
    carry({0, 0, 0}, 120);
    let_go();
    EXPECT_FALSE(obj("rs").audio().is_playing());
    // Both sizes are read after the release frame. Finding the same values 2 s later shows that
    // the tweens stand still, not that they merely slowed down.
    const float flat = obj("simple_layer1").scale().x, round = obj("Layer").scale().x;
    EXPECT_GT(flat, 0.1f);
    t.seconds(2);
    EXPECT_FLOAT_EQ(obj("simple_layer1").scale().x, flat);
    EXPECT_FLOAT_EQ(obj("Layer").scale().x, round);
    expect_near(obj("R").position(), {-2.5f, 0, 0});

    press("R");
    carry({0, 0, 0});
    const double at = t.e.time();
    // If the 2 s already rolled counted, the pin would be done about 3 s into this press. Still
    // having its Drag at 4.95 s shows that the new roll runs its full length.
    run_until(at, 4.95);
    EXPECT_NE(obj("R").get<game::Drag>(), nullptr);
    run_until(at, 5.02);
    EXPECT_EQ(obj("R").get<game::Drag>(), nullptr);
}

// ---- the cutter -----------------------------------------------------------------------------

TEST_F(Dough, TheCutterMarksOnTheFirstPressAndCutsOnTheSecond) {
    obj("simple_layer1").set_scale({1, 1, 1});  // rolled
    obj("cutter").add<game::Drag>();
    drag_to("cutter", {0, 0, 0});
    EXPECT_EQ(logged("cutter drage"), 1);
    t.seconds(0.3);
    expect_near(obj("c_1").scale(), {1, 1, 1});
    EXPECT_FALSE(played("20"));
    // The second press below has c_2 at full size within 1.25 s. Waiting 3 s here therefore rules
    // out that the first press started the same cut with a delay.
    t.seconds(3);
    expect_near(obj("c_2").scale(), {0, 0, 0});
    expect_near(obj("cutter").position(), {2.5f, 0, 0});

    drag_to("cutter", {0, 0, 0});
    // Read after the release frame, so the cut itself began a frame earlier; the margins around
    // the checks below are wide enough to absorb that.
    const double at = t.e.time();
    EXPECT_TRUE(played("20"));
    EXPECT_TRUE(played("21"));
    run_until(at, 0.9);
    expect_near(obj("c_2").scale(), {0, 0, 0});
    run_until(at, 1.25);
    expect_near(obj("c_2").scale(), {1, 1, 1});
    // The cutter has already left at this point and the sparkle has not played. It comes only by
    // the next stop, when c_1 has reached its place too, so it must not be tied to the cutter's
    // own exit.
    run_until(at, 2.35);
    EXPECT_FLOAT_EQ(obj("cutter").position().x, 6);
    EXPECT_EQ(sparkles("sp"), 0);
    run_until(at, 3.35);
    EXPECT_FLOAT_EQ(obj("c_1").position().x, -8);
    EXPECT_EQ(sparkles("sp"), 1);
    EXPECT_EQ(sounds("mg"), 1);
}

// ---- the colour pots ------------------------------------------------------------------------

struct Pot {
    const char* pot;
    // Name of the sprite whose alpha rises while the pot is held over the slice.
    const char* colour;
    const char* particles;
    // Id of the authored tween whose start marks this colour as complete.
    const char* done;
};
const Pot kPots[] = {
    {"rcon", "r", "rp", "26"},
    {"wcon", "w", "wp", "22"},
    {"gcon", "g", "gp", "23"},
};

TEST(SliceColourTest, EachColourBuildsUpFrameByFrameAndCompletesAfter197Frames) {
    for (const Pot& p : kPots) {
        SCOPED_TRACE(p.pot);
        // A new kitchen for each pot: the sparkle and sound counts below are totals, so a shared
        // one would carry the first pot's 1 into the second pot's check.
        Hands h;
        h.load("fixtures/slice_dough.json");
        h.obj(p.pot).add<game::Drag>();
        h.press(p.pot);
        // Each frame over the slice adds 0.005, so 197 frames give 0.985. That reaches the mark,
        // but completion is noticed only on the frame after.
        h.carry("bred", 197);
        EXPECT_NEAR(h.alpha(p.colour), 0.985f, 1e-4f);
        EXPECT_FALSE(h.played(p.done));
        EXPECT_LT(h.sparkles(p.particles), 20) << "the spray goes on, not started each frame";
        EXPECT_TRUE(h.obj(p.particles).particles().is_emitting());

        // Frame 198 finds the mark reached and completes instead of adding more, which is why the
        // alpha is still 0.985 below.
        h.t.frames(1);
        EXPECT_TRUE(h.played(p.done));
        EXPECT_FALSE(h.obj(p.particles).particles().is_emitting());
        EXPECT_EQ(h.sparkles("sp"), 1);
        EXPECT_EQ(h.sounds("mg"), 1);
        EXPECT_NEAR(h.alpha(p.colour), 0.985f, 1e-4f);
        h.t.frames(30);
        EXPECT_EQ(h.sparkles("sp"), 1) << "held still: the sparkle is not started again";
        EXPECT_EQ(h.sounds("mg"), 1);
        h.let_go();
        h.t.seconds(1.4);
        EXPECT_FLOAT_EQ(h.obj(p.pot).position().x, 6);
    }
}

TEST_F(Dough, AFinishedPotSparklesAndSoundsOncePerPress) {
    obj("w").sprite().set_alpha(0.99f);  // white is done already
    obj("wcon").add<game::Drag>();
    // The count must go 1, then 2: holding still adds nothing, but a new press allows one more
    // spark. The second press comes about 0.9 s after the first completion (40 frames held, one
    // for the release, 0.2 s of waiting), so the pot has not left yet.
    for (int press_no = 1; press_no <= 2; ++press_no) {
        SCOPED_TRACE(press_no);
        press("wcon");
        carry("bred", 40);  // held still over the slice, well before it leaves
        EXPECT_EQ(sparkles("sp"), press_no);
        EXPECT_EQ(sounds("mg"), press_no);
        let_go();
        t.seconds(0.2);  // a spark's burst is over; the pot leaves only 1 s after its colour
    }
}

TEST_F(Dough, APotOverAColourAlreadyPastTheMarkCompletesAtOnce) {
    obj("w").sprite().set_alpha(0.99f);
    obj("wcon").add<game::Drag>();
    press("wcon");
    carry("bred");
    EXPECT_TRUE(played("22"));
    // The completing frame adds nothing to the colour; one more step would have made it 0.995.
    EXPECT_FLOAT_EQ(alpha("w"), 0.99f);
}

// ---- the seed brush -------------------------------------------------------------------------

TEST_F(Dough, TheBrushShowsEachSeedAtOnceAndCompletesWithTheTenth) {
    obj("br").add<game::Drag>();
    press("br");
    int n = 0;
    for (const char* seed : kSeeds) {
        SCOPED_TRACE(seed);
        // Checked before each seed is visited, so the last pass proves that nine shown seeds are
        // not enough.
        EXPECT_EQ(logged("alpha complete"), 0);
        carry(seed);
        ++n;
        EXPECT_FLOAT_EQ(alpha(seed), 1);
        EXPECT_EQ(sparkles("pi"), n);
        // Held on a seed already shown, the spray stops, so the next seed bursts anew (a seed
        // reached while the spray still runs only keeps it going).
        if (n < 10) t.frames(1);
    }
    // Both lines come from the first pass of the loop: the frame that showed b1 and the extra
    // frame held on it.
    EXPECT_EQ(logged("in b1 rect"), 2);
    // No extra frame follows the tenth seed, so only the completing frame has logged so far.
    EXPECT_EQ(logged("alpha complete"), 1);
    EXPECT_TRUE(played("28"));
    EXPECT_TRUE(played("29"));
    EXPECT_EQ(sparkles("sp"), 1);
    EXPECT_EQ(sounds("mg"), 1);

    t.frames(30);  // the finished brush held still
    EXPECT_EQ(sparkles("sp"), 1);
    EXPECT_EQ(sounds("mg"), 1);

    carry("b1");  // a shown seed: the sparkles stop
    // Most seeds were held for a frame after being shown, and b10 for thirty, yet the total is 2.
    // That matches the two times the brush met b1 already shown.
    EXPECT_EQ(logged("stop partical"), 2);
    EXPECT_FALSE(obj("pi").particles().is_emitting());
    // The finished brush logs on each drag frame: 1 when the tenth seed appeared, 30 while held
    // still and 1 for this move to b1. Only the log repeats; the sparkle and the sound stayed at
    // one.
    EXPECT_EQ(logged("alpha complete"), 32);
    let_go();
    t.seconds(1.6);
    EXPECT_FLOAT_EQ(obj("br").position().x, 7);
    EXPECT_FLOAT_EQ(obj("bp").position().x, 7);
}

TEST_F(Dough, ASeedStartingAboveZeroNeverCountsAsDone) {
    obj("b5").sprite().set_alpha(0.5f);
    obj("br").add<game::Drag>();
    press("br");
    for (const char* seed : kSeeds) carry(seed);
    // One visit adds 1, taking b5 from 0.5 to 1.5, and this second visit adds nothing. The other
    // nine seeds are at 1 by now, so b5 alone holds the completion back.
    carry("b5");
    EXPECT_FLOAT_EQ(alpha("b5"), 1.5f);
    EXPECT_EQ(logged("alpha complete"), 0);
}

TEST_F(Dough, TheBrushOverTwoOverlappingSeedsShowsBoth) {
    // With both seeds on one spot, a brush that stopped at its first match would leave b2 hidden.
    // b3 stays in its own place as the control.
    obj("b2").set_position(obj("b1").position());
    obj("br").add<game::Drag>();
    press("br");
    carry("b1");
    EXPECT_FLOAT_EQ(alpha("b1"), 1);
    EXPECT_FLOAT_EQ(alpha("b2"), 1);
    EXPECT_FLOAT_EQ(alpha("b3"), 0);
}

// ---- letting go -----------------------------------------------------------------------------

TEST(SliceReleaseTest, LettingGoStopsTheRollingOnlyWhereTheClassSaysSo) {
    struct Row {
        const char* cls;
        const char* object;
        bool pauses_dough;
        bool stops_rs;
    };
    // DCcolor never stops the sound, and whether it pauses the dough depends on the object let go:
    // a pot leaves the dough running, Layer itself pauses it. Drag does both stops on either
    // object here.
    const Row rows[] = {
        {"Drag", "rcon", true, true},
        {"Drag", "br", true, true},
        {"DCcolor", "rcon", false, false},
        {"DCcolor", "Layer", true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.cls << " on " << r.object);
        Hands h;
        h.load("fixtures/slice_dough.json");
        // The tweens and the sound must run before the press, or there would be nothing for the
        // release to stop.
        start_dough_tweens();
        h.obj("rs").audio().play();
        h.obj(r.object).add(r.cls);
        h.press(r.object);
        h.let_go();
        EXPECT_EQ(dough_paused(h), r.pauses_dough);
        EXPECT_EQ(!h.obj("rs").audio().is_playing(), r.stops_rs);
    }
}

TEST(SliceReleaseTest, AKitchenWithoutDoughSkipsTheDoughStops) {
    Hands h;
    h.load("fixtures/slice_mixing.json");
    h.drag_to("baking_bar", {-2, -2, 0});
    // The release must not ask for dough objects by name in a scene that lacks them, since a
    // failed lookup would be logged as an error.
    EXPECT_FALSE(h.t.errored("missing object"));
}

// ---- what DCcolor does differently ----------------------------------------------------------

struct Difference {
    const char* where;
    const char* fixture;
    // Gets a freshly loaded kitchen and the class to try, and boils what it saw down to one
    // number. Checks inside it hold for both classes; only the returned number may differ between
    // them.
    std::function<int(Hands&, const char* cls)> observe;
    // The number expected from each class. Equal values, as for the next bar, pin down something
    // the two classes share.
    int with_drag, with_dccolor;
};

const Difference kDifferences[] = {
    {"press sound", "slice_dough",
     [](Hands& h, const char* cls) {
         h.obj("rcon").add(cls);
         h.press("rcon");
         h.let_go();
         return h.sounds("ccc");
     },
     1, 0},
    {"first bar takes the hint", "slice_mixing",
     [](Hands& h, const char* cls) {
         arm(h, "baking_bar", cls);
         h.press("baking_bar");
         h.carry({-2, -2, 0});
         // Drag makes the hint vanish and gives 0; under DCcolor it is still there, giving 1.
         return h.obj("finger1") ? 1 : 0;
     },
     0, 1},
    {"sugar bar re-arms the first pack", "slice_mixing",
     [](Hands& h, const char* cls) {
         h.obj("baking_rect").add<game::Dragebowl>();
         // This use leaves the pack's counter at 1, so the value returned below tells whether the
         // sugar bar set it back: 0 with Drag, still 1 with DCcolor.
         h.drag_to("baking_rect", {3, 4, 0});  // pressed once: counter 1
         h.obj("suger_bar").add(cls);
         h.drag_to("suger_bar", h.obj("suger_rect").position());
         EXPECT_EQ(h.logged("suger_rect"), 1);
         EXPECT_FLOAT_EQ(h.alpha("suger_rect"), 1);
         expect_near(h.obj("spon").scale(), {1, 1, 0});
         EXPECT_FALSE(h.obj("bar").sprite().enabled);
         EXPECT_FALSE(h.obj("suger_bar"));
         EXPECT_TRUE(h.played("1"));
         return h.obj("baking_rect").get<game::Dragebowl>()->i;
     },
     0, 1},
    {"next bar gets Drag", "slice_mixing",
     [](Hands& h, const char* cls) {
         arm(h, "baking_bar", cls);
         h.drag_to("baking_bar", h.obj("baking_rect").position());
         const sk::Obj next = h.obj("flour_bar");
         // Drag counts 1 and DCcolor 2. Both runs must give exactly 1, so even a bar carrying
         // DCcolor hands a plain Drag to the next one.
         return (next.get<game::Drag>() ? 1 : 0) + (next.get<game::DCcolor>() ? 2 : 0);
     },
     1, 1},
    {"rolling sound", "slice_dough",
     [](Hands& h, const char* cls) {
         arm(h, "R", cls);
         h.press("R");
         h.carry({0, 0, 0});
         EXPECT_EQ(h.logged("rolling drage"), 1);
         return h.sounds("rs");
     },
     1, 0},
    {"blender rail", "slice_mixing",
     [](Hands& h, const char* cls) {
         h.obj("blender").add(cls);
         h.press("blender");
         h.carry({3, 2, 0});
         // The height in tenths, rounded to a whole number. The pointer is at y = 2: Drag keeps
         // the blender on its rail at -1 and gives -10, DCcolor follows the pointer and gives 20.
         return static_cast<int>(std::lround(h.obj("blender").position().y * 10));
     },
     -10, 20},
    {"blender motor", "slice_mixing",
     [](Hands& h, const char* cls) {
         h.obj("blender").add(cls);
         h.press("blender");
         // Five frames rather than one, so a motor restarted on each drag step would show up as
         // more than one play.
         h.carry({0, 0, 0}, 5);
         EXPECT_TRUE(h.obj("mixing").animator().is_playing());
         return h.sounds("blll");
     },
     1, 0},
    {"mixing complete", "slice_mixing",
     [](Hands& h, const char* cls) {
         h.obj("blender").add(cls);
         h.press("blender");
         h.carry({0, 0, 0});
         // Started by hand because DCcolor does not start the motor itself; this way both classes
         // have a running sound that they could pause.
         h.obj("blll").audio().play();
         h.t.seconds(1.2);
         EXPECT_GE(h.logged("your animation end"), 1);
         EXPECT_TRUE(h.played("112"));
         EXPECT_FALSE(h.obj("mixing").has(sk::Component::Animator));
         EXPECT_FALSE(h.obj("blender_bar").animator().is_playing());
         h.let_go();
         h.t.seconds(2.5);
         EXPECT_FLOAT_EQ(h.obj("blender").position().x, 6.79f);
         // Three answers in one number: 1 for the sparkle, 2 for the chime, 4 for the paused
         // motor. Drag does all three and gives 7, DCcolor none.
         return (h.sparkles("sp") > 0) + 2 * (h.sounds("mg") > 0) +
                4 * h.obj("blll").audio().paused();
     },
     7, 0},
    {"blender let go", "slice_mixing",
     [](Hands& h, const char* cls) {
         h.obj("blender").add(cls);
         h.press("blender");
         h.carry({0, 0, 0});
         h.obj("blll").audio().play();
         h.let_go();
         EXPECT_FALSE(h.obj("blender_bar").animator().is_playing());
         EXPECT_FALSE(h.obj("mixing").animator().is_playing());
         h.t.seconds(0.2);
         EXPECT_NEAR(h.obj("blender").rotation().z, 0, 1e-3);
         return h.obj("blll").audio().paused() ? 1 : 0;
     },
     1, 0},
    {"cutter slide-out", "slice_dough",
     [](Hands& h, const char* cls) {
         h.obj("simple_layer1").set_scale({1, 1, 1});
         h.obj("cutter").add(cls);
         h.drag_to("cutter", {0, 0, 0});
         // The first press only marks the dough; it takes this second one to cut and set off the
         // slide-out.
         h.drag_to("cutter", {0, 0, 0});
         h.t.seconds(3.5);
         EXPECT_FLOAT_EQ(h.obj("c_1").position().x, -8);
         return h.sparkles("sp") + h.sounds("mg");
     },
     2, 0},
    {"pot complete", "slice_dough",
     [](Hands& h, const char* cls) {
         // Already past the mark, so a single frame over the slice completes it without the long
         // build-up.
         h.obj("g").sprite().set_alpha(0.99f);
         h.obj("gcon").add(cls);
         h.press("gcon");
         h.carry("bred");
         EXPECT_TRUE(h.played("23"));
         h.let_go();
         h.t.seconds(1.4);
         EXPECT_FLOAT_EQ(h.obj("gcon").position().x, 6);
         return h.sparkles("sp") + h.sounds("mg");
     },
     2, 0},
    {"brush hint", "slice_dough",
     [](Hands& h, const char* cls) {
         h.obj("br").add(cls);
         h.press("br");
         h.carry({0, 2, 0});  // over no seed
         return h.obj("p1") ? 1 : 0;
     },
     1, 0},
    {"seeds b1 and b3", "slice_dough",
     [](Hands& h, const char* cls) {
         h.obj("br").add(cls);
         h.press("br");
         h.carry("b1");
         h.carry("b3");
         return static_cast<int>(h.alpha("b1") + h.alpha("b3")) + 10 * h.logged("in b1 rect");
     },
     12, 0},
    {"eight seeds are enough", "slice_dough",
     [](Hands& h, const char* cls) {
         h.obj("br").add(cls);
         h.press("br");
         // All but b1 and b3, the two seeds DCcolor does not show. They complete the set for
         // DCcolor, while Drag still waits for the missing two.
         for (const char* s : {"b2", "b4", "b5", "b6", "b7", "b8", "b9", "b10"}) h.carry(s);
         return h.logged("alpha complete");
     },
     0, 1},
    {"seed completion", "slice_dough",
     [](Hands& h, const char* cls) {
         h.obj("br").add(cls);
         h.press("br");
         for (const char* s : kSeeds) h.carry(s);
         // One completion for either class, since b10 comes last and belongs to both sets.
         EXPECT_EQ(h.logged("alpha complete"), 1);
         EXPECT_TRUE(h.played("28"));
         h.let_go();
         h.t.seconds(1.6);
         EXPECT_FLOAT_EQ(h.obj("bp").position().x, 7);
         // One bit for each effect. Drag gives 1 + 2 + 4 = 7; DCcolor gives 8 + 16 = 24, so it has
         // its own sparkle and sound and uses none of Drag's.
         return h.played("29") + 2 * (h.sparkles("sp") > 0) + 4 * (h.sounds("mg") > 0) +
                8 * (h.sparkles("sp2") > 0) + 16 * (h.sounds("cd") > 0);
     },
     7, 24},
    {"let go of a pot", "slice_dough",
     [](Hands& h, const char* cls) {
         start_dough_tweens();
         h.obj("rs").audio().play();
         h.obj("wcon").add(cls);
         h.press("wcon");
         h.let_go();
         // 1 for the paused dough and 2 for the silenced rolling, so Drag gives 3 and DCcolor 0.
         return dough_paused(h) + 2 * !h.obj("rs").audio().is_playing();
     },
     3, 0},
    {"f", "slice_dough",
     [](Hands& h, const char* cls) { return h.t.e.registry.find(cls)->op("f") ? 1 : 0; }, 1, 0},
    {"rollercomp", "slice_dough",
     [](Hands& h, const char* cls) {
         arm(h, "R", cls);
         // Called directly, which skips the five seconds of rolling that normally lead to it.
         EXPECT_TRUE(h.t.e.call_op(cls, "rollercomp", ""));
         h.t.seconds(0.6);
         EXPECT_FLOAT_EQ(h.obj("R").position().x, 8);
         EXPECT_TRUE(h.played("15"));
         return h.obj("R").get(cls) ? 1 : 0;  // DCcolor's completion takes only a Drag
     },
     0, 1},
};

TEST(SliceQuietTwinTest, DCcolorDiffersFromDragOnlyWhereItShould) {
    for (const Difference& d : kDifferences)
        for (const char* cls : {"Drag", "DCcolor"}) {
            SCOPED_TRACE(testing::Message() << d.where << " with " << cls);
            // Made anew for each class as well as each row, so nothing the Drag run moved, played
            // or logged reaches the DCcolor run.
            Hands h;
            h.load(std::string("fixtures/") + d.fixture + ".json");
            const int seen = d.observe(h, cls);
            EXPECT_EQ(seen, std::string(cls) == "Drag" ? d.with_drag : d.with_dccolor);
        }
}

// ---- the step controllers -------------------------------------------------------------------

TEST_F(Dough, TheShapingStepPlaysItsTweensAndLeavesWithLevelFourteen) {
    obj("clock").add("SceneFive");
    // A frame for the added controller to start before its operations are called.
    t.frames(1);
    t.e.call_op("SceneFive", "t_shap", "");
    t.frames(1);
    EXPECT_TRUE(played("16"));
    EXPECT_TRUE(played("18"));
    t.e.call_op("SceneFive", "next1", "");
    EXPECT_EQ(sparkles("sn"), 1);
    // Together with the 0.1 s below this places the scene change between 1.45 and 1.55 s after the
    // call.
    t.seconds(1.45);
    EXPECT_FALSE(loaded("LoadingScreen 1"));
    t.seconds(0.1);
    EXPECT_EQ(game::GameManager::Instance().level, 14);
    EXPECT_TRUE(loaded("LoadingScreen 1"));
}

TEST_F(Dough, TheDecoratingStepSlidesItsPanelsAway) {
    obj("clock").add("slice");
    // The second round must end on the same positions: the panels go to fixed places, and a slide
    // by a distance would carry them further each time.
    for (int n = 0; n < 2; ++n) {
        t.e.call_op("slice", "paint", "");
        t.e.call_op("slice", "icon", "");
        t.seconds(0.6);
        EXPECT_FLOAT_EQ(obj("paint").position().x, 7);
        EXPECT_FLOAT_EQ(obj("icons").position().x, 6);
    }
    EXPECT_TRUE(played("27"));
    EXPECT_TRUE(played("25"));
}

TEST(SliceExitTest, BothWaysOnEndInTheLastSceneOnlyNextThroughTheLoader) {
    struct Way {
        const char* op;
        const char* scene;
        int level;
    };
    // Going on by next passes through the loader and raises the level from 14 to 15; eat asks for
    // the last scene directly and leaves the level alone.
    const Way ways[] = {{"next", "LoadingScreen 1", 15}, {"eat", "LastScene", 14}};
    for (const Way& w : ways) {
        SCOPED_TRACE(w.op);
        Hands h;
        h.load("fixtures/slice_dough.json");
        // Set after Hands is made, because its constructor resets the game state.
        game::GameManager::Instance().level = 14;
        h.obj("clock").add("slice");
        h.t.e.call_op("slice", w.op, "");
        EXPECT_EQ(h.sparkles("sn"), 1);
        h.t.seconds(1.45);
        EXPECT_FALSE(h.load_asked(w.scene));
        h.t.seconds(0.1);
        EXPECT_TRUE(h.load_asked(w.scene));
        // Looks for the scene of the other way, so a call that asked for both would fail.
        EXPECT_FALSE(h.load_asked(std::string(w.op) == "eat" ? "LoadingScreen 1" : "LastScene"));
        EXPECT_EQ(game::GameManager::Instance().level, w.level);
    }
}

TEST(SliceBackTest, BackReturnsToTheStepBefore) {
    struct Step {
        const char* cls;
        const char* back_to;
    };
    const Step steps[] = {{"SceneFive", "watermelon_slice mixing"}, {"slice", "watermelon_slice"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.cls);
        Hands h;
        h.load("fixtures/slice_dough.json");
        h.obj("clock").add(s.cls);
        // Some frames without the key first, so a step that went back by itself would be caught.
        h.t.frames(3);
        EXPECT_FALSE(h.load_asked(s.back_to));
        h.t.back(true);
        h.t.frames(1);
        EXPECT_TRUE(h.load_asked(s.back_to));
    }
}

// ---- the slice treat ------------------------------------------------------------------------

TEST(SliceTreatTest, TheSliceGoesOnOnlyForwardAndAnOldOneMakesWayForTheFreshOne) {
    {
        Hands h;  // forward: the decorated slice reaches the next scene
        h.load("fixtures/slice_dough.json");
        h.obj("clock").add("slice");
        h.t.e.call_op("slice", "next", "");
        // Longer than the 1.5 s or so that the step takes to leave, so the scene change has
        // happened.
        h.t.seconds(1.6);
        ASSERT_TRUE(h.loaded("LoadingScreen 1"));
        EXPECT_TRUE(h.obj("bred"));
    }
    {
        Hands h;  // back: it stays behind with its scene
        h.load("fixtures/slice_dough.json");
        h.obj("clock").add("slice");
        h.t.frames(1);
        h.t.back(true);
        h.t.frames(1);
        h.t.back(false);
        // Loaded by hand, so that a slice wrongly kept across scene changes would still be found
        // here.
        h.load("LoadingScreen 1");
        EXPECT_FALSE(h.obj("bred"));
    }
    for (const char* cls : {"slice", "SceneFive"}) {
        SCOPED_TRACE(cls);
        Hands h;  // coming back to a step with a slice from an earlier pass
        h.load("fixtures/slice_dough.json");
        // Kept across the load below, it plays the slice left over from an earlier pass. The count
        // of two then confirms that old and new really stand side by side before the controller is
        // added.
        h.obj("bred").survive();
        h.load("fixtures/slice_dough.json");
        ASSERT_EQ(h.t.e.find_all("bred").size(), 2u);
        // Relies on the lookup by name giving the newly loaded slice while two share the name.
        const sk::Obj fresh = h.obj("bred");
        h.obj("clock").add(cls);
        h.t.frames(1);
        ASSERT_EQ(h.t.e.find_all("bred").size(), 1u);
        // The count alone would also pass if the fresh slice had been removed and the old one
        // kept.
        EXPECT_TRUE(h.t.e.find_all("bred")[0] == fresh);
    }
}

}  // namespace
