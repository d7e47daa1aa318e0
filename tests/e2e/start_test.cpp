// From launch to the first recipe step through the real scenes: the demo script played twice by
// the real program with one preferences file, and every recipe card played in process to read
// the level it leaves for the router.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "game_state/game_manager.hpp"
#include "platform/prefs.hpp"
#include "support/program_run.hpp"
#include "support/trace_file.hpp"

namespace fs = std::filesystem;

namespace {

using sk::test::dump;
using sk::test::of_kind;
using sk::test::read_trace;
using Line = sk::test::TraceLine;

// Runs made through run_program in one test share its folder and so one prefs.json: what one run
// stores, the next starts with.
class Start : public sk::test::ProgramRun {
protected:
    /// The demo script through the real program; returns its exit code.
    int play_demo(const std::string& trace) {
        return run_program(fs::path(SK_DATA_DIR) / "scripts/demo/start.script", trace, 1);
    }
};

const char* kUnit = "\"a41f7c2e9b3d4f608e1c5a7b2d9f0e63\"";

// The order of the runs matters: the first starts without a prefs.json and leaves ads at 1; the
// second reads that, shows no interstitial and puts ads back to 0.
TEST_F(Start, TheDemoRunTwiceWithOnePreferencesFile) {
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string name = "trace" + std::to_string(run) + ".txt";
        ASSERT_EQ(play_demo(name), 0);
        const auto trace = read_trace(dir / name);
        const auto scenes = of_kind(trace, "scene");
        std::vector<std::string> chain;
        for (const Line& l : scenes) chain.push_back(l.text);
        ASSERT_EQ(chain, (std::vector<std::string>{"LoadingScreen", "MainMenu", "LoadingScreen 1",
                                                   "Scene1", "LoadingScreen 1"}))
            << dump(trace);
        EXPECT_EQ(scenes[0].frame, 0);
        EXPECT_EQ(scenes[1].frame, 240) << "the splash stays 4 s";
        // Later times are counted from this frame, so they don't depend on when the script pressed
        // play: at 60 frames a second, 3 s is 180 frames and 5 s is 300.
        const long opened = scenes[2].frame;
        EXPECT_EQ(scenes[3].frame - opened, 300) << "the recipe choice 5 s after the loading scene";

        const auto shows = of_kind(trace, "ad", "show_interstitial");
        // The trailing space ends the name, so a preference whose name merely begins with ads is
        // not picked up.
        const auto ads = of_kind(trace, "pref", "ads ");
        ASSERT_EQ(ads.size(), 1u) << "the second pass is left before its pacing\n" << dump(trace);
        EXPECT_EQ(ads[0].frame, opened + 180) << "the pacing runs 3 s after the scene opened";
        const auto errors = of_kind(trace, "error");
        if (run == 1) {
            ASSERT_EQ(shows.size(), 1u) << dump(trace);
            EXPECT_EQ(shows[0].text, std::string("show_interstitial ") + kUnit);
            EXPECT_EQ(shows[0].frame, opened + 180);
            EXPECT_EQ(ads[0].text, "ads 1");
            EXPECT_TRUE(errors.empty()) << dump(trace);
        } else {
            EXPECT_TRUE(shows.empty()) << dump(trace);
            EXPECT_EQ(ads[0].text, "ads 0");
            // The missing button is an error in the trace but doesn't fail the program: play_demo
            // had to return 0 in this run too.
            ASSERT_EQ(errors.size(), 1u) << dump(trace);
            EXPECT_NE(errors[0].text.find("HouseAdClose"), std::string::npos)
                << "only the close button of the interstitial that was not shown is missing";
        }
    }
    // Opened after both processes have ended, so the value comes from the file and not from a
    // running program's memory.
    sk::Prefs kept((dir / "prefs.json").string());
    EXPECT_EQ(kept.get_int("ads"), 0);
}

TEST_F(Start, APlayPrintsOnlyItsErrorsUnlessAskedToTellMore) {
    ASSERT_EQ(play_demo("quiet.txt"), 0);
    // Read before the next run, whose redirection overwrites stderr.txt.
    const std::string quiet = stderr_text();
    EXPECT_EQ(quiet.find("debug:"), std::string::npos) << quiet;
    EXPECT_FALSE(of_kind(read_trace(dir / "quiet.txt"), "log").empty())
        << "the debug lines are in the trace";

    ASSERT_EQ(run_program(fs::path(SK_DATA_DIR) / "scripts/demo/start.script", "loud.txt", 1,
                          "--verbose"),
              0);
    EXPECT_NE(stderr_text().find("debug:"), std::string::npos);
}

// Each card from launch, in the program's own start-up run in process: the card sets its level
// and opens the loading scene.
TEST_F(Start, EachRecipeCardSetsItsLevelAndOpensTheLoadingScene) {
    struct Case {
        const char* card;
        const char* arrows;  // the presses that bring the card to the middle
        int32_t level;
    };
    // The cupcake is in the middle at the start; one press of left brings the candy there, two
    // bring the slice.
    const std::vector<Case> table = {
        {"card_cupcake", "", 2},
        {"card_candy", "click left\nwait 0.5\n", 3},
        {"card_slice", "click left\nwait 0.5\nclick left\nwait 0.5\n", 4},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.card);
        // The manager outlives a run in this process, so without the reset a card would start from
        // the level the card before it left.
        game::GameManager::reset_for_tests();
        const fs::path script = dir / (std::string(c.card) + ".script");
        const fs::path trace = dir / (std::string(c.card) + ".txt");
        // Timed against the scenes: 4.2 s is past the 4 s splash, and 5.5 s after play is past
        // both the interstitial at 3 s and the recipe scene at 5 s. The temporary stream closes at
        // the end of the statement, so the script is complete on disk before the run reads it.
        std::ofstream(script) << "wait 4.2\nclick play\nwait 5.5\nclick HouseAdClose\nwait 2.5\n"
                              << c.arrows << "click " << c.card << "\nwait 1\nquit\n";
        sk::app::Options o;
        o.headless = true;
        o.script = script.string();
        o.trace = trace.string();
        // A fresh file per card keeps the interstitial coming. With a shared one the second card
        // would find ads at 1, nothing would be shown, and the HouseAdClose click would log an
        // error that the check below rejects.
        o.prefs = (dir / (std::string(c.card) + ".prefs.json")).string();
        o.data = SK_DATA_DIR;
        ASSERT_EQ(sk::app::run(o), 0);
        const auto lines = read_trace(trace);
        EXPECT_TRUE(of_kind(lines, "error").empty()) << dump(lines);
        const auto scenes = of_kind(lines, "scene");
        ASSERT_FALSE(scenes.empty());
        EXPECT_EQ(scenes.back().text, "LoadingScreen 1") << dump(lines);
        EXPECT_EQ(of_kind(lines, "scene", "LoadingScreen 1").size(), 2u) << dump(lines);
        EXPECT_EQ(game::GameManager::Instance().level, c.level);
    }
}

}  // namespace

// The language of the grown-ups' words: chosen once at start and said in the trace; it changes
// what the gate looks like, never what the trace says.
TEST_F(Start, TheGrownUpsLanguageChangesThePictureAndNotTheTrace) {
    const fs::path script = dir / "gate.script";
    std::ofstream(script) << "wait 4.5\nclick privacy\nframes 2\nscreenshot gate.png\nquit\n";
    // Row 0 is the English baseline and the checks after the loop use row numbers, so the order
    // matters. The flags cover both spellings, with a space and with an equals sign; de-AT falls
    // back to de, pt becomes pt-BR, and it ends at en.
    const struct {
        const char* flag;
        const char* chosen;
    } runs[] = {
        {"", "locale en (none asked)"},
        {"--locale de-AT", "locale de (asked: de-AT)"},
        {"--locale=pt", "locale pt-BR (asked: pt)"},
        {"--locale it", "locale en (asked: it)"},
    };
    std::vector<std::string> pictures, gates;
    for (const auto& r : runs) {
        SCOPED_TRACE(r.flag);
        // Removed so that no run starts with what the one before stored.
        fs::remove(dir / "prefs.json");
        const fs::path shots = dir / ("shots" + std::to_string(pictures.size()));
        ASSERT_EQ(run_program(script, "trace.txt", 1,
                              std::string(r.flag) + " --screenshots '" + shots.string() + "'"),
                  0)
            << stderr_text();
        const auto trace = read_trace(dir / "trace.txt");
        const auto locale = of_kind(trace, "log", "locale ");
        ASSERT_EQ(locale.size(), 1u) << dump(trace);
        EXPECT_EQ(locale[0].text, r.chosen);
        EXPECT_EQ(locale[0].frame, 0);
        EXPECT_TRUE(of_kind(trace, "error").empty()) << dump(trace);
        // Frame numbers and log lines stay out of the comparison; the locale line in the log
        // differs between the runs.
        std::string gate;
        for (const auto& l : trace)
            if (l.kind == "gate" || l.kind == "dialog" || l.kind == "scene") gate += l.text + "\n";
        gates.push_back(gate);
        std::ifstream png(shots / "gate.png", std::ios::binary);
        // Pictures are compared as raw PNG bytes. A missing file reads as an empty string, hence
        // the check below: two missing pictures would otherwise count as equal.
        pictures.emplace_back(std::istreambuf_iterator<char>(png),
                              std::istreambuf_iterator<char>());
        ASSERT_FALSE(pictures.back().empty());
    }
    for (size_t i = 1; i < std::size(runs); ++i) EXPECT_EQ(gates[i], gates[0]) << runs[i].flag;
    EXPECT_NE(pictures[1], pictures[0]) << "the German gate looks like the English one";
    EXPECT_NE(pictures[2], pictures[1]);
    EXPECT_EQ(pictures[3], pictures[0]) << "a language not shipped is drawn in English";

    // C is refused with exit code 2, whereas it, a language not shipped, ran in English and
    // returned 0.
    EXPECT_EQ(run_program(script, "bad.txt", 1, "--locale C"), 2);
    EXPECT_NE(stderr_text().find("--locale"), std::string::npos) << stderr_text();
}
