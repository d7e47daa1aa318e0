// Access mode on a small kitchen of its own: what is offered and in which order, how the keys
// and the timer move the highlight, and what choosing does: a button is pressed, a piece is
// carried through the pointer path so that its drop rule fires, a tool is held until its work
// is done, a piece that looks at several places visits them all, and the parental gate is left
// to the grown-ups.

#include "platform/access.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "interaction/drag_pattern.hpp"
#include "platform/services/services.hpp"
#include "platform/tween.hpp"
#include "support/test_support.hpp"

namespace {

using sk::Key;
using Phase = sk::Access::Phase;

// A piece carried onto "goal". With fills set it is a tool that must stay there: each step
// over the goal fills "jar" a little, and once it is full the tool is sent away.
class AccessTestDrag : public game::DragPattern {
public:
    bool fills = false;
    int hits = 0, steps = 0;

protected:
    void drop_rules(sk::Vec3 p) override {
        ++steps;
        if (!game::drop_test(p, "goal")) return;
        ++hits;
        if (!fills) return;
        sk::Sprite& jar = sk::find("jar").sprite();
        if (jar.color.a < 1) {
            jar.color.a = std::min(1.0f, jar.color.a + 0.02f);
            return;
        }
        if (once_per_press("away")) sk::tw::move_x(object(), 8, 0.3f);
    }
};

// A brush that looks at three seeds at once and marks each it passes over.
class AccessTestSweep : public game::DragPattern {
public:
    std::set<std::string> touched;

protected:
    void drop_rules(sk::Vec3 p) override {
        for (const char* s : {"s1", "s2", "s3"})
            if (game::drop_test(p, s)) touched.insert(s);
    }
};

// A piece that can be picked up but has nowhere to go.
class AccessTestIdle : public game::DragPattern {
protected:
    void drop_rules(sk::Vec3) override {}
};

sk::AutoRegister reg([](sk::Registry& r) {
    game::add_touch_class<AccessTestDrag>(r, "AccessTestDrag")
        .field("fills", &AccessTestDrag::fills);
    game::add_touch_class<AccessTestSweep>(r, "AccessTestSweep");
    game::add_touch_class<AccessTestIdle>(r, "AccessTestIdle");
});

// Buttons in two rows and a middle one, a covered, an off-screen and a disabled button, an ad
// banner that is never offered, and the pieces and places above.
const char* kKitchen = R"({"name": "access kitchen", "objects": [
  {"name": "top_right", "position": [1.5, 4, 0],
   "sprite": {"sprites": ["ui/play.svg"], "size": [1, 1], "order": 2}, "button": {}},
  {"name": "top_left", "position": [-1.5, 4.3, 0],
   "sprite": {"sprites": ["ui/play.svg"], "size": [1, 1], "order": 2}, "button": {}},
  {"name": "middle", "position": [0, 2, 0],
   "sprite": {"sprites": ["ui/play.svg"], "size": [1, 1], "order": 2}, "button": {}},
  {"name": "hidden", "position": [0, 0.5, 0],
   "sprite": {"sprites": ["ui/play.svg"], "size": [1, 1], "order": 2}, "button": {}},
  {"name": "cover", "position": [0, 0.5, 0],
   "sprite": {"sprites": ["ui/play.svg"], "size": [2, 2], "order": 9}, "collider": {}},
  {"name": "away", "position": [4.5, 2, 0],
   "sprite": {"sprites": ["ui/play.svg"], "size": [1, 1], "order": 2}, "button": {}},
  {"name": "closed", "position": [1.5, 2, 0],
   "sprite": {"sprites": ["ui/play.svg"], "size": [1, 1], "order": 2}, "button": {"enabled": false}},
  {"name": "tool", "position": [-1.5, -2, 0],
   "sprite": {"sprites": ["ui/play.svg"], "size": [1, 1], "order": 3},
   "behaviours": [{"class": "AccessTestDrag"}]},
  {"name": "goal", "position": [1.5, -2, 0],
   "sprite": {"sprites": ["ui/play.svg"], "size": [1.2, 1.2], "order": 1}},
  {"name": "jar", "position": [0, -4, 0],
   "sprite": {"sprites": ["ui/play.svg"], "size": [0.5, 0.5], "order": 1, "color": [1, 1, 1, 0]}}
]})";

class AccessKitchen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(te.load_json(kKitchen));
        te.e.access.scan_seconds = 0;
        te.e.access.set_on(true);
        for (const char* b : {"top_right", "top_left", "middle", "hidden", "away"})
            te.obj(b).button().on_click_fns.push_back([this, b] { clicks.push_back(b); });
    }
    std::vector<std::string> offered() {
        std::vector<std::string> out;
        for (const sk::Obj& o : te.e.access.pieces()) out.push_back(o.name());
        return out;
    }
    std::vector<std::string> highlights() const {
        std::vector<std::string> out;
        for (const auto& ev : te.events)
            if (ev.rfind("access ", 0) == 0) out.push_back(ev.substr(7));
        return out;
    }
    void key(Key k) {
        te.e.access.key(k);
        te.frames(1);
    }
    /// Keys Right until the piece is highlighted (at most a round of the list).
    void highlight(const std::string& name) {
        for (int k = 0; k < 12 && te.e.access.highlighted().name() != name; ++k) key(Key::Right);
        ASSERT_EQ(te.e.access.highlighted().name(), name);
    }

    sk::test::TestEngine te;
    std::vector<std::string> clicks;
};

TEST_F(AccessKitchen, OffersWhatAFingerCouldPressInReadingOrder) {
    // A row is read left to right though its left piece sits a little higher; covered,
    // off-screen and disabled buttons and plain colliders are left out.
    EXPECT_EQ(offered(), (std::vector<std::string>{"top_left", "top_right", "middle", "tool"}));
    te.obj("cover").set_active(false);
    te.obj("top_left").sprite().order = 2;
    te.obj("top_left").button().scanned = false;  // as the ad banner
    EXPECT_EQ(offered(), (std::vector<std::string>{"top_right", "middle", "hidden", "tool"}));
}

TEST_F(AccessKitchen, ArrowsMoveTheHighlightRoundTheListWithATickEach) {
    te.frames(1);
    const uint64_t sounds = te.e.sounds_started;
    for (Key k : {Key::Right, Key::Down, Key::Right, Key::Right, Key::Left, Key::Up}) key(k);
    EXPECT_EQ(highlights(), (std::vector<std::string>{"top_left", "top_right", "middle", "tool",
                                                      "top_left", "tool", "middle"}));
    EXPECT_EQ(te.e.sounds_started - sounds, 6u);
    EXPECT_TRUE(clicks.empty());
    ASSERT_TRUE(te.e.access.ring());
    EXPECT_FALSE(te.e.access.ring()->target);
}

TEST_F(AccessKitchen, WhenTheHighlightedPieceGoesTheNextOneToComeInTakesIt) {
    highlight("middle");
    te.obj("middle").set_active(false);  // as a bar put on its pack
    te.frames(1);
    EXPECT_EQ(te.e.access.highlighted().name(), "tool") << "standing in at its place";
    te.obj("cover").set_active(false);  // the next piece comes in
    te.frames(1);
    EXPECT_EQ(te.e.access.highlighted().name(), "hidden");
    te.obj("closed").button().enabled = true;  // one more comes: the highlight stays
    te.frames(1);
    EXPECT_EQ(te.e.access.highlighted().name(), "hidden");
    key(Key::Right);
    EXPECT_EQ(te.e.access.highlighted().name(), "tool");
}

TEST_F(AccessKitchen, TheTimerMovesTheHighlightUntilAnArrowIsUsed) {
    te.e.access.scan_seconds = 0.5;
    te.frames(1);
    te.frames(30);
    EXPECT_EQ(te.e.access.highlighted().name(), "top_right") << "one move after half a second";
    te.frames(30);
    EXPECT_EQ(te.e.access.highlighted().name(), "middle");
    key(Key::Left);
    te.frames(120);
    EXPECT_EQ(te.e.access.highlighted().name(), "top_right") << "the keys have it now";
}

TEST_F(AccessKitchen, ChoosingAButtonPressesIt) {
    // Space, Return, any other key and a tap anywhere all choose.
    for (Key k : {Key::Space, Key::Return, Key::Other}) {
        highlight("middle");
        key(k);
        te.frames(2);
    }
    highlight("top_right");
    te.pointer_down({-2.5f, -4.5f, 0});  // a corner with nothing in it
    te.frames(1);
    te.pointer_up();
    te.frames(2);
    EXPECT_EQ(clicks, (std::vector<std::string>{"middle", "middle", "middle", "top_right"}));
}

TEST_F(AccessKitchen, AChosenPieceIsCarriedToWhereItsRuleLooksAndBroughtHome) {
    auto* tool = te.obj("tool").get<AccessTestDrag>();
    const sk::Vec3 home = te.obj("tool").position();
    highlight("tool");
    key(Key::Space);
    te.frames(2);
    // Held where it lies, its rule asked about the goal: that is offered now, then back.
    EXPECT_EQ(te.e.access.phase(), Phase::Aim);
    EXPECT_EQ(highlights().back(), "to goal");
    ASSERT_TRUE(te.e.access.ring());
    EXPECT_TRUE(te.e.access.ring()->target);
    EXPECT_EQ(tool->hits, 0);
    EXPECT_EQ(tool->i, 1) << "one press";
    key(Key::Space);
    te.seconds(2);
    EXPECT_GT(tool->hits, 0);
    EXPECT_EQ(tool->i, 1) << "still the same press";
    EXPECT_EQ(te.e.access.phase(), Phase::Browse);
    EXPECT_FALSE(te.e.input.held);
    EXPECT_NEAR(te.obj("tool").position().x, home.x, 1e-4) << "let go, it went home";
    EXPECT_TRUE(clicks.empty());
}

TEST_F(AccessKitchen, BackPutsAHeldPieceDownWhereItWas) {
    auto* tool = te.obj("tool").get<AccessTestDrag>();
    highlight("tool");
    key(Key::Space);
    te.frames(2);
    key(Key::Right);
    EXPECT_EQ(highlights().back(), "back tool");
    key(Key::Space);
    te.frames(2);
    EXPECT_EQ(te.e.access.phase(), Phase::Browse);
    EXPECT_EQ(tool->hits, 0);
    EXPECT_FALSE(te.e.input.held);
}

TEST_F(AccessKitchen, AToolIsHeldUntilItsWorkIsDone) {
    auto* tool = te.obj("tool").get<AccessTestDrag>();
    tool->fills = true;
    highlight("tool");
    key(Key::Space);
    te.frames(2);
    key(Key::Space);
    // 50 steps over the goal fill the jar; only then is the tool sent away and let go.
    int held_full = 0;
    for (int f = 0; f < 240 && te.e.access.phase() != Phase::Browse; ++f) {
        te.frames(1);
        held_full += te.obj("jar").sprite().color.a >= 1 && te.e.input.held;
    }
    EXPECT_EQ(te.obj("jar").sprite().color.a, 1.0f);
    EXPECT_GE(tool->hits, 50);
    // Full on one frame, sent away on the next, let go on the one after.
    EXPECT_EQ(held_full, 2);
    EXPECT_EQ(te.e.access.phase(), Phase::Browse);
}

TEST_F(AccessKitchen, APieceThatLooksAtSeveralPlacesVisitsThemAll) {
    const char* seeds = R"({"name": "seeds", "objects": [
      {"name": "brush", "position": [-2, -3, 0],
       "sprite": {"sprites": ["ui/play.svg"], "size": [0.8, 0.8], "order": 5},
       "collider": {"size": [0.8, 0.8], "offset": [0, 0.3]},
       "behaviours": [{"class": "AccessTestSweep"}]},
      {"name": "s1", "position": [-1, 1, 0], "sprite": {"sprites": ["ui/play.svg"], "size": [0.3, 0.3]}},
      {"name": "s2", "position": [0.8, 1.8, 0], "sprite": {"sprites": ["ui/play.svg"], "size": [0.3, 0.3]}},
      {"name": "s3", "position": [1.2, -0.5, 0], "sprite": {"sprites": ["ui/play.svg"], "size": [0.3, 0.3]}}
    ]})";
    ASSERT_TRUE(te.load_json(seeds));
    te.frames(1);
    key(Key::Space);
    te.frames(2);
    EXPECT_EQ(highlights().back(), "to s1 s2 s3");
    key(Key::Space);
    te.seconds(3);
    // The small seeds are met by the brush's own position, not the point it was held by.
    EXPECT_EQ(te.obj("brush").get<AccessTestSweep>()->touched,
              (std::set<std::string>{"s1", "s2", "s3"}));
}

TEST_F(AccessKitchen, APieceWithNowhereToGoIsLetGoAndNotOfferedAgain) {
    te.obj("tool").remove<AccessTestDrag>();
    te.obj("tool").add<AccessTestIdle>();
    te.frames(1);
    highlight("tool");
    key(Key::Space);
    te.frames(4);
    EXPECT_EQ(te.e.access.phase(), Phase::Browse);
    EXPECT_FALSE(te.e.input.held);
    EXPECT_EQ(offered(), (std::vector<std::string>{"top_left", "top_right", "middle"}));
}

TEST(AccessGate, TheParentalGateIsNeverPassedByTheScan) {
    sk::test::TestEngine te;
    sk::Settings settings;
    settings.access_mode = true;
    settings.access_scan_seconds = 0.2;
    sk::Services services(te.e, settings);
    ASSERT_TRUE(te.load_json(kKitchen));
    EXPECT_TRUE(te.e.access.on());
    bool passed = false, answered = false;
    ASSERT_TRUE(services.gate.open([&](bool ok) {
        answered = true;
        passed = ok;
    }));
    te.frames(2);
    // Keys, the timer and a switch held on OK do nothing: the gate's pad is the grown-up's.
    for (int k = 0; k < 20; ++k)
        for (Key key : {Key::Right, Key::Space, Key::Return, Key::Other}) {
            te.e.access.key(key);
            te.frames(3);
        }
    EXPECT_TRUE(services.gate.is_open());
    EXPECT_FALSE(answered);
    EXPECT_FALSE(te.e.access.ring());
    EXPECT_EQ(te.count_events("access "), 0);
    // A grown-up's answer still works, and the scan comes back after.
    ASSERT_TRUE(services.gate.answer(true));
    te.frames(2);
    EXPECT_TRUE(answered && passed);
    te.frames(30);
    EXPECT_GT(te.count_events("access "), 0);
}

TEST(AccessSettings, TheMenuSwitchHasTheLastWord) {
    struct Case {
        bool setting;
        int pref;  // -1: never written
        bool on;
    };
    for (const Case& c : {Case{false, -1, false}, Case{true, -1, true}, Case{true, 0, false},
                          Case{false, 1, true}}) {
        sk::test::TestEngine te;
        if (c.pref >= 0) te.e.prefs->set_int(sk::kAccessModePref, c.pref);
        sk::Settings s;
        s.access_mode = c.setting;
        sk::Services services(te.e, s);
        EXPECT_EQ(te.e.access.on(), c.on) << c.setting << " " << c.pref;
    }
    sk::Log log;
    const sk::Settings s = sk::parse_settings(
        R"({"access_mode": true, "access_scan_seconds": 2.5})", "config/settings.json", &log);
    EXPECT_TRUE(s.access_mode);
    EXPECT_EQ(s.access_scan_seconds, 2.5);
    const sk::Settings bad = sk::parse_settings(R"({"access_scan_seconds": -1})", "x", &log);
    EXPECT_EQ(bad.access_scan_seconds, 1.5);
}

}  // namespace
