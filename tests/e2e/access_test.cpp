// Each recipe played in access mode from the splash to the last bite with two keys only, Right
// and Space: the same scenes, the same router numbers and the same landmark lines as the
// pointer plays, and never a pointer command.

#include <gtest/gtest.h>

#include <string>

#include "support/play_through.hpp"
#include "support/recipe_plays.hpp"

namespace {

using sk::app::Op;

class AccessPlayThrough : public sk::test::PlayThrough,
                          public ::testing::WithParamInterface<const sk::test::RecipePlay*> {
protected:
    void SetUp() override {
        sk::test::PlayThrough::SetUp();
        // The services again, with the scripts' own settings: access mode on, the highlight
        // moving on the keys only, so the scripts say exactly where it goes.
        te.e.services = nullptr;
        services.reset();
        services = std::make_unique<sk::Services>(
            te.e, sk::load_settings_file(
                      std::string(SK_DATA_DIR) + "/scripts/access/access.settings.json",
                      "access.settings.json", &te.e.log));
        ASSERT_TRUE(te.e.access.on());
        ASSERT_EQ(te.e.access.scan_seconds, 0);
    }
};

TEST_P(AccessPlayThrough, TwoKeysFromTheSplashToTheLastBite) {
    const sk::test::RecipePlay& play = *GetParam();
    sk::app::Script script =
        sk::app::load_script(std::string(SK_DATA_DIR) + "/scripts/access/" + play.name + ".script");
    ASSERT_TRUE(script.errors.empty()) << script.errors.front().message;
    int keys = 0;
    for (const auto& c : script.commands) {
        const bool allowed = c.op == Op::Key ? c.name == "Space" || c.name == "Right"
                                             : c.op == Op::Wait || c.op == Op::Screenshot;
        EXPECT_TRUE(allowed || c.op == Op::Quit) << "line " << c.line << ": " << to_string(c.op);
        keys += c.op == Op::Key;
    }
    EXPECT_GT(keys, 10);
    std::erase_if(script.commands, [](const sk::app::Command& c) { return c.op == Op::Quit; });
    runner->run(script);

    EXPECT_EQ(scenes(), play.chain);
    EXPECT_EQ(levels, play.levels);
    for (auto& e : events) EXPECT_NE(e.kind, "error") << "in " << e.scene << ": " << e.text;
    expect_landmarks(play);
    EXPECT_EQ(te.obj("Container").child_count(), 3) << "three bites at the end";
    // The pieces were reached through the highlight: its moves are in the trace.
    EXPECT_GT(std::count_if(events.begin(), events.end(),
                            [](const sk::test::PlayEvent& e) { return e.kind == "access"; }),
              keys / 2);
}

INSTANTIATE_TEST_SUITE_P(Recipes, AccessPlayThrough,
                         ::testing::Values(&sk::test::slice_play(), &sk::test::cupcake_play(),
                                           &sk::test::candy_play()),
                         [](const auto& info) { return std::string(info.param->name); });

}  // namespace
