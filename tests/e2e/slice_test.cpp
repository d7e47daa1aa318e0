// The watermelon slice played through the shipped scenes by the demo script, as a child would:
// from the splash to the last bite, with the pointer only.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/runner.hpp"
#include "app/script.hpp"
#include "game_state/game_manager.hpp"
#include "platform/services/services.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

struct Event {
    std::string scene;  // the scene current when it was written
    std::string kind, text;
};

class SlicePlayThrough : public ::testing::Test {
protected:
    void SetUp() override {
        sk::app::use_dummy_drivers();
        game::GameManager::reset_for_tests();
        std::string dir = (std::filesystem::temp_directory_path() / "sk-slice-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        shots = dir;
        services =
            std::make_unique<sk::Services>(te.e, sk::load_settings(te.e.data_dir, &te.e.log));
        new_runner();
        ASSERT_TRUE(te.load("LoadingScreen"));
    }
    void new_runner() {
        sk::app::RunnerOptions options;
        options.screenshots_dir = shots;  // keeps the script's pictures out of the working folder
        runner = std::make_unique<sk::app::Runner>(
            te.e, [this](const std::string& l) { record(l); }, options);
        runner->watch_prefs();
    }
    void TearDown() override {
        runner.reset();
        te.e.services = nullptr;
        services.reset();
        std::error_code ec;
        fs::remove_all(shots, ec);
    }

    void record(const std::string& line) {
        static const std::regex re(R"(^(\d+) (\d+\.\d{3}) (\w+) ?(.*)$)");
        std::smatch m;
        if (!std::regex_match(line, m, re)) return;
        Event ev{scene, m[3], m[4]};
        if (ev.kind == "scene") {
            scene = ev.text;
            ev.scene = scene;
            // The number the router is about to follow, read as the loading scene comes up.
            if (scene == "LoadingScreen 1") levels.push_back(game::GameManager::Instance().level);
        }
        events.push_back(ev);
    }

    std::vector<std::string> scenes() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.kind == "scene") out.push_back(e.text);
        return out;
    }
    int logged_in(const std::string& in_scene, const std::string& text) const {
        int n = 0;
        for (auto& e : events) n += e.kind == "log" && e.scene == in_scene && e.text == text;
        return n;
    }

    sk::test::TestEngine te;
    std::unique_ptr<sk::Services> services;
    std::unique_ptr<sk::app::Runner> runner;
    std::string shots, scene;
    std::vector<Event> events;
    std::vector<int> levels;
};

TEST_F(SlicePlayThrough, FromTheSplashToTheLastBite) {
    sk::app::Script demo =
        sk::app::load_script(std::string(SK_DATA_DIR) + "/scripts/demo/slice.script");
    // The demo ends by quitting; here the play goes on in the end scene afterwards.
    std::erase_if(demo.commands,
                  [](const sk::app::Command& c) { return c.op == sk::app::Op::Quit; });
    runner->run(demo);

    const std::vector<std::string> chain = {
        "LoadingScreen",   "MainMenu",         "LoadingScreen 1",
        "Scene1",          "LoadingScreen 1",  "watermelon_slice mixing",
        "LoadingScreen 1", "watermelon_slice", "LoadingScreen 1",
        "slice",           "LoadingScreen 1",  "LastScene"};
    EXPECT_EQ(scenes(), chain);
    EXPECT_EQ(levels, (std::vector<int>{1, 4, 13, 14, 15}));
    for (auto& e : events) EXPECT_NE(e.kind, "error") << "in " << e.scene << ": " << e.text;

    // Each step's work shows in the log of its own scene.
    struct Step {
        const char* scene;
        const char* line;
    };
    for (const Step& s :
         {Step{"watermelon_slice mixing", "rect find"},
          Step{"watermelon_slice mixing", "your animation end"},
          Step{"watermelon_slice", "rolling drage"}, Step{"watermelon_slice", "cutter drage"},
          Step{"slice", "alpha complete"}})
        EXPECT_GT(logged_in(s.scene, s.line), 0) << s.line << " in " << s.scene;
    EXPECT_EQ(logged_in("LastScene", "Started Eating"), 3);

    // The decorated slice came along: every colour built up, every seed showing, three bites.
    sk::Obj bred = te.obj("bred");
    ASSERT_TRUE(bred);
    for (const char* colour : {"r", "w", "g"})
        EXPECT_GT(te.obj(colour).sprite().alpha(), 0.98f) << colour;
    for (int k = 1; k <= 10; ++k) {
        std::string seed = "b";
        seed += std::to_string(k);  // not "b" + ...: g++ 12 warns falsely of an overlap there
        EXPECT_EQ(te.obj(seed).sprite().alpha(), 1.0f) << seed;
    }
    EXPECT_EQ(te.obj("Container").child_count(), 3);

    // Replay keeps the slice and clears the bites; home puts the slice away.
    runner->run(sk::app::parse_script("click replay_btn\nwait 1\n"));
    EXPECT_EQ(te.e.scene_name(), "LastScene");
    ASSERT_TRUE(te.obj("bred"));
    EXPECT_EQ(te.obj("Container").child_count(), 0);
    runner->run(sk::app::parse_script("click home_btn\nwait 1\n"));
    EXPECT_EQ(te.e.scene_name(), "MainMenu");
    EXPECT_FALSE(te.obj("bred"));
}

// The sorting orders of the sprites that do, or do not, survive scene loads.
std::vector<int> orders(const std::vector<sk::ObjectData*>& objects, bool surviving) {
    std::vector<int> out;
    for (auto* d : objects)
        if (d->sprite && d->survives == surviving) out.push_back(d->sprite->order);
    return out;
}

TEST(SliceLayers, TheLoadingArtCoversTheSliceAndTheBitesLieOnIt) {
    game::GameManager::reset_for_tests();
    sk::test::TestEngine te;
    ASSERT_TRUE(te.load("slice"));
    te.obj("bred").survive();  // as the slice's two exits do

    // On the way to the end scene the slice stays in the world under the loading scene's art.
    ASSERT_TRUE(te.load("LoadingScreen 1"));
    const std::vector<int> treat = orders(te.e.objects(), true);
    const std::vector<int> loading = orders(te.e.objects(), false);
    ASSERT_FALSE(treat.empty());
    ASSERT_FALSE(loading.empty());
    EXPECT_GT(*std::min_element(loading.begin(), loading.end()),
              *std::max_element(treat.begin(), treat.end()));

    // In the end scene a bite lies on the slice, its seeds and colours, and under the hand and
    // the buttons.
    ASSERT_TRUE(te.load("LastScene"));
    ASSERT_TRUE(te.obj("bred"));
    te.pointer_down({0.2f, -1.9f, 0});
    te.frames(2);
    te.pointer_up();
    te.frames(2);
    sk::Obj bites = te.obj("Container");
    ASSERT_EQ(bites.child_count(), 1);
    const int bite = bites.child(0).sprite().order;
    EXPECT_GT(bite, *std::max_element(treat.begin(), treat.end()));
    for (const char* over : {"eat_hint", "home_btn", "replay_btn", "rate_btn"})
        EXPECT_LT(bite, te.obj(over).sprite().order) << over;
}

}  // namespace
