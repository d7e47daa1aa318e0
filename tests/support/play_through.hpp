#pragma once
// A whole recipe played in this process through the headless runner, from the splash: the trace
// is kept as events tagged with the scene they happened in, and the number the router follows is
// read each time the loading scene comes up.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/runner.hpp"
#include "app/script.hpp"
#include "game_state/game_manager.hpp"
#include "platform/services/services.hpp"
#include "support/recipe_plays.hpp"
#include "support/test_support.hpp"

namespace sk::test {

struct PlayEvent {
    std::string scene;  // the scene current when it was written
    std::string kind, text;
    long frame = 0;
};

class PlayThrough : public ::testing::Test {
protected:
    void SetUp() override {
        sk::app::use_dummy_drivers();
        game::GameManager::reset_for_tests();
        std::string dir = (std::filesystem::temp_directory_path() / "sk-play-XXXXXX").string();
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
        std::filesystem::remove_all(shots, ec);
    }

    void record(const std::string& line) {
        static const std::regex re(R"(^(\d+) (\d+\.\d{3}) (\w+) ?(.*)$)");
        std::smatch m;
        if (!std::regex_match(line, m, re)) return;
        PlayEvent ev{scene, m[3], m[4], std::stol(m[1])};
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

    /// Each landmark line was logged in its scene (as often as it says, or at least once).
    void expect_landmarks(const RecipePlay& play) const {
        for (const Landmark& m : play.landmarks) {
            if (m.times > 0)
                EXPECT_EQ(logged_in(m.scene, m.line), m.times) << m.line << " in " << m.scene;
            else
                EXPECT_GT(logged_in(m.scene, m.line), 0) << m.line << " in " << m.scene;
        }
    }

    sk::test::TestEngine te;
    std::unique_ptr<sk::Services> services;
    std::unique_ptr<sk::app::Runner> runner;
    std::string shots, scene;
    std::vector<PlayEvent> events;
    std::vector<int> levels;
};

/// The demo script of a recipe, without its last "quit": the play goes on afterwards.
inline sk::app::Script demo_without_quit(const std::string& name) {
    sk::app::Script demo =
        sk::app::load_script(std::string(SK_DATA_DIR) + "/scripts/demo/" + name + ".script");
    std::erase_if(demo.commands,
                  [](const sk::app::Command& c) { return c.op == sk::app::Op::Quit; });
    return demo;
}

}  // namespace sk::test
