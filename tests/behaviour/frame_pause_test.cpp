// The two pause menus as the step scenes carry them: the fan-out menu that slides five buttons
// out of the pause button, and the panel that scales up from nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "behaviour/frame_menus_kit.hpp"
#include "menus/pause_menu.hpp"
#include "menus/small_effects.hpp"

namespace frame_test {
namespace {

// Build indices: 0 "LoadingScreen", 1 "MainMenu", 2 "step before", 3 "Scene1", then these.
const std::vector<Row> kPauseBuild =
    marker_build({{"pause panel", "fixtures/frame_pause_panel.json"},
                  {"pause fanout", "fixtures/frame_pause_fanout.json"},
                  {"pause fanout right", "fixtures/frame_pause_fanout_right.json"}},
                 4);

// Object names of the sliding buttons, walked after a close to check that each one has come back
// to the position of PauseBtn itself.
constexpr const char* kMenuButtons[] = {"rate", "back", "home", "restart", "close"};

// Compares component by component with a tolerance of 1e-4, because positions and scales reached
// by a tween are floats that may miss the target by a rounding error. The text in `what` tells
// which object failed.
void expect_near(sk::Vec3 got, sk::Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

// Adds up the enabled flags of the direct children of PauseBtn, each counting as 0 or 1. The tests
// read 0 as closed and 5 as open, so another child with an enabled collider would break those
// counts.
int colliders_on(Stage& s) {
    sk::Obj button = s.obj("PauseBtn");
    int on = 0;
    for (int i = 0; i < button.child_count(); ++i) on += button.child(i).collider().enabled;
    return on;
}

// --- the fan-out menu -------------------------------------------------------------------------

TEST(FanOutMenu, OpensToTheSideOfThePauseButtonAndClosesBackUnderIt) {
    struct Case {
        const char* scene;
        bool right;
        float home_x;
    };
    // The two fixtures differ in the side the home button takes: the mirrored scene expects the
    // same distance with its sign turned.
    for (Case c : {Case{"pause fanout", false, game::Pause_Menu_New::kHomeX},
                   Case{"pause fanout right", true, -game::Pause_Menu_New::kHomeX}}) {
        SCOPED_TRACE(c.scene);
        Stage s(kPauseBuild);
        ASSERT_TRUE(s.load(c.scene));
        // Stops here if the fixture does not carry the flag, since the expected sign of home_x
        // below depends on it.
        ASSERT_EQ(s.t.e.first_of<game::Pause_Menu_New>()->Right, c.right);
        s.t.frames(1);
        EXPECT_EQ(colliders_on(s), 0) << "closed as authored";

        s.tap("PauseBtn");
        // The colliders are on as soon as the tap is over, before the slide has ended; the
        // positions are only checked half a second later.
        EXPECT_EQ(colliders_on(s), 5);
        s.t.seconds(0.5);
        // Local positions are offsets from the parent: home moves along x alone, the other four
        // along y alone, so only home depends on the side.
        expect_near(s.obj("home").local_position(), {c.home_x, 0, 0}, "home");
        expect_near(s.obj("rate").local_position(), {0, game::Pause_Menu_New::kRateY, 0}, "rate");
        expect_near(s.obj("back").local_position(), {0, game::Pause_Menu_New::kBackY, 0}, "back");
        expect_near(s.obj("restart").local_position(), {0, game::Pause_Menu_New::kRestartY, 0},
                    "restart");
        expect_near(s.obj("close").local_position(), {0, game::Pause_Menu_New::kCloseY, 0},
                    "close");

        s.tap("PauseBtn");  // again on an open menu: the same end positions
        s.t.seconds(0.5);
        expect_near(s.obj("home").local_position(), {c.home_x, 0, 0}, "home after a second pause");

        s.tap("close");
        EXPECT_EQ(colliders_on(s), 0);
        s.t.seconds(0.5);
        // World positions here, unlike the local ones above: closed means that every button lies
        // exactly where the pause button is.
        for (const char* name : kMenuButtons)
            expect_near(s.obj(name).position(), s.obj("PauseBtn").position(), name);
        // The list still holds the fixture's own load, so a single entry proves that none of the
        // taps led to another scene.
        EXPECT_TRUE(s.new_scenes() == std::vector<std::string>{c.scene});
    }
}

TEST(FanOutMenu, ButtonsDoNothingOnceClosedButThePauseButtonStillOpensIt) {
    Stage s(kPauseBuild);
    ASSERT_TRUE(s.load("pause fanout"));
    s.tap("PauseBtn");
    s.t.seconds(0.6);
    // Taken while the menu is open, because the object itself moves away after the close and its
    // position could no longer be asked for.
    const sk::Vec3 home_open = s.obj("home").position();
    s.tap("close");
    s.tap_at(home_open);  // where home was: its collider is off while it slides back
    // Longer than the half second a button waits before it acts, so a press that was wrongly
    // accepted would have shown its effect by now.
    s.t.seconds(1);
    EXPECT_EQ(s.new_scenes(), std::vector<std::string>{"pause fanout"});
    EXPECT_TRUE(s.events("url").empty());

    s.tap("PauseBtn");
    EXPECT_EQ(colliders_on(s), 5);
}

TEST(FanOutMenu, EachButtonActsHalfASecondAfterItsPress) {
    struct Case {
        const char* button;
        const char* scene;  // loaded after the delay, or nullptr
        bool store_page;    // StorePageUrlB opened after the delay
    };
    for (Case c : {Case{"home", "LoadingScreen", false}, Case{"restart", "pause fanout", false},
                   Case{"back", "MainMenu", false}, Case{"rate", nullptr, true}}) {
        SCOPED_TRACE(c.button);
        Stage s(kPauseBuild);
        ASSERT_TRUE(s.load("pause fanout"));
        // Drops the load of the fixture from the list, so that what is read later was caused by
        // the button alone.
        s.new_scenes();
        s.tap("PauseBtn");
        s.t.seconds(0.6);
        // Press and release are sent separately instead of through tap(), so that the frames can
        // be counted from the press.
        s.t.pointer_down(s.obj(c.button).position());
        s.t.frames(1);  // the press: the timed sequence starts here
        s.t.pointer_up();
        // Half a second is 30 frames at 60 a second. With the press frame this makes 29, one short
        // of the delay; the two frames further down make 31, just past it.
        s.t.frames(28);
        EXPECT_TRUE(s.new_scenes().empty()) << "nothing before half a second";
        EXPECT_TRUE(s.events("url").empty());
        s.t.frames(2);
        // A std::string must not be built from a null pointer, so the button without a scene takes
        // the other branch, where no load at all is expected.
        if (c.scene) {
            EXPECT_EQ(s.new_scenes(), std::vector<std::string>{c.scene});
        } else {
            EXPECT_TRUE(s.new_scenes().empty());
        }
        EXPECT_EQ(s.events("url"), c.store_page ? std::vector<std::string>{s.links().StorePageUrlB}
                                                : std::vector<std::string>{});
    }
}

TEST(FanOutMenu, BackGoesToBuildIndexOneFromAnyScene) {
    for (const char* scene : {"pause fanout", "pause fanout right"}) {
        SCOPED_TRACE(scene);
        Stage s(kPauseBuild);
        ASSERT_TRUE(s.load(scene));
        s.new_scenes();
        // Calls the handler directly, with the menu never opened, so the result rests on the
        // handler and not on the slide or the colliders.
        s.t.e.first_of<game::Pause_Menu_New>()->back();
        s.t.seconds(0.6);
        EXPECT_EQ(s.new_scenes(), std::vector<std::string>{"MainMenu"});
    }
}

TEST(FanOutMenu, MakerButtonLogsTheLinkHolderAndOpensTheMakerPage) {
    Stage s(kPauseBuild);
    ASSERT_TRUE(s.load("pause fanout"));
    s.t.frames(1);
    s.tap("fb");  // pressable while the menu is closed
    EXPECT_TRUE(s.t.logged(s.links().MakerPageUrl)) << "the facebook field of Links_Fun";
    EXPECT_EQ(s.events("url"), std::vector<std::string>{s.links().MakerPageUrl});
    EXPECT_EQ(s.t.debug_lines.size(), 1u) << "the only line the fan-out menu writes";
}

// --- the panel menu ---------------------------------------------------------------------------

TEST(PanelMenu, ScalesUpAfterHalfASecondAndSwapsWhichButtonWorks) {
    Stage s(kPauseBuild);
    ASSERT_TRUE(s.load("pause panel"));
    s.t.frames(1);
    EXPECT_EQ(s.obj("P_Bg").scale().x, 0.0f);
    EXPECT_FALSE(s.obj("P_Resume_X").button().enabled);

    s.tap("Paused_Menu");
    EXPECT_TRUE(s.t.logged("Paused Fun Activate"));
    // The two buttons swap their enabled state with the tap itself, while the panel is still
    // waiting to grow.
    EXPECT_FALSE(s.obj("Paused_Menu").button().enabled);
    EXPECT_TRUE(s.obj("P_Resume_X").button().enabled);
    // The checks lie on both sides of the half-second delay: at 0.45 s the scale has not moved,
    // and at 1.05 s the growth that follows the delay is complete.
    s.t.seconds(0.45);
    EXPECT_EQ(s.obj("P_Bg").scale().x, 0.0f) << "still waiting out its delay";
    s.t.seconds(0.6);
    expect_near(s.obj("P_Bg").scale(), {1, 1, 1}, "open");

    s.tap("P_Resume_X");
    EXPECT_TRUE(s.t.logged("Resume Fun Activate"));
    EXPECT_TRUE(s.obj("Paused_Menu").button().enabled);
    EXPECT_FALSE(s.obj("P_Resume_X").button().enabled);
    s.t.seconds(0.45);
    expect_near(s.obj("P_Bg").scale(), {1, 1, 1}, "still open during the delay");
    s.t.seconds(0.6);
    expect_near(s.obj("P_Bg").scale(), {0, 0, 0}, "closed");
}

TEST(PanelMenu, LeavesOneSecondAfterEachButtonToItsTarget) {
    struct Case {
        const char* button;
        const char* line;
        const char* scene;
    };
    // The panel sits at build index 4: back goes to index 3.
    for (Case c : {Case{"P_Home", "Go to the Home Screen (MainMenu)", "MainMenu"},
                   Case{"P_Back", "Go to the Previous Page ", "Scene1"},
                   Case{"P_Restart", "Reload the Current Scene ", "pause panel"}}) {
        SCOPED_TRACE(c.button);
        Stage s(kPauseBuild);
        ASSERT_TRUE(s.load("pause panel"));
        s.new_scenes();
        s.tap("Paused_Menu");
        // Waits out the delay and the growth of the panel, so that its buttons have their full
        // size and place when the tap looks for them.
        s.t.seconds(1.1);
        s.tap(c.button);  // a button acts on its release, the second frame of the tap
        EXPECT_TRUE(s.t.logged(c.line));
        // One second is 60 frames. Counting the release frame as the first, this reaches frame 59,
        // and the two frames further down reach 61.
        s.t.frames(58);
        EXPECT_TRUE(s.new_scenes().empty()) << "nothing before a second";
        s.t.frames(2);
        EXPECT_EQ(s.new_scenes(), std::vector<std::string>{c.scene});
    }
}

TEST(PanelMenu, SocialButtonsOpenTheirPageHalfASecondLaterAndOtherNumbersNothing) {
    // Exists only to supply the link settings for the table. `l` refers to them, so this stage has
    // to live as long as the table is being built.
    Stage probe;
    const sk::LinkSettings& l = probe.links();
    struct Case {
        int32_t button;
        const char* line;  // nullptr: no line at all
        std::string url;
    };
    for (const Case& c : {Case{1, "Go To The Facebook Page", l.SocialPageUrl},
                          Case{2, "Go To The G+ Page", l.SocialPage2Url},
                          Case{3, "Go To The More Games Link", l.MoreGamesUrl},
                          Case{0, nullptr, ""}, Case{4, nullptr, ""}}) {
        SCOPED_TRACE(c.button);
        Stage s(kPauseBuild);
        ASSERT_TRUE(s.load("pause panel"));
        s.t.frames(1);
        // Called with the bare number, so that 0 and 4, the neighbours of the valid range 1 to 3,
        // can be tried as well.
        s.t.e.first_of<game::Paused_Menu>()->Social_Buttons(c.button);
        if (c.line) {
            // The whole log is compared, which also rules out a second line.
            EXPECT_EQ(s.t.debug_lines, std::vector<std::string>{c.line});
        } else {
            EXPECT_TRUE(s.t.debug_lines.empty());
        }
        // 29 frames stay just under the 30 of the half-second delay; the half second after that
        // carries it well past.
        s.t.frames(29);
        EXPECT_TRUE(s.events("url").empty());
        s.t.seconds(0.5);
        EXPECT_EQ(s.events("url"),
                  c.line ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    }
}

TEST(PanelMenu, SocialButtonsOfThePrefabPassTheirNumbers) {
    Stage s(kPauseBuild);
    ASSERT_TRUE(s.load("pause panel"));
    s.tap("Paused_Menu");
    s.t.seconds(1.1);
    // Each tap takes two frames, so all three are done within six frames, while the first is still
    // waiting out its half second. The pages must therefore wait side by side, and open in the
    // order of the taps.
    for (const char* name : {"P_Facebook", "P_GPlus", "P_More"}) s.tap(name);
    s.t.seconds(0.6);
    EXPECT_EQ(s.events("url"),
              (std::vector<std::string>{s.links().SocialPageUrl, s.links().SocialPage2Url,
                                        s.links().MoreGamesUrl}));
}

}  // namespace
}  // namespace frame_test
