/*
 * Runs the drag rules of the slice tools, telling them apart by the name of the dragged object.
 * drop_rules is asked again and again during a press and passes the point on: to the shared mixing
 * code for the bars and the blender, or to a rule here for the pin, the cutter, the pots and the
 * brush. Progress lives in the scene, in tweens and sprite alphas, so work can be left and taken
 * up again. The quiet_ flag picks the DCcolor tables and sounds, and on_release pauses the dough.
 */
#include "recipes/slice/dough_tools.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "interaction/mixing_bowl.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "recipes/slice/dragebowl.hpp"

namespace game {

namespace {

constexpr sk::Vec3 kFull{1, 1, 1};
constexpr sk::Vec3 kNone{0, 0, 0};

// The ingredient bars, each dragged onto its own pack; each hands the drag on to the next. The
// egg brings the last three bars up; the sugar, last, shows the spoon and arms the first pack.
constexpr mixing::Rise kEggRises[] = {
    {"butter_bar", 0.12f}, {"suger_bar", 0.14f}, {"salt_bar", 0.18f}};

constexpr mixing::BarRule kBars[] = {
    {"baking_bar", "baking_rect", "rect find", "flour_bar", {}, false, false},
    {"flour_bar", "flour_rect", "flour_rect", "egg_bar", {}, false, false},
    {"egg_bar", "egg_rect", "egg_rect", "butter_bar", kEggRises, false, false},
    {"butter_bar", "butter_rect", "butter_rect", "salt_bar", {}, false, false},
    {"salt_bar", "salt_rect", "salt_rect", "suger_bar", {}, false, false},
    {"suger_bar", "suger_rect", "suger_rect", nullptr, {}, true, true},
};

// The quiet chain leaves the hint and the first pack's class alone.
constexpr mixing::BarChain kChain{kBars, "finger1", &mixing::hand_on<Drag>, nullptr,
                                  [](sk::Obj pack) {
                                      // An earlier Dragebowl goes first, so the pack ends up with
                                      // a single fresh one.
                                      pack.remove<Dragebowl>();
                                      pack.add<Dragebowl>();
                                  }};
constexpr mixing::BarChain kQuietChain{kBars, nullptr, &mixing::hand_on<Drag>, nullptr, nullptr};

constexpr const char* kMixLayers[] = {"egg_layer",    "salt_layer",    "suger_layer",
                                      "butter_layer", "butter_layer2", "butter_layer3"};
constexpr mixing::BlenderMix kBlender{"mixing", "10", "blll", false, "mg", kMixLayers};
constexpr mixing::BlenderMix kQuietBlender{"mixing", "10", nullptr, false, nullptr, kMixLayers};

// The colour pots, each held over the slice until its colour has built up.
struct PotRule {
    const char* pot;
    // sprite whose alpha pot_rule raises step by step
    const char* colour;
    const char* particles;
    const char* done;  // tween id once the colour is complete
};

constexpr PotRule kPots[] = {
    {"rcon", "r", "rp", "26"},
    {"wcon", "w", "wp", "22"},
    {"gcon", "g", "gp", "23"},
};

constexpr const char* kSeeds[] = {"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10"};
// The quiet brush tests these eight only.
constexpr const char* kQuietSeeds[] = {"b2", "b4", "b5", "b6", "b7", "b8", "b9", "b10"};

// Compared in double on purpose of the limit: the float nearest to 0.98 is about 0.98000002, so it
// already counts as past it.
bool at_most_98(float a) {
    return static_cast<double>(a) <= 0.98;
}

void set_alpha_white(sk::Obj o, float a) {
    o.sprite().color = sk::Color{1, 1, 1, a};
}

}  // namespace

// Drag runs this whichever tool is let go, also in scenes without dough, so either object may be
// absent.
void DoughTool::hold_dough() {
    for (const char* n : {"Layer", "simple_layer1"})
        if (sk::Obj o = sk::engine().try_find(n)) sk::tw::pause_target(o);
}

void DoughTool::sparkle() {
    mixing::sparkle("mg");
}

// Static, so that the growth of "simple_layer1" can call it on completion without holding on to a
// tool.
void DoughTool::rolled() {
    const sk::Obj pin = sk::find("R");
    pin.remove<Drag>();
    sk::tw::move_x(pin, 8, 0.5f);
    sk::tw::play("15");
}

void DoughTool::on_pressed() {
    if (!quiet_) play_sound("ccc");
}

void DoughTool::drop_rules(sk::Vec3 point) {
    const sk::Obj self = object();
    const std::string& name = self.name();
    const mixing::BarChain& chain = quiet_ ? kQuietChain : kChain;
    if (const mixing::BarRule* bar = mixing::bar_rule_for(chain, name))
        mixing::bar_rule(chain, *bar, self, point);
    if (name == "R") rolling_rule(point);
    if (name == "blender") blender_rule(self, point);
    if (name == "cutter") cutter_rule(point);
    for (const PotRule& p : kPots)
        if (name == p.pot) pot_rule(self, point);
    if (name == "br") brush_rule(point);
}

void DoughTool::rolling_rule(sk::Vec3 point) {
    if (!drop_test(point, "Layer")) return;
    if (!quiet_) {
        // The rule runs at each step over the dough, so the sound is started only when it is
        // silent.
        auto& rs = sk::find("rs").audio();
        if (!rs.is_playing()) rs.play();
    }
    sk::log_debug("rolling drage");
    sk::log_debug("A");
    // Left to run, the flat dough is full after 5 s while the old one is gone only after 6.1 s.
    // The end of the growth is what calls rolled.
    sk::tw::scale(sk::find("Layer"), kNone, 5).delay(1.1f);
    sk::tw::scale(sk::find("simple_layer1"), kFull, 5).on_complete(&DoughTool::rolled);
}

void DoughTool::blender_rule(sk::Obj blender, sk::Vec3 point) {
    if (!quiet_) {
        // The blender stays on the bowl's rim line and only slides across it.
        point = {std::clamp(point.x, -1.0f, -0.1f), -1.0f, point.z};
        blender.set_position(point);
    }
    // Drag tests the clamped point here: a finger at (0.4, 2) counts as (-0.1, -1). DCcolor tests
    // the point as it came.
    if (drop_test(point, "bowl"))
        mixing::blender_in_bowl(quiet_ ? kQuietBlender : kBlender, blender,
                                [this] { return once_per_press("sparkle"); });
}

void DoughTool::cutter_rule(sk::Vec3 point) {
    if (!drop_test(point, "simple_layer1")) return;
    sk::log_debug("cutter drage");
    const sk::Obj outline = sk::find("c_1");
    sk::tw::scale(outline, kFull, 0.1f);
    // The first press only marks the shape; a later press cuts it.
    if (i < 2) return;
    sk::tw::play("20");
    sk::tw::scale(sk::find("c_2"), kFull, 0.2f).delay(1);
    sk::tw::move_x(object(), 6, 0.3f).delay(2);
    // The cut plays out in turn: "c_2" grows after 1 s, the cutter leaves after 2 s and the
    // outline after 3 s. The sparkle waits for the outline's move to end.
    auto away = sk::tw::move_x(outline, -8, 0.3f).delay(3);
    if (!quiet_ && once_per_press("sparkle")) away.on_complete(&DoughTool::sparkle);
    sk::tw::play("21");
}

void DoughTool::pot_rule(sk::Obj pot, sk::Vec3 point) {
    const std::string& name = pot.name();
    // The result is used without a check for the end, so the pot must be in kPots; drop_rules
    // calls this only after a match there.
    const PotRule& rule = *std::find_if(std::begin(kPots), std::end(kPots),
                                        [&](const PotRule& p) { return name == p.pot; });
    if (!drop_test(point, "bred")) return;
    const sk::Obj colour = sk::find(rule.colour);
    auto& fx = sk::find(rule.particles).particles();
    const float a = colour.sprite().alpha();
    if (at_most_98(a)) {
        // From alpha 0 it takes about 197 steps over the slice to get past 0.98. Lifting the pot
        // loses nothing, as the alpha stays on the sprite.
        set_alpha_white(colour, a + 0.005f);
        fx.play();
        return;
    }
    fx.stop();
    sk::tw::move_x(pot, 6, 0.3f).delay(1);
    if (!quiet_ && once_per_press("sparkle")) sparkle();
    sk::tw::play(rule.done);
}

void DoughTool::brush_rule(sk::Vec3 point) {
    // Later steps come here with the hint already destroyed, hence try_find.
    if (quiet_)
        if (sk::Obj hint = sk::engine().try_find("p1")) sk::destroy(hint);
    auto& fx = sk::find("pi").particles();
    // The same list serves the touching and the completeness check, so DCcolor can finish without
    // "b1" and "b3".
    auto seeds =
        quiet_ ? std::span<const char* const>(kQuietSeeds) : std::span<const char* const>(kSeeds);
    for (const char* n : seeds) {
        // The loop goes on after a hit, so one point can uncover several seeds; the last one hit
        // decides whether the particles play or stop.
        if (!drop_test(point, n)) continue;
        const bool first = !quiet_ && std::string_view(n) == "b1";
        if (first) sk::log_debug("in b1 rect");
        const sk::Obj seed = sk::find(n);
        const float a = seed.sprite().alpha();
        if (at_most_98(a)) {
            // One touch is enough: a seed at alpha 0 goes straight to 1, the exact value the check
            // below asks for.
            set_alpha_white(seed, a + 1);
            fx.play();
        } else {
            if (first) sk::log_debug("stop partical");
            fx.stop();
        }
    }
    for (const char* n : seeds)
        if (sk::find(n).sprite().alpha() != 1.0f) return;
    sk::log_debug("alpha complete");
    // Asked once and kept, because the answer serves both ways: the sparkle for Drag, the sound
    // "cd" for DCcolor.
    const bool first_time = once_per_press("sparkle");
    if (!quiet_ && first_time) sparkle();
    for (const char* n : {"bp", "br"}) sk::tw::move_x(sk::find(n), 7, 0.5f).delay(1);
    if (quiet_) {
        sk::find("sp2").particles().play();
        if (first_time) play_sound("cd");
        sk::tw::play("28");
    } else {
        sk::tw::play("28");
        sk::tw::play("29");
    }
}

void DoughTool::on_release() {
    const sk::Obj self = object();
    const std::string& name = self.name();
    if (name == "blender") mixing::blender_lifted(quiet_ ? kQuietBlender : kBlender, self);
    // Drag pauses the dough on any release; DCcolor does so only when the released object is
    // itself one of the two doughs.
    if (!quiet_) {
        hold_dough();
        if (sk::Obj rs = sk::engine().try_find("rs")) rs.audio().stop();
    } else if (name == "Layer" || name == "simple_layer1") {
        hold_dough();
    }
}

static sk::AutoRegister reg([](sk::Registry& r) {
    add_touch_class<Drag>(r, "Drag").op("f", &Drag::f).op("rollercomp", &Drag::rollercomp);
    add_touch_class<DCcolor>(r, "DCcolor").op("rollercomp", &DCcolor::rollercomp);
});

}  // namespace game
