// The candy's three choice scenes on small kitchens: the shape and its looks kept in the game
// state, the three colour steps unlocked one after the other, and the stick under the candy.

#include <string>
#include <vector>

#include "game_state/game_manager.hpp"
#include "recipes/candy/candy_color.hpp"
#include "recipes/candy/candy_stick.hpp"
#include "recipes/candy/scene_three.hpp"
#include "slice_fixture.hpp"

namespace {

using game::GameManager;
using slice_test::expect_near;
using slice_test::Hands;
using slice_test::Kitchen;

// Tests write earlier choices here before they load a kitchen, because the scenes read them as
// they start, and read back from the same instance what a pick stored.
GameManager& gm() {
    return GameManager::Instance();
}

// Frames of 1/60 s from the scene's first frame until a routine's first step shows.
int frames_until(Hands& h, const std::string& line, int most = 600) {
    // The frame runs before the check, so the count starts at 1: a line already logged by the end
    // of the first frame gives 1. With the default of 600 frames, -1 means ten seconds went by
    // without the line.
    for (int f = 1; f <= most; ++f) {
        h.t.frames(1);
        if (h.logged(line) > 0) return f;
    }
    return -1;
}

// Opens the kitchen and makes the choices one after the other, as fast buttons would.
void pick_all(Hands& h, const char* fixture, const char* cls, const char* op,
              const std::vector<const char*>& picks) {
    // The frame after the load lets the scene start before the first pick. No frame runs between
    // the picks, so they all fall in one moment, and the last frame lets their result show.
    h.load(fixture);
    h.t.frames(1);
    for (const char* p : picks) h.t.e.call_op(cls, op, p);
    h.t.frames(1);
}

// ---- the panel that sweeps by itself ---------------------------------------------------------

struct Sweep {
    const char* fixture;
    int first_frame;  // the frame "L" is written and the first step is taken
};

// Waits are counted in frames of 1/60 s: 1.1 s is frame 66 and 0.5 s is frame 30. Each wait is
// checked on a shipped scene and on a fixture, so the two cannot drift apart unnoticed.
TEST(CandyPanelTest, SweepsAfterItsSceneOwnWaitAndEndsExactlyAtTheEnd) {
    // 1.1 s in the shape scene, 0.5 s (like every other bar) in the stick scene.
    for (const Sweep& s :
         {Sweep{"candy_selection", 66}, Sweep{"candy_stick", 30},
          Sweep{"fixtures/candy_shape.json", 66}, Sweep{"fixtures/candy_sticks.json", 30}}) {
        SCOPED_TRACE(s.fixture);
        Hands h;
        h.load(s.fixture);
        sk::ScrollView& bar = h.obj("P").scroll();
        ASSERT_EQ(frames_until(h, "L"), s.first_frame);
        EXPECT_GT(bar.horizontal(), 0);
        EXPECT_EQ(bar.vertical(), bar.horizontal());
        // The first step was already taken on the frame that logged "L". 118 more make 119 steps,
        // one short of the 120 that fill the bar, and the next two make 121, which shows that the
        // bar stops at exactly 1 instead of running past it.
        h.t.frames(118);
        EXPECT_LT(bar.horizontal(), 1) << "two seconds of sweeping are 120 frames";
        h.t.frames(2);
        EXPECT_EQ(bar.horizontal(), 1);
        EXPECT_EQ(bar.vertical(), 1);
        // One entry after the whole sweep shows that the line belongs to the routine's start, not
        // to each of its steps, which is what lets frames_until use it as a marker.
        EXPECT_EQ(h.logged("L"), 1);
    }
}

// ---- "candy_selection" ---------------------------------------------------------------------

class Shapes : public Kitchen {
protected:
    // The five fields are filled before the load so that clearing them can be seen. Had they been
    // empty already, the test of the scene's start would pass without the scene doing anything.
    void SetUp() override {
        gm().candy = "7-Star";  // left from an earlier candy
        gm().candygreen = gm().candyred = gm().candywhite = gm().candyfreez = "x";
        load("fixtures/candy_shape.json");
        t.frames(1);
    }
    void call(const char* op, const std::string& arg = "") { t.e.call_op("SceneThree", op, arg); }
};

TEST_F(Shapes, StartClearsTheFiveCandyFields) {
    for (const std::string* f :
         {&gm().candy, &gm().candygreen, &gm().candyred, &gm().candywhite, &gm().candyfreez})
        EXPECT_TRUE(f->empty());
}

// The picks are made in order within one moment. The last one decides the shape, but a heart
// anywhere among them decides the bands.
struct ShapePick {
    std::vector<const char*> picks;
    const char* shown;  // what "sh" shows and `candy` keeps
    bool heart_bands;   // white line and rind at the heart's places
};

TEST(CandyShapeTest, EachPickIsShownAndKeptAndOnlyTheHeartMovesTheBands) {
    // The home places are those the fixture starts with. The heart lifts both bands, white from y
    // -0.8 to -0.63 and green from -1 to -0.77, and shifts them slightly to the left.
    const sk::Vec3 white_home{0, -0.8f, 0}, green_home{0, -1, 0};
    const sk::Vec3 white_heart{-0.08292189f, -0.63f, 0}, green_heart{-0.08359721f, -0.77f, 0};
    const ShapePick picks[] = {
        {{"6-Heart"}, "6-Heart", true},
        {{"2-Square"}, "2-Square", false},
        {{"6-Heart", "7-Star"}, "7-Star", true},  // nothing takes the bands back down
        {{"nope"}, "1-Round", false},             // a look "sh" lacks: it keeps its own
        {{"8-Creamy Shape", "8-Creamy Shape"}, "8-Creamy Shape", false},
    };
    for (const ShapePick& p : picks) {
        SCOPED_TRACE(p.shown);
        Hands h;
        pick_all(h, "fixtures/candy_shape.json", "SceneThree", "shap_cg", p.picks);
        EXPECT_EQ(h.obj("sh").sprite().name(), p.shown);
        EXPECT_EQ(gm().candy, p.shown);
        // The line logged is the look the sprite ended up with, not the argument of the pick:
        // after "nope" it reads "1-Round", the same as the stored field.
        EXPECT_EQ(h.t.debug_lines.back(), p.shown);
        EXPECT_EQ(h.sparkles("sp2"), 1) << "picks in one moment share one sparkle still going";
        expect_near(h.obj("sh").scale(), {1, 1, 1});
        expect_near(h.obj("swhite").position(), p.heart_bands ? white_heart : white_home);
        expect_near(h.obj("sgreen").position(), p.heart_bands ? green_heart : green_home);
    }
}

TEST_F(Shapes, NextComesInTwoSecondsAfterAShapeAndStandsAtItsPlaceBy2_3) {
    call("shap_cg", "2-Square");
    t.seconds(2.0);
    EXPECT_EQ(obj("next").position().x, 4);
    t.seconds(0.15);
    EXPECT_GT(obj("next").position().x, 2.48f);
    EXPECT_LT(obj("next").position().x, 4);
    t.seconds(0.2);
    EXPECT_NEAR(obj("next").position().x, 2.48f, 1e-4f);
}

// The member pointer names the GameManager string that belongs to the layer, so one loop can check
// all four operations through gm().*p.field.
struct LayerPick {
    const char* op;
    const char* layer;
    std::string GameManager::*field;
    const char* look;
    const char* kept;  // what the layer shows and the field holds
};

// The field is compared with what the sprite shows, not with what was asked for. Asking Gcolor for
// "red_2" leaves the rind at "green_1", and "green_1" is what gets stored, so a later scene can
// rebuild the same candy.
TEST(CandyShapeTest, LayerPicksKeepWhatTheLayerReallyShows) {
    const LayerPick picks[] = {
        {"Gcolor", "sgreen", &GameManager::candygreen, "green_3", "green_3"},
        {"redcolor", "redcolor", &GameManager::candyred, "red_2", "red_2"},
        {"whitecolor", "swhite", &GameManager::candywhite, "white_2", "white_2"},
        {"freez", "freez", &GameManager::candyfreez, "freez_3", "freez_3"},
        {"Gcolor", "sgreen", &GameManager::candygreen, "red_2", "green_1"},  // not a rind look
        {"freez", "freez", &GameManager::candyfreez, "", "freez_1"},
    };
    for (const LayerPick& p : picks) {
        SCOPED_TRACE(std::string(p.op) + " " + p.look);
        Hands h;
        h.load("fixtures/candy_shape.json");
        h.t.frames(1);
        h.t.e.call_op("SceneThree", p.op, p.look);
        EXPECT_EQ(h.obj(p.layer).sprite().name(), p.kept);
        EXPECT_EQ(gm().*p.field, p.kept);
        EXPECT_TRUE(gm().candy.empty()) << "a look is not a shape";
    }
}

TEST_F(Shapes, NextSparklesAndGoesOnWithLevelFiveAfterOneAndAHalfSeconds) {
    call("next");
    EXPECT_EQ(sparkles("sn"), 1);
    // 1.5 s are 90 frames, so after 89 the load must not have been asked for yet. The pick made in
    // this gap proves that the scene still takes choices while it waits to leave.
    t.frames(89);
    EXPECT_FALSE(load_asked("LoadingScreen 1"));
    call("whitecolor", "white_3");  // still kept on the way out
    t.frames(1);
    EXPECT_EQ(gm().level, 5);
    EXPECT_TRUE(loaded("LoadingScreen 1"));
    EXPECT_EQ(gm().candywhite, "white_3");
}

TEST_F(Shapes, BackGoesToTheRecipeChoice) {
    t.back(true);
    t.frames(1);
    EXPECT_TRUE(loaded("Scene1"));
}

// ---- "candy_color" -------------------------------------------------------------------------

class Colours : public Kitchen {
protected:
    // The shape has to be in the game state before the load, since the scene places the candy and
    // its bands from it when it starts.
    void start(const char* shape = "") {
        gm().candy = shape;
        load("fixtures/candy_colour.json");
        t.frames(1);
    }
    void call(const char* op) { t.e.call_op("candy_color", op, ""); }
    // Names come out in the fixed order of the list, bottles before pushes, joined by single
    // spaces. Expected strings must follow that order: "g push1" matches, "push1 g" would not.
    std::string enabled() {
        std::string out;
        for (const char* b : {"g", "w", "m", "push1", "push2", "push3"})
            if (obj(b).button().enabled) out += std::string(out.empty() ? "" : " ") + b;
        return out;
    }
};

struct ShapeBands {
    const char* shape;
    sk::Vec3 swhite, sgreen;
};

// Here three shapes have their own band places, while in the shape scene only the heart moves the
// bands. Red and freeze looks are set and green is not, which shows that each layer falls back to
// its authored look separately.
TEST(CandyColourTest, RebuildsTheCandyAndPutsTheBandsWhereTheShapeWantsThem) {
    const ShapeBands rows[] = {
        {"6-Heart", {-0.08484205f, -1.369403f, 0}, {-0.05880925f, -1.496403f, 0}},
        {"7-Star", {-0.08484205f, -1.7f, 0}, {-0.05880925f, -1.95f, 0}},
        {"8-Creamy Shape", {-0.08484205f, -1.8f, 0}, {-0.05880925f, -1.95f, 0}},
        {"2-Square", {0, -0.8f, 0}, {0, -1, 0}},  // authored places
        {"", {0, -0.8f, 0}, {0, -1, 0}},          // no shape chosen: the authored one
    };
    for (const ShapeBands& r : rows) {
        SCOPED_TRACE(r.shape);
        Hands h;
        gm().candy = r.shape;
        gm().candyred = "red_3";
        gm().candyfreez = "freez_2";
        h.load("fixtures/candy_colour.json");
        h.t.frames(1);
        // The scene logs the stored shape once as it starts, even when the shape has no band
        // places of its own.
        EXPECT_EQ(h.logged(r.shape), 1);
        EXPECT_EQ(h.obj("sh").sprite().name(), *r.shape ? r.shape : "1-Round");
        EXPECT_EQ(h.obj("redcolor").sprite().name(), "red_3");
        EXPECT_EQ(h.obj("freez").sprite().name(), "freez_2");
        EXPECT_EQ(h.obj("sgreen").sprite().name(), "green_1") << "no green chosen: as authored";
        expect_near(h.obj("swhite").position(), r.swhite);
        expect_near(h.obj("sgreen").position(), r.sgreen);
    }
}

// One row per thing the child does, and the buttons that are enabled after it.
struct Step {
    const char* op;  // a press; empty: only time passes
    double then;     // seconds run after it
    const char* enabled;
};

// A bottle's press changes the buttons at once, with no time run: "g" switches push3 off and push1
// on. A push takes about 2.5 s to hand over, so at 2.45 s nothing has changed and at 2.55 s only
// the next bottle is enabled.
TEST_F(Colours, TheThreeColoursUnlockOneAfterTheOther) {
    start();
    const Step steps[] = {
        {"", 0, "g push3"},  // the scene leaves push3 as authored
        {"g", 0, "g push1"}, {"push1", 2.45, "g push1"}, {"", 0.1, "w"},
        {"w", 0, "w push2"}, {"push2", 2.45, "w push2"}, {"", 0.1, "m"},
        {"m", 0, "m push3"}, {"push3", 2.45, "m push3"}, {"", 0.1, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.op) + " then " + std::to_string(s.then));
        if (*s.op) call(s.op);
        t.seconds(s.then);
        EXPECT_EQ(enabled(), s.enabled);
    }
    EXPECT_EQ(sparkles("sp2"), 3);
    EXPECT_EQ(sounds("cd"), 3);
    EXPECT_FALSE(obj("gp").particles().is_playing());
    EXPECT_FALSE(obj("wp").particles().is_playing());
    EXPECT_TRUE(obj("rp").particles().is_playing()) << "the red pour is never stopped";
    // Only the end of the red step calls for the next button. It still stands at x 4 right after
    // that step and has reached 2.37 a second later.
    EXPECT_EQ(obj("next").position().x, 4);
    t.seconds(1.0);
    EXPECT_NEAR(obj("next").position().x, 2.37f, 1e-4f);
    for (const char* layer : {"sgreen", "swhite", "redcolor"}) EXPECT_EQ(alpha(layer), 1) << layer;
}

struct Choice {
    const char* op;
    const char* hint_destroyed;
    std::vector<const char*> ids;
    const char* reset;  // the bottle before, back to full size
};

// Each bottle is tried in a fresh kitchen, so the tweens counted belong to that bottle alone. The
// count must equal the length of the list, which also catches an extra tween that the list does
// not name.
TEST(CandyColourTest, EachBottleTakesItsHandAwayAndPlaysItsTweens) {
    const Choice choices[] = {{"g", "fg", {"7", "3", "4"}, nullptr},
                              {"w", "fg2", {"1", "2", "8"}, "g"},
                              {"m", "fg3", {"5", "6", "9"}, "w"}};
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.op);
        Hands h;
        h.load("fixtures/candy_colour.json");
        h.t.frames(1);
        // The bottle before is enlarged by hand, as if it had just been chosen. Without this it
        // would stand at full size anyway and the check of its reset would prove nothing.
        if (c.reset) h.obj(c.reset).set_scale({1.3f, 1.3f, 1});
        h.t.e.call_op("candy_color", c.op, "");
        h.t.frames(1);
        EXPECT_FALSE(h.obj(c.hint_destroyed));
        h.t.e.call_op("candy_color", c.op, "");  // pressed again: the hand is gone already
        h.t.frames(1);
        EXPECT_TRUE(h.t.error_lines.empty()) << h.t.error_lines.front();
        EXPECT_EQ(h.started_authored(), static_cast<int>(c.ids.size()));
        for (const char* id : c.ids) EXPECT_TRUE(h.played(id)) << id;
        if (c.reset) expect_near(h.obj(c.reset).scale(), {1, 1, 1});
    }
}

TEST_F(Colours, TheShippedSceneOpensOnlyTheGreenBottleAndEndsWithNext) {
    gm().candy = "7-Star";
    load("candy_color");
    t.frames(1);
    EXPECT_EQ(enabled(), "g") << "the red push waits for its bottle";
    // An empty entry only lets time pass. Each push gets 0.5 s plus 2.1 s, 2.6 s in all, which is
    // just past its ending at about 2.5 s, so the next bottle is open when it is pressed. The red
    // push gets its remaining time from the wait after the loop.
    for (const char* op : {"g", "push1", "", "w", "push2", "", "m", "push3"}) {
        if (*op) call(op);
        t.seconds(*op ? 0.5 : 2.1);
    }
    t.seconds(3.5);
    EXPECT_EQ(enabled(), "");
    for (const char* layer : {"sgreen", "swhite", "redcolor"}) EXPECT_EQ(alpha(layer), 1) << layer;
    EXPECT_NEAR(obj("next").position().x, 2.37f, 1e-4f);
    EXPECT_FALSE(obj("rp").particles().is_playing())
        << "the red pour is a burst that ends by itself";
}

TEST_F(Colours, APushFadesItsLayerInOverTwoSecondsAfterSevenTenths) {
    start();
    call("g");
    call("push1");
    EXPECT_EQ(sparkles("gp"), 1);
    // 0.7 s are 42 frames; the fade is whole two seconds later, on frame 163
    t.frames(42);
    EXPECT_EQ(alpha("sgreen"), 0);
    t.frames(1);
    EXPECT_GT(alpha("sgreen"), 0);
    // The fade takes its first step on frame 43, so 119 frames later, on frame 162, it is still
    // short of full. It is whole on 163, which is 43 + 120.
    t.frames(119);
    EXPECT_LT(alpha("sgreen"), 1);
    t.frames(1);
    EXPECT_EQ(alpha("sgreen"), 1);
    EXPECT_EQ(alpha("swhite"), 0);
}

TEST_F(Colours, TheNextHandShowsAtTheEndOfAColourUnlessItsBottleWasPressedAlready) {
    start();
    call("g");
    call("push1");
    t.seconds(1);
    call("push1");  // a second press starts a second ending
    t.seconds(1.6);
    expect_near(obj("fg2").scale(), {1, 1, 1});
    call("w");  // the hand goes
    t.seconds(1.0);
    EXPECT_EQ(sparkles("sp2"), 2);
    EXPECT_EQ(sounds("cd"), 2);
    EXPECT_FALSE(obj("fg2"));
    EXPECT_FALSE(obj("g").button().enabled);
    EXPECT_TRUE(t.error_lines.empty()) << t.error_lines.front();
}

// The red step does not check that the other colours are done. Its ending switches off only its
// own buttons, so "g" stays enabled, and the next button comes in although green and white were
// never poured.
TEST_F(Colours, AnEnabledRedPushBeforeTheGreenEndsTheRedStepAndLeavesGreenOpen) {
    start();
    call("push3");
    t.seconds(2.55);
    EXPECT_EQ(enabled(), "g");
    EXPECT_EQ(sounds("cd"), 1);
    t.seconds(1.0);
    EXPECT_NEAR(obj("next").position().x, 2.37f, 1e-4f);
}

// The level is written on the press itself, before any frame runs. The stick scene differs: it
// writes its level only when it leaves, 90 frames later.
TEST_F(Colours, NextWritesLevelSixAtOnceAndLeavesOneAndAHalfSecondsLater) {
    start();
    call("next");
    EXPECT_EQ(gm().level, 6);
    EXPECT_EQ(sparkles("sn"), 1);
    t.frames(89);
    EXPECT_FALSE(load_asked("LoadingScreen 1"));
    t.frames(1);
    EXPECT_TRUE(loaded("LoadingScreen 1"));
}

TEST_F(Colours, BackGoesToTheShapesAndTakesTheCandyAlongInTheSameFrame) {
    start();
    const sk::Obj sh = obj("sh");  // it would survive the load
    t.back(true);
    t.frames(1);
    EXPECT_TRUE(load_asked("candy_selection"));
    // The handle was taken before the press, so it tells whether that very object is gone. A
    // lookup by name after the load could find another object called "sh".
    EXPECT_FALSE(sh.alive());
}

// ---- "candy_stick" -------------------------------------------------------------------------

class Sticks : public Kitchen {
protected:
    void start(const char* shape = "") {
        gm().candy = shape;
        load("fixtures/candy_sticks.json");
        t.frames(1);
    }
    // The frame run here counts towards any wait measured afterwards, so times in the tests that
    // use it start one frame after the pick.
    void pick(const char* s) {
        t.e.call_op("candy_stick", "stick_cg", s);
        t.frames(1);
    }
};

struct StickPick {
    std::vector<const char*> picks;
    const char* kept;
    sk::Vec3 at;
};

// The place is set on every pick, unlike the bands in the shape scene: "3" followed by "2" brings
// the stick back up from y -2.179063 to -1.33. An unknown name also gets the long stick's place,
// to go with the "2" that stays shown.
TEST(CandyStickTest, TheShortStickHangsLowerThanTheOthers) {
    const sk::Vec3 short_at{0.0570982f, -2.179063f, 0}, long_at{-0.06772147f, -1.33f, 0};
    const StickPick picks[] = {
        {{"3"}, "3", short_at},      {{"1"}, "1", long_at},    {{"3", "2"}, "2", long_at},
        {{"1", "3"}, "3", short_at}, {{"nope"}, "2", long_at},  // not a stick: "s" keeps its own,
                                                                // and that is kept
    };
    for (const StickPick& p : picks) {
        SCOPED_TRACE(p.kept);
        Hands h;
        pick_all(h, "fixtures/candy_sticks.json", "candy_stick", "stick_cg", p.picks);
        EXPECT_EQ(h.obj("s").sprite().name(), p.kept);
        EXPECT_EQ(gm().stick, p.kept);
        expect_near(h.obj("s").position(), p.at);
        expect_near(h.obj("s").scale(), {1, 1, 1});
    }
}

// The star has band places of its own in the colour scene but none here, so its row expects the
// authored ones. The heart moves the candy and both bands down together.
TEST(CandyStickTest, OnlyTheHeartMovesTheCandyWhenTheSceneStarts) {
    struct Row {
        const char* shape;
        sk::Vec3 sh, swhite, sgreen;
    };
    const Row rows[] = {
        {"6-Heart", {-0.07070241f, -1, 0}, {-0.08068771f, -1.56f, 0}, {-0.07513632f, -1.67f, 0}},
        {"7-Star", {0, 0, 0}, {0, -0.8f, 0}, {0, -1, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shape);
        Hands h;
        gm().candy = r.shape;
        gm().candywhite = "white_2";
        h.load("fixtures/candy_sticks.json");
        h.t.frames(1);
        EXPECT_EQ(h.logged(r.shape), 1);
        EXPECT_EQ(h.obj("swhite").sprite().name(), "white_2");
        expect_near(h.obj("sh").position(), r.sh);
        expect_near(h.obj("swhite").position(), r.swhite);
        expect_near(h.obj("sgreen").position(), r.sgreen);
        // The stick goes to the same place under both shapes, so its position depends on the stick
        // alone and not on where the candy was moved.
        h.t.e.call_op("candy_stick", "stick_cg", "1");
        h.t.frames(1);
        expect_near(h.obj("s").position(), {-0.06772147f, -1.33f, 0});
    }
}

TEST_F(Sticks, NextComesInTwoSecondsAfterAStickAndStandsAt2_22By2_3) {
    start();
    pick("3");
    // With the frame that pick ran, this is about 1.97 s after the choice, still inside the
    // two-second wait. The next 0.4 s lead past 2.3 s, when the slide is over.
    t.seconds(1.95);
    EXPECT_EQ(obj("next").position().x, 4);
    t.seconds(0.4);
    EXPECT_NEAR(obj("next").position().x, 2.22f, 1e-4f);
}

TEST_F(Sticks, NextWithoutAChoiceKeepsTheEarlierStickAndGoesOnWithLevelSeven) {
    // Set before the load on purpose: this scene does not clear its field when it starts, as the
    // shape scene does with its five, so the earlier stick must still be there at the end.
    gm().stick = "2";
    start();
    t.e.call_op("candy_stick", "next", "");
    EXPECT_EQ(sparkles("sn"), 1);
    t.frames(89);
    EXPECT_NE(gm().level, 7);
    t.frames(1);
    EXPECT_EQ(gm().level, 7);
    EXPECT_TRUE(loaded("LoadingScreen 1"));
    EXPECT_EQ(gm().stick, "2");
}

TEST_F(Sticks, BackGoesToTheColouring) {
    start();
    t.back(true);
    t.frames(1);
    EXPECT_TRUE(load_asked("candy_color"));
}

}  // namespace
