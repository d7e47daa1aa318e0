// The scenes that end each recipe (cupcake, ice candy, slice), the rating call-out shown on every
// second request, and the game's delegate for the platform's rating dialog.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "behaviour/frame_menus_kit.hpp"
#include "game_state/game_manager.hpp"
#include "menus/end_scenes.hpp"
#include "menus/rating.hpp"

namespace frame_test {
namespace {

// Build indices: 0 "LoadingScreen", 1 "MainMenu", 2 "step before", 3 "Scene1", then these.
const std::vector<Row> kEndBuild = marker_build({{"cupeat", "fixtures/frame_end_cupeat.json"},
                                                 {"candyeat", "fixtures/frame_end_candyeat.json"},
                                                 {"LastScene", "fixtures/frame_end_slice.json"},
                                                 {"rating", "fixtures/frame_rating.json"}},
                                                4);

/// How one way back to the recipe choice behaves.
struct Exit {
    bool bursts;          // "sn" plays at once
    double wait;          // seconds before "Scene1" loads
    bool destroys_treat;  // the treat goes at once
};

// One row holds what differs between the three recipes' last scenes, while the test body is
// shared. `next` and `next1` count only when `has_next` is true; the slice row leaves both empty,
// and the test returns before reading them.
struct EndCase {
    const char* cls;
    const char* scene;
    const char* treat;
    const char* lifted;  // object whose sprite order is raised at the start, or nullptr
    int lifted_order;
    const char* back_scene;
    bool back_destroys_treat;
    // True expects `ratebtn` to open StorePageUrlB, false StorePageUrlA.
    bool store_page_b;
    bool has_next;
    Exit next, next1;
};

// clang-format off
const EndCase kEndCases[] = {
    //  class      scene        treat   lifted  order back scene  Back eats rate B has next next                next1
    {"LastScene",  "cupeat",    "cup",  "cup",   3, "cuptoping",  true,  false, true,  {true, 1.5, false},  {false, 0.3, false}},
    // The candy's two exits are the other way round, and next1 eats the candy first.
    {"eatcup",     "candyeat",  "sh",   "freez", 7, "candypaint", true,  false, true,  {false, 0.3, false}, {true, 1.5, true}},
    {"LastScene1", "LastScene", "bred", nullptr, 0, "slice",      false, true,  false, {},                  {}},
};
// clang-format on

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.cls;
}

class EndScene : public ::testing::TestWithParam<EndCase> {};

// Each block builds its own Stage, whose constructor resets the game state, so no block depends on
// what an earlier one did to the treat, the flag or the trace.
TEST_P(EndScene, StartBackHomeRateReplayAndTheWaysToTheRecipeChoice) {
    const EndCase& c = GetParam();

    {
        SCOPED_TRACE("start");
        Stage s(kEndBuild);
        // Cleared by hand so that a true value one frame later can only come from the scene's
        // start.
        game::GameManager::Instance().b_isRateCall = false;
        ASSERT_TRUE(s.load(c.scene));
        s.t.frames(1);
        EXPECT_TRUE(game::GameManager::Instance().b_isRateCall);
        if (c.lifted) {
            EXPECT_EQ(s.obj(c.lifted).sprite().order, c.lifted_order);
        }
    }
    {
        SCOPED_TRACE("Back");
        Stage s(kEndBuild);
        ASSERT_TRUE(s.load(c.scene));
        // The handle is taken before the scene changes, so `alive()` still answers for this very
        // object after the load, when a lookup by name might find another one or none.
        sk::Obj treat = s.obj(c.treat);
        // Loading the scene is itself a scene event. Reading the list here throws it away, so the
        // next call returns only what the press caused.
        s.new_scenes();
        s.t.back(true);
        s.t.frames(1);
        s.t.back(false);
        s.t.frames(1);
        EXPECT_EQ(s.new_scenes(), std::vector<std::string>{c.back_scene});
        EXPECT_EQ(treat.alive(), !c.back_destroys_treat);
    }
    {
        SCOPED_TRACE("hbtn");
        Stage s(kEndBuild);
        ASSERT_TRUE(s.load(c.scene));
        sk::Obj treat = s.obj(c.treat);
        s.new_scenes();
        ASSERT_TRUE(s.t.e.call_op(c.cls, "hbtn", ""));
        s.t.frames(1);
        EXPECT_EQ(s.new_scenes(), std::vector<std::string>{"MainMenu"});
        EXPECT_FALSE(treat.alive());
    }
    {
        SCOPED_TRACE("ratebtn and replay");
        Stage s(kEndBuild);
        ASSERT_TRUE(s.load(c.scene));
        sk::Obj treat = s.obj(c.treat);
        s.new_scenes();
        // The link is checked before `replay` runs, so the url list can hold only what `ratebtn`
        // opened.
        ASSERT_TRUE(s.t.e.call_op(c.cls, "ratebtn", ""));
        EXPECT_EQ(s.events("url"),
                  std::vector<std::string>{c.store_page_b ? s.links().StorePageUrlB
                                                          : s.links().StorePageUrlA});
        ASSERT_TRUE(s.t.e.call_op(c.cls, "replay", ""));
        s.t.frames(1);
        EXPECT_EQ(s.new_scenes(), std::vector<std::string>{c.scene});
        // Replay loads the same scene again, and the handle still refers to the treat from before
        // that load, so the treat has to outlive its scene here.
        EXPECT_TRUE(treat.alive()) << "replay keeps the treat";
    }

    {
        Stage registry_stage;  // the class description lives in its engine's registry
        const sk::ClassDesc* desc = registry_stage.t.e.registry.find(c.cls);
        ASSERT_NE(desc, nullptr);
        // Compared in both directions: a class with the exits must register them, and a class
        // without them must not have operations of these names.
        EXPECT_EQ(desc->op("next") != nullptr, c.has_next);
        EXPECT_EQ(desc->op("next1") != nullptr, c.has_next);
    }
    if (!c.has_next) return;

    // Deduction turns both names into `const char*`, so the two pairs share one type although the
    // literals differ in length; the braced list needs that.
    for (const auto& [op, exit] : {std::pair{"next", c.next}, std::pair{"next1", c.next1}}) {
        SCOPED_TRACE(op);
        Stage s(kEndBuild);
        ASSERT_TRUE(s.load(c.scene));
        s.t.frames(1);
        sk::Obj treat = s.obj(c.treat);
        s.new_scenes();
        ASSERT_TRUE(s.t.e.call_op(c.cls, op, ""));
        // Read before another frame runs, because the burst has to start within the call itself
        // and not with the delayed load.
        EXPECT_EQ(s.obj("sn").particles().plays(), exit.bursts ? 1 : 0);
        s.t.frames(1);
        EXPECT_EQ(treat.alive(), !exit.destroys_treat);
        // The half rounds to the nearest frame at 60 a second, so 0.3 s gives 18 even if the
        // product falls just short. With the frame already run, the quiet check comes after 16
        // frames and the load check after 19; for 1.5 s they come after 88 and 91. The margin
        // allows for a frame or so of difference in when the wait begins.
        const int frames = static_cast<int>(exit.wait * 60 + 0.5);
        s.t.frames(frames - 3);
        EXPECT_TRUE(s.new_scenes().empty());
        s.t.frames(3);
        EXPECT_EQ(s.new_scenes(), std::vector<std::string>{"Scene1"});
    }
}

// The class name becomes the test's suffix. gtest needs suffixes that are unique and made of
// letters, digits or underscores, so a new row must not repeat a class.
INSTANTIATE_TEST_SUITE_P(ThreeRecipes, EndScene, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.cls); });

// A second exit pressed during the first one's wait does not replace it: both run, and the shorter
// wait decides when the scene changes.
TEST(EndScenePresses, NextThenNext1StartTwoSequencesAndTheFirstToEndLoads) {
    Stage s(kEndBuild);
    ASSERT_TRUE(s.load("cupeat"));
    s.t.frames(1);
    s.new_scenes();
    ASSERT_TRUE(s.t.e.call_op("LastScene", "next", ""));   // 1.5 s
    ASSERT_TRUE(s.t.e.call_op("LastScene", "next1", ""));  // 0.3 s
    // 0.35 s is 21 frames, past the 18 that `next1` waits and well short of the 90 for `next`.
    s.t.seconds(0.35);
    EXPECT_EQ(s.new_scenes(), std::vector<std::string>{"Scene1"});
    // This brings the total to 1.85 s, past the moment when `next` would have loaded "Scene1" a
    // second time.
    s.t.seconds(1.5);
    EXPECT_TRUE(s.new_scenes().empty()) << "the slower sequence ended with its scene";
}

// --- the rating call-out -----------------------------------------------------------------------

TEST(RatingCallOut, ShowsOnEverySecondRequestCountedAcrossRuns) {
    struct Case {
        int stored;  // "ratecount" before (from earlier runs)
        int after;
        bool shown;
    };
    for (Case c : {Case{0, 1, false}, Case{1, 2, true}, Case{2, 3, false}, Case{7, 8, true}}) {
        SCOPED_TRACE(c.stored);
        Stage s(kEndBuild);
        s.t.e.prefs->set_int("ratecount", c.stored);
        ASSERT_TRUE(s.load("rating"));
        s.t.frames(1);
        // `find_all` also returns inactive objects, which is needed here because the call-out is
        // hidden.
        EXPECT_FALSE(s.t.e.find_all("callout")[0].active_self()) << "hidden from the start";
        // Raised first, so that finding it false afterwards proves the request cleared it.
        game::GameManager::Instance().b_isRateCall = true;
        ASSERT_TRUE(s.t.e.call_op("RateUSDailouge", "ShowCallOut", ""));
        EXPECT_EQ(s.t.e.prefs->get_int("ratecount"), c.after);
        EXPECT_EQ(s.t.e.find_all("callout")[0].active_self(), c.shown);
        EXPECT_EQ(s.events("sound"), c.shown ? std::vector<std::string>{"callout_sound yay.wav"}
                                             : std::vector<std::string>{});
        EXPECT_FALSE(game::GameManager::Instance().b_isRateCall) << "cleared shown or not";
    }
}

TEST(RatingCallOut, CloseSetsTheFlagEvenWhenNothingIsShownAndRateOpensTheStoreDetails) {
    Stage s(kEndBuild);
    ASSERT_TRUE(s.load("rating"));
    s.t.frames(1);
    ASSERT_TRUE(s.t.e.call_op("RateUSDailouge", "ShowCallOut", ""));  // the first: hidden
    ASSERT_TRUE(s.t.e.call_op("RateUSDailouge", "CloseCallOut", ""));
    // The request before had cleared the flag, so closing is what set it, although no call-out was
    // on screen.
    EXPECT_TRUE(game::GameManager::Instance().b_isRateCall);
    EXPECT_FALSE(s.t.e.find_all("callout")[0].active_self());

    // Besides showing the call-out, this request clears the flag again, so the true value at the
    // end can only come from the tap on the rate button.
    ASSERT_TRUE(s.t.e.call_op("RateUSDailouge", "ShowCallOut", ""));  // the second: shown
    s.t.frames(1);
    s.tap("callout_rate");
    EXPECT_EQ(s.events("url"), std::vector<std::string>{s.links().StoreDetailsUrlPrefix +
                                                        s.svc->links.package_identifier()});
    // Sent to the store: the call-out has done its work and closes, as its close button does.
    EXPECT_FALSE(s.t.e.find_all("callout")[0].active_self());
    EXPECT_TRUE(game::GameManager::Instance().b_isRateCall);
}

TEST(RatingDelegate, PermitsTheDialogSetsItsMessageAndLetsGoWithItsScene) {
    Stage s(kEndBuild);
    ASSERT_TRUE(s.load("rating"));
    auto* delegate = s.t.e.first_of<game::RateMyAppAdvanced>();
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(s.svc->rating.delegate(), delegate);
    // Registering the delegate does not set the message yet; it is in place only after `show()`
    // has run, as the check below confirms.
    EXPECT_NE(s.svc->rating.settings().message, "My own localised message");
    EXPECT_TRUE(s.svc->rating.show());
    EXPECT_EQ(s.svc->rating.settings().message, "My own localised message");

    // The delegate is an object of this scene. If the service still held it after the load, it
    // would keep a pointer to something that went with the scene.
    s.t.e.load_scene("MainMenu");
    s.t.frames(1);
    EXPECT_EQ(s.svc->rating.delegate(), nullptr) << "no delegate left behind by the scene";
}

}  // namespace
}  // namespace frame_test
