// The safety demo through the real program: the privacy link behind the gate (wrong, shut,
// right), the ad question put once and answered behind the gate, the house ad closing itself on
// the frame its time is up, and Back held a second in a recipe step going back one scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "support/trace_file.hpp"

namespace fs = std::filesystem;

namespace {

using sk::test::dump;
using sk::test::of_kind;
using sk::test::read_trace;
using sk::test::texts;

class Safety : public sk::test::ProgramRun {};

TEST_F(Safety, TheSafetyDemoFromTheGateToBackHeldInARecipe) {
    const fs::path data = SK_DATA_DIR;
    ASSERT_EQ(run_program(data / "scripts/demo/safety.script", "trace.txt", 3,
                          "--settings '" + (data / "scripts/demo/safety.settings.json").string() +
                              "' --screenshots '" + dir.string() + "'"),
              0);
    const auto trace = read_trace(dir / "trace.txt");
    EXPECT_TRUE(texts(trace, "error").empty()) << dump(trace);

    // Privacy: a wrong sum, a press while the gate is shut (nothing opens), then the right sum.
    // The ad question: answered "no" and counted only after the gate.
    EXPECT_EQ(texts(trace, "gate"),
              (std::vector<std::string>{"open", "wrong", "open", "right", "open", "right"}));
    EXPECT_EQ(texts(trace, "url"),
              std::vector<std::string>{"https://example.org/sunny-studio/privacy"});
    EXPECT_EQ(texts(trace, "dialog", "For grown-ups: ads |").size(), 1u) << "asked once";
    const auto consent = of_kind(trace, "pref", "house_ads_consent ");
    ASSERT_EQ(consent.size(), 1u) << dump(trace);
    EXPECT_EQ(consent[0].text, "house_ads_consent 1");
    const auto rights = of_kind(trace, "gate", "right");
    EXPECT_EQ(consent[0].frame, rights.back().frame);

    // The house ad goes by itself 5 s after it came (its dismissed event a few frames later),
    // while the recipe choice is already under it.
    const auto shown = of_kind(trace, "ad", "show_interstitial ");
    const auto dismissed = of_kind(trace, "log", "OnInterstitialDismissedEvent: ");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(dismissed.size(), 1u);
    EXPECT_EQ(dismissed[0].frame, shown[0].frame + 5 * 60 + 4);

    // Back held for a second in the slice's first step: one scene back, to the recipe choice.
    EXPECT_EQ(texts(trace, "scene"),
              (std::vector<std::string>{"LoadingScreen", "MainMenu", "LoadingScreen 1", "Scene1",
                                        "LoadingScreen 1", "watermelon_slice mixing", "Scene1"}))
        << dump(trace);
}

}  // namespace
