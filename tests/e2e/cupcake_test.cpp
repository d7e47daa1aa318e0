// The watermelon cupcake played through the shipped scenes by the demo script, as a child would:
// from the splash through the batter, the oven and the toppings to three bites at the table,
// then the table's buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/play_through.hpp"
#include "support/recipe_plays.hpp"

namespace {

class CupcakePlayThrough : public sk::test::PlayThrough {
protected:
    void SetUp() override {
        sk::test::PlayThrough::SetUp();
        runner->run(sk::test::demo_without_quit("cupcake"));
    }
    /// The texts of the log lines written in a scene that start with `prefix`.
    std::vector<std::string> logs_in(const std::string& in_scene, const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.kind == "log" && e.scene == in_scene && e.text.rfind(prefix, 0) == 0)
                out.push_back(e.text);
        return out;
    }
    /// The field of the last "inspect" line of an object in a scene ("sprite", "order").
    std::string inspected(const std::string& in_scene, const std::string& name,
                          const std::string& field) const {
        std::string found;
        for (auto& e : events)
            if (e.kind == "inspect" && e.scene == in_scene && e.text.rfind(name + " ", 0) == 0) {
                const auto at = e.text.find(" " + field + "=");
                if (at == std::string::npos) continue;
                const auto from = at + field.size() + 2;
                found = e.text.substr(from, e.text.find(' ', from) - from);
            }
        return found;
    }
    int sprinkles_of_kind(const std::string& kind) {
        int n = 0;
        const sk::Obj cream = te.obj("cream");
        for (int k = 0; k < cream.child_count(); ++k) n += cream.child(k).name() == kind;
        return n;
    }
};

TEST_F(CupcakePlayThrough, FromTheSplashToThreeBitesAtTheTable) {
    const sk::test::RecipePlay& play = sk::test::cupcake_play();
    EXPECT_EQ(scenes(), play.chain);
    EXPECT_EQ(levels, play.levels);
    EXPECT_EQ(game::GameManager::Instance().level, 11) << "the table is reached directly";
    for (auto& e : events) EXPECT_NE(e.kind, "error") << "in " << e.scene << ": " << e.text;

    // The bowl chosen in the batter comes to the oven, and the oven forgets it.
    const std::vector<std::string> chosen = logs_in("Watermelon Cup Cake", "bow_bar name ");
    ASSERT_GE(chosen.size(), 2u);
    const std::string bk = chosen[chosen.size() - 2].substr(13);
    const std::string fr = chosen.back().substr(13);
    EXPECT_EQ(bk.rfind("bowl_", 0), 0u) << bk;
    EXPECT_EQ(fr.rfind("bowl_front_", 0), 0u) << fr;
    EXPECT_EQ(logged_in("cupcake1", "ValueF" + fr), 1);
    EXPECT_EQ(logged_in("cupcake1", "ValueB" + bk), 1);
    EXPECT_EQ(inspected("cupcake1", "bowl", "sprite"), bk);
    EXPECT_EQ(inspected("cupcake1", "front", "sprite"), fr);
    EXPECT_TRUE(game::GameManager::Instance().fr.empty());
    EXPECT_TRUE(game::GameManager::Instance().bk.empty());

    // Each step's work shows in the log of its own scene.
    expect_landmarks(play);

    // The decorated cupcake came to the table: its cup, its cream and the sprinkles on it.
    ASSERT_TRUE(te.obj("cup"));
    EXPECT_EQ(te.obj("cup").sprite().name(), "cup_2");
    EXPECT_EQ(te.obj("cup").sprite().order, 3);
    EXPECT_EQ(te.obj("cup1").sprite().name(), "cup_front_2");
    EXPECT_EQ(te.obj("cream").sprite().name(), "cream_1");
    EXPECT_EQ(te.obj("cream").child_count(), 6);
    EXPECT_EQ(sprinkles_of_kind("sprinkle_3"), 3);
    EXPECT_EQ(sprinkles_of_kind("sprinkle_1"), 3);
    EXPECT_EQ(te.obj("Container").child_count(), 3);
    EXPECT_TRUE(game::GameManager::Instance().b_isRateCall);

    // Replay keeps the cupcake with its sprinkles and clears the bites; next goes to the recipe
    // choice, which puts the cupcake away.
    runner->run(sk::app::parse_script("click replay_btn\nwait 1\n"));
    EXPECT_EQ(te.e.scene_name(), "cupeat");
    ASSERT_TRUE(te.obj("cup"));
    EXPECT_EQ(te.obj("cream").child_count(), 6);
    EXPECT_EQ(te.obj("Container").child_count(), 0);
    runner->run(sk::app::parse_script("click next_btn\nwait 1.4\n"));
    EXPECT_EQ(te.e.scene_name(), "cupeat") << "the sparkles first";
    runner->run(sk::app::parse_script("wait 0.3\n"));
    EXPECT_EQ(te.e.scene_name(), "Scene1");
    EXPECT_FALSE(te.obj("cup"));
}

TEST_F(CupcakePlayThrough, HomeFromTheTablePutsTheCupcakeAway) {
    runner->run(sk::app::parse_script("click home_btn\nwait 1\n"));
    EXPECT_EQ(te.e.scene_name(), "MainMenu");
    EXPECT_TRUE(te.e.find_all("cup").empty());
}

TEST_F(CupcakePlayThrough, BackGoesToTheToppingsForAFreshCupcakeAndOnToTheOven) {
    runner->run(sk::app::parse_script("back\nwait 0.5\n"));
    EXPECT_EQ(te.e.scene_name(), "cuptoping");
    ASSERT_EQ(te.e.find_all("cup").size(), 1u) << "one cupcake, the fresh one";
    EXPECT_EQ(te.obj("cream").child_count(), 0);
    EXPECT_EQ(te.obj("cup").scale().x, 0) << "waiting for its paper cup";

    runner->run(sk::app::parse_script("back\nwait 0.5\n"));
    EXPECT_EQ(te.e.scene_name(), "cupcake1");
    EXPECT_TRUE(te.e.find_all("cup").empty());
    // No bowl chosen on the way back: the first look, and no error for it.
    EXPECT_EQ(te.obj("bowl").sprite().name(), "bowl_1");
    EXPECT_EQ(te.obj("front").sprite().name(), "bowl_front_1");
    for (auto& e : events) EXPECT_NE(e.kind, "error") << "in " << e.scene << ": " << e.text;
}

}  // namespace
