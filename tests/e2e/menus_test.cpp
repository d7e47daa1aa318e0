// The menus through the real program and the real scenes: the menus demo played from launch,
// then a child going back and forth between the main menu and the recipe choice.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "support/trace_file.hpp"

namespace fs = std::filesystem;

namespace {

using sk::test::dump;
using sk::test::read_trace;
using sk::test::texts;

class Menus : public sk::test::ProgramRun {
protected:
    int play(const fs::path& script, const std::string& trace) {
        return run_program(script, trace, 2);
    }
};

TEST_F(Menus, TheMenusDemoFromLaunchToTheExitDialogsNo) {
    ASSERT_EQ(play(fs::path(SK_DATA_DIR) / "scripts/demo/menus.script", "trace.txt"), 0);
    const auto trace = read_trace(dir / "trace.txt");
    EXPECT_TRUE(texts(trace, "error").empty()) << dump(trace);
    EXPECT_EQ(texts(trace, "scene"),
              (std::vector<std::string>{"LoadingScreen", "MainMenu", "LoadingScreen 1", "Scene1",
                                        "MainMenu"}))
        << dump(trace);
    EXPECT_EQ(texts(trace, "quit"), std::vector<std::string>{"0"}) << "\"no\" quits with 0";

    // The exit dialog: the menu is off under it, the cross and "yes" send it back out, and
    // "yes" opens the store page once the grown-up has answered.
    const auto play_inspect = texts(trace, "inspect", "play ");
    ASSERT_EQ(play_inspect.size(), 1u);
    EXPECT_NE(play_inspect[0].find("button=0"), std::string::npos) << play_inspect[0];
    for (const std::string& l : texts(trace, "inspect", "ExitDialog "))
        EXPECT_EQ(l.rfind("ExitDialog pos=-10,", 0), 0u) << l;
    // The store page and the revocation each pass the gate.
    EXPECT_EQ(texts(trace, "gate"), (std::vector<std::string>{"open", "right", "open", "right"}));
    ASSERT_EQ(texts(trace, "url").size(), 1u);
    EXPECT_NE(texts(trace, "url")[0].find("store"), std::string::npos);

    // The consent button: shown once consent is given, revoked by a grown-up with a
    // confirmation, then gone.
    const auto ads = texts(trace, "ad");
    const auto granted = std::find(ads.begin(), ads.end(), "grant_consent");
    const auto revoked = std::find(ads.begin(), ads.end(), "revoke_consent");
    ASSERT_NE(granted, ads.end()) << dump(trace);
    ASSERT_NE(revoked, ads.end()) << dump(trace);
    EXPECT_LT(granted, revoked);
    EXPECT_EQ(texts(trace, "dialog", "GDPR Ads Consent |").size(), 1u) << dump(trace);
    const auto consent = texts(trace, "inspect", "consent ");
    ASSERT_EQ(consent.size(), 1u);
    EXPECT_NE(consent[0].find("active=0"), std::string::npos) << consent[0];

    // The strip: three presses left end on the first card (the third does nothing), two right
    // on the last.
    EXPECT_EQ(texts(trace, "inspect", "move "),
              (std::vector<std::string>{"move pos=0.5,-0.6,0 rot=0,0,0 scale=1,1,1 active=1",
                                        "move pos=-11.6,-0.6,0 rot=0,0,0 scale=1,1,1 active=1"}));

    const auto music = texts(trace, "sound", "BgMusic ");
    EXPECT_EQ(music.size(), 1u) << "the music starts once, back home too";
}

TEST_F(Menus, BackAndForthBetweenTheMenuAndTheRecipeChoiceKeepsOneMusicTrack) {
    std::ofstream script(dir / "round.script");
    script << "wait 4.2\n";
    for (int i = 0; i < 3; ++i)
        script << "click play\nwait 4\nclick HouseAdClose\nwait 2\nback 0.016\nwait 0.5\n";
    script << "quit\n";
    script.close();
    ASSERT_EQ(play(dir / "round.script", "round.txt"), 0);
    const auto trace = read_trace(dir / "round.txt");
    const auto scenes = texts(trace, "scene");
    ASSERT_EQ(std::count(scenes.begin(), scenes.end(), "MainMenu"), 4) << dump(trace);
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "Scene1"), 3) << dump(trace);
    EXPECT_EQ(texts(trace, "sound", "BgMusic ").size(), 1u);
    EXPECT_EQ(texts(trace, "sound", "sound ").size(), 4u)
        << "the menu's own sound each time it starts";
}

}  // namespace
