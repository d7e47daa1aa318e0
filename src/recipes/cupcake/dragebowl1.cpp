#include "recipes/cupcake/dragebowl1.hpp"

#include "interaction/mixing_bowl.hpp"
#include "platform/engine.hpp"

namespace game {

namespace {

using mixing::disarm;

// The packs held over the bowl and tipped. The milk stays tipped and brings the blender in.
// clang-format off
constexpr mixing::TipPour kTipPours[] = {
    // pack, hint, over the bowl, move and tilt times, particles, sound, layer, its grow time and
    // delay, the back time and delay, the tween after, what else is disarmed, blender button
    {"baking_rect", "1", {0.01f, 1.01f, 0}, 0, 0.6f, "baking_partical", "fls", "baking_layer",
     4, 0.9f, 0, 4, "2", nullptr, false},
    {"flour_rect", "3", {-0.3f, 1.01f, 0}, 0, 0.6f, "flour_partical", "fls", "flour_layer",
     4, 1, 0, 5, "4", nullptr, false},
    {"food_rect", "8", {0.78f, 0.68f, 0}, 0, 0.1f, "food_partical", "dls", "food_layer",
     2, 1, 0.1f, 3, "9", nullptr, false},
    {"milk_rect", "10", {0.78f, 0.68f, 0}, 0.2f, 0.1f, "milk_partical", "mls", "milk_layer",
     1.5f, 0.8f, 0, -1, "11", nullptr, true},
};
// clang-format on
constexpr mixing::PourRules kPours{
    kTipPours,
    {"7", "5", 4, 0.5f},
    {"12", "fls", {"13", "16"}},
    // The butter pour takes the milk pack's class with it: the milk is armed after the butter.
    {"14", "dls", true, "milk_rect", "15", false},
    &disarm<Dragebowl1>,
    &Dragebowl1::layer_done};

}  // namespace

void Dragebowl1::layer_done() {
    mixing::sparkle("t");
}

void Dragebowl1::on_grab() {
    play_sound("cs");
}

void Dragebowl1::drop_rules(sk::Vec3 point) {
    mixing::pour_rules(kPours, object(), point);
}

static sk::AutoRegister reg([](sk::Registry& r) {
    add_touch_class<Dragebowl1>(r, "Dragebowl1")
        .field("pos", static_cast<sk::Vec3 Dragebowl1::*>(&Dragebowl1::pos))
        .op("s", &Dragebowl1::s);
});

}  // namespace game
