// The game state, the level router and the splash on the shipped "LoadingScreen" and
// "LoadingScreen 1" scenes. Every other scene of the build is an empty stand-in in a data
// folder of the test's own, so a routed load shows as a scene line whichever recipe scenes
// exist. A recording SDK stands in for the house-ad service.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ads/mediation.hpp"
#include "frame_ads_recorder.hpp"
#include "game_state/game_manager.hpp"
#include "platform/prefs.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

using frame_test::AdsRecorder;
using game::GameManager;
using game::Mediation;

/// A data folder with the real art, sounds and settings, the two loading scenes as shipped and
/// an empty scene for every other name of the build order.
class StandInData {
public:
    StandInData() {
        std::string templ = (fs::temp_directory_path() / "sk-frame-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the writable buffer of the
        // string; afterwards `templ` holds the name of the folder that was made.
        if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make " + templ);
        dir = templ;
        const fs::path repo = SK_DATA_DIR;
        fs::create_directories(dir / "scenes");
        // Assets and settings are linked rather than copied, so each test gets the real ones at
        // little cost.
        fs::create_directory_symlink(repo / "assets", dir / "assets");
        fs::create_directory_symlink(repo / "config", dir / "config");
        fs::copy_file(repo / "scenes/build.json", dir / "scenes/build.json");
        sk::Engine probe(repo.string());
        probe.log.quiet = true;
        probe.load_build_order();
        for (const auto& s : probe.build_order()) {
            // Chosen by file name, not by scene name: the scene "LoadingScreen 1" is stored as
            // LoadingScreen1.json, without the space.
            if (s.file == "LoadingScreen.json" || s.file == "LoadingScreen1.json")
                fs::create_symlink(repo / "scenes" / s.file, dir / "scenes" / s.file);
            else
                std::ofstream(dir / "scenes" / s.file)
                    << R"({ "name": ")" << s.name << R"(", "objects": [] })";
        }
    }
    // remove_all deletes the symbolic links themselves and does not follow them, so the real
    // assets and scenes stay untouched.
    ~StandInData() { fs::remove_all(dir); }
    fs::path dir;
};

// GoogleTest builds a new fixture for each test, so each has its own data folder, recorder and
// engine. boot() can replace the engine within a test, while the recorder and the collected lists
// carry on.
class Frame : public ::testing::Test {
protected:
    Frame() { boot(); }
    // The engine goes first, by hand: its callbacks write into `scenes` and `ads_writes`, which
    // are declared after `t` and would otherwise be destroyed before it.
    ~Frame() override { t.reset(); }

    /// Starts the program afresh: a new engine, a game state as after launch, and the
    /// preferences read from prefs_file when one is set.
    void boot() {
        // The old engine is gone before the shared game state is reset and before a new engine is
        // made, so two engines never exist side by side here.
        t.reset();
        GameManager::reset_for_tests();
        t = std::make_unique<sk::test::TestEngine>();
        if (!prefs_file.empty())
            t->e.prefs = std::make_unique<sk::Prefs>(prefs_file.string(), &t->e.log);
        // Has to follow the replacement of the preferences above, or the hook would sit on the
        // object that was thrown away.
        t->e.prefs->on_write = [this](const std::string& k, int32_t v) {
            if (k == "ads") ads_writes.push_back(v);
        };
        t->e.data_dir = data.dir.string();
        t->e.load_build_order();
        // Keeps the trace hook already in place and calls it from the new one, so that whatever
        // listened before still gets every line.
        auto inner = t->e.trace;
        t->e.trace = [this, inner](std::string_view kind, std::string_view text) {
            // The text is copied into a string, since a string_view does not own its characters.
            // The frame number stored with it lets tests measure the time between scenes.
            if (kind == "scene") scenes.emplace_back(t->e.frame_count(), std::string(text));
            if (inner) inner(kind, text);
        };
    }
    /// The splash, which holds the ad wrapper, as at launch.
    void launch() {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(t->load("LoadingScreen"));
        t->frames(1);
        ASSERT_NE(Mediation::Instance, nullptr);
    }
    /// Enters the router with this level and runs until the next scene or `limit` frames.
    /// Returns the frames from the loading scene becoming current to that scene, or -1.
    int pass(int32_t level, int limit = 400) {
        // The level is set before the load, so that it is in place when the router starts.
        GameManager::Instance().level = level;
        t->e.load_scene("LoadingScreen 1");
        t->frames(1);
        if (scenes.empty() || scenes.back().second != "LoadingScreen 1") {
            // ASSERT macros need a function that returns void, so the failure is recorded by hand
            // and -1 returned.
            ADD_FAILURE() << "the loading scene did not open";
            return -1;
        }
        const int64_t opened = scenes.back().first;
        // Watches the frame number of the latest scene line instead of its name. A scene opened at
        // frame 1000 and followed by one at 1300 returns 300.
        for (int i = 0; i < limit; ++i) {
            t->frames(1);
            if (scenes.back().first != opened)
                return static_cast<int>(scenes.back().first - opened);
        }
        return -1;
    }
    // Needs at least one recorded scene, as back() on an empty vector is undefined.
    const std::string& scene() const { return scenes.back().second; }
    int32_t ads() const { return t->e.prefs->get_int("ads"); }

    // Declared before the engine, so the folder is removed only after the engine that reads from
    // it is gone.
    StandInData data;
    AdsRecorder sdk;  // outlives the engine
    fs::path prefs_file;
    std::unique_ptr<sk::test::TestEngine> t;
    std::vector<std::pair<int64_t, std::string>> scenes;
    // Values written under the key "ads", in order; writes to other keys are left out.
    std::vector<int32_t> ads_writes;
};

// --- both loading scenes --------------------------------------------------------------------

TEST_F(Frame, BothLoadingScenesFadeInAndClickEveryOnePointOneSeconds) {
    for (const char* name : {"LoadingScreen", "LoadingScreen 1"}) {
        SCOPED_TRACE(name);
        boot();
        ASSERT_TRUE(t->load(name));
        sk::Obj hey = t->obj("hey"), caption = t->obj("loading_text"), click = t->obj("click");
        // The starting alphas are read from the scene, so the test asks only for a rise and not
        // for a certain first value.
        const float hey_from = hey.sprite().color.a, caption_from = caption.sprite().color.a;
        std::vector<int> clicks_at;
        // Stops at 239 because the splash gives way to the menu at frame 240, and its objects
        // would be gone.
        for (int f = 1; f <= 239; ++f) {
            const int before = click.audio().plays();
            t->frames(1);
            if (click.audio().plays() != before) clicks_at.push_back(f);
            if (f == 30) {
                EXPECT_GT(hey.sprite().color.a, hey_from);
                EXPECT_LT(hey.sprite().color.a, 1.0f);
            }
            // The scenes start in their first frame: the fades end 1 s and 2 s after it.
            if (f == 61) {
                EXPECT_FLOAT_EQ(hey.sprite().color.a, 1.0f) << "the title is in after 1 s";
                EXPECT_GT(caption.sprite().color.a, caption_from);
                EXPECT_LT(caption.sprite().color.a, 1.0f);
            }
            if (f == 121) {
                EXPECT_FLOAT_EQ(caption.sprite().color.a, 1.0f);
            }
        }
        // 0.5 s, then 1.1 s apart: 30, 96, 162, 228 frames.
        EXPECT_EQ(clicks_at, (std::vector<int>{30, 96, 162, 228}));
    }
}

TEST_F(Frame, TheSplashOpensTheMenuAfterFourSecondsAndLeavesTheGameAlone) {
    // A level the router would act on, set to show that the splash neither follows nor changes it.
    GameManager::Instance().level = 7;
    launch();
    sdk.calls.clear();
    // launch() has already run one frame, so this makes 239, the last frame of the splash; the
    // next one is the 240th, four seconds in.
    t->frames(238);
    EXPECT_EQ(scene(), "LoadingScreen");
    t->frames(1);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_EQ(scenes.back().first - scenes.front().first, 240);
    EXPECT_TRUE(sdk.calls.empty()) << "no advertisement on the splash";
    EXPECT_EQ(GameManager::Instance().level, 7);
    EXPECT_TRUE(ads_writes.empty());
}

// --- the level router -----------------------------------------------------------------------

TEST_F(Frame, EachLevelLoadsItsRowFiveSecondsAfterTheLoadingSceneStarts) {
    const std::vector<const char*> rows = {"Scene1",           "Watermelon Cup Cake",
                                           "candy_selection",  "watermelon_slice mixing",
                                           "candy_color",      "candy_stick",
                                           "candy_freezn",     "candypaint",
                                           "candyeat",         "cupcake1",
                                           "cuptoping",        "cupeat",
                                           "watermelon_slice", "slice",
                                           "LastScene"};
    launch();
    for (int32_t level = 1; level <= 15; ++level) {
        SCOPED_TRACE(level);
        // 3 s + 1 s + 1 s are 5 s, or 300 frames at 60 a second. The count is the same on passes
        // with and without an interstitial.
        EXPECT_EQ(pass(level), 300) << "3 s, the pacing, 1 s and 1 s: not a frame earlier";
        // Levels count from 1 and the vector from 0, so level 15 reads index 14, "LastScene".
        EXPECT_EQ(scene(), rows[static_cast<size_t>(level - 1)]);
    }
}

TEST_F(Frame, LevelZeroKeepsTheLoadingSceneWithItsClicks) {
    launch();
    // Here -1 is the wanted result: 600 frames, or ten seconds, pass without another scene.
    EXPECT_EQ(pass(0, 10 * 60), -1);
    const size_t routines = t->e.routine_count();
    t->seconds(10);
    EXPECT_EQ(scene(), "LoadingScreen 1");
    // 0.5 s, then every 1.1 s: 18 clicks in 20 s.
    EXPECT_EQ(t->obj("click").audio().plays(), 18);
    EXPECT_EQ(t->e.routine_count(), routines) << "each click hands over to a fresh loop";
}

TEST_F(Frame, OnePassCallsTheSdkInItsOrder) {
    sdk.applies = true;
    launch();
    sdk.calls.clear();
    // Enters the router by hand, because pass() would run on to the next scene and leave no chance
    // to look at the calls in between.
    GameManager::Instance().level = 1;
    t->e.load_scene("LoadingScreen 1");
    t->frames(2);
    const std::vector<std::string> created_and_started = {
        "is_gdpr_applicable",
        "load_consent_dialog",
        "create_banner 5e3b1c0d8a7f4e2b9c6d1a0f3e8b7c45 1",
        "request_interstitial a41f7c2e9b3d4f608e1c5a7b2d9f0e63 [] []",
        "show_banner 5e3b1c0d8a7f4e2b9c6d1a0f3e8b7c45 true",
        "create_banner 5e3b1c0d8a7f4e2b9c6d1a0f3e8b7c45 1"};
    EXPECT_EQ(sdk.calls, created_and_started);
    const int64_t opened = scenes.back().first;
    while (t->e.frame_count() < opened + 179) t->frames(1);
    // Checked 179 frames after the opening; the single frame that follows is the 180th, exactly 3
    // s.
    EXPECT_EQ(sdk.calls.size(), created_and_started.size()) << "nothing before 3 s";
    t->frames(1);
    // Starts from the earlier calls and adds two: the interstitial is shown, and the next one is
    // requested straight after it.
    auto paced = created_and_started;
    paced.push_back("show_interstitial a41f7c2e9b3d4f608e1c5a7b2d9f0e63");
    paced.push_back("request_interstitial a41f7c2e9b3d4f608e1c5a7b2d9f0e63 [] []");
    EXPECT_EQ(sdk.calls, paced) << "the interstitial is asked for 3 s after the scene opened";
    while (scene() == "LoadingScreen 1") t->frames(1);
    EXPECT_EQ(sdk.calls, paced) << "nothing more until the step opens";
}

// The pacing flag over three passes, by what the preferences hold at launch.
TEST_F(Frame, InterstitialPacingByStoredValue) {
    struct Case {
        const char* name;
        std::optional<int32_t> stored;
        bool hide;
        std::vector<int> shows;    // interstitials shown in passes 1, 2, 3
        std::vector<int32_t> ads;  // "ads" after each pass
        size_t writes;
    };
    // With 0 stored, pass 1 shows and writes 1, pass 2 finds 1, shows nothing and writes 0, and
    // pass 3 shows again. With 2 or -1 nothing is shown or written. Hidden ads still flip the
    // flag, so three writes come without a show.
    const std::vector<Case> table = {
        {"first run ever", std::nullopt, false, {1, 0, 1}, {1, 0, 1}, 3},
        {"stored 0", 0, false, {1, 0, 1}, {1, 0, 1}, 3},
        {"stored 1", 1, false, {0, 1, 0}, {0, 1, 0}, 3},
        {"stored 2", 2, false, {0, 0, 0}, {2, 2, 2}, 0},
        {"stored -1", -1, false, {0, 0, 0}, {-1, -1, -1}, 0},
        {"ads hidden", std::nullopt, true, {0, 0, 0}, {1, 0, 1}, 3},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        boot();
        if (c.stored) t->e.prefs->set_int("ads", *c.stored);
        // The value stored just above is set-up, so it must not count among the writes of the
        // passes.
        ads_writes.clear();
        launch();
        // Only possible after launch(), since the splash brings the wrapper that Instance points
        // to.
        Mediation::Instance->hideAds = c.hide;
        std::vector<int> shows;
        std::vector<int32_t> ads_after;
        for (int k = 0; k < 3; ++k) {
            // The recorder is shared by all rows of the table, so each pass is measured as a
            // difference of counts.
            const int before = sdk.count("show_interstitial");
            EXPECT_EQ(pass(1), 300);
            shows.push_back(sdk.count("show_interstitial") - before);
            ads_after.push_back(ads());
        }
        EXPECT_EQ(shows, c.shows);
        EXPECT_EQ(ads_after, c.ads);
        EXPECT_EQ(ads_writes.size(), c.writes);
    }
}

TEST_F(Frame, PacingCarriesOnAcrossARestartOfTheProgram) {
    prefs_file = data.dir / "prefs.json";
    // The constructor has already booted without a file, so a second boot is needed to pick up the
    // path just set.
    boot();
    launch();
    std::vector<int> shows;
    auto run_pass = [&] {
        const int before = sdk.count("show_interstitial");
        pass(4);
        shows.push_back(sdk.count("show_interstitial") - before);
    };
    for (int k = 0; k < 3; ++k) run_pass();
    boot();  // the program is started again with the same preferences file
    EXPECT_EQ(ads(), 1);
    launch();
    for (int k = 0; k < 2; ++k) run_pass();
    // The first three passes leave 1 behind, so the fourth, the first after the restart, shows
    // nothing and the fifth shows again. Without the stored value the fourth would show.
    EXPECT_EQ(shows, (std::vector<int>{1, 0, 1, 0, 1}));
    EXPECT_EQ(ads(), 1);
}

// --- what survives --------------------------------------------------------------------------

TEST_F(Frame, TheWrapperAndTheGameStateSurviveEveryLoad) {
    launch();
    Mediation* first = Mediation::Instance;
    const sk::ObjectId wrapper = t->obj("AdWrapper").id();
    GameManager& g = GameManager::Instance();
    g.b_isRateCall = true;
    g.bowl_color = "bowl_2";
    g.Spr = 3;
    g.candy = "shape_2";
    g.stick = "stick_1";
    g.fr = "front_3";
    auto same = [&] {
        // Checks both pointer and object id, and that only one AdWrapper exists, so a replacement
        // or a second copy would be noticed.
        EXPECT_EQ(Mediation::Instance, first);
        ASSERT_EQ(t->e.find_all("AdWrapper").size(), 1u);
        EXPECT_EQ(t->obj("AdWrapper").id(), wrapper);
        EXPECT_EQ(&GameManager::Instance(), &g);
        EXPECT_TRUE(g.b_isRateCall);
        EXPECT_EQ(g.bowl_color, "bowl_2");
        EXPECT_EQ(g.Spr, 3);
        EXPECT_EQ(g.candy, "shape_2");
        EXPECT_EQ(g.stick, "stick_1");
        EXPECT_EQ(g.fr, "front_3");
    };
    t->seconds(4);
    EXPECT_EQ(scene(), "MainMenu");
    same();
    for (int32_t level : {1, 10, 11}) {
        SCOPED_TRACE(level);
        pass(level);
        same();
        // The counterpart to the checks in same(): ordinary objects of the loading scene must not
        // outlive it.
        EXPECT_FALSE(t->obj("router")) << "the loading scene's own objects go";
        EXPECT_EQ(g.level, level);
    }
    EXPECT_EQ(sdk.count("initialize"), 1);
}

TEST_F(Frame, TheSplashLoadedAgainKeepsTheFirstWrapperAndItsListener) {
    launch();
    Mediation* first = Mediation::Instance;
    const sk::ObjectId wrapper = t->obj("AdWrapper").id();
    pass(1);
    t->e.load_scene("LoadingScreen");  // home from a pause menu
    t->frames(1);
    ASSERT_EQ(scene(), "LoadingScreen");
    EXPECT_EQ(Mediation::Instance, first);
    // In the frame the copy still lives, an event is heard once.
    t->debug_lines.clear();
    // Loops over a copy of the map, so a callback that adds or removes a listener cannot upset the
    // iteration.
    for (auto& [id, l] : std::map<int, sk::AdListener>(sdk.listeners)) l.on_interstitial_shown("I");
    // Two registered listeners would have written the line twice.
    EXPECT_EQ(t->debug_lines, std::vector<std::string>{"OnInterstitialShownEvent: I"});
    // The second wrapper is still there in the frame of the load and is gone after this one, which
    // is why the count is only taken now.
    t->frames(1);
    ASSERT_EQ(t->e.find_all("AdWrapper").size(), 1u) << "the copy is gone";
    EXPECT_EQ(t->obj("AdWrapper").id(), wrapper);
    EXPECT_EQ(sdk.listeners.size(), 1u);
    EXPECT_EQ(sdk.count("initialize"), 1) << "the copy never starts the SDK";
    t->seconds(4);
    EXPECT_EQ(scene(), "MainMenu") << "the splash runs as at launch";
    EXPECT_EQ(Mediation::Instance, first);
}

}  // namespace
