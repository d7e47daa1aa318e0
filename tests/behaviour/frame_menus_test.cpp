// The main menu with its consent button and exit dialog, and the recipe choice with its card
// strip, on the shipped scenes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ads/mediation.hpp"
#include "behaviour/frame_menus_kit.hpp"
#include "game_state/game_manager.hpp"
#include "menus/recipe_choice.hpp"

namespace frame_test {
namespace {

// The buttons that the exit dialog switches off and on together. The checks for 4 and 0 below
// depend on this list's length.
constexpr const char* kMenuButtons[] = {"play", "more_games", "privacy", "access"};

int menu_buttons_on(Stage& s) {
    int on = 0;
    // Reads the button's own `enabled` flag, not whether the object is active; each object must
    // still be found while its button is off.
    for (const char* name : kMenuButtons) on += s.obj(name).button().enabled;
    return on;
}

// --- main menu --------------------------------------------------------------------------------

TEST(MainMenu, PlaysItsSoundAndItsButtonsGoWhereTheySay) {
    // Exists only to supply the expected links for the table. Each case then builds its own Stage,
    // which resets the game state again.
    Stage probe;
    struct Case {
        const char* button;
        std::string url;  // "" for none
        const char* scene;
    };
    for (const Case& c : {Case{"play", "", "LoadingScreen 1"},
                          Case{"more_games", probe.links().MakerPageUrl, nullptr},
                          Case{"privacy", probe.links().PrivacyPolicyUrl, nullptr}}) {
        SCOPED_TRACE(c.button);
        Stage s;
        ASSERT_TRUE(s.load("MainMenu"));
        // The trace text is the object's name followed by the clip, so the first "sound" here is
        // the name of the object that plays.
        EXPECT_EQ(s.events("sound")[0], "sound pop.wav");
        s.new_scenes();
        s.tap(c.button);
        EXPECT_EQ(s.events("url"),
                  c.url.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.url});
        EXPECT_EQ(s.new_scenes(),
                  c.scene ? std::vector<std::string>{c.scene} : std::vector<std::string>{});
        // Play sets the level to 1; the other buttons leave it at the 0 that the reset gave.
        EXPECT_EQ(game::GameManager::Instance().level, c.scene ? 1 : 0);
    }
}

// Unknown and Denied hide the button and Consented shows it. DoNotTrack and PotentialWhitelist
// appear twice, once from each starting state, because they must leave the button as it was.
TEST(MainMenu, ConsentButtonFollowsTheStatusAndKeepsItsStateInBetween) {
    struct Case {
        sk::ConsentStatus status;
        bool before, after;
    };
    using S = sk::ConsentStatus;
    for (Case c : {Case{S::Unknown, true, false}, Case{S::Denied, true, false},
                   Case{S::DoNotTrack, true, true}, Case{S::DoNotTrack, false, false},
                   Case{S::PotentialWhitelist, true, true},
                   Case{S::PotentialWhitelist, false, false}, Case{S::Consented, false, true}}) {
        SCOPED_TRACE(std::string(sk::to_string(c.status)) + (c.before ? " shown" : " hidden"));
        Stage s;
        ASSERT_TRUE(s.load("MainMenu"));
        // The button may already be inactive after the load, so it is looked up with `find_all`,
        // and the handle is kept for the check at the end.
        sk::Obj consent = s.t.e.find_all("consent")[0];
        consent.set_active(c.before);
        s.t.e.prefs->set_int(sk::HouseAds::kConsentKey, static_cast<int32_t>(c.status));
        s.t.frames(1);
        EXPECT_EQ(consent.active_self(), c.after);
    }
}

TEST(MainMenu, ConsentButtonRevokesThroughTheAdWrapper) {
    Stage s;
    // Stored before the first load so that the consent button is showing when the test comes to
    // tap it.
    s.t.e.prefs->set_int(sk::HouseAds::kConsentKey,
                         static_cast<int32_t>(sk::ConsentStatus::Consented));
    // Loading the menu directly would leave `Mediation::Instance` unset. The wrapper is created
    // here and has to survive the move to the menu for the button to reach it.
    ASSERT_TRUE(s.load("LoadingScreen"));  // where the wrapper lives
    s.t.frames(1);
    ASSERT_NE(game::Mediation::Instance, nullptr);
    s.t.e.load_scene("MainMenu");
    s.t.frames(2);
    ASSERT_TRUE(s.obj("consent"));
    s.tap("consent");
    const auto ads = s.events("ad");
    EXPECT_NE(std::find(ads.begin(), ads.end(), "revoke_consent"), ads.end());
    EXPECT_TRUE(s.svc->alert.is_open());
    s.t.frames(1);
    EXPECT_FALSE(s.obj("consent")) << "gone once consent is denied";
}

// --- exit dialog -------------------------------------------------------------------------------

float dialog_x(Stage& s) {
    // About -10 when the dialog is out of view and 0 when it is fully in.
    return s.obj("ExitDialog").position().x;
}

TEST(MainMenu, TheAccessSwitchTurnsOnlyBehindTheGateAndIsKept) {
    Stage s(Gate::Shipped);
    ASSERT_TRUE(s.load("MainMenu"));
    s.t.frames(1);
    EXPECT_FALSE(s.t.e.access.on());
    EXPECT_EQ(s.obj("access").sprite().name(), "access_off");
    // An ASSERT inside a lambda leaves only the lambda, so after a failure here the test itself
    // runs on. The two frames let the answer take effect before the caller looks at the switch.
    auto answer = [&](bool right) {
        ASSERT_TRUE(s.svc->gate.is_open());
        ASSERT_TRUE(s.svc->gate.answer(right));
        s.t.frames(2);
    };
    // A finger turns it on, after a right answer only.
    s.tap("access");
    answer(false);
    EXPECT_FALSE(s.t.e.access.on());
    s.t.seconds(30);  // past the wait after a wrong answer
    s.tap("access");
    EXPECT_FALSE(s.t.e.access.on()) << "not before the answer";
    answer(true);
    EXPECT_TRUE(s.t.e.access.on());
    EXPECT_EQ(s.obj("access").sprite().name(), "access_on");
    EXPECT_EQ(s.t.e.prefs->get_int(sk::kAccessModePref), 1) << "kept for the next start";

    // With it on, the switch is reached by the highlight like any button, and a grown-up
    // answers the gate as before.
    s.t.e.access.scan_seconds = 0;
    // Steps the highlight to the switch, with at most 8 presses so that a switch out of reach
    // cannot hang the test. In that case Space acts on some other button, and the check in
    // `answer` that the gate is open would normally fail.
    for (int k = 0; k < 8 && s.t.e.access.highlighted().name() != "access"; ++k) {
        s.t.e.access.key(sk::Key::Right);
        s.t.frames(1);
    }
    s.t.e.access.key(sk::Key::Space);
    s.t.frames(2);
    // Turning the mode off passes the gate just as turning it on does.
    answer(true);
    EXPECT_FALSE(s.t.e.access.on());
    EXPECT_EQ(s.obj("access").sprite().name(), "access_off");
    EXPECT_EQ(s.t.e.prefs->get_int(sk::kAccessModePref), 0);
}

TEST(ExitDialog, EachBackPressSlidesItInAndKeepsTheMenuOff) {
    Stage s;
    ASSERT_TRUE(s.load("MainMenu"));
    s.t.frames(1);
    EXPECT_LE(dialog_x(s), -10.0f) << "out of view at first";
    EXPECT_EQ(menu_buttons_on(s), 4);

    // The highest tween id aimed at the dialog, or 0 if there is none. Later tweens are taken to
    // have higher ids, so a growing value means that another slide has started.
    auto newest_slide = [&] {
        uint32_t newest = 0;
        for (const sk::Tween& tw : s.t.e.tweens.all())
            if (tw.target == s.obj("ExitDialog").id()) newest = std::max(newest, tw.uid);
        return newest;
    };
    s.t.back(true);
    std::set<uint32_t> slides;  // the newest slide of each frame the key is down
    for (int i = 0; i < 5; ++i) {
        s.t.frames(1);
        EXPECT_EQ(menu_buttons_on(s), 0);
        slides.insert(newest_slide());
    }
    // A single value over five frames means no further slide began while the key was held. A lone
    // 0 would pass as well; the position check that follows rules that out.
    EXPECT_EQ(slides.size(), 1u) << "a held key is one press: one slide";
    s.t.seconds(0.3);
    EXPECT_GT(dialog_x(s), -10.0f) << "on its way in";
    s.t.back(false);
    s.t.seconds(0.6);
    EXPECT_NEAR(dialog_x(s), 0.0f, 1e-4);

    const uint32_t before = newest_slide();
    s.t.back(true);  // already in: a new press slides toward the same place
    s.t.seconds(0.3);
    // The dialog is already at 0, so its position cannot show that the press did anything; the
    // higher id can.
    EXPECT_GT(newest_slide(), before);
    s.t.back(false);
    s.t.seconds(0.6);
    EXPECT_NEAR(dialog_x(s), 0.0f, 1e-4);
    EXPECT_EQ(menu_buttons_on(s), 0);
}

// Yes and x both put the dialog away and give the menu its buttons back, while no quits with the
// dialog still in and the buttons still off.
TEST(ExitDialog, YesOpensTheStoreAndClosesXClosesNoQuitsWithTheDialogIn) {
    Stage probe;
    struct Case {
        const char* button;
        std::string url;
        bool quits;
        float x;
        int buttons_on;
    };
    for (const Case& c : {Case{"yes", probe.links().StorePageUrlB, false, -10, 4},
                          Case{"x", "", false, -10, 4}, Case{"no", "", true, 0, 0}}) {
        SCOPED_TRACE(c.button);
        Stage s;
        ASSERT_TRUE(s.load("MainMenu"));
        s.t.back(true);
        s.t.frames(1);
        s.t.back(false);
        s.t.seconds(0.6);
        ASSERT_NEAR(dialog_x(s), 0.0f, 1e-4);
        s.tap(c.button);
        EXPECT_EQ(s.events("url"),
                  c.url.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.url});
        // An empty value means no quit was asked for, which differs from a quit with code 0.
        EXPECT_EQ(s.t.e.quit_code(), c.quits ? std::optional<int>(0) : std::nullopt);
        // Checked before the slide out has finished: the buttons come back with the tap, not when
        // the dialog arrives at -10.
        EXPECT_EQ(menu_buttons_on(s), c.buttons_on);
        s.t.seconds(0.6);
        EXPECT_NEAR(dialog_x(s), c.x, 1e-4);
    }
}

// --- recipe choice -----------------------------------------------------------------------------

float strip_x(Stage& s) {
    // World x of the card strip. Paging moves it left, so the first card rests at 0.5, the second
    // at -5.5 and the last at -11.6.
    return s.obj("move").position().x;
}

int strip_tweens(Stage& s) {
    int n = 0;
    // A finished tween may still be in the list, so those marked Done are left out. The result is
    // how many slides are moving the strip at this moment.
    for (const sk::Tween& tw : s.t.e.tweens.all())
        n += tw.target == s.obj("move").id() && tw.state != sk::TweenState::Done;
    return n;
}

TEST(RecipeChoice, StartClearsThePlayThroughAndSlidesTheStripIn) {
    // Taken before the Stage resets the game state, so this relies on the reset clearing the same
    // object instead of replacing it.
    auto& gm = game::GameManager::Instance();
    Stage s;
    // Has to come after the Stage, whose constructor would wipe these values. These eight strings
    // are the choices that the scene's start clears; the fields set after them must come through
    // unchanged.
    gm.bowl_color = gm.bowl_front = gm.candy = gm.candygreen = gm.candyred = gm.candywhite =
        gm.candyfreez = gm.stick = "chosen";
    gm.fr = gm.bk = "kept";
    gm.Spr = 2;
    gm.level = 1;
    gm.check = gm.b_isRateCall = true;
    // Both treats are marked to survive the load, so if they are gone afterwards, the start of the
    // scene removed them.
    for (const char* treat : {"sh", "cup"}) s.t.e.create(treat).survive();

    ASSERT_TRUE(s.load("Scene1"));
    const float start = strip_x(s);
    s.t.frames(1);
    for (const std::string* f : {&gm.bowl_color, &gm.bowl_front, &gm.candy, &gm.candygreen,
                                 &gm.candyred, &gm.candywhite, &gm.candyfreez, &gm.stick})
        EXPECT_TRUE(f->empty());
    EXPECT_EQ(gm.fr, "kept");
    EXPECT_EQ(gm.bk, "kept");
    EXPECT_EQ(gm.Spr, 2);
    EXPECT_EQ(gm.level, 1);
    EXPECT_TRUE(gm.check && gm.b_isRateCall);
    EXPECT_FALSE(s.obj("sh"));
    EXPECT_FALSE(s.obj("cup"));

    s.t.seconds(0.45);
    // With the frame already run, 0.45 s makes 28 frames, just short of the 30 in half a second.
    // The strip must not have moved at all, hence the exact comparison.
    EXPECT_EQ(strip_x(s), start) << "half a second before the strip moves";
    s.t.seconds(2.1);
    EXPECT_NEAR(strip_x(s), game::SceneOne::kThirdCard, 1e-4);
}

TEST(RecipeChoice, ArrowsPageOnlyFromInsideTheirWindows) {
    struct Case {
        const char* arrow;
        float from, to;  // to == from: the press does nothing
    };
    // The windows include their ends. Left pages from -6 to -5 and from -12 to -11; right pages
    // from 0 to 1 and from -6 to -5. So -5.0 pages while -4.99 does nothing. Pressing left at 0.5
    // or right at -11.6 does nothing either, as there is no card beyond.
    const Case cases[] = {
        {"left", -6.0f, 0.5f},      {"left", -5.5f, 0.5f},     {"left", -5.0f, 0.5f},
        {"left", -12.0f, -5.5f},    {"left", -11.6f, -5.5f},   {"left", -11.0f, -5.5f},
        {"left", -4.99f, -4.99f},   {"left", -6.01f, -6.01f},  {"left", -10.99f, -10.99f},
        {"left", -12.01f, -12.01f}, {"left", 0.5f, 0.5f},      {"right", 0.0f, -5.5f},
        {"right", 0.5f, -5.5f},     {"right", 1.0f, -5.5f},    {"right", -6.0f, -11.6f},
        {"right", -5.5f, -11.6f},   {"right", -5.0f, -11.6f},  {"right", -0.01f, -0.01f},
        {"right", 1.01f, 1.01f},    {"right", -4.99f, -4.99f}, {"right", -11.6f, -11.6f},
    };
    Stage s;
    ASSERT_TRUE(s.load("Scene1"));
    s.t.seconds(3);  // the entry slide is over
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arrow) + " from " + std::to_string(c.from));
        sk::Obj strip = s.obj("move");
        // Puts the strip straight at the tested x, so values it would never rest at can be tried
        // too.
        strip.set_position({c.from, strip.position().y, 0});
        s.tap(c.arrow);
        s.t.seconds(0.25);
        EXPECT_NEAR(strip_x(s), c.to, 1e-4);
    }
}

TEST(RecipeChoice, ArrowDuringTheEntrySlideActsOnlyInsideAWindow) {
    Stage s;
    ASSERT_TRUE(s.load("Scene1"));
    // Six frames are 0.1 s, well inside the half second in which the strip waits to the right of
    // every window.
    s.t.frames(6);
    ASSERT_GT(strip_x(s), 1.0f);
    // Called directly instead of tapped, because a tap runs two frames and the strip would have
    // moved on from the x that was just read.
    s.t.e.first_of<game::SceneOne>()->rightarrow();
    s.t.e.first_of<game::SceneOne>()->leftarrow();
    EXPECT_EQ(strip_tweens(s), 0) << "not yet moving, outside every window";

    s.t.seconds(0.5);  // now sliding
    ASSERT_EQ(strip_tweens(s), 1);
    while (strip_x(s) > 1.0f) {
        const float x = strip_x(s);
        // Between 1.0 and 1.2 the arrow is left alone, so that the check does not hang on rounding
        // at the window's edge.
        if (x > 1.2f) {  // clear of the window
            s.t.e.first_of<game::SceneOne>()->rightarrow();
            ASSERT_EQ(strip_tweens(s), 1) << "x " << x;
        }
        s.t.frames(1);
    }
    // The window runs from 0 to 1. A strip that covered more than that in one frame could pass it
    // without the loop ever stopping inside.
    ASSERT_GE(strip_x(s), 0.0f) << "the slide skipped the window of the first card";
    s.t.e.first_of<game::SceneOne>()->rightarrow();
    // The page slide starts beside the entry slide and does not cancel it, so two tweens are at
    // work on the strip.
    EXPECT_EQ(strip_tweens(s), 2) << "inside the window at that moment: the strip pages";
}

TEST(RecipeChoice, CardsChooseTheRecipe) {
    struct Case {
        const char* card;
        const char* op;
        int level;
    };
    for (Case c : {Case{"card_cupcake", "meloncake", 2}, Case{"card_candy", "meloncandy", 3},
                   Case{"card_slice", "melonslice", 4}}) {
        SCOPED_TRACE(c.op);
        Stage s;
        ASSERT_TRUE(s.load("Scene1"));
        s.t.seconds(3);
        sk::Obj strip = s.obj("move");
        // Bring the card to the middle, as the arrows do.
        const float card_local = s.obj(c.card).local_position().x;
        // The card's world x is the strip's x plus its own local x, so the negated local x brings
        // it to 0: a card at 6 needs the strip at -6.
        strip.set_position({-card_local, strip.position().y, 0});
        s.new_scenes();
        s.tap(c.card);
        // All three cards load the same loading scene; the level is what tells the recipes apart.
        EXPECT_EQ(game::GameManager::Instance().level, c.level);
        EXPECT_EQ(s.new_scenes(), std::vector<std::string>{"LoadingScreen 1"});
    }
}

TEST(RecipeChoice, BackGoesHomeAndTakesTheCandyButNotTheCupcake) {
    Stage s;
    ASSERT_TRUE(s.load("Scene1"));
    s.t.frames(1);
    // Treats carried in after the scene started.
    sk::Obj sh = s.t.e.create("sh"), cup = s.t.e.create("cup");
    sh.survive();
    cup.survive();
    s.new_scenes();
    s.t.back(true);
    s.t.frames(1);
    s.t.back(false);
    s.t.frames(1);
    EXPECT_EQ(s.new_scenes(), std::vector<std::string>{"MainMenu"});
    EXPECT_FALSE(sh.alive());
    // Back removes only "sh"; the cupcake stays alive in the menu.
    EXPECT_TRUE(cup.alive());
}

TEST(SceneTwo, BackLoadsTheSceneOneBuildIndexDown) {
    // The four markers take indices 0 to 3, which puts the tested scene at 4, so one index down is
    // "Scene1".
    Stage s(marker_build({{"scene two", "fixtures/frame_scene_two.json"}}, 4));
    ASSERT_TRUE(s.load("scene two"));
    s.new_scenes();
    s.t.frames(2);
    EXPECT_TRUE(s.new_scenes().empty()) << "nothing without Back";
    s.t.back(true);
    // The load happens while the key is still down; no release is needed.
    s.t.frames(1);
    EXPECT_EQ(s.new_scenes(), std::vector<std::string>{"Scene1"});
}

}  // namespace
}  // namespace frame_test
