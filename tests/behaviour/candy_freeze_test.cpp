// The ice candy's last steps: carried into the freezer and frozen, rebuilt and painted, eaten.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "behaviour/slice_fixture.hpp"
#include "recipes/candy/freezdrage.hpp"

namespace {

using slice_test::expect_near;
using slice_test::Hands;
using slice_test::Kitchen;

constexpr sk::Vec3 kShelf{-0.14f, -0.524f, 0};
constexpr sk::Vec3 kHome{2.5f, 2.5f, 0};

// ------------------------------------------------------------------ the drop into "fr"

struct DropCase {
    const char* what;
    bool down_first;              // the freezer's button pressed before the candy is touched
    std::vector<sk::Vec3> steps;  // pointer positions, one drag step each, from the candy
    int dropped_at;               // index of the step that drops it, -1 for none
};

const DropCase kDrops[] = {
    {"straight in", false, {{1.5f, 1.5f, 0}, {0.3f, 0.2f, 0}}, 1},
    {"straight in after the button", true, {{1.5f, 1.5f, 0}, {0.3f, 0.2f, 0}}, 1},
    {"across without stopping",
     false,
     {{1.2f, 0.5f, 0}, {0, 0, 0}, {-1.2f, -0.5f, 0}, {-2, -2, 0}},
     1},
    // The freezer's edge itself is outside: the test is strict.
    {"onto the edge only", false, {{2, 2, 0}, {1, 0, 0}, {1, 1, 0}}, -1},
    {"beside it", false, {{2.5f, 0, 0}, {0, 1.6f, 0}}, -1},
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.what;
}

class TheDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(TheDrop, TheFirstStepInsideFreezesOnceAndTheCandyStaysIn) {
    const DropCase& c = GetParam();
    Hands h;
    h.load("fixtures/candy_freezer.json");
    if (c.down_first) {
        ASSERT_TRUE(h.t.e.call_op("candy_freezn", "down", ""));
        h.t.frames(1);
        EXPECT_FALSE(h.obj("f3"));
        EXPECT_TRUE(h.played("1"));
        EXPECT_TRUE(h.played("3"));
        // A child presses the button again: nothing more happens, nothing goes wrong.
        ASSERT_TRUE(h.t.e.call_op("candy_freezn", "down", ""));
        h.t.frames(1);
        EXPECT_TRUE(h.t.error_lines.empty()) << h.t.error_lines.front();
    }
    h.press(kHome);
    for (size_t k = 0; k < c.steps.size(); ++k) {
        h.carry(c.steps[k]);
        // The hint to drag goes with the first step, wherever it leads.
        EXPECT_FALSE(h.obj("f4"));
        const bool in = c.dropped_at >= 0 && static_cast<int>(k) >= c.dropped_at;
        EXPECT_EQ(h.obj("sh").get<game::freezdrage>() == nullptr, in) << c.what << " step " << k;
        EXPECT_EQ(h.obj("dr").sprite().order, in ? 12 : 3) << c.what << " step " << k;
    }
    h.let_go();
    h.t.seconds(0.3);
    if (c.dropped_at < 0) {
        // Let go outside: home again, and it can still be carried in.
        expect_near(h.obj("sh").position(), kHome);
        h.drag_to("sh", {0, 0, 0});
        ASSERT_EQ(h.obj("sh").get<game::freezdrage>(), nullptr);
    }
    // In: on the shelf whatever the pointer did afterwards, and out of reach of the finger.
    h.t.seconds(0.3);
    expect_near(h.obj("sh").position(), kShelf);
    h.drag_to("sh", {2, 2, 0});
    expect_near(h.obj("sh").position(), kShelf);
    h.t.seconds(6);
    EXPECT_EQ(h.sparkles("part"), 1) << "the freezing runs once";
}

INSTANTIATE_TEST_SUITE_P(Candy, TheDrop, ::testing::ValuesIn(kDrops));

// ------------------------------------------------------------------ the freezing timeline

class Freezing : public Kitchen {
protected:
    void SetUp() override {
        load("fixtures/candy_freezer.json");
        press(kHome);
        carry({0.2f, 0.1f, 0});
        dropped = t.e.time();
        let_go();
    }
    /// Runs up to one frame before the moment s seconds after the drop, then to it.
    void before(double s) { run_until(dropped, s - 1.0 / 60); }
    void at(double s) { run_until(dropped, s); }
    double dropped = 0;
};

TEST_F(Freezing, TheDoorShutsAtOneSecondAndTheColdComesOn) {
    before(1);
    EXPECT_FLOAT_EQ(obj("dr").rotation().x, 130);
    EXPECT_EQ(sparkles("part"), 0);
    at(1);
    EXPECT_FLOAT_EQ(obj("dr").rotation().x, 0);
    EXPECT_EQ(sparkles("part"), 1);
    EXPECT_EQ(sounds("ctik1"), 1);
    EXPECT_FLOAT_EQ(obj("freez").scale().x, 0.15f);
}

TEST_F(Freezing, FrostGrowsFromTwoToFourPointThreeAndTheMeterFromTwoToFive) {
    at(2);
    EXPECT_NEAR(obj("freez").scale().x, 0.15f, 0.02f);
    EXPECT_NEAR(obj("dor").scale().x, 0.04f, 0.02f);
    at(3.15);
    EXPECT_GT(obj("freez").scale().x, 0.3f);
    EXPECT_LT(obj("freez").scale().x, 1);
    before(4.3);
    EXPECT_LT(obj("freez").scale().x, 1);
    at(4.3);
    EXPECT_FLOAT_EQ(obj("freez").scale().x, 1);
    EXPECT_LT(obj("dor").scale().x, 1);
    before(5);
    EXPECT_LT(obj("dor").scale().x, 1);
    EXPECT_EQ(sounds("co"), 0);
}

TEST_F(Freezing, AtFiveTheDoorOpensBehindTheCandyThenTheFreezerLeavesAndNextComes) {
    before(5);
    EXPECT_FLOAT_EQ(obj("dr").rotation().x, 0);
    EXPECT_FALSE(played("5"));
    at(5);
    EXPECT_FLOAT_EQ(obj("dor").scale().x, 1);
    EXPECT_FLOAT_EQ(obj("dr").rotation().x, 130);
    EXPECT_EQ(obj("dr").sprite().order, 3);
    EXPECT_EQ(sounds("co"), 1);
    EXPECT_EQ(sounds("cd"), 1);
    EXPECT_EQ(sparkles("sp2"), 1);
    EXPECT_TRUE(played("5"));

    at(8);
    EXPECT_NEAR(obj("fr").position().x, 0, 1e-4);
    at(8.5);
    EXPECT_NEAR(obj("next").position().x, 6, 1e-4);
    at(8.7);
    EXPECT_FLOAT_EQ(obj("next").position().x, 2.31f);
    before(10);
    EXPECT_LT(obj("fr").position().x, 6);
    at(10);
    EXPECT_FLOAT_EQ(obj("fr").position().x, 6);
    expect_near(obj("sh").position(), kShelf);
}

TEST_F(Freezing, NextLeavesForThePaintingAfterOneAndAHalfSeconds) {
    at(9);
    ASSERT_TRUE(t.e.call_op("candy_freezn", "next", ""));
    EXPECT_EQ(sparkles("sn"), 1);
    const double pressed = t.e.time();
    run_until(pressed, 1.5 - 1.0 / 60);
    EXPECT_FALSE(load_asked("LoadingScreen 1"));
    run_until(pressed, 1.5 + 2.0 / 60);
    EXPECT_EQ(game::GameManager::Instance().level, 8);
    EXPECT_TRUE(load_asked("LoadingScreen 1"));
}

// ------------------------------------------------------------------ the candy put back together

struct Look {
    const char* shape;
    const char* stick;
};

struct PlaceCase {
    const char* scene;
    Look look;
    // World positions once the scene has started; authored ones for the shapes that keep them.
    sk::Vec3 white, green, stick;
};

// Where the bands and the stick stand in the shipped scenes without any move.
constexpr sk::Vec3 kFreezWhite{5.4f, -2.51f, 0}, kFreezGreen{5.4f, -2.6f, 0},
    kFreezStick{5.4f, -2.72f, 0};
constexpr sk::Vec3 kPaintWhite{0, -0.76f, 0}, kPaintGreen{0, -0.91f, 0}, kPaintStick{0, -1.61f, 0};

const PlaceCase kPlaces[] = {
    // The freezer's heart puts every stick where the short one goes; no rule for the stick "3".
    {"candy_freezn",
     {"6-Heart", "1"},
     {5.361034f, -2.486656f, -0.3934065f},
     {5.420033f, -2.495912f, -0.7100726f},
     {5.631f, -2.614f, -1.370216f}},
    {"candy_freezn",
     {"6-Heart", "3"},
     {5.361034f, -2.486656f, -0.3934065f},
     {5.420033f, -2.495912f, -0.7100726f},
     {5.631f, -2.614f, -1.370216f}},
    {"candy_freezn", {"7-Star", "3"}, kFreezWhite, kFreezGreen, kFreezStick},
    {"candy_freezn", {"1-Round", "2"}, kFreezWhite, kFreezGreen, kFreezStick},
    // The painting's heart, and the stick "3" for every shape, which wins over the heart's.
    {"candypaint",
     {"6-Heart", "1"},
     {0.02511122f, -0.3615323f, 0},
     {0.02067731f, -0.5515324f, 0},
     {0.01146992f, -1.358198f, 0}},
    {"candypaint",
     {"6-Heart", "3"},
     {0.02511122f, -0.3615323f, 0},
     {0.02067731f, -0.5515324f, 0},
     {0.1649338f, -1.979736f, 0}},
    {"candypaint", {"8-Creamy Shape", "3"}, kPaintWhite, kPaintGreen, {0.1649338f, -1.979736f, 0}},
    {"candypaint", {"2-Square", "2"}, kPaintWhite, kPaintGreen, kPaintStick},
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.scene << " " << c.look.shape << " stick " << c.look.stick;
}

void choose(const Look& look) {
    auto& gm = game::GameManager::Instance();
    gm.candy = look.shape;
    gm.candyred = "red_2";
    gm.candywhite = "white_3";
    gm.candygreen = "green_2";
    gm.candyfreez = "freez_3";
    gm.stick = look.stick;
}

class ThePlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ThePlaces, HeartAndShortStickTakeTheirPlacesAndTheChoicesShow) {
    const PlaceCase& c = GetParam();
    Hands h;
    choose(c.look);
    h.load(c.scene);
    h.t.frames(2);
    const std::pair<const char*, const char*> shown[] = {
        {"sh", c.look.shape},  {"redcolor", "red_2"}, {"swhite", "white_3"},
        {"sgreen", "green_2"}, {"freez", "freez_3"},  {"s", c.look.stick}};
    for (const auto& [o, sprite] : shown) EXPECT_EQ(h.obj(o).sprite().name(), sprite) << o;
    expect_near(h.obj("swhite").position(), c.white);
    expect_near(h.obj("sgreen").position(), c.green);
    expect_near(h.obj("s").position(), c.stick);
}

INSTANTIATE_TEST_SUITE_P(Candy, ThePlaces, ::testing::ValuesIn(kPlaces));

TEST(CandyFreezer, ShowsTheChosenShapeInTheLogAndChoosingAStickPlacesIt) {
    struct Row {
        const char* stick;
        sk::Vec3 at;
    };
    for (const Row& r : {Row{"3", {5.631f, -2.614f, -1.370216f}}, Row{"2", {-0.08f, -1.63f, 0}}}) {
        Hands h;
        choose({"7-Star", "1"});
        h.load("candy_freezn");
        EXPECT_EQ(h.logged("7-Star"), 1);
        h.obj("s").set_scale({0, 0, 0});
        ASSERT_TRUE(h.t.e.call_op("candy_freezn", "stick_cg", r.stick));
        const double chosen = h.t.e.time();
        h.t.frames(1);
        expect_near(h.obj("s").scale(), {1, 1, 1});
        expect_near(h.obj("s").position(), r.at);
        EXPECT_EQ(game::GameManager::Instance().stick, r.stick);
        h.run_until(chosen, 2.8 + 1.0 / 60);
        EXPECT_FLOAT_EQ(h.obj("next").position().x, 2.22f) << r.stick;
    }
}

// ------------------------------------------------------------------ painting and eating

class Painting : public Kitchen {
protected:
    void SetUp() override {
        choose({"6-Heart", "3"});
        load("candypaint");
        t.seconds(0.3);  // the brush panel's nod calls pin
    }
    /// The brush tip over each of the eight dabs in turn, one drag step each.
    void brush_all() {
        sk::Obj br = obj("br");
        const sk::Vec3 grip = br.position() + sk::Vec3{0, 0.9f, 0};
        press(grip);
        for (const char* d : {"b2", "b4", "b5", "b6", "b7", "b8", "b9", "b10"})
            carry(obj(d).position() + sk::Vec3{0, 0.9f, 0});
        let_go();
    }
};

TEST_F(Painting, TheEightDabsFinishThePaintingWithTween28AndThePanelsMoveAside) {
    ASSERT_TRUE(obj("p1"));
    EXPECT_FLOAT_EQ(obj("p1").scale().x, 1) << "the hint shows the brush";
    brush_all();
    EXPECT_FALSE(obj("p1"));
    for (const char* d : {"b2", "b4", "b5", "b6", "b7", "b8", "b9", "b10"})
        EXPECT_EQ(alpha(d), 1.0f) << d;
    EXPECT_TRUE(played("28"));
    EXPECT_EQ(logged("alpha complete"), 1);
    EXPECT_EQ(sounds("cd"), 1);
    // 28 calls paint (the brush panel leaves, 27 brings the icons), the icon calls icon.
    t.seconds(3);
    EXPECT_TRUE(played("27"));
    EXPECT_FLOAT_EQ(obj("paint").position().x, 7);
    EXPECT_FLOAT_EQ(obj("icons").position().x, 0);
    ASSERT_TRUE(t.e.call_op("candytoping", "icon", ""));
    t.seconds(2);
    EXPECT_TRUE(played("25"));
    EXPECT_FLOAT_EQ(obj("icons").position().x, 6);
    EXPECT_FLOAT_EQ(obj("tp").scale().x, 1);
}

TEST_F(Painting, EatPressedTwiceCarriesThePaintedCandyToTheEndScene) {
    brush_all();
    ASSERT_TRUE(t.e.call_op("candytoping", "eat", ""));
    t.seconds(0.5);
    ASSERT_TRUE(t.e.call_op("candytoping", "eat", ""));
    t.seconds(1.2);
    EXPECT_TRUE(loaded("candyeat"));
    EXPECT_EQ(game::GameManager::Instance().level, 0) << "no level on the way to the end";
    ASSERT_EQ(t.e.find_all("sh").size(), 1u);
    EXPECT_EQ(obj("sh").sprite().name(), "6-Heart");
    EXPECT_EQ(obj("b7").sprite().alpha(), 1.0f);
    EXPECT_EQ(obj("freez").sprite().order, 7);
    t.seconds(1);
    EXPECT_EQ(t.count_events("scene candyeat"), 1) << "the second sequence ended with the scene";

    // Three taps on the candy take three bites; one beside it takes none.
    for (sk::Vec3 at : {sk::Vec3{0.2f, 0.9f, 0}, sk::Vec3{-0.3f, 0.1f, 0}, sk::Vec3{0.4f, -0.6f, 0},
                        sk::Vec3{2.2f, 2.0f, 0}}) {
        press(at);
        let_go();
    }
    EXPECT_EQ(obj("Container").child_count(), 3);
    EXPECT_EQ(logged("Started Eating"), 3);
}

TEST_F(Painting, BackAsksForTheFreezerAndPutsTheCandyAwayInTheSameFrame) {
    obj("sh").survive();  // even a candy on its way to be eaten stays behind
    t.back(true);
    t.frames(1);
    t.back(false);
    EXPECT_TRUE(loaded("candy_freezn"));
    ASSERT_EQ(t.e.find_all("sh").size(), 1u) << "only the freezer's own candy";
    EXPECT_FLOAT_EQ(obj("sh").position().x, 5.4f);
}

TEST(CandyFreezer, TheShippedSceneShowsAHandAtEachStepAndTheCandyComesUpOutsideTheFreezer) {
    Hands h;
    h.load("candy_freezn");
    h.t.seconds(0.2);
    EXPECT_FLOAT_EQ(h.obj("f3").scale().x, 1) << "the hand on the button";
    EXPECT_FLOAT_EQ(h.obj("f4").scale().x, 0);
    h.t.e.call_op("candy_freezn", "down", "");
    h.t.seconds(1.2);
    EXPECT_FALSE(h.obj("f3"));
    EXPECT_FLOAT_EQ(h.obj("f4").scale().x, 1) << "the hand showing the way down";
    const sk::Vec3 up = h.obj("sh").position();
    EXPECT_FALSE(h.obj("fr").bounds().contains_strict(up.x, up.y));
    // The candy is on the screen and a finger carries it in from where it stands.
    EXPECT_LT(std::abs(up.x) + 0.9f, 2.9f);
    h.drag_to("sh", h.obj("fr").position());
    EXPECT_FALSE(h.obj("f4"));
    EXPECT_EQ(h.obj("sh").get<game::freezdrage>(), nullptr);
}

TEST(CandyFreezer, BackAsksForTheStickScene) {
    Hands h;
    h.load("candy_freezn");
    h.t.back(true);
    h.t.frames(1);
    EXPECT_TRUE(h.loaded("candy_stick"));
}

struct EndCase {
    const char* button;
    bool candy_gone_at_once;
    double leaves_after;
};

TEST(CandyEnd, Next1TakesTheCandyAtOnceAndCelebratesNextIsQuickAndKeepsIt) {
    for (const EndCase& c : {EndCase{"next1", true, 1.5}, EndCase{"next", false, 0.3}}) {
        Hands h;
        choose({"1-Round", "2"});
        h.load("candypaint");
        h.obj("sh").survive();  // as the eat button's way out does
        h.load("candyeat");
        ASSERT_TRUE(h.obj("sh"));
        ASSERT_TRUE(h.t.e.call_op("eatcup", c.button, ""));
        const double pressed = h.t.e.time();
        h.t.frames(1);
        EXPECT_EQ(!h.obj("sh"), c.candy_gone_at_once) << c.button;
        EXPECT_EQ(h.sparkles("sn"), c.candy_gone_at_once ? 1 : 0) << c.button;
        h.run_until(pressed, c.leaves_after - 1.0 / 60);
        EXPECT_FALSE(h.load_asked("Scene1")) << c.button;
        h.run_until(pressed, c.leaves_after + 2.0 / 60);
        EXPECT_TRUE(h.load_asked("Scene1")) << c.button;
    }
}

}  // namespace
