// The ice candy played through the shipped scenes by the demo script, as a child would: from the
// splash to three bites, once with the heart and the short stick, once with a shape and a stick
// that keep their authored places.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/play_through.hpp"
#include "support/recipe_plays.hpp"

namespace {

struct Build {
    const char* shape_button;
    const char* shape;
    const char* stick_button;
    const char* stick;
    // Where the painting puts the white line and the stick for this build.
    sk::Vec3 paint_white, paint_stick;
    sk::Vec3 freezer_white;  // the white line before the candy comes up to the freezer
};

const Build kBuilds[] = {
    {"shape_choice_4",
     "6-Heart",
     "stick_choice_3",
     "3",
     {0.025f, -0.362f, 0},
     {0.165f, -1.98f, 0},
     {5.361f, -2.487f, 0}},
    {"shape_choice_5",
     "7-Star",
     "stick_choice_1",
     "1",
     {0, -0.76f, 0},
     {0, -1.61f, 0},
     {5.4f, -2.51f, 0}},
};

void PrintTo(const Build& b, std::ostream* os) {
    *os << b.shape << " on stick " << b.stick;
}

/// One `inspect` answer: the world position and the sprite shown.
struct Seen {
    sk::Vec3 pos;
    std::string sprite;
};

Seen parse_inspect(const std::string& text) {
    Seen s;
    const size_t p = text.find(" pos=");
    std::sscanf(text.c_str() + p + 5, "%f,%f,%f", &s.pos.x, &s.pos.y, &s.pos.z);
    const size_t a = text.find(" sprite="), b = text.find(" alpha=");
    if (a != std::string::npos && b != std::string::npos) s.sprite = text.substr(a + 8, b - a - 8);
    return s;
}

constexpr const char* kLayers[] = {"sh", "sgreen", "swhite", "redcolor", "freez"};

class CandyPlayThrough : public sk::test::PlayThrough, public ::testing::WithParamInterface<Build> {
protected:
    /// The demo with this build's shape and stick, and a look at the candy at each step's start.
    sk::app::Script script(const Build& b) {
        sk::app::Script demo = sk::test::demo_without_quit("candy");
        std::vector<sk::app::Command> out;
        std::string error;
        auto add = [&](const std::string& line) {
            out.push_back(*sk::app::parse_line(line, 0, error));
        };
        for (sk::app::Command c : demo.commands) {
            if (c.op == sk::app::Op::Click && c.name == "shape_choice_4") c.name = b.shape_button;
            if (c.op == sk::app::Op::Click && c.name == "stick_choice_3") c.name = b.stick_button;
            out.push_back(c);
            if (c.op != sk::app::Op::Screenshot) continue;
            const bool start = c.name.ends_with("-start.png");
            if (start && !c.name.starts_with("candy-1"))
                for (const char* o : kLayers) add(std::string("inspect ") + o);
            if (start && (c.name.starts_with("candy-4") || c.name.starts_with("candy-5")))
                add("inspect s");
            if (c.name == "candy-4-freezn-finished.png")
                for (const char* o : {"fr", "next", "sh"}) add(std::string("inspect ") + o);
            if (c.name == "candy-5-paint-finished.png")
                for (const char* o : {"paint", "icons", "br"}) add(std::string("inspect ") + o);
        }
        demo.commands = out;
        return demo;
    }

    /// What each inspect saw, by scene and object (the last look wins).
    std::map<std::string, std::map<std::string, Seen>> seen() const {
        std::map<std::string, std::map<std::string, Seen>> out;
        for (auto& e : events)
            if (e.kind == "inspect")
                out[e.scene][e.text.substr(0, e.text.find(" pos="))] = parse_inspect(e.text);
        return out;
    }

    /// The frame of the first sound of that object in that scene.
    long sound_frame(const std::string& in_scene, const std::string& object) const {
        for (auto& e : events)
            if (e.kind == "sound" && e.scene == in_scene && e.text.starts_with(object + " "))
                return e.frame;
        return -1;
    }
};

void expect_at(const Seen& s, sk::Vec3 at, const std::string& what) {
    EXPECT_NEAR(s.pos.x, at.x, 2e-3) << what;
    EXPECT_NEAR(s.pos.y, at.y, 2e-3) << what;
}

TEST_P(CandyPlayThrough, FromTheSplashToThreeBites) {
    const Build& b = GetParam();
    runner->run(script(b));

    const sk::test::RecipePlay& play = sk::test::candy_play();
    EXPECT_EQ(scenes(), play.chain);
    EXPECT_EQ(levels, play.levels);
    for (auto& e : events) EXPECT_NE(e.kind, "error") << "in " << e.scene << ": " << e.text;

    // The child's choices are kept and every later step shows them.
    const auto& gm = game::GameManager::Instance();
    EXPECT_EQ(gm.candy, b.shape);
    EXPECT_EQ(gm.stick, b.stick);
    const std::map<std::string, std::string> chosen = {{"sh", gm.candy},
                                                       {"sgreen", gm.candygreen},
                                                       {"swhite", gm.candywhite},
                                                       {"redcolor", gm.candyred},
                                                       {"freez", gm.candyfreez}};
    for (const auto& [o, sprite] : chosen) EXPECT_FALSE(sprite.empty()) << o;
    const auto looks = seen();
    for (const char* step : {"candy_color", "candy_stick", "candy_freezn", "candypaint"}) {
        ASSERT_TRUE(looks.contains(step)) << step;
        for (const auto& [o, sprite] : chosen)
            EXPECT_EQ(looks.at(step).at(o).sprite, sprite) << o << " in " << step;
    }
    for (const char* step : {"candy_freezn", "candypaint"})
        EXPECT_EQ(looks.at(step).at("s").sprite, b.stick) << step;
    // The candy waits beside the screen while the freezer's button is not pressed yet.
    expect_at(looks.at("candy_freezn").at("swhite"), b.freezer_white, "white line, freezer");
    expect_at(looks.at("candypaint").at("swhite"), b.paint_white, "white line, painting");
    expect_at(looks.at("candypaint").at("s"), b.paint_stick, "stick, painting");

    // The freezing: the cold comes on, four seconds later the door opens; the freezer has gone and
    // "next" waits at its place when the candy is frozen.
    const long cold = sound_frame("candy_freezn", "ctik1"),
               open = sound_frame("candy_freezn", "co");
    ASSERT_GT(cold, 0);
    EXPECT_EQ(open - cold, 240);
    EXPECT_EQ(sound_frame("candy_freezn", "cd"), open);
    const auto& frozen = looks.at("candy_freezn");
    expect_at(frozen.at("fr"), {6, -0.67f, 0}, "the freezer left");
    expect_at(frozen.at("next"), {2.31f, -3.4f, 0}, "next in place");
    expect_at(frozen.at("sh"), {-0.14f, -0.524f, 0}, "the candy on its shelf");

    // The painting: every dab, tween 28 (which sends the brush panel off), the icons panel gone.
    expect_at(looks.at("candypaint").at("paint"), {7, 3.15f, 0}, "brush panel");
    expect_at(looks.at("candypaint").at("icons"), {6, 3.15f, 0}, "icon panel");
    expect_landmarks(play);

    // The candy that was built is the one eaten.
    sk::Obj sh = te.obj("sh");
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh.sprite().name(), b.shape);
    EXPECT_EQ(te.obj("s").sprite().name(), b.stick);
    for (const char* dab : {"b2", "b4", "b5", "b6", "b7", "b8", "b9", "b10"})
        EXPECT_EQ(te.obj(dab).sprite().alpha(), 1.0f) << dab;
    EXPECT_EQ(te.obj("freez").sprite().order, 7);
    EXPECT_EQ(te.obj("Container").child_count(), 3);

    // Replay keeps the candy and clears the bites.
    runner->run(sk::app::parse_script("click replay_btn\nwait 1\n"));
    EXPECT_EQ(te.e.scene_name(), "candyeat");
    ASSERT_TRUE(te.obj("sh"));
    EXPECT_EQ(te.obj("Container").child_count(), 0);
}

TEST_P(CandyPlayThrough, HomeOrNextPutTheCandyAway) {
    const Build& b = GetParam();
    runner->run(script(b));
    ASSERT_EQ(te.e.scene_name(), "candyeat");
    // The heart goes home; the other candy goes on to the recipe choice with a burst.
    const bool home = std::string(b.shape) == "6-Heart";
    runner->run(sk::app::parse_script(home ? "click home_btn\nwait 0.5\n" : "click next_btn\n"));
    if (!home) {
        EXPECT_FALSE(te.obj("sh")) << "next1 eats the candy at once";
        runner->run(sk::app::parse_script("wait 1.4\n"));
        EXPECT_EQ(te.e.scene_name(), "candyeat");
        runner->run(sk::app::parse_script("wait 0.2\n"));
    }
    EXPECT_EQ(te.e.scene_name(), home ? "MainMenu" : "Scene1");
    EXPECT_FALSE(te.obj("sh"));
}

INSTANTIATE_TEST_SUITE_P(Candy, CandyPlayThrough, ::testing::ValuesIn(kBuilds));

}  // namespace
