#include "recipes/slice/dragebowl.hpp"

#include "interaction/mixing_bowl.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace game {

namespace {

using mixing::disarm;

// The packs that tip over the bowl and pour from the spout.
// clang-format off
constexpr mixing::TipPour kTipPours[] = {
    // pack, hint, over the bowl, move and tilt times, particles, sound, layer, its grow time and
    // delay, the back time and delay, the tween after, what else is disarmed, blender button
    {"baking_rect", "1", {0.27f, 1.01f, 0}, 0, 0.6f, "baking_partical", "fl", "baking_layer",
     4, 0.9f, 0, 5, "2", nullptr, false},
    {"flour_rect", "3", {0.27f, 1.01f, 0}, 0, 0.6f, "flour_partical", "fl", "flour_layer",
     4, 1, 0, 5, "4", "egg0", false},
    {"salt_rect", "10", {0.78f, 0.68f, 0}, 0, 0.1f, "salt_partical", "fl", "salt_layer",
     2, 1, 0.1f, 3, "11", nullptr, false},
};
// clang-format on
constexpr mixing::PourRules kPours{
    kTipPours,
    {"7", "5", 0, 0},
    {"8", "fl", {"9", "110"}},
    // The blender button comes in once the butter has melted into the bowl.
    {"12", "bd", false, nullptr, "13", true},
    &disarm<Dragebowl>,
    &Dragebowl::pour_done};

}  // namespace

void Dragebowl::pour_done() {
    mixing::sparkle("mg");
}

void Dragebowl::drop_rules(sk::Vec3 point) {
    mixing::pour_rules(kPours, object(), point);
}

static sk::AutoRegister reg([](sk::Registry& r) {
    add_touch_class<Dragebowl>(r, "Dragebowl")
        .field("pos", static_cast<sk::Vec3 Dragebowl::*>(&Dragebowl::pos))
        .op("f", &Dragebowl::f);
});

}  // namespace game
