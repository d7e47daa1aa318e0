/*
 * Turns a tap strictly inside a treat's rectangle into one bite; a tap outside it or on an edge
 * makes none. The copy comes first, then bitten(), the sound and swallowed(), in that order.
 */
#include "interaction/eat_handlers.hpp"

#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace game {

const EatRules cakeeate::kRules{{-1.28f, 1.36f, -0.61f, 1.55f}, "e1"};
const EatRules candyeat::kRules{{-0.93f, 0.99f, -1.51f, 1.8f}, "eat2"};
const EatRules EatScript::kRules{{-2.22f, 2.27f, -3.31f, 1.12f}, "e1"};

void take_bite(sk::Vec3 w) {
    sk::log_debug("Started Eating");
    sk::Obj bite = sk::instantiate(sk::find("DPM"), {w.x, w.y, 0});
    bite.set_parent(sk::find("Container"), true);
}

void Eater::on_tap(sk::Vec3 w) {
    if (!rules_.rect.contains(w)) return;
    take_bite(w);
    bitten();
    play_sound(rules_.sound);
    swallowed();
}

void cakeeate::swallowed() {
    // bitten() has already counted this bite, so the third one gets here with j at 3.
    if (j > 2) sk::tw::play("9");
}

static sk::AutoRegister reg([](sk::Registry& r) {
    add_touch_class<cakeeate>(r, "cakeeate");
    add_touch_class<candyeat>(r, "candyeat");
    add_touch_class<EatScript>(r, "EatScript");
});

}  // namespace game
