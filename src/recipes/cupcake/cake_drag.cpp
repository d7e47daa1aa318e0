/*
 * Gives the seven ingredient bars and the blender one drag class, told apart by object name. A bar
 * is looked up in kBars and handed to the shared mixing rules, which lead from it to the next bar;
 * the blender is held to a line and works the batter while it is over the bowl. Releasing it is
 * reported too, so grab, drag and release all matter for the blender.
 */
#include "recipes/cupcake/cake_drag.hpp"

#include <algorithm>

#include "interaction/mixing_bowl.hpp"
#include "platform/engine.hpp"
#include "recipes/cupcake/dragebowl1.hpp"
#include "recipes/slice/dough_tools.hpp"

namespace game {

namespace {

// The egg brings up the butter, sugar and food bars; the sugar brings up the milk.
constexpr mixing::Rise kEggRises[] = {
    {"butter_bar", 0.12f}, {"suger_bar", 0.14f}, {"food_bar", 0.18f}};
constexpr mixing::Rise kSugarRises[] = {{"milk_bar", 0.14f}};

// The bars in the order the drag goes from one to the next; the milk, last, arms the first
// pack.
constexpr mixing::BarRule kBars[] = {
    {"baking_bar", "baking_rect", "rect find", "flour_bar", {}, false, false},
    {"flour_bar", "flour_rect", "flour_rect", "egg_bar", {}, false, false},
    {"egg_bar", "egg_rect", "egg_rect", "butter_bar", kEggRises, false, false},
    {"butter_bar", "butter_rect", "butter_rect", "food_bar", {}, false, false},
    {"food_bar", "food_rect", "food_rect", "suger_bar", {}, false, false},
    {"suger_bar", "suger_rect", "suger_rect", "milk_bar", kSugarRises, true, false},
    {"milk_bar", "milk_rect", "milk_rect", nullptr, {}, false, true},
};

// The old instance goes before the new one is added, so the pack ends up with a single Dragebowl1
// in its starting state.
void rearm_first_pack(sk::Obj pack) {
    pack.remove<Dragebowl1>();
    pack.add<Dragebowl1>();
}

constexpr mixing::BarChain kChain{kBars, "finger", &mixing::hand_on<cakeDrag>,
                                  &mixing::disarm<cakeDrag>, &rearm_first_pack};

constexpr const char* kMixLayers[] = {"egg_layer",    "food_layer",   "milk_layer",
                                      "suger_layer",  "butter_layer", "butter_layer2",
                                      "butter_layer3"};
constexpr mixing::BlenderMix kBlender{"mixing1", "mix", "bls", true, "t", kMixLayers};

bool is_blender(const sk::Obj& o) {
    return o.name() == "blender1";
}

}  // namespace

void cakeDrag::rollercomp() {
    DoughTool::rolled();
}

void cakeDrag::on_grab() {
    play_sound("cs");
}

// For the blender x is held to -1..0 and y is fixed, whatever the pointer does: a step to (0.6, 2)
// becomes (0, -1.1). Bars follow the drag unchanged.
sk::Vec3 cakeDrag::step_position(sk::Vec3 n) {
    // The blender only slides along the bowl's rim line.
    if (is_blender(object())) return {std::clamp(n.x, -1.0f, 0.0f), -1.1f, n.z};
    return n;
}

void cakeDrag::drop_rules(sk::Vec3 point) {
    const sk::Obj self = object();
    if (is_blender(self) && drop_test(point, "bowl"))
        mixing::blender_in_bowl(kBlender, self, [this] { return once_per_press("sparkle"); });
    // The chain has no rule for the blender or the dough layers; the lookup then gives null and
    // the drag has no bar effect.
    if (const mixing::BarRule* bar = mixing::bar_rule_for(kChain, self.name()))
        mixing::bar_rule(kChain, *bar, self, point);
}

void cakeDrag::on_release() {
    const sk::Obj self = object();
    if (is_blender(self)) mixing::blender_lifted(kBlender, self);
    // These two names belong to the dough, not to the batter, so their release goes to DoughTool
    // instead of the mixing rules.
    if (self.name() == "Layer" || self.name() == "simple_layer1") DoughTool::hold_dough();
}

static sk::AutoRegister reg([](sk::Registry& r) {
    add_touch_class<cakeDrag>(r, "cakeDrag").op("rollercomp", &cakeDrag::rollercomp);
});

}  // namespace game
