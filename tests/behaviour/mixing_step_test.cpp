// The mixing step the cupcake's batter and the slice's dough both play, on each recipe's small
// kitchen: the bars that reveal the packs, the packs poured into the bowl, the blender held in
// the bowl, and the controller's sequences. Each recipe brings its own names and numbers; what
// only one recipe does is tested beside it (cupcake_batter_test.cpp, slice_mixing_test.cpp).

#include <ostream>
#include <string>
#include <vector>

#include "recipes/cupcake/cake_drag.hpp"
#include "recipes/cupcake/cupcake_batter.hpp"
#include "recipes/cupcake/dragebowl1.hpp"
#include "recipes/slice/dough_tools.hpp"
#include "recipes/slice/dragebowl.hpp"
#include "recipes/slice/scene_four.hpp"
#include "slice_fixture.hpp"

namespace {

using slice_test::expect_near;
using slice_test::Hands;

using DragOf = game::DragPattern* (*)(sk::Obj);
using AddDrag = game::DragPattern* (*)(sk::Obj);
using Looks = std::vector<std::string> (*)(sk::Obj);

// Looks the component up as the recipe's own class and hands it back as the shared DragPattern
// base, which lets one test body serve both recipes. The tests read a null result as "not
// draggable at the moment".
template <class T>
game::DragPattern* drag_of(sk::Obj o) {
    return o.get<T>();
}
// Puts a T on the object directly, for tests that need a draggable bar, pack or blender without
// playing the steps that would arm it.
template <class T>
game::DragPattern* add_drag(sk::Obj o) {
    return o.add<T>();
}
/// The controller's s, bow and bl.
template <class C>
std::vector<std::string> looks_of(sk::Obj o) {
    const C* c = o.get<C>();
    // The order is relied on by index: the tests read [0] after bowl_cg, [1] after bowl_bar and
    // [2] after blender_cg.
    return {c->s, c->bow, c->bl};
}

// Where a pack must stand once the bowl swap has played out.
struct Place {
    const char* pack;
    sk::Vec3 at;
};

// One controller op that makes packs draggable. Without a hint the op must start no authored
// animation at all; the slice's food_drage is such a case.
struct Arm {
    const char* op;
    const char* hint;  // none: the pack has no hint
    std::vector<const char*> packs;
};

// What one pack's pour must show, timed from the moment the pack is carried into the bowl.
struct Pour {
    const char* pack;
    const char* arm;   // the arming op; none: armed as the last bar does it
    const char* hint;  // played by the arming, paused by the pour
    std::vector<const char*> plays;
    const char* sound;
    int sound_plays;  // the same sound started in one frame
    const char* particles;
    std::vector<const char*> grows;  // scaled to (1, 1, 1) by the pour
    // When false, rest is not read and the pack must still lie at the drop point, as the egg does.
    bool over_bowl;                  // set over the bowl, else left where it was dropped
    sk::Vec3 rest;
    bool tips;          // turned to 110 degrees 0.7 s after the drop
    // Separate from tips because a tipped pack need not turn back: the cupcake's milk_rect stays
    // at 110, the other tipped packs end at 0.
    float tilt_end;     // its turn at the end
    // Checked as a window of 0.1 s either side: with 4.9 there is no "sp" sparkle at 4.8 s and
    // exactly one at 5.0 s.
    double done_after;  // seconds from the drop to the layer's completion; negative: none
};

// One bar of the shelf and the pack it reveals. Dropping it on the pack logs one line and makes
// the next bar draggable; a null next marks the last bar, which takes the shelf away.
struct Bar {
    const char* bar;
    const char* pack;
    const char* log;
    const char* next;
    std::vector<const char*> rise;  // bars brought up to the shelf
};

// The names, numbers and classes in which the two kitchens differ. Both recipes are filled by
// position, so a field added or moved here has to be added or moved in kSlice and kCupcake too.
struct Recipe {
    const char* name;
    const char* fixture;
    const char* controller;
    Looks looks;
    // Two classes per recipe: bar_drag finds the one worn by the bars and also by the blender,
    // pack_drag the one worn by the packs.
    DragOf bar_drag, pack_drag;
    AddDrag add_bar_drag, add_pack_drag;
    // the bowl swap
    const char* hint;  // and the id of its tweens
    float bowl_back_x;
    std::vector<Place> places;
    // The choice logs are due straight after bowl_bar. The swap logs must still be absent 0.6 s
    // after bowl_cg and present once at 0.8 s.
    std::vector<const char*> choice_logs, swap_logs;  // after bowl_bar "front_b", bowl_cg "bowl_b"
    // the blender
    const char* blender;
    const char* blender_scroll;
    float bowl_aside_x;
    sk::Vec3 blender_home;
    // The blender's x is held between min and max and its y is fixed, wherever the pointer goes.
    float blender_min_x, blender_max_x, blender_y;
    const char* motor;
    // Letting go of the blender silences the motor in both recipes; true means it is stopped,
    // false that it is only paused.
    bool motor_stops;
    const char* done_sound;
    const char* mixing;
    const char* mixed_layer;  // one that shrinks over 1 s while mixing
    // the packs and bars
    std::vector<Arm> arms;
    std::vector<Pour> pours;
    std::vector<Bar> bars;
    sk::Vec3 first_bar_home;
    const char* bar_press_sound;
    const char* pack_press_sound;
    // Here pack belongs to another bar, log is the line that must stay away, and next is that
    // pack's rightful bar, which must not become draggable.
    Bar wrong;  // a bar and another bar's pack
    int level;
};

// The bars stand in the order they unlock each other, since the bar test walks the list from front
// to back. The pours need no such order, because each is played in a kitchen of its own.
const Recipe kSlice{
    "slice",
    "fixtures/slice_mixing.json",
    "SceneFour",
    &looks_of<game::SceneFour>,
    &drag_of<game::Drag>,
    &drag_of<game::Dragebowl>,
    &add_drag<game::Drag>,
    &add_drag<game::Dragebowl>,
    "finger1",
    -0.18f,
    {{"baking_rect", {1.94f, -0.68f, 1}},
     {"flour_rect", {1.57f, -2.73f, 1}},
     {"egg_rect", {2.4f, -1.82f, 1}},
     {"butter_rect", {-2.14f, -3.01f, 1}},
     {"suger_rect", {-2.4f, -1.2f, 1}},
     {"salt_rect", {-2.47f, -1.95f, 1}}},
    {"bow_bar name front_b"},
    {},
    "blender",
    "P2",
    -1.02f,
    {2.5f, -1, 0},
    -1,
    -0.1f,
    -1,
    "blll",
    false,
    "mg",
    "mixing",
    "salt_layer",
    {{"flour_drage", "3", {"flour_rect"}},
     {"food_drage", nullptr, {"food_rect"}},
     {"egg_drage", "7", {"egg_rect", "egg0"}},
     {"suger_drage", "8", {"spon"}},
     {"salt_drage", "10", {"salt_rect"}},
     {"butter_drage", "12", {"butter_rect"}}},
    {{"baking_rect",
      nullptr,
      "1",
      {"2"},
      "fl",
      1,
      "baking_partical",
      {"baking_layer"},
      true,
      {0.27f, 1.01f, 0},
      true,
      0,
      4.9},
     {"flour_rect",
      "flour_drage",
      "3",
      {"4"},
      "fl",
      1,
      "flour_partical",
      {"flour_layer"},
      true,
      {0.27f, 1.01f, 0},
      true,
      0,
      5},
     {"egg_rect", "egg_drage", "7", {"5"}, nullptr, 0, nullptr, {"egg0"}, false, {}, false, 0, -1},
     {"spon",
      "suger_drage",
      "8",
      {"9", "110"},
      "fl",
      1,
      "spon_partical",
      {"spon1", "suger_layer"},
      true,
      {-0.13f, -0.01f, 0},
      false,
      0,
      3},
     {"salt_rect",
      "salt_drage",
      "10",
      {"11"},
      "fl",
      1,
      "salt_partical",
      {"salt_layer"},
      true,
      {0.78f, 0.68f, 0},
      true,
      0,
      3},
     {"butter_rect",
      "butter_drage",
      "12",
      {"13"},
      "bd",
      1,
      nullptr,
      {"butter_layer", "butter_layer2", "butter_layer3"},
      true,
      {0.78f, 0.68f, 0},
      false,
      0,
      2.3}},
    {{"baking_bar", "baking_rect", "rect find", "flour_bar", {}},
     {"flour_bar", "flour_rect", "flour_rect", "egg_bar", {}},
     {"egg_bar", "egg_rect", "egg_rect", "butter_bar", {"butter_bar", "suger_bar", "salt_bar"}},
     {"butter_bar", "butter_rect", "butter_rect", "salt_bar", {}},
     {"salt_bar", "salt_rect", "salt_rect", "suger_bar", {}},
     {"suger_bar", "suger_rect", "suger_rect", nullptr, {}}},
    {-2.5f, -4, 0},
    "ccc",
    nullptr,
    {"flour_bar", "egg_rect", "egg_rect", "egg_bar", {}},
    13,
};

// Seven bars against the slice's six: milk_bar comes up to the shelf only when suger_bar is
// delivered, not with the three that egg_bar raises. The butter's sound is expected three times in
// a single frame.
const Recipe kCupcake{
    "cupcake",
    "fixtures/cupcake_batter.json",
    "cupcake",
    &looks_of<game::cupcake>,
    &drag_of<game::cakeDrag>,
    &drag_of<game::Dragebowl1>,
    &add_drag<game::cakeDrag>,
    &add_drag<game::Dragebowl1>,
    "finger",
    -0.29f,
    {{"baking_rect", {1.94f, -0.68f, 1}},
     {"flour_rect", {1.57f, -2.73f, 1}},
     {"food_rect", {2.53f, -2.65f, 1}},
     {"egg_rect", {2.57f, -1.82f, 1}},
     {"milk_rect", {-2.55f, -0.66f, 1}},
     {"butter_rect", {-2.14f, -3.01f, 1}},
     {"suger_rect", {-2.56f, -1.88f, 1}}},
    {},
    {"bow_bar name bowl_b", "bow_bar name front_b"},
    "blender1",
    "P1",
    -0.96f,
    {2.5f, -1.1f, 0},
    -1,
    0,
    -1.1f,
    "bls",
    true,
    "t",
    "mixing1",
    "food_layer",
    {{"flour_drage", "3", {"flour_rect"}},
     {"food_drage", "8", {"food_rect"}},
     {"egg_drage", "7", {"egg_rect", "egg0"}},
     {"suger_drage", "12", {"spon"}},
     {"butter_drage", "14", {"butter_rect"}},
     {"milk_drage", "10", {"milk_rect"}}},
    {{"baking_rect",
      nullptr,
      "1",
      {"2"},
      "fls",
      1,
      "baking_partical",
      {"baking_layer"},
      true,
      {0.01f, 1.01f, 0},
      true,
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
      true,
      0,
      5},
     {"egg_rect", "egg_drage", "7", {"5"}, nullptr, 0, nullptr, {"egg0"}, false, {}, false, 0, -1},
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
      true,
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
      false,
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
      false,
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
      true,
      110,
      2.3}},
    {{"baking_bar", "baking_rect", "rect find", "flour_bar", {}},
     {"flour_bar", "flour_rect", "flour_rect", "egg_bar", {}},
     {"egg_bar", "egg_rect", "egg_rect", "butter_bar", {"butter_bar", "suger_bar", "food_bar"}},
     {"butter_bar", "butter_rect", "butter_rect", "food_bar", {}},
     {"food_bar", "food_rect", "food_rect", "suger_bar", {}},
     {"suger_bar", "suger_rect", "suger_rect", "milk_bar", {"milk_bar"}},
     {"milk_bar", "milk_rect", "milk_rect", nullptr, {}}},
    {-3, -4, 0},
    "cs",
    "cs",
    {"milk_bar", "food_rect", "food_rect", "food_bar", {}},
    10,
};

// GoogleTest finds this by argument-dependent lookup and prints the recipe's name in failure
// messages, where a bare pointer would show as an address.
void PrintTo(const Recipe* r, std::ostream* os) {
    *os << r->name;
}

// Each test gets a freshly loaded kitchen through Hands. Tests that walk a list of independent
// cases make a further Hands per case, so that counts of sounds and sparkles start from zero.
class MixingStep : public ::testing::TestWithParam<const Recipe*>, public Hands {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() is already
    // valid in a member initialiser. The recipes are namespace constants and outlive every test.
    const Recipe& r = *GetParam();
    void SetUp() override { load(r.fixture); }
    bool call(const char* op, const char* arg = "") { return t.e.call_op(r.controller, op, arg); }
    std::vector<std::string> looks() { return r.looks(obj("controller")); }
};

// ---- the packs ------------------------------------------------------------------------------

TEST_P(MixingStep, EachPackPoursOnceWithItsOwnEffects) {
    for (const Pour& p : r.pours) {
        SCOPED_TRACE(p.pack);
        Hands h;
        h.load(r.fixture);
        if (p.arm) {
            ASSERT_TRUE(h.t.e.call_op(r.controller, p.arm, ""));
        } else {
            // baking_rect has no arming op, so both effects of the last bar are made by hand: the
            // pack class and the running hint. The checks below need the hint playing, or its
            // pause would prove nothing.
            r.add_pack_drag(h.obj(p.pack));
            sk::tw::play(p.hint);
        }
        h.t.frames(1);
        ASSERT_TRUE(h.played(p.hint));
        ASSERT_NE(r.pack_drag(h.obj(p.pack)), nullptr);

        const sk::Vec3 drop{0.1f, -0.2f, 0};  // inside the bowl
        h.press(p.pack);
        if (r.pack_press_sound) {
            EXPECT_EQ(h.sounds(r.pack_press_sound), 1) << "the pick-up sound";
        }
        h.carry(drop);
        // Every later delay counts from this moment. run_until takes the seconds since it, so the
        // frames spent on carrying and letting go do not shift the checks.
        const double at = h.t.e.time();
        // The pack class is gone while the finger is still down: reaching the bowl triggers the
        // pour, not the let-go.
        EXPECT_EQ(r.pack_drag(h.obj(p.pack)), nullptr);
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

        // The press has ended: the pack no longer follows, and letting go does not move it.
        h.carry({-2, 3, 0}, 5);
        h.let_go();
        if (p.tips) {
            // The tilt is sampled in mid-pour because for most tipping packs it is gone again by
            // the final check.
            h.run_until(at, 0.7);
            EXPECT_NEAR(h.obj(p.pack).rotation().z, 110, 0.5);
        }
        if (p.done_after > 0) {
            h.run_until(at, p.done_after - 0.1);
            EXPECT_EQ(h.sparkles("sp"), 0);
            h.run_until(at, p.done_after + 0.1);
            EXPECT_EQ(h.sparkles("sp"), 1);
            EXPECT_EQ(h.sounds(r.done_sound), 1);
        }
        // Seven seconds lie beyond the longest done_after, which is 5, so everything below is the
        // settled state.
        h.run_until(at, 7);
        for (const char* layer : p.grows) {
            expect_near(h.obj(layer).scale(), {1, 1, 1});
        }
        expect_near(h.obj(p.pack).position(), p.over_bowl ? p.rest : drop);
        EXPECT_NEAR(h.obj(p.pack).rotation().z, p.tilt_end, 1e-3);
        // For the egg, whose pour completes no layer itself: even after 7 s there must be no
        // completion sparkle.
        if (p.done_after < 0) {
            EXPECT_EQ(h.sparkles("sp"), 0);
        }

        // Poured once: pressing it again does nothing.
        const sk::Vec3 was = h.obj(p.pack).position();
        h.drag_to(p.pack, {-2, -3, 0});
        expect_near(h.obj(p.pack).position(), was);
    }
}

// ---- the bars -------------------------------------------------------------------------------

TEST_P(MixingStep, TheBarsRevealTheirPacksOneAfterAnother) {
    // The first pack already carries a pack class that has been pressed once; the last bar
    // gives it a fresh one.
    r.add_pack_drag(obj("baking_rect"));
    drag_to("baking_rect", {3, 4, 0});
    // Confirms the starting state, so that the 0 read at the end of the test tells the fresh
    // component from this used one.
    ASSERT_EQ(r.pack_drag(obj("baking_rect"))->i, 1);

    for (const Bar& b : r.bars) {
        SCOPED_TRACE(b.bar);
        ASSERT_NE(r.bar_drag(obj(b.bar)), nullptr);
        // Only the bar whose turn it is can be dragged. The same question is asked again after the
        // drop, which ties the unlocking to this delivery.
        if (b.next) {
            EXPECT_EQ(r.bar_drag(obj(b.next)), nullptr);
        }
        // A pack waits dimmed at 0.4 and turns fully opaque when its own bar lands on it.
        EXPECT_FLOAT_EQ(alpha(b.pack), 0.4f);
        drag_to(b.bar, obj(b.pack).position());
        EXPECT_EQ(logged(b.log), 1);
        EXPECT_FLOAT_EQ(alpha(b.pack), 1);
        EXPECT_FALSE(obj(b.bar));
        if (b.next) {
            EXPECT_NE(r.bar_drag(obj(b.next)), nullptr);
        }
        // Leaves the raised bars time to arrive at the shelf height of -3.9. For most bars the
        // rise list is empty and the wait checks only the shelf.
        t.seconds(0.3);
        for (const char* up : b.rise) EXPECT_FLOAT_EQ(obj(up).position().y, -3.9f) << up;
        EXPECT_EQ(obj("bar").sprite().enabled, b.next != nullptr) << "the shelf goes with the last";
    }
    EXPECT_TRUE(played("1"));
    expect_near(obj("spon").scale(), {1, 1, 0});
    // With the last bar delivered the first pack is armed and its hint "1" is running, which is
    // the state the pour test builds by hand for baking_rect.
    auto* armed = r.pack_drag(obj("baking_rect"));
    ASSERT_NE(armed, nullptr);
    EXPECT_EQ(armed->i, 0);
}

TEST_P(MixingStep, TheFirstBarTakesTheHintAwayAndGrowsWhileHeld) {
    press("baking_bar");
    EXPECT_EQ(sounds(r.bar_press_sound), 1);
    carry({-2, -2, 0});  // nowhere near its pack
    // Moving the bar is enough to remove the hint object; the bar does not have to reach its pack.
    EXPECT_FALSE(obj(r.hint));
    t.seconds(0.2);
    // After 0.2 s the growth is nearly through: above 1.4 on its way to 1.5.
    EXPECT_GT(obj("baking_bar").scale().x, 1.4f);
    let_go();
    expect_near(obj("baking_bar").position(), r.first_bar_home);
    t.seconds(0.2);
    expect_near(obj("baking_bar").scale(), {1.5f, 1.5f, 0});  // keeps its grown size
}

TEST_P(MixingStep, ABarOnAnotherBarsPackDoesNothing) {
    // This bar's turn has not come, so it has no drag class yet and gets one here. Without it the
    // drag would do nothing and the test would pass for the wrong reason.
    r.add_bar_drag(obj(r.wrong.bar));
    drag_to(r.wrong.bar, obj(r.wrong.pack).position(), 3);
    EXPECT_TRUE(obj(r.wrong.bar));
    EXPECT_FLOAT_EQ(alpha(r.wrong.pack), 0.4f);
    EXPECT_EQ(logged(r.wrong.log), 0);
    EXPECT_EQ(r.bar_drag(obj(r.wrong.next)), nullptr);
    EXPECT_TRUE(obj("bar").sprite().enabled);
}

// ---- the blender ----------------------------------------------------------------------------

TEST_P(MixingStep, TheBlenderSlidesOnlyAlongTheRimWhateverThePointerDoes) {
    r.add_bar_drag(obj(r.blender));
    press(r.blender);
    const float y = r.blender_y;
    struct Case {
        sk::Vec3 pointer, at;
    };
    // The pointer goes past the right end, past the left end, then high above the rim. At x -0.5,
    // inside both recipes' ranges, the blender follows in x while its y stays put.
    const Case cases[] = {
        {{3, 2, 0}, {r.blender_max_x, y, 0}},
        {{-5, -4, 0}, {r.blender_min_x, y, 0}},
        {{-0.5f, 4, 0}, {-0.5f, y, 0}},
    };
    for (const Case& c : cases) {
        carry(c.pointer);
        expect_near(obj(r.blender).position(), c.at);
    }
    EXPECT_EQ(sounds(r.motor), 1) << "the clamped place is in the bowl, wherever the pointer is";
    let_go();
    expect_near(obj(r.blender).position(), r.blender_home);
}

TEST_P(MixingStep, TheMixingRunsOnlyWhileTheBlenderIsHeldInTheBowl) {
    // Both layers start at full size so that their shrinking to zero can be seen further down.
    for (const char* layer : {"baking_layer", r.mixed_layer}) obj(layer).set_scale({1, 1, 1});
    r.add_bar_drag(obj(r.blender));
    const sk::Obj mixing = obj(r.mixing);
    const sk::AudioSource& motor = obj(r.motor).audio();
    press(r.blender);
    // The pointer's place is clamped as well: the slice's blender ends at (-0.1, -1), the
    // cupcake's at (0, -1.1), both in the bowl.
    carry({0, 0, 0});
    EXPECT_TRUE(obj("blender_bar").animator().is_playing());
    // Long enough for the clip to leave its first picture and the blender to tilt to 30 degrees,
    // but short of the clip's end, so the let-go interrupts a mixing under way.
    t.seconds(0.45);
    const std::string stopped_at = mixing.sprite().name();
    EXPECT_NE(stopped_at, "1");
    EXPECT_NEAR(obj(r.blender).rotation().z, 30, 0.01);
    let_go();

    EXPECT_FALSE(obj("blender_bar").animator().is_playing());
    EXPECT_FALSE(mixing.animator().is_playing());
    EXPECT_FALSE(motor.is_playing());
    // Not playing is true of both recipes; the paused flag tells the slice's paused motor from the
    // cupcake's stopped one.
    EXPECT_EQ(motor.paused(), !r.motor_stops);
    t.seconds(1);
    EXPECT_NEAR(obj(r.blender).rotation().z, 0, 1e-3);
    expect_near(mixing.scale(), {1, 1, 1});  // shown 0.9 s after it was first held in
    const std::string after_rest = mixing.sprite().name();
    t.seconds(1);
    EXPECT_EQ(mixing.sprite().name(), after_rest) << "paused while the blender is out";
    // The clip stands still while the blender is out, yet the shrinking begun by the first hold
    // has run to its end.
    expect_near(obj("baking_layer").scale(), {0, 0, 0});
    expect_near(obj(r.mixed_layer).scale(), {0, 0, 0});

    press(r.blender);
    carry({0, 0, 0});
    t.frames(1);
    EXPECT_TRUE(mixing.animator().is_playing());
    EXPECT_NE(mixing.sprite().name(), "1") << "resumed, not started again";
    EXPECT_EQ(logged("your animation end"), 0);

    t.seconds(1);  // the clip reaches its last picture
    // At least one, not exactly one, because the line is logged again on each frame the blender is
    // held after the end.
    EXPECT_GE(logged("your animation end"), 1);
    // The finished clip loses its Animator component, and the motor falls silent although the
    // blender is still held.
    EXPECT_FALSE(mixing.has(sk::Component::Animator));
    EXPECT_TRUE(played("112"));
    EXPECT_FALSE(motor.is_playing());
    EXPECT_EQ(sparkles("sp"), 1);
    EXPECT_EQ(sounds(r.done_sound), 1);
    const int ends = logged("your animation end");
    t.frames(60);
    EXPECT_EQ(logged("your animation end"), ends + 60) << "the rule completes on every frame held";
    EXPECT_EQ(sparkles("sp"), 1) << "but sparkles once for the press";
    EXPECT_EQ(sounds(r.done_sound), 1) << "and sounds once";
    let_go();  // the clip's component is gone: the let-go skips its pause
}

// ---- the controller -------------------------------------------------------------------------

TEST_P(MixingStep, TheBowlSwapBringsTheChosenLookThePacksTheBarsAndTheHint) {
    call("bowl_bar", "front_b");
    for (const char* line : r.choice_logs) EXPECT_EQ(logged(line), 1) << line;
    EXPECT_EQ(looks()[1], "front_b");
    call("bowl_cg", "bowl_b");
    EXPECT_EQ(looks()[0], "bowl_b");
    // At 0.6 s the bowl is already out at x 7.91 but still wears its old look. The new pictures
    // and the swap logs come between 0.6 and 0.8 s, while it is away.
    t.seconds(0.6);
    EXPECT_FLOAT_EQ(obj("bowl").position().x, 7.91f);
    EXPECT_NE(obj("bowl").sprite().name(), "bowl_b");
    for (const char* line : r.swap_logs) EXPECT_EQ(logged(line), 0) << line;
    t.seconds(0.2);
    EXPECT_EQ(obj("bowl").sprite().name(), "bowl_b");
    EXPECT_EQ(obj("bowl_front").sprite().name(), "front_b");
    for (const char* line : r.swap_logs) EXPECT_EQ(logged(line), 1) << line;
    EXPECT_TRUE(obj("bowl_bar"));
    // 1.05 s after bowl_cg the choice bar is gone and the hint is not yet running; at 1.85 s the
    // hint is full size and playing.
    t.seconds(0.25);
    EXPECT_FALSE(obj("bowl_bar")) << "the choice bar is put away";
    EXPECT_FALSE(played(r.hint));
    t.seconds(0.8);
    expect_near(obj(r.hint).scale(), {1, 1, 1});
    EXPECT_TRUE(played(r.hint));
    t.seconds(2);
    EXPECT_FLOAT_EQ(obj("bowl").position().x, r.bowl_back_x);
    for (const Place& p : r.places) {
        expect_near(obj(p.pack).position(), p.at);
    }
    // Just these three bars are checked on the shelf at the start; others come up later, as the
    // rise lists say.
    for (const char* bar : {"baking_bar", "egg_bar", "flour_bar"})
        EXPECT_FLOAT_EQ(obj(bar).position().y, -3.9f) << bar;
}

TEST_P(MixingStep, TheBlenderButtonOpensTheBlenderChoice) {
    // A known starting place, so the checks can tell waiting from sliding: the button is still at
    // 2.29 after about 0.9 s and has reached 4.46 by about 1.3 s.
    obj("blender_btn").set_position({2.29f, -2, 0});
    call("blender_btn");
    t.frames(1);
    EXPECT_FLOAT_EQ(obj("bowl").position().x, r.bowl_aside_x) << "at once";
    t.seconds(0.2);
    EXPECT_FLOAT_EQ(obj("bar2").position().y, -3.970548f);
    EXPECT_FLOAT_EQ(obj("blenderbar").position().y, -4.1f);
    t.seconds(0.7);
    EXPECT_FLOAT_EQ(obj("blender_btn").position().x, 2.29f);
    t.seconds(0.4);
    EXPECT_FLOAT_EQ(obj("blender_btn").position().x, 4.46f);
    t.seconds(2);
    EXPECT_EQ(obj(r.blender_scroll).scroll().horizontal(), 1);
    EXPECT_EQ(obj(r.blender_scroll).scroll().vertical(), 1);
}

TEST_P(MixingStep, TheBlenderSwapReArmsTheBlenderAfreshAndBringsItBackInTheChosenLook) {
    auto* old = r.add_bar_drag(obj(r.blender));
    drag_to(r.blender, {4, 4, 0});
    // Marks the old component as used, to set it apart from the fresh one, which must read 0.
    ASSERT_EQ(old->i, 1);
    call("blender_cg", "blender_b");
    EXPECT_EQ(looks()[2], "blender_b");
    // The old component is still there 0.45 s after the choice and replaced by 0.55 s, when the
    // blender is out at x 5.43. The new look and the hint "15" follow by 0.75 s.
    t.seconds(0.45);
    EXPECT_EQ(r.bar_drag(obj(r.blender)), old);
    t.seconds(0.1);
    EXPECT_FLOAT_EQ(obj(r.blender).position().x, 5.43f);
    auto* fresh = r.bar_drag(obj(r.blender));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->i, 0);
    EXPECT_FALSE(played("15"));
    t.seconds(0.2);
    EXPECT_TRUE(played("15"));
    EXPECT_EQ(obj(r.blender).sprite().name(), "blender_b");
    t.seconds(0.9);
    EXPECT_FLOAT_EQ(obj(r.blender).position().x, 1.69f);
    EXPECT_FLOAT_EQ(obj("bar2").position().y, -5.8f);
    EXPECT_FLOAT_EQ(obj("blenderbar").position().y, -5.8f);
}

TEST_P(MixingStep, TheEggCracksAndItsLayerGrowsAfterTwoSeconds) {
    call("eg");
    t.frames(1);
    EXPECT_TRUE(obj("egg0").animator().is_playing());
    EXPECT_EQ(obj("egg0").animator().clip(), "crack");
    EXPECT_TRUE(played("6"));
    // Still nothing at about 1.9 s, full size by about 4.1 s: the layer waits first and then
    // grows, rather than growing slowly from the start.
    t.seconds(1.9);
    expect_near(obj("egg_layer").scale(), {0, 0, 0});
    t.seconds(2.2);
    expect_near(obj("egg_layer").scale(), {1, 1, 1});
}

TEST_P(MixingStep, EachArmingPlaysItsHintAndMakesItsPacksDraggable) {
    for (const Arm& a : r.arms) {
        SCOPED_TRACE(a.op);
        Hands h;
        h.load(r.fixture);
        h.t.frames(1);
        // Counted after one frame in the scene, so the difference below belongs to the op: one
        // more start with a hint, none without.
        const int before = h.started_authored();
        ASSERT_TRUE(h.t.e.call_op(r.controller, a.op, ""));
        h.t.frames(1);
        EXPECT_EQ(h.started_authored(), before + (a.hint ? 1 : 0));
        if (a.hint) {
            EXPECT_TRUE(h.played(a.hint));
        }
        // One op can arm several objects, as egg_drage does with egg_rect and egg0, and for the
        // sugar it is the spoon that is armed, not suger_rect.
        for (const char* p : a.packs) {
            EXPECT_NE(r.pack_drag(h.obj(p)), nullptr) << p;
        }
    }
}

TEST_P(MixingStep, NextSparklesThenGoesOnThroughTheLoadingScene) {
    call("next");
    t.frames(1);
    EXPECT_EQ(sparkles("sn"), 1);
    // The load waits between 1.4 and 1.6 s after the sparkle. The level is what the loading scene
    // goes on by: 13 for the slice, 10 for the cupcake.
    t.seconds(1.4);
    EXPECT_FALSE(load_asked("LoadingScreen 1"));
    t.seconds(0.2);
    EXPECT_EQ(game::GameManager::Instance().level, r.level);
    EXPECT_TRUE(loaded("LoadingScreen 1"));
}

TEST_P(MixingStep, BackGoesToTheRecipeChoiceAlsoDuringASequence) {
    call("bowl_cg", "bowl_b");
    // The swap is still running here, as its new look appears only after 0.6 s; Back must not wait
    // for the sequence to finish.
    t.seconds(0.3);
    t.back(true);
    t.frames(1);
    EXPECT_TRUE(loaded("Scene1"));
}

// Runs each test once per recipe, passing pointers so that no recipe is copied. The recipe's name
// becomes the test's suffix, so it may hold only letters, digits and underscores and must differ
// between recipes.
INSTANTIATE_TEST_SUITE_P(Recipes, MixingStep, ::testing::Values(&kSlice, &kCupcake),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
